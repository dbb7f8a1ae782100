// The farm's models in motion: a tractor's wheel objects follow the vehicle physics (spin, steer,
// suspension), and the farmer's parts walk, run, idle and jump through his animator as his speed
// changes.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/animation.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/physics.h"
#include "platform/vehicles.h"
#include "platform/world.h"

using namespace ft;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct FarmWorld {
  World w{Pack::load(contentRoot() / "farm")};
  FarmWorld(const std::string& objects) {
    log::setQuiet(true);
    installPhysics(w);
    installInput(w);
    w.loadSceneFromText(R"({"objects": [{"name": "Road", "position": [0, -0.5, 0],
      "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]}, )" +
                        objects + "]}");
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.frame(kFrame);
  }
  Transform& at(const char* path) {
    GameObject* o = w.findByPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o->transform();
  }
};

// The angle between two rotations, degrees.
float degreesBetween(glm::quat a, glm::quat b) {
  return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

// A wheel's turn about the car's up axis, relative to the car: its axle's heading in the car's axes.
float steerOf(const Transform& wheel, const Transform& car) {
  glm::vec3 axle = glm::inverse(car.rotation()) * (wheel.rotation() * glm::vec3(1, 0, 0));
  return glm::degrees(std::atan2(-axle.z, std::abs(axle.x)) * (axle.x < 0 ? -1.0f : 1.0f));
}

TEST(WheelModels, TractorWheelsSpinSteerAndRideTheSuspension) {
  for (const char* name : {"Tractor", "HeavyTractor", "VintageTractor"}) {
    SCOPED_TRACE(name);
    FarmWorld f(std::string(R"({"name": "V", "prefab": "vehicles/)") + name +
                R"(", "position": [0, 0.3, 0]})");
    GameObject& v = *f.w.findByPath("/V");
    auto& car = *v.getComponent<CarController>();
    v.getComponent<Rigidbody>()->isKinematic = false;
    car.engineRunning = true;
    car.canControl = true;
    // Every wheel of the controller draws through one of the prefab's wheel objects.
    ASSERT_EQ(car.wheels.size(), 4u);
    for (auto& wheel : car.wheels) ASSERT_TRUE(wheel.model) << "a wheel without its model";
    Transform& fl = *car.wheels[0].model;
    Transform& rl = *car.wheels[2].model;
    EXPECT_EQ(fl.gameObject().name(), "FL");
    EXPECT_EQ(rl.gameObject().name(), "RL");

    f.frames(90);  // settle on the springs
    const Transform& body = v.transform();
    // Standing, each wheel sits at its place on the car, pushed up into the springs by the weight.
    glm::vec3 restLocal = glm::inverse(body.rotation()) * (rl.position() - body.position());
    EXPECT_NEAR(restLocal.x, car.wheels[2].position.x, 0.02f);
    EXPECT_NEAR(restLocal.z, car.wheels[2].position.z, 0.05f);
    EXPECT_GT(restLocal.y, car.wheels[2].position.y + 0.01f);
    EXPECT_LT(restLocal.y, car.wheels[2].position.y + car.suspensionRestLength + 0.01f);
    EXPECT_NEAR(steerOf(fl, body), 0.0f, 1.0f);

    // Driving off turning left: the front wheels turn into the bend, the rear ones stay straight,
    // and every wheel rolls.
    car.setDriverInput(1.0f, -1.0f, 0.0f);
    glm::quat rearBefore = glm::inverse(body.rotation()) * rl.rotation();
    f.frames(40);
    glm::quat rearAfter = glm::inverse(body.rotation()) * rl.rotation();
    EXPECT_GT(std::abs(car.speed()), 0.5f);
    EXPECT_GT(std::abs(steerOf(fl, body)), 15.0f) << "the front wheel turns with the steering";
    EXPECT_NEAR(steerOf(rl, body), 0.0f, 1.0f) << "the rear wheel does not steer";
    EXPECT_GT(degreesBetween(rearBefore, rearAfter), 5.0f) << "the rear wheel rolls";
    // Still on the car: each wheel object sits at its wheel's place, not left behind.
    glm::vec3 flLocal = glm::inverse(body.rotation()) * (fl.position() - body.position());
    EXPECT_NEAR(flLocal.x, car.wheels[0].position.x, 0.05f);
    EXPECT_NEAR(flLocal.z, car.wheels[0].position.z, 0.1f);
  }
}

