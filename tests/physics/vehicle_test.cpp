// The vehicle kit: top speed and brakes, freezing, engine and control flags, steering sources,
// tunings that stay on their wheels, the waypoint driver and the follow camera.
#include <cmath>

#include "physics_fixture.h"
#include "platform/input.h"
#include "platform/vehicles.h"

namespace ft::test {
namespace {

// The kinds of vehicle of the tests and their tunings, as a vehicle's prefab would give them.
enum class Kind { Car, Tractor, Bus, Truck };

struct Tuning {
  glm::vec3 chassis;
  float mass, torque, top, brake, steer, radius, rest, stiff, slip, roll, comY, highSpeedSteer, reverse;
};

// A car: quick, light and grippy, low in its springs. A tractor: heavy torque, slow, big wheels,
// soft springs and a tight turn. A bus: very heavy and long, slow to speed up, wide turns, low roll.
// A truck: heavy, stiff springs, between the car and the bus.
const Tuning kTunings[] = {
    {{1.8f, 1.1f, 4.2f}, 1200, 2600, 140, 2500, 35, 0.36f, 0.3f, 35, 2.4f, 0.06f, -0.45f, 9, 30},
    {{2.0f, 1.6f, 3.6f}, 3500, 9000, 38, 8000, 42, 0.6f, 0.35f, 25, 3.0f, 0.04f, -0.6f, 25, 12},
    {{2.5f, 2.6f, 11.0f}, 11000, 26000, 90, 22000, 32, 0.5f, 0.35f, 40, 2.0f, 0.03f, -0.9f, 6, 15},
    {{2.5f, 2.4f, 8.0f}, 8000, 22000, 110, 18000, 33, 0.5f, 0.35f, 45, 2.1f, 0.04f, -0.8f, 7, 18},
};

class Vehicles : public PhysicsTest {
 protected:
  Vehicles() {
    box("Road", {0, -0.5f, 0}, {3000, 1, 3000});
    installInput(world);
  }
  CarController& car(Kind kind, glm::vec3 pos = {0, 1.5f, 0}, const std::string& name = "Car") {
    const Tuning& t = kTunings[int(kind)];
    GameObject& o = object(name, pos);
    o.addComponent<BoxCollider>().size = t.chassis;
    auto& rb = o.addComponent<Rigidbody>();
    rb.mass = t.mass;
    rb.centerOfMass = {0, t.comY, 0};
    rb.angularDrag = 0.5f;
    auto& c = o.addComponent<CarController>();
    c.engineTorque = t.torque;
    c.maxspeed = t.top;
    c.brakeTorque = t.brake;
    c.steerAngle = t.steer;
    c.wheelRadius = t.radius;
    c.suspensionRestLength = t.rest;
    c.suspensionStiffness = t.stiff;
    c.frictionSlip = t.slip;
    c.rollInfluence = t.roll;
    c.highSpeedSteerAngle = t.highSpeedSteer;
    c.reverseSpeed = t.reverse;
    return c;
  }
  void press(const char* button, bool on) { Controls::setButton(button, on); }
  float up(const CarController& c) const { return c.transform().up().y; }
  float heading(const CarController& c) const {
    glm::vec3 f = c.transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }
};

const Kind kAll[] = {Kind::Car, Kind::Tractor, Kind::Bus, Kind::Truck};

TEST_F(Vehicles, EachTuningReachesItsTopSpeedAndBrakesToAStandstill) {
  float timeTo30[4] = {};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    CarController& c = car(kAll[k], {k * 50.0f, 1.5f, 0});
    seconds(1);  // settle on the springs
    press("Gas", true);
    float fastest = 0;
    for (int i = 0; i < 60 * 60 && c.speed() < c.maxspeed * 0.95f; ++i) {
      world.frame(1.0 / 60.0);
      fastest = std::max(fastest, c.speed());
      if (timeTo30[k] == 0 && c.speed() >= 30) timeTo30[k] = float(i) / 60.0f;
    }
    EXPECT_GE(c.speed(), c.maxspeed * 0.95f);
    // Held at the top speed for a while, it does not run past it.
    for (int i = 0; i < 300; ++i) {
      world.frame(1.0 / 60.0);
      fastest = std::max(fastest, c.speed());
    }
    EXPECT_LE(fastest, c.maxspeed * 1.04f);
    EXPECT_GT(up(c), 0.95f);
    // The kit's brake: full brake input stops it and keeps it stopped.
    press("Gas", false);
    c.brakeInput = 1;
    int frames = 0;
    while (std::abs(c.speed()) > 0.5f && frames < 60 * 20) world.frame(1.0 / 60.0), ++frames;
    EXPECT_LT(std::abs(c.speed()), 0.5f);
    EXPECT_LT(frames, 60 * 12);
    seconds(0.5f);  // settling on the springs
    glm::vec3 stopped = c.transform().position();
    seconds(1);
    EXPECT_LT(glm::length(c.transform().position() - stopped), 0.05f);
    c.brakeInput = 0;
    world.destroy(c.gameObject());
    world.frame(1.0 / 60.0);
  }
  // They feel different: the car gets going first, the bus last; the tractor is the slowest.
  EXPECT_GT(timeTo30[0], 0.0f);
  EXPECT_LT(timeTo30[0], timeTo30[3]);
  EXPECT_LT(timeTo30[3], timeTo30[2]);
}

TEST_F(Vehicles, ANormalTurnDoesNotFlipAnyOfThem) {
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    CarController& c = car(kAll[k], {k * 80.0f, 1.5f, 0});
    seconds(1);
    // Up to a brisk town speed, then full lock for four seconds.
    float cruise = std::min(55.0f, c.maxspeed * 0.8f);
    press("Gas", true);
    for (int i = 0; i < 60 * 30 && c.speed() < cruise; ++i) world.frame(1.0 / 60.0);
    press("Gas", false);
    float h0 = heading(c);
    Controls::setAxis("Horizontal", 1);
    float lowest = 1;
    float turned = 0, last = h0;
    for (int i = 0; i < 240; ++i) {
      world.frame(1.0 / 60.0);
      lowest = std::min(lowest, up(c));
      float h = heading(c);
      float d = h - last;
      if (d > 180) d -= 360;
      if (d < -180) d += 360;
      turned += d;
      last = h;
    }
    Controls::setAxis("Horizontal", 0);
    EXPECT_GT(lowest, 0.85f);
    EXPECT_GT(turned, 60.0f);  // to the right: the heading grows toward +x
    EXPECT_GE(c.wheelsOnGround(), 3);
    world.destroy(c.gameObject());
    world.frame(1.0 / 60.0);
  }
}

