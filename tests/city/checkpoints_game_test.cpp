// The garbage run on a small town: bins along a street, the pick-up checkpoint, the drop point,
// the score and cash texts, the pointer and the loading animation. Levels 21 and 22 of the city are
// the run's first (collection) and second (delivery) levels.
#include <algorithm>
#include <sstream>

#include "city_fixture.h"
#include "game/city/checkpoints_game.h"
#include "game/core/playerPrefz.h"
#include "game/player/lookAtScript.h"

namespace game::test {
namespace {

std::string runScene(int bins) {
  std::ostringstream s;
  s << R"({"objects": [)" << kLevelController << R"(,
  {"name": "Bins", "children": [)";
  for (int i = 0; i < bins; ++i)
    s << (i ? "," : "") << R"({"name": "Bin)" << i << R"(", "tag": "dustbin", "position": [)" << i * 20
      << R"(, 0, 11], "rotation": [0, 90, 0]})";
  s << R"(]},
  {"name": "Hud", "children": [
    {"name": "Score", "components": [{"type": "Text"}]},
    {"name": "Cash", "components": [{"type": "Text"}]},
    {"name": "Extra", "active": false}]},
  {"name": "Truck", "children": [
    {"name": "Arrow", "active": false, "children": [{"name": "Pointer", "components": [{"type": "lookAtScript"}]}]},
    {"name": "Loading", "active": false}]},
  {"name": "Run", "components": [{"type": "checkpoints_game", "firstLevel": 21, "randomSeed": 7,
     "checkPoint1": "/Run/CheckPoint1", "checkPoint2": "/Run/CheckPoint2", "scoreText": "/Hud/Score@Text",
     "cashText": "/Hud/Cash@Text", "ExtraTimeText": "/Hud/Extra", "Arrow": "/Truck/Arrow",
     "animTruck": "/Truck/Loading", "hud": "/Hud"}],
   "children": [{"name": "CheckPoint1"}, {"name": "CheckPoint2", "position": [150, 0, 0]}]}
]})";
  return s.str();
}

class GarbageRun : public CityWorld {
 protected:
  void start(int level, int bins = 8) {
    load(runScene(bins), level);
    seconds(0.35);
    ASSERT_TRUE(checkpoints_game::instance);
  }
  checkpoints_game& run() { return *checkpoints_game::instance; }
  int visibleBins() {
    int n = 0;
    for (auto& b : at("/Bins").children()) n += b->activeSelf();
    return n;
  }
  ft::Transform* aim() { return at("/Truck/Arrow/Pointer").getComponent<lookAtScript>()->target.get(); }
  // The checkpoint stands beside the targeted bin, which is the one bin shown.
  void expectTargetedBin() {
    ASSERT_TRUE(run().currentBin.db);
    ft::Transform& bin = *run().currentBin.db;
    EXPECT_TRUE(bin.gameObject().activeSelf());
    const glm::vec3 cp = at("/Run/CheckPoint1").transform().position();
    const glm::vec3 want = bin.position() + glm::vec3(1.2f, 0, -5.0f);  // right is -Z, forward +X
    EXPECT_NEAR(cp.x, want.x, 1e-3);
    EXPECT_NEAR(cp.z, want.z, 1e-3);
  }
};

TEST_F(GarbageRun, CollectionLevelPaysEachBinAndMovesOnToTheNext) {
  store->setInt("CASH", 300);
  start(21);
  EXPECT_EQ(checkpoints_game::mode, 1);
  EXPECT_EQ(checkpoints_game::state, 1);
  EXPECT_EQ(textAt("/Hud/Cash"), "300$");
  EXPECT_NEAR(timeController::time, 180.0f, 0.5f);
  EXPECT_EQ(visibleBins(), 1);
  expectTargetedBin();
  EXPECT_TRUE(shown("/Truck/Arrow"));
  EXPECT_EQ(aim(), &at("/Run/CheckPoint1").transform());
  EXPECT_FALSE(shown("/Run/CheckPoint2"));

  ft::GameObject* first = &run().currentBin.db->gameObject();
  run().inTrigger();
  run().inTrigger();  // the truck is held: not a second arrival
  EXPECT_EQ(run().score, 1);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_FALSE(shown("/Run/CheckPoint1"));
  EXPECT_FALSE(shown("/Truck/Arrow"));
  EXPECT_TRUE(shown("/Truck/Loading"));
  seconds(3.9);
  EXPECT_TRUE(shown("/Truck/Loading"));
  EXPECT_EQ(playerPrefz::getCash(), 300);
  seconds(0.2);
  EXPECT_FALSE(shown("/Truck/Loading"));
  EXPECT_TRUE(shown("/Truck/Arrow"));
  EXPECT_TRUE(shown("/Run/CheckPoint1"));
  expectTargetedBin();
  const int paid = playerPrefz::getCash() - 300;
  EXPECT_GE(paid, 20);
  EXPECT_LE(paid, 49);
  EXPECT_EQ(textAt("/Hud/Cash"), std::to_string(300 + paid) + "$");
  EXPECT_EQ(textAt("/Hud/Score"), "1");
  EXPECT_EQ(checkpoints_game::state, 1);
  EXPECT_FALSE(run().busy());
}