TEST(WheelModels, AWheelFollowsItsSuspensionWhenTheCarIsPressedDown) {
  FarmWorld f(R"({"name": "V", "prefab": "vehicles/Tractor", "position": [0, 0.3, 0]})");
  GameObject& v = *f.w.findByPath("/V");
  auto& car = *v.getComponent<CarController>();
  auto& rb = *v.getComponent<Rigidbody>();
  rb.isKinematic = false;
  f.frames(120);
  Transform& fl = *car.wheels[0].model;
  auto heightOnCar = [&] {
    return (glm::inverse(v.transform().rotation()) * (fl.position() - v.transform().position())).y;
  };
  const float rest = heightOnCar();
  // A push on the nose: the chassis sinks onto the front wheels, so each sits higher on it; let go,
  // it comes back.
  for (int i = 0; i < 30; ++i) {
    rb.addForceAtPosition(glm::vec3(0, -rb.mass * 10.0f, 0),
                          v.transform().transformPoint(glm::vec3(0, 1, 1.4f)));
    f.frames(1);
  }
  EXPECT_GT(heightOnCar(), rest + 0.03f);
  f.frames(120);
  EXPECT_NEAR(heightOnCar(), rest, 0.01f);
}

TEST(ToolModels, EachMountedToolRidesRaisedAndLowersWhileItWorks) {
  FarmWorld f(R"({"name": "V", "prefab": "vehicles/HeavyTractor"})");
  Transform& tools = f.at("/V/Tools");
  int mounts = 0;
  for (std::size_t i = 0; i < tools.childCount(); ++i) {
    GameObject& mount = tools.child(i)->gameObject();
    auto* anim = mount.getComponent<Animator>();
    if (!anim) continue;  // the trailer's drawbar has no working pose
    SCOPED_TRACE(mount.name());
    ++mounts;
    mount.setActive(true);
    Transform& frame = f.at((mount.path() + "/Frame").c_str());
    f.frames(2);
    EXPECT_NEAR(frame.localPosition().y, 0.35f, 1e-4f) << "carried off the ground";
    anim->setBool("down", true);  // what the farming controller sets while the work button is held
    f.frames(18);
    EXPECT_GT(frame.localPosition().y, 0.05f) << "lowering takes a moment";
    EXPECT_LT(frame.localPosition().y, 0.3f);
    f.frames(30);
    EXPECT_NEAR(frame.localPosition().y, 0.0f, 1e-4f) << "on the ground";
    anim->setBool("down", false);
    f.frames(45);
    EXPECT_NEAR(frame.localPosition().y, 0.35f, 1e-4f);
    mount.setActive(false);
  }
  EXPECT_EQ(mounts, 6);
}

// ---- the farmer ----------------------------------------------------------------------------------

struct Farmer {
  FarmWorld f{R"({"name": "Farmer", "prefab": "player/Farmer", "position": [0, 0.05, 0]})"};
  Animator* anim = f.w.findByPath("/Farmer")->getComponent<Animator>();
  float legSwing(int frames) {
    // The largest swing of the right leg over `frames` frames, degrees.
    Transform& leg = f.at("/Farmer/Model/RightLeg");
    const glm::quat rest = leg.localRotation();
    float most = 0;
    for (int i = 0; i < frames; ++i) {
      f.frames(1);
      most = std::max(most, degreesBetween(leg.localRotation(), rest));
    }
    return most;
  }
};

TEST(FarmerAnimation, SpeedBlendsIdleWalkAndRun) {
  Farmer p;
  ASSERT_NE(p.anim, nullptr);
  p.f.frames(2);
  EXPECT_EQ(p.anim->currentStateName(0), "idle");
  const float idle = p.legSwing(60);
  EXPECT_LT(idle, 1.0f) << "standing: the legs stay still";
  // The stick held forward makes him walk, a diagonal (speed 2) run; each moves the legs further.
  Controls::setAxis("Vertical", 1);
  p.f.frames(3);
  EXPECT_EQ(p.anim->currentStateName(0), "walk");
  EXPECT_TRUE(p.anim->isInTransition(0)) << "the change of state blends";
  const float walk = p.legSwing(60);
  Controls::setAxis("Horizontal", 1);
  p.f.frames(3);
  EXPECT_EQ(p.anim->currentStateName(0), "run");
  const float run = p.legSwing(60);
  EXPECT_GT(walk, 15.0f);
  EXPECT_GT(run, walk + 8.0f);
  // Let go: back to idle, and the legs come back to rest.
  Controls::setAxis("Vertical", 0);
  Controls::setAxis("Horizontal", 0);
  p.f.frames(60);
  EXPECT_EQ(p.anim->currentStateName(0), "idle");
  EXPECT_LT(p.legSwing(30), 1.0f);
}

TEST(FarmerAnimation, AJumpPlaysOnceAndLandsInIdle) {
  Farmer p;
  Transform& body = p.f.at("/Farmer/Model/Body");
  const float restY = body.localPosition().y;
  p.anim->setTrigger("Jump");
  p.f.frames(2);
  EXPECT_EQ(p.anim->currentStateName(0), "jump");
  float highest = restY;
  for (int i = 0; i < 40; ++i) {
    p.f.frames(1);
    highest = std::max(highest, body.localPosition().y);
  }
  EXPECT_GT(highest, restY + 0.3f) << "the body rises in the jump";
  p.f.frames(30);
  EXPECT_EQ(p.anim->currentStateName(0), "idle");
  EXPECT_NEAR(body.localPosition().y, restY, 0.03f);
}

}  // namespace