// The roll damping rights a car leaned over while it drives straight on: a plain car, and one with
// a part far wider than its wheels (a flying car's wings out, 6 m across), which rolls slowly.
TEST_F(Vehicles, TheRollDampingKeepsAWideCarLevelOnAStraightRoad) {
  for (bool wings : {true, false}) {
    SCOPED_TRACE(wings ? "with wings" : "plain");
    CarController& c = car(Kind::Car, {wings ? 0.0f : 60.0f, 1.5f, 0});
    if (wings) {
      GameObject& w = world.createObject("Wings", &c.transform());
      w.transform().setLocalPosition({0, 0.6f, 0});
      w.addComponent<BoxCollider>().size = {6.0f, 0.1f, 1.2f};
    }
    seconds(1);
    c.transform().setEulerAngles({0, 0, 6});
    press("Gas", true);
    float lowest = 1;
    for (int i = 0; i < 60 * 6; ++i) {
      world.frame(1.0 / 60.0);
      if (i > 60) lowest = std::min(lowest, up(c));
    }
    press("Gas", false);
    EXPECT_GT(c.speed(), 40.0f);
    EXPECT_GT(lowest, 0.998f);  // under 3.6 degrees of lean
    world.destroy(c.gameObject());
    world.frame(1.0 / 60.0);
  }
}

TEST_F(Vehicles, AnUnfrozenCarLeftStandingStillDrivesOffWhenTheGasIsPressed) {
  // The tractor waits frozen until the farmer climbs in; he may sit a while before driving.
  CarController& c = car(Kind::Tractor);
  Rigidbody& rb = *c.rigidbody();
  rb.isKinematic = true;
  seconds(1);
  rb.isKinematic = false;
  seconds(6);  // standing still on its springs, long enough for a body to fall asleep
  glm::vec3 before = c.transform().position();
  press("Gas", true);
  seconds(2);
  press("Gas", false);
  EXPECT_GT(glm::length(c.transform().position() - before), 2.0f);
}

TEST_F(Vehicles, AFrozenCarDoesNotMoveAndAStoppedEngineDoesNotDrive) {
  CarController& c = car(Kind::Car);
  seconds(1);
  Rigidbody& rb = *c.rigidbody();
  glm::vec3 start = c.transform().position();
  press("Gas", true);
  struct Case {
    bool kinematic, engine, control, moves;
  };
  for (Case k : {Case{true, true, true, false}, Case{false, false, true, false},
                 Case{false, true, false, false}, Case{false, true, true, true}}) {
    SCOPED_TRACE(k.kinematic * 4 + k.engine * 2 + k.control);
    rb.isKinematic = k.kinematic;
    c.engineRunning = k.engine;
    c.canControl = k.control;
    glm::vec3 before = c.transform().position();
    seconds(2);
    float moved = glm::length(c.transform().position() - before);
    if (k.moves) {
      EXPECT_GT(moved, 3.0f);
    } else {
      EXPECT_LT(moved, 0.05f);
    }
    if (k.kinematic) {
      EXPECT_FLOAT_EQ(c.throttle(), 0.0f);
    }
  }
  EXPECT_GT(glm::length(c.transform().position() - start), 3.0f);
  // The kit's operations by name, as scene wiring calls them.
  World::call(c, "killEngine");
  EXPECT_FALSE(c.engineRunning);
  World::call(c, "startEngine");
  EXPECT_TRUE(c.engineRunning);
}

