// The cutscene controller: cutscenes of the current level in order, the level clock held while one
// plays, and every way out of a cutscene (its time over, skipped, the level ending during it, a
// pause during it) leaving the clock, the controls, the cameras and the time scale right.
#include "taxi_fixture.h"

namespace game::test {
namespace {

class Cutscenes : public TaxiWorld {
 protected:
  Cutscenes() { addCutscenes({2, 0}); }
  ft::GameObject& cut(int i) {
    return cuts->levelsObjects->child(0)->child(static_cast<std::size_t>(i))->gameObject();
  }
  void play() {
    cuts->playCutscene([this] { ++done; });
  }
  // Nothing of the cutscene is left on screen.
  void expectCleared() {
    EXPECT_FALSE(cutCam->activeSelf());
    EXPECT_FALSE(skip->activeSelf());
    EXPECT_FALSE(cut(0).activeSelf());
    EXPECT_FALSE(cut(1).activeSelf());
  }
  int done = 0;
};

TEST_F(Cutscenes, PlayInOrderForFiveSecondsWithTheClockHeld) {
  EXPECT_FALSE(cutCam->activeSelf());
  ASSERT_TRUE(cuts->cutsceneAvailable());
  play();
  frames(2);
  EXPECT_TRUE(cutCam->activeSelf());
  EXPECT_TRUE(skip->activeSelf());
  EXPECT_TRUE(cut(0).activeSelf());
  EXPECT_FLOAT_EQ(cutCam->transform().position().y, 10.0f);
  const float clock = timeController::time;
  seconds(4.8);
  EXPECT_EQ(done, 0);
  EXPECT_FLOAT_EQ(timeController::time, clock);  // the clock stands still
  seconds(0.3);
  EXPECT_EQ(done, 1);
  expectCleared();
  EXPECT_FALSE(cuts->playing());
  EXPECT_TRUE(timer->start_);
  seconds(1);
  EXPECT_LT(timeController::time, clock - 0.9f);
  // The second play is cutscene 1, then there is none left.
  EXPECT_EQ(cuts->index, 1);
  play();
  frames(2);
  EXPECT_TRUE(cut(1).activeSelf());
  EXPECT_FLOAT_EQ(cutCam->transform().position().y, 20.0f);
  seconds(5.1);
  EXPECT_EQ(done, 2);
  EXPECT_FALSE(cuts->cutsceneAvailable());
}

TEST_F(Cutscenes, TheHudPartsItListsAreHiddenWhileItPlaysAndComeBackAsTheyWere) {
  ft::GameObject& timerBar = object("TimerBar");
  ft::GameObject& counter = dormant("Counter");  // hidden before: stays hidden after
  cuts->hideDuring = {&timerBar, &counter};
  for (bool skipIt : {false, true}) {
    SCOPED_TRACE(skipIt ? "skipped" : "to its end");
    cuts->index = 0;
    play();
    frames(2);
    EXPECT_FALSE(timerBar.activeSelf());
    if (skipIt) cuts->skipCutscene();
    seconds(skipIt ? 0.1 : 5.2);
    EXPECT_FALSE(cuts->playing());
    EXPECT_TRUE(timerBar.activeSelf());
    EXPECT_FALSE(counter.activeSelf());
  }
  // A level ending during one: the HUD comes back under the result panel.
  cuts->index = 0;
  play();
  seconds(1);
  level->LevelFailed(gameController::timeFail);
  frames(2);
  EXPECT_TRUE(timerBar.activeSelf());
}

TEST(CutsceneLevels, AvailableOnlyWhenTheLevelsGroupHasTheNextOne) {
  struct Case {
    int level;
    std::vector<int> groups;
    bool available;
  };
  for (const Case& c :
       {Case{1, {1}, true}, Case{2, {1, 0}, false}, Case{3, {1, 1}, false}, Case{2, {0, 3}, true}}) {
    class World : public TaxiWorld {
     public:
      explicit World(int l) : TaxiWorld(l) {}
      void TestBody() override {}
      using TaxiWorld::addCutscenes;
    } world(c.level);
    EXPECT_EQ(world.addCutscenes(c.groups).cutsceneAvailable(), c.available) << "level " << c.level;
  }
}

TEST_F(Cutscenes, SkippingEndsItAtOnceAsIfItsTimeWereOver) {
  play();
  seconds(1);
  cuts->skipCutscene();
  frames(2);
  EXPECT_EQ(done, 1);
  expectCleared();
  EXPECT_FALSE(cuts->playing());
  EXPECT_TRUE(timer->start_);
  EXPECT_EQ(ft::Time::timeScale(), 1.0f);
  cuts->skipCutscene();  // nothing plays: nothing happens
  frames(2);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(cuts->index, 1);
}

TEST_F(Cutscenes, AClockThatHadNotStartedIsNotStartedByTheEnd) {
  timer->start_ = false;  // a cutscene before the level's start
  play();
  seconds(5.2);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(timer->start_);
}

TEST_F(Cutscenes, ALevelEndingDuringOneClearsItAndHoldsTheMissionUntilAContinue) {
  play();
  seconds(1);
  level->LevelFailed(gameController::timeFail);
  frames(2);
  expectCleared();
  EXPECT_EQ(done, 0);                              // no mission step runs under the result panel
  EXPECT_FALSE(timer->start_);                     // the clock stays stopped
  EXPECT_FLOAT_EQ(ft::Time::timeScale(), 0.001f);  // as the level end set it
  EXPECT_FALSE(controlsShown(0));
  EXPECT_FALSE(controlsShown(1));
  level->resumeFromVideo();  // the player continues after a video
  frames(2);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(timer->start_);
  EXPECT_EQ(ft::Time::timeScale(), 1.0f);
}

TEST_F(Cutscenes, APauseDuringOneKeepsTheControlsHiddenAndStretchesIt) {
  hud->GP_things = {controlSets[0], controlSets[1]};  // a HUD whose resume shows both sets
  play();
  seconds(1);
  hud->pauseButton();
  seconds(3);  // paused: no game time passes
  EXPECT_TRUE(cuts->playing());
  hud->resumeButton();  // shows the controls again...
  frames(2);
  EXPECT_FALSE(controlsShown(0));  // ...but not while the cutscene plays
  EXPECT_FALSE(controlsShown(1));
  seconds(3.5);
  EXPECT_TRUE(cuts->playing());
  seconds(0.7);
  EXPECT_EQ(done, 1);
  expectCleared();
  EXPECT_FALSE(cuts->playing());
}

TEST_F(Cutscenes, PlayingWithoutOneGoesOnAtOnceAndASecondPlayIsRefused) {
  play();
  play();  // refused: one plays already
  seconds(5.2);
  EXPECT_EQ(done, 1);
  play();
  seconds(5.2);
  EXPECT_EQ(done, 2);
  play();  // none left: a caller error, logged, and the caller goes on
  EXPECT_EQ(done, 3);
  EXPECT_EQ(logCount("has no cutscene 2"), 1);
  EXPECT_EQ(logCount("still playing"), 1);
}

}  // namespace
}  // namespace game::test
