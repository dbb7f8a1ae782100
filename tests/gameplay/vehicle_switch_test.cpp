// The two-vehicle level: the first stop (timer and fuel stopped, the first vehicle away after the
// cutscene's start, the tank filled), the second vehicle placed at the stop facing back, and the
// 100 paid at each stop on top of the level reward.
#include <gtest/gtest.h>

#include "game/player/controller_kit_qdk.h"
#include "game/player/fuelHandling.h"
#include "game/player/vehicleSwitchGame.h"
#include "gameplay_fixture.h"
#include "platform/physics.h"
#include "platform/vehicles.h"

namespace game::test {
namespace {

// Level `level` of a pack whose switch levels are numbered from `firstLevel`: two stage children
// each (for firstLevel and the level after it), the two vehicles, the markers and the cutscene.
struct SwitchWorld {
  LevelWorld w;
  ft::World& world;
  fuelHandling& fuel;
  ft::GameObject *first, *second, *cyl1, *cyl2, *cutscene, *holder;
  vehicleSwitchGame* level;

  SwitchWorld(int current, int firstLevel) : w(current), world(*w.world), fuel(make(firstLevel)) {}

  ft::Transform& child(ft::GameObject& parent, const char* name, glm::vec3 p, float yaw = 0) {
    ft::GameObject& c = world.createObject(name, &parent.transform());
    c.transform().setPosition(p);
    c.transform().setEulerAngles({0, yaw, 0});
    return c.transform();
  }

  fuelHandling& make(int firstLevel) {
    w.store->setInt("CASH", 0);
    w.load();
    w.addCashDisplay();
    auto& f = world.createObject("Fuel").addComponent<fuelHandling>();
    f.currentfuel = 0.4f;
    ft::GameObject& starts = world.createObject("Starts");
    child(starts, "S1", {0, 0, 0});
    child(starts, "S2", {5, 0, 5}, 30);
    ft::GameObject& stopsA = world.createObject("StopsA");
    child(stopsA, "A1", {0, 0, 0});
    child(stopsA, "A2", {40, 0, 10}, 90);
    ft::GameObject& stopsB = world.createObject("StopsB");
    child(stopsB, "B1", {0, 0, 0});
    child(stopsB, "B2", {80, 0, 10});
    ft::GameObject& things = world.createObject("Things");
    child(things, "T1", {});
    child(things, "T2", {});
    first = &world.createObject("First");
    second = &world.createObject("Second");
    second->addComponent<ft::Rigidbody>().isKinematic = true;
    cyl1 = &world.createObject("Cyl1");
    cyl2 = &world.createObject("Cyl2");
    cutscene = &world.createObject("Cutscene");
    cutscene->setActive(false);

    holder = &world.createObject("Switch");
    holder->setActive(false);
    level = &holder->addComponent<vehicleSwitchGame>();
    level->vehicles_ = {first, second};
    level->cutscene_go = cutscene;
    level->TransformsLevelStart = &starts.transform();
    level->TransformsA = &stopsA.transform();
    level->TransformsB = &stopsB.transform();
    level->TransformsLevelThings = &things.transform();
    level->checkCyl1 = &cyl1->transform();
    level->checkCyl2 = &cyl2->transform();
    level->firstLevel = firstLevel;
    return f;
  }

  void start() {
    holder->setActive(true);
    w.frames(1);
  }
};

TEST(VehicleSwitch, TwoStopsPayOnTopOfTheRewardAndTheSecondVehicleFacesBack) {
  SwitchWorld s(2, 1);
  auto& [w, world, fuel, first, second, cyl1, cyl2, cutscene, holder, level] = s;
  s.start();
  EXPECT_EQ(level->level, 2);
  EXPECT_EQ(first->transform().position(), glm::vec3(5, 0, 5));
  EXPECT_FALSE(w.at("/Things/T1").activeSelf());
  EXPECT_TRUE(w.at("/Things/T2").activeSelf());
  EXPECT_EQ(cyl1->transform().position(), glm::vec3(40, 0, 10));
  // The second vehicle waits out of play until the switch.
  EXPECT_FALSE(second->activeSelf());

  level->stoppedAtLocation();
  EXPECT_FALSE(cyl1->activeSelf());
  EXPECT_TRUE(cutscene->activeSelf());
  EXPECT_TRUE(fuel.pause);
  EXPECT_FALSE(timeController::instance->start_);
  w.seconds(1.0);
  EXPECT_TRUE(first->activeSelf());
  w.seconds(0.2);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_FLOAT_EQ(fuel.currentfuel, 1.0f);

  level->next_2();
  EXPECT_FALSE(fuel.pause);
  EXPECT_TRUE(timeController::instance->start_);
  EXPECT_TRUE(second->activeSelf());
  EXPECT_NEAR(glm::distance(second->transform().position(), glm::vec3(40, 1.3f, 10)), 0.0f, 1e-4f);
  // Facing back: the stop looks along +X, the second vehicle along -X.
  EXPECT_NEAR(second->transform().forward().x, -1.0f, 1e-4f);
  EXPECT_EQ(cyl2->transform().position(), glm::vec3(80, 0, 10));
  EXPECT_EQ(w.store->getInt("CASH"), 100);
  EXPECT_TRUE(second->getComponent<ft::Rigidbody>()->isKinematic);
  w.seconds(1.1);
  EXPECT_FALSE(second->getComponent<ft::Rigidbody>()->isKinematic);

  level->stoppedAtLocation2();
  EXPECT_EQ(w.store->getInt("CASH"), 200);
  w.seconds(1.1);
  EXPECT_TRUE(gameController::GamePlayOver);
  EXPECT_EQ(w.store->getInt("CASH"), 450);  // and level 2's reward of 250
}

// Switch levels numbered after others (24, the second of those from 23) use their own stage child,
// and a cutscene ended before the first vehicle has left hands over at once: the first vehicle
// leaves, the tank fills, and the driving cameras stay on for the second vehicle afterwards.
TEST(VehicleSwitch, ACutsceneSkippedEarlyHandsOverAndKeepsTheDrivingCamerasOn) {
  SwitchWorld s(24, 23);
  auto& [w, world, fuel, first, second, cyl1, cyl2, cutscene, holder, level] = s;
  ft::GameObject& kitCam = world.createObject("KitCam");
  ft::GameObject& chaseCam = world.createObject("ChaseCam");
  auto& kit = world.createObject("Kit").addComponent<controller_kit_qdk>();
  kit.qdkCam1 = &kitCam;
  kit.vehicleCamera = &chaseCam;
  s.start();
  EXPECT_EQ(first->transform().position(), glm::vec3(5, 0, 5));
  EXPECT_EQ(cyl1->transform().position(), glm::vec3(40, 0, 10));
  EXPECT_TRUE(w.at("/Things/T2").activeSelf());

  level->stoppedAtLocation();
  w.seconds(0.5);
  level->next_2();
  EXPECT_FALSE(first->activeSelf());
  EXPECT_FLOAT_EQ(fuel.currentfuel, 1.0f);
  EXPECT_TRUE(second->activeSelf());
  EXPECT_TRUE(chaseCam.activeSelf());
  w.seconds(1.0);
  EXPECT_TRUE(chaseCam.activeSelf());
  EXPECT_TRUE(kitCam.activeSelf());
  EXPECT_FALSE(first->activeSelf());
}

}  // namespace
}  // namespace game::test