TEST_F(Vehicles, SteeringComesFromTheAxisOrTheSteeringWheel) {
  GameObject& s = object("Settings", {});
  VehicleSettings& settings = s.addComponent<VehicleSettings>();
  EXPECT_EQ(VehicleSettings::instance(), &settings);
  CarController& c = car(Kind::Car);
  seconds(0.5f);
  Controls::setAxis("Horizontal", 1);
  Controls::setAxis("SteeringWheel", -1);
  seconds(0.5f);
  EXPECT_GT(c.steer(), 0.9f);
  settings.useSteeringWheel = true;
  seconds(1);
  EXPECT_LT(c.steer(), -0.9f);
  // A wheel left alone leaves the steering to the keys.
  Controls::setAxis("SteeringWheel", 0);
  seconds(1);
  EXPECT_GT(c.steer(), 0.9f);
  Controls::setAxis("SteeringWheel", -1);
  // The vertical axis drives too (keyboard W and S).
  Controls::setAxis("Vertical", 1);
  seconds(1);
  EXPECT_GT(c.speed(), 5.0f);
  Controls::setAxis("Vertical", 0);
  Controls::setAxis("Horizontal", 0);
  Controls::setAxis("SteeringWheel", 0);
}

TEST_F(Vehicles, AWaypointDriverFollowsItsRouteUntilRemoved) {
  GameObject& route = object("Route", {});
  for (glm::vec3 p : {glm::vec3(0, 0, 40), glm::vec3(40, 0, 40), glm::vec3(40, 0, 0), glm::vec3(0, 0, 0)}) {
    GameObject& w = world.createObject("P", &route.transform());
    w.transform().setPosition(p);
  }
  CarController& c = car(Kind::Car);
  seconds(0.5f);
  WaypointDriver& d = WaypointDriver::attach(c, &route.transform());
  d.targetSpeed = 35;
  bool reached[4] = {};
  for (int i = 0; i < 60 * 40; ++i) {
    world.frame(1.0 / 60.0);
    reached[std::clamp(d.current, 0, 3)] = true;
  }
  EXPECT_TRUE(reached[1] && reached[2] && reached[3]);
  EXPECT_TRUE(c.driven());
  EXPECT_GT(up(c), 0.9f);
  // Removed, the car is the player's again: no controls held, it slows down.
  float before = c.speed();
  EXPECT_GT(before, 15.0f);
  world.destroy(d);
  seconds(0.1f);
  EXPECT_FALSE(c.driven());
  EXPECT_EQ(c.gameObject().getComponent<WaypointDriver>(), nullptr);
  seconds(10);
  EXPECT_FLOAT_EQ(c.throttle(), 0.0f);
  EXPECT_LT(c.speed(), before * 0.5f);
}

TEST_F(Vehicles, TheFollowCameraTrailsItsPlayerCar) {
  CarController& a = car(Kind::Car, {0, 1.5f, 0}, "A");
  CarController& b = car(Kind::Car, {30, 1.5f, 0}, "B");
  GameObject& camObj = object("Cam", {0, 10, -30});
  CarCamera& cam = camObj.addComponent<CarCamera>();
  cam.positionDamping = 0;
  cam.setPlayerCar(&a);
  seconds(0.5f);
  glm::vec3 behind = a.transform().position() - a.transform().forward() * cam.distance;
  EXPECT_NEAR(camObj.transform().position().x, behind.x, 0.2f);
  EXPECT_NEAR(camObj.transform().position().z, behind.z, 0.2f);
  World::call(cam, "setPlayerCar", Arg(&b.gameObject()));
  seconds(0.5f);
  EXPECT_EQ(cam.playerCar.get(), &b);
  EXPECT_NEAR(camObj.transform().position().x, 30.0f, 0.5f);
  // It looks at the car.
  glm::vec3 toCar = glm::normalize(b.transform().position() - camObj.transform().position());
  EXPECT_GT(glm::dot(camObj.transform().forward(), toCar), 0.95f);
}

}  // namespace
}  // namespace ft::test
