// The two-vehicle level: the first stop (timer and fuel stopped, the first vehicle away after the
// cutscene's start, the tank filled), the second vehicle placed at the stop facing back, and the
// 100 paid at each stop on top of the level reward.
#include <gtest/gtest.h>

#include "game/player/fuelHandling.h"
#include "game/player/vehicleSwitchGame.h"
#include "gameplay_fixture.h"
#include "platform/physics.h"

namespace game::test {
namespace {

TEST(VehicleSwitch, TwoStopsPayOnTopOfTheRewardAndTheSecondVehicleFacesBack) {
  LevelWorld w(2);
  w.store->setInt("CASH", 0);
  w.load();
  w.addCashDisplay();
  ft::World& world = *w.world;
  auto& fuel = world.createObject("Fuel").addComponent<fuelHandling>();
  fuel.currentfuel = 0.4f;
  auto child = [&](ft::GameObject& parent, const char* name, glm::vec3 p, float yaw = 0) -> ft::Transform& {
    ft::GameObject& c = world.createObject(name, &parent.transform());
    c.transform().setPosition(p);
    c.transform().setEulerAngles({0, yaw, 0});
    return c.transform();
  };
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
  ft::GameObject& first = world.createObject("First");
  ft::GameObject& second = world.createObject("Second");
  second.setActive(false);
  second.addComponent<ft::Rigidbody>().isKinematic = true;
  ft::GameObject& cyl1 = world.createObject("Cyl1");
  ft::GameObject& cyl2 = world.createObject("Cyl2");
  ft::GameObject& cutscene = world.createObject("Cutscene");
  cutscene.setActive(false);

  ft::GameObject& o = world.createObject("Switch");
  o.setActive(false);
  auto& level = o.addComponent<vehicleSwitchGame>();
  level.vehicles_ = {&first, &second};
  level.cutscene_go = &cutscene;
  level.TransformsLevelStart = &starts.transform();
  level.TransformsA = &stopsA.transform();
  level.TransformsB = &stopsB.transform();
  level.TransformsLevelThings = &things.transform();
  level.checkCyl1 = &cyl1.transform();
  level.checkCyl2 = &cyl2.transform();
  o.setActive(true);
  w.frames(1);
  EXPECT_EQ(level.level, 2);
  EXPECT_EQ(first.transform().position(), glm::vec3(5, 0, 5));
  EXPECT_FALSE(w.at("/Things/T1").activeSelf());
  EXPECT_TRUE(w.at("/Things/T2").activeSelf());
  EXPECT_EQ(cyl1.transform().position(), glm::vec3(40, 0, 10));

  level.stoppedAtLocation();
  EXPECT_FALSE(cyl1.activeSelf());
  EXPECT_TRUE(cutscene.activeSelf());
  EXPECT_TRUE(fuel.pause);
  EXPECT_FALSE(timeController::instance->start_);
  w.seconds(1.0);
  EXPECT_TRUE(first.activeSelf());
  w.seconds(0.2);
  EXPECT_FALSE(first.activeSelf());
  EXPECT_FLOAT_EQ(fuel.currentfuel, 1.0f);

  level.next_2();
  EXPECT_FALSE(fuel.pause);
  EXPECT_TRUE(timeController::instance->start_);
  EXPECT_TRUE(second.activeSelf());
  EXPECT_NEAR(glm::distance(second.transform().position(), glm::vec3(40, 1.3f, 10)), 0.0f, 1e-4f);
  // Facing back: the stop looks along +X, the second vehicle along -X.
  EXPECT_NEAR(second.transform().forward().x, -1.0f, 1e-4f);
  EXPECT_EQ(cyl2.transform().position(), glm::vec3(80, 0, 10));
  EXPECT_EQ(w.store->getInt("CASH"), 100);
  EXPECT_TRUE(second.getComponent<ft::Rigidbody>()->isKinematic);
  w.seconds(1.1);
  EXPECT_FALSE(second.getComponent<ft::Rigidbody>()->isKinematic);

  level.stoppedAtLocation2();
  EXPECT_EQ(w.store->getInt("CASH"), 200);
  w.seconds(1.1);
  EXPECT_TRUE(gameController::GamePlayOver);
  EXPECT_EQ(w.store->getInt("CASH"), 450);  // and level 2's reward of 250
}

}  // namespace
}  // namespace game::test
