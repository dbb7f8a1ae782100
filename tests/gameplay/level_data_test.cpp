// Which per-level objects a level switches on, the destruction targets that pass a level, and the
// checkpoint chain with its resume after a rewarded continue.
#include <gtest/gtest.h>

#include "game/core/LevelDesignerPr.h"
#include "game/core/levelCheckpointsResume.h"
#include "gameplay_fixture.h"

namespace game::test {
namespace {

std::string activeChildren(const ft::GameObject& parent) {
  std::string s;
  for (auto& c : parent.children())
    if (c->activeSelf()) s += c->name();
  return s;
}

TEST(Activation, OnlyTheCurrentLevelsChild) {
  // Stored level -> the children left active (a level past the children leaves none).
  for (auto [stored, active] : {std::pair{1, "L1"}, {3, "L3"}, {0, "L1"}, {4, ""}}) {
    SCOPED_TRACE(stored);
    LevelWorld w(stored);
    w.load();
    EXPECT_EQ(activeChildren(w.at("/Levels")), active);
  }
  // A stored level of 0 becomes 1 on entry.
  LevelWorld w(0);
  w.load();
  EXPECT_EQ(w.store->getInt("CURRENTLEVEL1"), 1);
  EXPECT_EQ(w.gc().currentLevel, 1);
}

TEST(Activation, LevelAwareBaseFiltersAnyParent) {
  LevelWorld w(2);
  w.load();
  auto& o = w.world->createObject("Farming");
  auto& base = o.addComponent<LevelDesignerPr>();
  EXPECT_EQ(base.currentLevel, 2);
  w.at("/Levels").transform().child(0)->gameObject().setActive(true);
  base.currentThingFilter(&w.at("/Levels").transform());
  EXPECT_EQ(activeChildren(w.at("/Levels")), "L2");

  // The test switch stores its level first.
  auto& o2 = w.world->createObject("Forced");
  o2.setActive(false);
  auto& forced = o2.addComponent<LevelDesignerPr>();
  forced.zTestingOpt = true;
  forced.zTestingOpt_i = 3;
  o2.setActive(true);
  EXPECT_EQ(forced.currentLevel, 3);
  EXPECT_EQ(w.store->getInt("CURRENTLEVEL1"), 3);
}

TEST(Destruction, TargetsPassTheLevelInLevelModeOnly) {
  // Level 2 of the fixture asks for two cars and nothing else.
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    LevelWorld w(2, mode);
    w.load();
    levelDesignerGeneric& ld = *levelDesignerGeneric::instance;
    ld.functionCurrentGame(4);  // a robot: counted, neither helps nor blocks
    ld.functionCurrentGame(1);
    w.seconds(2.0);
    EXPECT_FALSE(gameController::GamePlayOver);
    ld.functionCurrentGame(1);
    EXPECT_EQ(ld.currentCATTR.cars, 2);
    EXPECT_EQ(ld.currentCATTR.robots, 1);
    w.seconds(1.0);
    EXPECT_FALSE(gameController::GamePlayOver);
    w.seconds(0.2);
    EXPECT_EQ(gameController::GamePlayOver, mode == 1);
  }
}

TEST(Destruction, ALevelWithoutTargetsIsNotPassedByDestroying) {
  LevelWorld w(1);
  w.load();
  for (int kind = 0; kind <= 6; ++kind) levelDesignerGeneric::instance->functionCurrentGame(kind);
  w.seconds(2.0);
  EXPECT_FALSE(gameController::GamePlayOver);
  EXPECT_EQ(levelDesignerGeneric::instance->currentCATTR.enemyVehicles, 1);
}

// A checkpoint level: the own children are the per-level checkpoint lists.
std::string checkpointScene(int checkpoints) {
  std::string list;
  for (int i = 0; i < checkpoints; ++i)
    list += std::string(i ? "," : "") + R"({"name": "C)" + std::to_string(i) + R"(", "position": [)" +
            std::to_string(i * 10) + ", 0, 0]}";
  return R"({"objects": [
    {"name": "Rider"}, {"name": "Trigger"}, {"name": "Finish"},
    {"name": "Route", "components": [{"type": "levelCheckpointsResume", "cycleMan": "/Rider",
        "TriggerObject": "/Trigger", "finalTrigObject": "/Finish"}],
     "children": [{"name": "Level1", "children": [)" +
         list + R"(]}, {"name": "Level2"}]}]})";
}

TEST(Checkpoints, TheTriggerWalksTheChainAndStopsBeforeTheFinish) {
  LevelWorld w(1);
  w.load(checkpointScene(5));
  levelCheckpointsResume& cp = *levelCheckpointsResume::instance;
  EXPECT_EQ(activeChildren(w.at("/Route")), "Level1");
  EXPECT_FLOAT_EQ(w.at("/Finish").transform().position().x, 40.0f);
  std::vector<float> visited;
  for (int i = 0; i < 5 && w.at("/Trigger").activeSelf(); ++i) {
    visited.push_back(w.at("/Trigger").transform().position().x);
    cp.triggered(nullptr);
  }
  EXPECT_EQ(visited, (std::vector<float>{0, 10, 20, 30}));
  EXPECT_FALSE(w.at("/Trigger").activeSelf());
  EXPECT_EQ(statics_::bmx_checkpointNumber, 3);
}

TEST(Checkpoints, ResumeAfterAContinue) {
  struct Case {
    int stored;
    float rider, trigger;
  };
  // A stored checkpoint outside the list (or none passed) starts from the beginning.
  for (const Case& c : {Case{2, 20, 30}, Case{-1, 0, 0}, Case{7, 0, 0}}) {
    SCOPED_TRACE(c.stored);
    LevelWorld w(1);
    statics_::bmx_checkpointNumber = c.stored;
    statics_::bmx_continueFromCP = true;
    w.load(checkpointScene(5));
    EXPECT_FLOAT_EQ(w.at("/Rider").transform().position().x, c.rider);
    EXPECT_FLOAT_EQ(w.at("/Trigger").transform().position().x, c.trigger);
    // The request is used up: a reload without a new continue starts over.
    EXPECT_FALSE(statics_::bmx_continueFromCP);
  }
}

TEST(Checkpoints, FreshStartsForgetTheLastCheckpoint) {
  LevelWorld w(1);
  w.load();
  statics_::bmx_checkpointNumber = 2;
  statics_::bmx_continueFromCP = true;
  w.hud().restartButton();
  EXPECT_EQ(statics_::bmx_checkpointNumber, -1);
  EXPECT_FALSE(statics_::bmx_continueFromCP);
}

}  // namespace
}  // namespace game::test
