// The city's models in motion: the taxi's, the flying car's and the collection truck's wheel
// objects follow the vehicle physics, as do the bike's wheels and fork, the flying car's wings fold into its
// body on the road and spread to its wing colliders in the air with the thruster raised clear of the tail,
// and a pedestrian walks while its agent moves and stands when it stops, as the town's prefab builds it; the
// traffic cars and pedestrians keep to the town's triangle budget.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "city/city_fixture.h"
#include "game/city/airMode.h"
#include "game/city/citizenWanders.h"
#include "platform/animation.h"
#include "platform/navigation.h"
#include "platform/pack.h"
#include "platform/paths.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/vehicles.h"

namespace game::test {
namespace {

constexpr const char* kRoad = R"({"name": "Road", "position": [0, -0.5, 0],
  "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]})";

float degreesBetween(glm::quat a, glm::quat b) {
  return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

// A wheel's turn about the car's up axis, relative to the car.
float steerOf(const ft::Transform& wheel, const ft::Transform& car) {
  glm::vec3 axle = glm::inverse(car.rotation()) * (wheel.rotation() * glm::vec3(1, 0, 0));
  return glm::degrees(std::atan2(-axle.z, std::abs(axle.x)) * (axle.x < 0 ? -1.0f : 1.0f));
}

// The world box of what an object draws.
std::pair<glm::vec3, glm::vec3> drawnBounds(const ft::GameObject& o) {
  const auto* filter = o.getComponent<ft::MeshFilter>();
  EXPECT_NE(filter, nullptr) << o.path();
  glm::vec3 lo(1e9f), hi(-1e9f);
  if (!filter) return {lo, hi};
  const std::shared_ptr<const ft::Mesh> mesh = filter->mesh();
  EXPECT_FALSE(mesh->positions.empty()) << o.path();
  for (glm::vec3 p : mesh->positions) {
    const glm::vec3 w = o.transform().transformPoint(p);
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  return {lo, hi};
}

class CityModels : public CityWorld {
 protected:
  void vehicle(const std::string& prefab) {
    // The flight bar the flying car's air mode fills.
    load(std::string(R"({"objects": [)") + kRoad + R"(,
      {"name": "TaxiFlow", "children": [{"name": "HUD", "children": [{"name": "FlightBar", "children": [
        {"name": "Fill", "components": [{"type": "Image"}]}]}]}]},
      {"name": "V", "prefab": "vehicles/)" +
         prefab + R"(", "position": [0, 0.3, 0]}]})");
  }
};

TEST_F(CityModels, VehicleWheelsAreModelsThatSpinSteerAndSitAtTheirWheels) {
  for (const char* name : {"Taxi", "FlyingCar", "GarbageTruck"}) {
    SCOPED_TRACE(name);
    vehicle(name);
    ft::GameObject& v = at("/V");
    auto& car = *v.getComponent<ft::CarController>();
    ASSERT_EQ(car.wheels.size(), 4u);
    for (auto& wheel : car.wheels) {
      ASSERT_TRUE(wheel.model) << "a wheel without its model";
      // The wheel's mesh is centred on its axle and as big as the wheel the physics rolls.
      auto [lo, hi] = drawnBounds(wheel.model->gameObject());
      const glm::vec3 centre = (lo + hi) * 0.5f;
      EXPECT_LT(glm::length(centre - wheel.model->position()), 0.02f);
      EXPECT_NEAR((hi.y - lo.y) * 0.5f, wheel.radius, 0.03f);
      EXPECT_LT(hi.x - lo.x, hi.y - lo.y) << "the axle runs along X";
      // Parked (frozen, so never cast for yet): the wheel is drawn where the prefab puts it.
      const glm::vec3 onCar =
          glm::inverse(v.transform().rotation()) * (wheel.model->position() - v.transform().position());
      EXPECT_LT(glm::length(onCar - wheel.position), 0.01f) << "a parked car's wheel at its place";
    }
    // The body leaves the wheels to their objects: it draws nothing at a wheel's centre below its sill.
    auto [blo, bhi] = drawnBounds(at("/V/Body"));
    EXPECT_GT(blo.y, 0.3f + car.wheels[0].position.y - car.wheels[0].radius * 0.5f);

    v.getComponent<ft::Rigidbody>()->isKinematic = false;
    car.engineRunning = true;
    car.canControl = true;
    frames(90);
    ft::Transform& fl = *car.wheels[0].model;
    ft::Transform& rl = *car.wheels[2].model;
    const ft::Transform& body = v.transform();
    car.setDriverInput(1.0f, -1.0f, 0.0f);
    const glm::quat rearBefore = glm::inverse(body.rotation()) * rl.rotation();
    frames(40);
    EXPECT_GT(std::abs(car.speed()), 0.5f);
    EXPECT_GT(std::abs(steerOf(fl, body)), 10.0f) << "the front wheel turns with the steering";
    EXPECT_NEAR(steerOf(rl, body), 0.0f, 1.0f) << "the rear wheel does not steer";
    EXPECT_GT(degreesBetween(rearBefore, glm::inverse(body.rotation()) * rl.rotation()), 5.0f)
        << "the rear wheel rolls";
  }
}

TEST_F(CityModels, FlyingCarFoldsItsWingsOnTheRoadAndSpreadsThemInTheAir) {
  vehicle("FlyingCar");
  auto& air = *at("/V").getComponent<airMode>();
  ft::Transform& wings = at("/V/Wings").transform();
  ft::Transform& raised = at("/V/Raised").transform();
  auto [bodyLo, bodyHi] = drawnBounds(at("/V/Body"));
  struct Wing {
    const char* path;
    float side;
  } sides[] = {{"/V/Wings/Left", -1}, {"/V/Wings/Right", 1}};

  // On the road (as the prefab stands, the scale airMode folds them to): inside the body.
  EXPECT_LT(glm::length(wings.localScale() - air.sclDown), 1e-4f);
  for (const Wing& w : sides) {
    SCOPED_TRACE(w.path);
    auto [lo, hi] = drawnBounds(at(w.path));
    EXPECT_GE(lo.x, bodyLo.x - 0.01f);
    EXPECT_LE(hi.x, bodyHi.x + 0.01f);
  }
  // In the air: out to the tips of the wing colliders, one on each side, at the colliders' height.
  wings.setLocalScale(air.sclUp);
  const auto* wingBox = at("/V/WingColliders").getComponent<ft::BoxCollider>();
  ASSERT_NE(wingBox, nullptr);
  const float span = wingBox->size.x * 0.5f;
  for (const Wing& w : sides) {
    SCOPED_TRACE(w.path);
    auto [lo, hi] = drawnBounds(at(w.path));
    const float tip = w.side < 0 ? -lo.x : hi.x, root = w.side < 0 ? -hi.x : lo.x;
    EXPECT_NEAR(tip, span, 0.2f) << "the wing reaches as far as its collider";
    EXPECT_LT(root, bodyHi.x) << "and starts at the body's side";
    EXPECT_NEAR((lo.y + hi.y) * 0.5f, at("/V").transform().position().y + wingBox->center.y, 0.15f);
  }
  // The thruster: tucked into the tail on the road, clear above the body's tail raised.
  raised.setLocalPosition(air.locDown);
  auto [downLo, downHi] = drawnBounds(at("/V/Raised/Thruster"));
  raised.setLocalPosition(air.locUp);
  auto [upLo, upHi] = drawnBounds(at("/V/Raised/Thruster"));
  EXPECT_LT(downHi.y, bodyHi.y);
  EXPECT_GT(upLo.y, downLo.y + 0.8f);
  EXPECT_GT(upLo.y, bodyHi.y - 0.5f) << "raised over the boot";
}

TEST(CityModelBudget, TrafficCarsAndPedestriansStayWithinTheTownsTriangleBudget) {
  // The town draws 16 traffic cars and 16 to 50 pedestrians at once on the software rasteriser.
  auto pack = ft::Pack::load(ft::contentRoot() / "city");
  auto tris = [&](const std::string& name) {
    const auto* m = pack->asset<ft::Mesh>(name);
    EXPECT_NE(m, nullptr) << name;
    return m ? m->triangleCount() : 0;
  };
  for (const char* car : {"sedan", "hatchback", "van", "pickup"}) {
    SCOPED_TRACE(car);
    const std::string c = car;
    EXPECT_LT(tris(c + "Body") + 2 * tris(c + "WheelFront") + 2 * tris(c + "WheelRear"), 600u);
  }
  for (int i = 1; i <= 4; ++i) {
    const std::string c = "citizen" + std::to_string(i);
    SCOPED_TRACE(c);
    EXPECT_EQ(tris(c), tris(c + "Body") + tris(c + "Head") + tris(c + "LeftArm") + tris(c + "RightArm") +
                           tris(c + "LeftLeg") + tris(c + "RightLeg"));
    EXPECT_LT(tris(c), 500u);
  }
}

// The first of the bike ride's motorbikes, from its level's prefab, on a road.
std::string bikeScene() {
  std::ifstream in(ft::contentRoot() / "city" / "prefabs" / "levels" / "Bike26.json");
  ft::json level = ft::json::parse(in);
  ft::json bike;
  for (auto& ride : level["children"])
    for (auto& group : ride["children"])
      if (group["name"] == "Bikes") bike = group["children"][0];
  EXPECT_FALSE(bike.is_null());
  bike["position"] = {0, 0.1, 0};
  bike["rotation"] = {0, 0, 0};
  ft::json bikes = {
      {"name", "Level26"},
      {"children", {{{"name", "BikeRide"}, {"children", {{{"name", "Bikes"}, {"children", {bike}}}}}}}}};
  return std::string(R"({"objects": [)") + kRoad + "," + bikes.dump() + "]}";
}

TEST_F(CityModels, BikeWheelsRollOnTheRoadAndTheForkSteersWithTheFrontWheel) {
  load(bikeScene());
  ft::GameObject& b = at("/Level26/BikeRide/Bikes/Bike0");
  auto& bike = *b.getComponent<ft::BikeController>();
  ASSERT_TRUE(bike.frontWheel && bike.rearWheel && bike.fork)
      << "the bike's parts are named in its controller";
  frames(60);  // parked: settled on its springs
  for (ft::Transform* w : {bike.frontWheel.get(), bike.rearWheel.get()}) {
    SCOPED_TRACE(w->gameObject().path());
    auto [lo, hi] = drawnBounds(w->gameObject());
    EXPECT_LT(glm::length((lo + hi) * 0.5f - w->position()), 0.02f) << "the wheel's mesh is round its axle";
    EXPECT_NEAR((hi.y - lo.y) * 0.5f, bike.wheelRadius, 0.02f) << "as big as the wheel the physics rolls";
    EXPECT_NEAR(lo.y, 0.0f, 0.04f) << "standing on the road";
  }
  EXPECT_NEAR(glm::length(bike.frontWheel->position() - bike.rearWheel->position()), 1.3f, 0.05f)
      << "the wheels as far apart as the physics' wheel base";

  bike.active = true;
  const ft::Transform& frame = b.transform();
  ft::Transform& front = *bike.frontWheel;
  ft::Transform& rear = *bike.rearWheel;
  const glm::quat rearBefore = glm::inverse(frame.rotation()) * rear.rotation();
  for (int i = 0; i < 40; ++i) {
    bike.setInput(1.0f, 1.0f);
    frames(1);
  }
  EXPECT_GT(bike.speed(), 3.0f);
  const float steer = steerOf(front, frame);
  EXPECT_GT(std::abs(steer), 8.0f) << "the front wheel steers";
  EXPECT_NEAR(steerOf(*bike.fork, frame), steer, 1.0f) << "the fork turns with it";
  EXPECT_NEAR(steerOf(rear, frame), 0.0f, 1.0f) << "the rear wheel does not steer";
  EXPECT_GT(degreesBetween(rearBefore, glm::inverse(frame.rotation()) * rear.rotation()), 5.0f)
      << "the rear wheel rolls";
  const glm::vec3 forkOnBike = glm::inverse(frame.rotation()) * (bike.fork->position() - frame.position());
  const glm::vec3 axleOnBike = glm::inverse(frame.rotation()) * (front.position() - frame.position());
  EXPECT_NEAR(forkOnBike.z, axleOnBike.z, 0.03f) << "the fork turns round the front axle";
  // Straight again: the fork comes back with the wheel.
  for (int i = 0; i < 90; ++i) {
    bike.setInput(0.0f, 0.0f);
    frames(1);
  }
  EXPECT_NEAR(steerOf(*bike.fork, frame), 0.0f, 1.0f);
}

// A car of the town's traffic, from its prefab, standing alone where the prefab puts it (its
// wheels' paths name /Traffic/Cars).
std::string trafficCarScene(int index) {
  std::ifstream in(ft::contentRoot() / "city" / "prefabs" / "town" / "Traffic.json");
  ft::json town = ft::json::parse(in);
  ft::json car;
  for (auto& group : town["children"])
    if (group["name"] == "Cars") car = group["children"][std::size_t(index)];
  EXPECT_FALSE(car.is_null());
  car["position"] = {0, 0, 0};
  ft::json traffic = {{"name", "Traffic"}, {"children", {{{"name", "Cars"}, {"children", {car}}}}}};
  return std::string(R"({"objects": [)") + kRoad + "," + traffic.dump() + "]}";
}

TEST_F(CityModels, TrafficCarWheelsRollTheWayAndAtTheSpeedTheCarGoes) {
  for (int i : {0, 1, 2, 3}) {  // one of each shape
    SCOPED_TRACE(i);
    load(trafficCarScene(i));
    ft::GameObject& car = at("/Traffic/Cars").transform().child(0)->gameObject();
    const float speed = car.getComponent<ft::PathMover>()->speed;
    ft::Transform& wheel = at(car.path() + "/Wheels/RL").transform();
    const float radius =
        (drawnBounds(wheel.gameObject()).second.y - drawnBounds(wheel.gameObject()).first.y) * 0.5f;
    EXPECT_NEAR(wheel.localPosition().y, radius, 0.02f) << "standing on the road";
    const glm::quat before = wheel.localRotation();
    frames(1);
    // The top of the wheel goes forward (+Z), by the car's speed over the wheel's radius.
    const glm::vec3 top = glm::inverse(before) * (wheel.localRotation() * glm::vec3(0, 1, 0));
    EXPECT_GT(top.z, 0.0f);
    EXPECT_NEAR(glm::radians(degreesBetween(before, wheel.localRotation())), speed / radius / 60.0f, 0.02f);
  }
}

// ---- pedestrians -------------------------------------------------------------------------------

// The first pedestrian of the town's prefab, put on loop 0 of a walkable square.
std::string pedestrianScene() {
  std::ifstream in(ft::contentRoot() / "city" / "prefabs" / "town" / "Citizens.json");
  ft::json town = ft::json::parse(in);
  ft::json person;
  for (auto& group : town["children"])
    if (group["name"] == "People") person = group["children"][0];
  EXPECT_FALSE(person.is_null());
  person["name"] = "C0";
  person["position"] = {0, 0, 0};
  for (auto& c : person["components"])
    if (c["type"] == "citizenWanders") {
      c["wayNum"] = 0;
      c["assignNum"] = 1;
    }
  return std::string(R"({"objects": [)") + std::string(kLevelController) + R"(,
  {"name": "Pavement", "position": [0, -0.5, 0], "scale": [40, 1, 40], "components": [{"type": "NavMeshSurface"}]},
  {"name": "Loops", "components": [{"type": "waypointsC"}], "children": [
    {"name": "Loop0", "children": [
      {"name": "P0", "position": [-10, 0, -10]}, {"name": "P1", "position": [-10, 0, 10]},
      {"name": "P2", "position": [10, 0, 10]}, {"name": "P3", "position": [10, 0, -10]}]}]},
  {"name": "Ticker", "components": [{"type": "updateSaving", "arrayCitizens": ["/People/C0@citizenWanders"]}]},
  {"name": "People", "children": [)" +
         person.dump() + "]}]}";
}

class Pedestrian : public CityWorld {
 protected:
  // The largest swing of the right leg from rest over `n` frames, degrees.
  float legSwing(int n) {
    ft::Transform& leg = at("/People/C0/Model/RightLeg").transform();
    float most = 0;
    for (int i = 0; i < n; ++i) {
      frames(1);
      most = std::max(most, degreesBetween(leg.localRotation(), rest_));
    }
    return most;
  }
  glm::quat rest_{1, 0, 0, 0};
};

TEST_F(Pedestrian, WalksWhileItMovesStandsWhenItStopsAndFallsWhenHit) {
  load(pedestrianScene());
  rest_ = at("/People/C0/Model/RightLeg").transform().localRotation();
  auto* anim = at("/People/C0").getComponent<ft::Animator>();
  auto* agent = at("/People/C0").getComponent<ft::NavMeshAgent>();
  ASSERT_NE(anim, nullptr);
  ASSERT_NE(agent, nullptr);
  seconds(1.5);
  EXPECT_GT(glm::length(agent->velocity()), 0.5f);
  EXPECT_EQ(anim->currentStateName(0), "walk");
  EXPECT_NEAR(anim->getFloat("Speed"), glm::length(agent->velocity()), 0.2f) << "Speed is its pace";
  EXPECT_GT(legSwing(90), 15.0f);
  // Held up: the agent stops, the pedestrian stands still.
  agent->stop();
  seconds(1.0);
  EXPECT_EQ(anim->currentStateName(0), "idle");
  EXPECT_LT(legSwing(30), 1.0f);
  agent->setIsStopped(false);
  seconds(1.0);
  EXPECT_EQ(anim->currentStateName(0), "walk");
  // Run over: the hit plays (a state the controller must have) and the walk stops for good.
  at("/People/C0").getComponent<citizenWanders>()->takar();
  frames(2);
  EXPECT_EQ(anim->currentStateName(0), "hit");
}

// ---- standing figures -----------------------------------------------------------------------------

// An object of a prefab (found by its names from the prefab's root) in a scene of its own.
std::string prefabObjectScene(const std::string& prefab, std::vector<std::string> names) {
  std::ifstream in(ft::contentRoot() / "city" / "prefabs" / prefab);
  ft::json o = ft::json::parse(in);
  for (const std::string& n : names) {
    ft::json next;
    for (auto& c : o["children"])
      if (c["name"] == n) next = c;
    EXPECT_FALSE(next.is_null()) << prefab << ": no " << n;
    o = next;
  }
  o["name"] = "F";
  o["active"] = true;
  o["position"] = {0, 0, 0};
  return std::string(R"({"objects": [)") + o.dump() + "]}";
}

TEST_F(CityModels, AWaitingFareBreathesShiftsItsWeightAndLooksRoundWithItsFeetStill) {
  load(prefabObjectScene("levels/Taxi04.json", {"Patients", "Patient0"}));
  auto* anim = at("/F").getComponent<ft::Animator>();
  ASSERT_NE(anim, nullptr) << "the fare is animated as the pedestrians are";
  ft::Transform& body = at("/F/Model/Body").transform();
  ft::Transform& head = at("/F/Model/Body/Head").transform();
  ft::Transform& leg = at("/F/Model/LeftLeg").transform();
  const glm::vec3 bodyRest = body.localPosition();
  const glm::quat headRest = head.localRotation(), legRest = leg.localRotation();
  float sway = 0, lift = 0, turn = 0, legMove = 0;
  glm::vec3 lastBody = bodyRest;
  glm::quat lastHead = headRest;
  float bodyStep = 0, headStep = 0;
  for (int i = 0; i < 60 * 8; ++i) {  // eight seconds: every part of the idle has come round
    frames(1);
    EXPECT_EQ(anim->currentStateName(0), "idle");
    sway = std::max(sway, std::abs(body.localPosition().x - bodyRest.x));
    lift = std::max(lift, std::abs(body.localPosition().y - bodyRest.y));
    turn = std::max(turn, degreesBetween(head.localRotation(), headRest));
    legMove = std::max(legMove, degreesBetween(leg.localRotation(), legRest));
    bodyStep = std::max(bodyStep, glm::length(body.localPosition() - lastBody));
    lastBody = body.localPosition();
    headStep = std::max(headStep, degreesBetween(head.localRotation(), lastHead));
    lastHead = head.localRotation();
  }
  EXPECT_GT(sway, 0.015f) << "the weight goes from foot to foot";
  EXPECT_GT(lift, 0.005f) << "it breathes";
  EXPECT_GT(turn, 10.0f) << "it looks round";
  EXPECT_LT(legMove, 1.0f) << "standing: the feet stay put";
  EXPECT_LT(bodyStep, 0.003f) << "no jump from one pass of the idle to the next";
  EXPECT_LT(headStep, 1.5f);
}

TEST_F(CityModels, TheBriefingsFareWalksUpAndThenStands) {
  load(prefabObjectScene("cutscenes/TaxiCutscenes.json", {"Levels", "Level11", "Cut1", "Patient"}));
  auto* anim = at("/F").getComponent<ft::Animator>();
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->currentStateName(0), "walk") << "it walks while the cutscene moves it";
  seconds(2.5);
  EXPECT_EQ(anim->currentStateName(0), "idle") << "and stands where it is brought";
}

}  // namespace
}  // namespace game::test
