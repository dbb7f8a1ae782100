// The packs' own vehicles, from their prefabs, driven through the physics as a player drives them:
// braking dips the nose, the handbrake and a crash do not stand them on end, cornering grip is a
// tyre's, a frozen vehicle placed somewhere starts there at rest, and trees and houses stop them.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "physics_fixture.h"
#include "platform/vehicles.h"

namespace ft::test {
namespace {

constexpr float kG = 9.81f;
constexpr float kDt = 1.0f / 60.0f;

std::shared_ptr<Pack> loadPack(const std::string& name) {
  static std::map<std::string, std::shared_ptr<Pack>> packs;
  auto& pack = packs[name];
  if (!pack) pack = Pack::load(std::filesystem::path(FT_SOURCE_CONTENT_DIR) / name);
  return pack;
}

// Driving east from `from` into a prop of the pack's prefab `props`, whose near side is at x `near`.
struct PropRun {
  glm::vec3 from;
  float near;
};

// A vehicle of a pack, the vehicle of that pack that stands parked in its way, and props of the pack
// to drive into.
struct Vehicle {
  const char* pack;
  const char* prefab;
  const char* parked;
  const char* props;
  PropRun runs[2];
};
// The farm's forest town: Tree0 at (180, 20) and the Sawmill (206, 20), its front wall at x 203.5.
// The city's town: Tree1 at (-60, -126).
const Vehicle kVehicles[] = {
    {"farm",
     "vehicles/Tractor",
     "vehicles/Tractor",
     "levels/Things25",
     {{{160, 0.3f, 20}, 180}, {{188, 0.3f, 20}, 203.5f}}},
    {"farm",
     "vehicles/HeavyTractor",
     "vehicles/Tractor",
     "levels/Things25",
     {{{160, 0.3f, 20}, 180}, {{188, 0.3f, 20}, 203.5f}}},
    {"farm",
     "vehicles/VintageTractor",
     "vehicles/Tractor",
     "levels/Things25",
     {{{160, 0.3f, 20}, 180}, {{188, 0.3f, 20}, 203.5f}}},
    {"city",
     "vehicles/GarbageTruck",
     "vehicles/GarbageTruck",
     "town/Town",
     {{{-85, 0.3f, -126}, -60}, {{-85, 0.3f, -126}, -60}}},
};

class VehicleFeel : public PhysicsTest, public ::testing::WithParamInterface<Vehicle> {
 protected:
  VehicleFeel() : PhysicsTest(loadPack(GetParam().pack)) {
    // A road as the farm's: one large static box.
    box("Road", {0, -0.5f, 0}, {3000, 1, 3000});
  }

  // The vehicle of `prefab` as a scene places it (frozen), then taken over by a driver.
  CarController& vehicle(const char* prefab, glm::vec3 pos, float yaw = 0, bool drive = true) {
    const Prefab* p = pack->prefab(prefab);
    EXPECT_NE(p, nullptr) << prefab;
    GameObject& o = world.instantiate(*p, pos, glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
    auto* car = o.getComponent<CarController>();
    if (drive) {
      o.getComponent<Rigidbody>()->isKinematic = false;
      car->engineRunning = true;
      car->canControl = true;
    }
    return *car;
  }
  // Nose up (positive) or down, degrees.
  static float pitch(const CarController& c) {
    return glm::degrees(std::asin(std::clamp(c.transform().forward().y, -1.0f, 1.0f)));
  }
  static float upright(const CarController& c) { return c.transform().up().y; }
  void frame() { world.frame(kDt); }
  // Full throttle straight ahead until the vehicle is near its top speed.
  void speedUp(CarController& c, float kmh) {
    c.setDriverInput(1, 0, 0);
    for (int i = 0; i < 60 * 40 && c.speed() < kmh; ++i) frame();
    ASSERT_GE(c.speed(), kmh) << "never reached the speed to test from";
  }
};

TEST_P(VehicleFeel, BrakingDipsTheNoseAndTheHandbrakeDoesNotStandItOnEnd) {
  CarController& c = vehicle(GetParam().prefab, {0, 0.3f, 0});
  seconds(1);
  const float level = pitch(c);
  const float top = std::min(c.maxspeed, 38.0f) * 0.9f;
  speedUp(c, top);
  seconds(0.5f);
  float lowest = 90, highest = -90;
  c.setDriverInput(0, 0, 1);
  for (int i = 0; i < 60 * 6 && c.speed() > 0.5f; ++i) {
    frame();
    lowest = std::min(lowest, pitch(c) - level);
    highest = std::max(highest, pitch(c) - level);
  }
  EXPECT_LT(c.speed(), 1.0f) << "brakes to a standstill";
  EXPECT_LT(lowest, -0.3f) << "the nose dips under braking";
  EXPECT_LT(highest, 1.0f) << "the nose never rises while braking";

  seconds(1);
  speedUp(c, top);
  float noseUp = 0, noseDown = 0;
  c.setDriverInput(0, 0, 0, true);
  for (int i = 0; i < 60 * 6; ++i) {
    frame();
    noseUp = std::max(noseUp, pitch(c) - level);
    noseDown = std::max(noseDown, level - pitch(c));
    ASSERT_GT(upright(c), 0.9f) << "at frame " << i;
  }
  EXPECT_LT(noseUp, 1.0f) << "the handbrake at speed does not rear it up";
  EXPECT_LT(noseDown, 8.0f) << "nor stand it on its nose";
  EXPECT_LT(c.speed(), 1.0f);
}

TEST_P(VehicleFeel, CorneringAtFullLockHoldsAboutOneG) {
  CarController& c = vehicle(GetParam().prefab, {0, 0.3f, 0});
  seconds(1);
  speedUp(c, std::min(c.maxspeed, 38.0f) * 0.9f);
  auto* rb = c.gameObject().getComponent<Rigidbody>();
  glm::vec3 last = rb->velocity();
  // The lateral acceleration, smoothed over a quarter second as a passenger feels it.
  float smooth = 0, most = 0;
  c.setDriverInput(1, 1, 0);
  for (int i = 0; i < 60 * 5; ++i) {
    frame();
    glm::vec3 v = rb->velocity();
    glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), c.transform().forward()));
    float lateral = std::abs(glm::dot((v - last) / kDt, right));
    last = v;
    smooth += (lateral - smooth) * (kDt / 0.25f);
    if (i > 15) most = std::max(most, smooth);
    ASSERT_GT(upright(c), 0.85f) << "at frame " << i;
  }
  EXPECT_LT(most, 1.1f * kG) << "no more grip than a tyre's";
  EXPECT_GT(most, 0.3f * kG) << "it does turn";
}

