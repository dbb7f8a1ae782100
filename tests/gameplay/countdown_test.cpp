// The level countdown on the physics step and the watch-video offer's countdown in real time.
#include <gtest/gtest.h>

#include "gameplay_fixture.h"

namespace game::test {
namespace {

TEST(Countdown, RunsOnTheFixedStepAndTimesOutOnce) {
  LevelWorld w(1);
  w.load();
  AdsWatch& ads = w.addAdsManager();
  timeController& timer = *timeController::instance;
  timer.startTimerLevel(30.0f);
  w.seconds(10.0);
  EXPECT_NEAR(timeController::time, 20.0f, 0.03f);
  // Paused: the scene runs on but the countdown holds.
  timer.pause();
  w.seconds(5.0);
  EXPECT_NEAR(timeController::time, 20.0f, 0.03f);
  timer.resume();
  // At half speed the physics steps, and so the countdown, run at half the rate.
  ft::Time::setTimeScale(0.5f);
  w.seconds(10.0);
  EXPECT_NEAR(timeController::time, 15.0f, 0.03f);
  ft::Time::setTimeScale(1.0f);
  w.seconds(14.8);
  EXPECT_FALSE(gameController::GamePlayOver);
  EXPECT_GT(timeController::time, 0.1f);
  w.seconds(0.2);
  EXPECT_TRUE(gameController::GamePlayOver);
  EXPECT_FALSE(timer.start_);
  EXPECT_EQ(timeController::time, 0.0f);
  EXPECT_EQ(w.shownPanel(), "Fail");
  w.seconds(2.0);
  EXPECT_EQ(w.eventCount("level-1-failed"), 1);
  EXPECT_EQ(ads.interstitials(), 1);
}

TEST(Countdown, StepRuleStopsBelowATenth) {
  LevelWorld w(1);
  w.load();
  timeController& timer = *timeController::instance;
  timer.startTimerLevel(0.5f);
  for (float step : {0.2f, 0.19f}) timer.tick(step);
  EXPECT_TRUE(timer.start_);  // 0.11 left
  EXPECT_EQ(timeController::timeI, 0);
  timer.tick(0.02f);
  EXPECT_FALSE(timer.start_);
  EXPECT_TRUE(gameController::GamePlayOver);
  timer.addTime(5.0f);  // extra time on a stopped countdown does not restart it
  timer.tick(0.02f);
  EXPECT_FLOAT_EQ(timeController::time, 5.0f);
}

TEST(Countdown, EntryLoadsTheLevelTimeWithoutStarting) {
  LevelWorld w(2);
  w.load();
  EXPECT_FLOAT_EQ(timeController::time, 65.0f);
  EXPECT_FALSE(timeController::instance->start_);
  w.seconds(3.0);
  EXPECT_FLOAT_EQ(timeController::time, 65.0f);
}

TEST(WatchVideoCountdown, ShowsEachSecondThenEndsTheLevel) {
  LevelWorld w(1);
  w.load();
  w.addAdsManager();
  w.hud().Fail_watchVideo_panel();
  EXPECT_EQ(w.textAt("/Canvas/Count"), "2");
  // A second showing restarts the countdown instead of running two.
  w.seconds(0.5);
  w.hud().Fail_watchVideo_panel();
  // Real seconds: a frozen scene does not hold the offer open.
  ft::Time::setTimeScale(0.001f);
  w.seconds(1.0);
  EXPECT_EQ(w.textAt("/Canvas/Count"), "1");
  w.seconds(1.0);
  EXPECT_EQ(w.textAt("/Canvas/Count"), "0");
  EXPECT_FALSE(gameController::GamePlayOver);
  w.seconds(1.05);
  EXPECT_TRUE(gameController::GamePlayOver);
  EXPECT_EQ(w.shownPanel(), "Fail");
  w.seconds(3.0);
  EXPECT_EQ(w.eventCount("level-1-failed"), 1);
}

TEST(WatchVideoCountdown, TakenOfferKeepsTheLevelOpen) {
  {
    LevelWorld w(1);
    w.load();
    w.hud().Fail_watchVideo_panel();
    w.hud().watchVideoBool = true;
    w.seconds(4.0);
    EXPECT_FALSE(gameController::GamePlayOver);
    EXPECT_EQ(w.shownPanel(), "WatchVideo");
  }
  // Play resumed from the offer (the reward earned): the offer's countdown no longer runs out on
  // the player.
  LevelWorld w(1);
  w.load();
  w.addAdsManager();
  w.gc().LevelFailed_watchVideo();
  w.hud().Fail_watchVideo_panel();
  w.gc().resumeFromVideo();
  w.seconds(4.0);
  EXPECT_FALSE(gameController::GamePlayOver);
  EXPECT_EQ(w.shownPanel(), "");
  EXPECT_EQ(w.eventCount("level-1-failed"), 1);
}

}  // namespace
}  // namespace game::test