TEST_F(GarbageRun, DeliveryLevelTakesEachLoadToTheDropPointForMoreCashAndTime) {
  start(22);
  EXPECT_EQ(checkpoints_game::mode, 2);
  EXPECT_NEAR(timeController::time, 220.0f, 0.5f);
  run().inTrigger();
  seconds(4.1);
  EXPECT_EQ(checkpoints_game::state, 2);
  EXPECT_TRUE(shown("/Run/CheckPoint2"));
  EXPECT_FALSE(shown("/Run/CheckPoint1"));
  EXPECT_EQ(aim(), &at("/Run/CheckPoint2").transform());
  EXPECT_EQ(playerPrefz::getCash(), 0);  // a pick-up on a delivery level pays nothing yet

  run().inTrigger();
  const float before = timeController::time;
  EXPECT_FALSE(shown("/Run/CheckPoint2"));
  EXPECT_FALSE(shown("/Truck/Arrow"));
  seconds(2.45);
  EXPECT_EQ(checkpoints_game::state, 2);
  seconds(0.1);
  EXPECT_EQ(checkpoints_game::state, 1);
  EXPECT_TRUE(shown("/Run/CheckPoint1"));
  EXPECT_TRUE(shown("/Truck/Arrow"));
  EXPECT_EQ(aim(), &at("/Run/CheckPoint1").transform());
  expectTargetedBin();
  EXPECT_GE(playerPrefz::getCash(), 20);
  EXPECT_LE(playerPrefz::getCash(), 99);
  // 2.55 s went by on the clock; 9 to 13 s came back.
  const float added = timeController::time - (before - 2.55f);
  EXPECT_GE(added, 9.0f - 0.05f);
  EXPECT_LE(added, 13.0f + 0.05f);
  // The notice stays exactly 2.5 s.
  EXPECT_TRUE(shown("/Hud/Extra"));
  seconds(2.4);
  EXPECT_TRUE(shown("/Hud/Extra"));
  seconds(0.15);
  EXPECT_FALSE(shown("/Hud/Extra"));
}

TEST_F(GarbageRun, AfterThirtyBinsEveryBinIsShownAgain) {
  start(21, 6);
  for (int i = 1; i <= 29; ++i) {
    run().inTrigger();
    seconds(4.05);
  }
  EXPECT_EQ(visibleBins(), 1);
  run().inTrigger();
  EXPECT_EQ(visibleBins(), 5);  // all again, but the one being emptied
  seconds(4.05);
  EXPECT_GE(visibleBins(), 5);
  expectTargetedBin();
  EXPECT_EQ(run().score, 30);
}

TEST_F(GarbageRun, ASingleBinIsDrawnEveryTime) {
  start(21, 1);
  ft::Transform* only = &at("/Bins/Bin0").transform();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(run().currentBin.db.get(), only);
    run().inTrigger();
    seconds(4.05);
  }
  EXPECT_EQ(run().currentBin.db.get(), only);
  EXPECT_TRUE(only->gameObject().activeSelf());
}

TEST_F(GarbageRun, NoArrivalAfterTheLevelEnded) {
  start(21);
  gameController::GamePlayOver = true;
  run().inTrigger();
  EXPECT_EQ(run().score, 0);
  EXPECT_TRUE(shown("/Run/CheckPoint1"));
  gameController::GamePlayOver = false;
}

TEST_F(GarbageRun, TheTimeOutEndsTheRunWithTheTimeFailure) {
  start(21);
  timeController::time = 0.5f;
  seconds(0.6);
  EXPECT_TRUE(gameController::GamePlayOver);
  EXPECT_TRUE(gameController::instance->watchVideo);  // the time-out path, with the rewarded continue
}

// The scene reports the player's arrival through an anyTrigger: the player's body only. The city's
// checkpoints are on the layer "checkpoint", which the walker's layer does not touch, so only the
// vehicle the player drives arrives at them.
TEST_F(CityWorld, AnyTriggerRunsItsActionsWhenThePlayerEnters) {
  load(R"({"objects": [
    {"name": "Flag", "components": [{"type": "panelSwitch"}]},
    {"name": "Gate", "layer": "checkpoint", "position": [0, 1, 0], "components": [
       {"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 4]},
       {"type": "anyTrigger", "trigFunction": [{"target": "/Flag@panelSwitch", "method": "SetActive", "arg": false}]}]},
    {"name": "Stranger", "layer": "car", "position": [20, 1, 0], "components": [
       {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider", "size": [1, 1, 1]}]},
    {"name": "Walker", "tag": "Player", "layer": "Player", "position": [30, 1, 0], "components": [
       {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider", "size": [1, 1, 1]}]},
    {"name": "Truck", "tag": "Player", "layer": "car", "position": [40, 1, 0], "components": [
       {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider", "size": [1, 1, 1]}]}
  ]})");
  for (const char* who : {"/Stranger", "/Walker"}) {
    SCOPED_TRACE(who);
    at(who).transform().setPosition({0, 1, 0});
    frames(4);
    EXPECT_TRUE(shown("/Flag"));
  }
  at("/Truck").transform().setPosition({0.5f, 1, 0});
  frames(4);
  EXPECT_FALSE(shown("/Flag"));
}

}  // namespace
}  // namespace game::test