TEST_P(VehicleFeel, DrivingIntoAParkedTractorDoesNotFlipIt) {
  CarController& c = vehicle(GetParam().prefab, {0, 0.3f, 0});
  vehicle(GetParam().parked, {0, 0.3f, 30}, 90, false);  // parked across the road, frozen
  seconds(1);
  c.setDriverInput(1, 0, 0);
  float worstPitch = 0, lowestUp = 1;
  for (int i = 0; i < 60 * 8; ++i) {
    frame();
    worstPitch = std::max(worstPitch, std::abs(pitch(c)));
    lowestUp = std::min(lowestUp, upright(c));
  }
  EXPECT_LT(c.transform().position().z, 30.0f) << "the parked tractor stops it";
  EXPECT_GT(c.transform().position().z, 15.0f) << "it did reach it";
  EXPECT_LT(worstPitch, 15.0f);
  EXPECT_GT(lowestUp, 0.9f);
}

TEST_P(VehicleFeel, AFrozenVehiclePlacedFarAwayStartsThereAtRest) {
  CarController& c = vehicle(GetParam().prefab, {0, 0.3f, 0}, 0, false);
  seconds(0.5f);
  // Placed while frozen, as the game moves a vehicle to a level's start, and taken over at once.
  c.transform().setPosition({0, 0.3f, 17.5f});
  world.frame(world.time().fixedDeltaTime);  // a step sees the jump while it is frozen
  c.gameObject().getComponent<Rigidbody>()->isKinematic = false;
  c.engineRunning = true;
  c.setDriverInput(0, 0, 0);
  seconds(2);
  glm::vec3 at = c.transform().position();
  EXPECT_NEAR(at.z, 17.5f, 0.3f);
  EXPECT_NEAR(at.x, 0.0f, 0.3f);
  EXPECT_GT(at.y, -0.2f) << "still on the road";
  EXPECT_LT(glm::length(c.gameObject().getComponent<Rigidbody>()->velocity()), 0.2f);
  EXPECT_LT(std::abs(c.speed()), 1.0f);
}

TEST_P(VehicleFeel, TreesAndHousesStopIt) {
  // The props as the pack's level or town places them.
  world.instantiate(*pack->prefab(GetParam().props), glm::vec3(0), glm::quat(1, 0, 0, 0));
  for (const PropRun& run : GetParam().runs) {
    SCOPED_TRACE(run.near);
    CarController& c = vehicle(GetParam().prefab, run.from, 90);
    seconds(0.5f);
    c.setDriverInput(1, 0, 0);
    seconds(6);
    EXPECT_LT(c.transform().position().x, run.near) << "went through it";
    EXPECT_GT(upright(c), 0.9f);
    world.destroy(c.gameObject());
    seconds(0.1f);
  }
}

INSTANTIATE_TEST_SUITE_P(Packs, VehicleFeel, ::testing::ValuesIn(kVehicles), [](const auto& info) {
  std::string name = info.param.prefab;
  return name.substr(name.find('/') + 1);
});

}  // namespace
}  // namespace ft::test
