// The level ends: unlock, reward, remaining time, the level-end ad and its event, the first report
// of a level winning, the rate-us rhythm and the score-mode high score.
#include <gtest/gtest.h>

#include "gameplay_fixture.h"

namespace game::test {
namespace {

TEST(LevelEnd, PassUnlocksAndShowsTheRewardAndTheRemainingTime) {
  struct Case {
    int level, openBefore, timeLeft, openAfter;
    const char* reward;
    const char* shownTime;
    int gridLevels = 0;
  };
  // Passing a replayed level never lowers the open count; times show without leading zeros. With a
  // grid of two levels, passing its last opens the next; a level after the grid opens nothing.
  for (const Case& c :
       {Case{3, 3, 59, 4, "300", "0:59"}, Case{1, 4, 600, 4, "200", "10:0"}, Case{2, 2, 65, 3, "250", "1:5"},
        Case{2, 2, 65, 3, "250", "1:5", 2}, Case{3, 1, 59, 1, "300", "0:59", 2}}) {
    SCOPED_TRACE(c.level);
    LevelWorld w(c.level);
    w.store->setInt("OPENLEVELS", c.openBefore);
    w.store->setInt("CASH", 7);
    w.load();
    w.gc().gridLevels = c.gridLevels;
    timeController::timeI = c.timeLeft;
    w.gc().LevelPassed();
    EXPECT_EQ(w.store->getInt("OPENLEVELS"), c.openAfter);
    EXPECT_EQ(w.textAt("/Canvas/Panels/Pass/Reward"), c.reward);
    EXPECT_EQ(w.textAt("/Canvas/Panels/Pass/Time"), c.shownTime);
    // Neither a cash display nor an ad manager in this scene: the reward is shown but not paid,
    // and the level result goes unreported.
    EXPECT_EQ(w.store->getInt("CASH"), 7);
    EXPECT_EQ(w.shownPanel(), "Pass");
    EXPECT_EQ(w.eventCount("level-" + std::to_string(c.level) + "-complete"), 0);
    EXPECT_EQ(ft::Time::timeScale(), 1.0f);
  }
}

TEST(LevelEnd, RewardIsPaidThroughTheCashDisplayOnly) {
  LevelWorld w(3);
  w.store->setInt("CASH", 7);
  w.load();
  w.addCashDisplay();
  w.gc().LevelPassed();
  w.gc().LevelPassed();
  // Paid once, stored and shown at once.
  EXPECT_EQ(w.store->getInt("CASH"), 307);
  EXPECT_EQ(w.textAt("/Canvas/Panels/Pass/Reward"), "300");
  EXPECT_EQ(w.textAt("/Cash"), "307$");

  // The bookkeeping-only pass pays nothing, display or not.
  LevelWorld v(1);
  v.store->setInt("CASH", 7);
  v.load();
  v.addCashDisplay();
  v.gc().LevelPassedFunctionsOnly();
  EXPECT_EQ(v.store->getInt("CASH"), 7);
}

TEST(LevelEnd, ResultIsReportedAfterTheLevelEndAd) {
  struct Case {
    bool passed;
    int level;
    const char* event;
  };
  for (const Case& c : {Case{true, 2, "level-2-complete"}, Case{false, 3, "level-3-failed"}}) {
    SCOPED_TRACE(c.event);
    LevelWorld w(c.level);
    w.load();
    AdsWatch& ads = w.addAdsManager();
    if (c.passed)
      w.gc().LevelPassed();
    else
      w.gc().LevelFailed(gameController::healthFail);
    ASSERT_EQ(ads.interstitials(), 1);
    EXPECT_EQ(ads.eventAfterAd(0), c.event);
    EXPECT_EQ(w.eventCount(c.event), 1);
  }
  // The pass without panels is a level end like any other.
  LevelWorld w(1);
  w.load();
  AdsWatch& ads = w.addAdsManager();
  w.gc().LevelPassedFunctionsOnly();
  ASSERT_EQ(ads.interstitials(), 1);
  EXPECT_EQ(ads.eventAfterAd(0), "level-1-complete");
}

TEST(LevelEnd, FirstReportWins) {
  {
    LevelWorld w(2);
    w.load();
    AdsWatch& ads = w.addAdsManager();
    w.addCashDisplay();
    w.gc().LevelPassed();
    w.gc().LevelFailed(gameController::healthFail);
    w.gc().LevelFailed_watchVideo();
    w.gc().LevelPassed();
    w.gc().LevelPassedFunctionsOnly();
    EXPECT_EQ(w.shownPanel(), "Pass");
    EXPECT_EQ(w.eventCount("level-2-complete"), 1);
    EXPECT_EQ(w.eventCount("level-2-failed"), 0);
    EXPECT_EQ(ads.interstitials(), 1);
    EXPECT_EQ(w.store->getInt("sessions1"), 1);
    EXPECT_EQ(w.store->getInt("CASH"), 250);
    EXPECT_EQ(ft::Time::timeScale(), 1.0f);
  }
  // A delayed pass that comes due after a fail is ignored too.
  LevelWorld v(1);
  v.load();
  AdsWatch& ads = v.addAdsManager();
  v.gc().LevelPassed_delay(1.0f);
  v.gc().delayGameOver(0.5f, std::string("You wrecked your vehicle!"));
  v.seconds(0.6);
  EXPECT_EQ(v.shownPanel(), "FailMessage");
  EXPECT_EQ(v.textAt("/Canvas/Panels/FailMessage/Text"), "You wrecked your vehicle!");
  EXPECT_FLOAT_EQ(ft::Time::timeScale(), 0.001f);
  ft::Time::setTimeScale(1.0f);
  v.seconds(1.0);
  EXPECT_EQ(v.shownPanel(), "FailMessage");
  EXPECT_EQ(v.eventCount("level-1-complete"), 0);
  EXPECT_EQ(v.eventCount("level-1-failed"), 1);
  EXPECT_EQ(ads.interstitials(), 1);
  EXPECT_EQ(v.store->getInt("OPENLEVELS"), 1);
}

TEST(LevelEnd, FailKindsPickTheirPanel) {
  struct Case {
    gameController::failiures kind;
    const char* panel;
    const char* message;  // on the fail panel's message text
  };
  for (const Case& c :
       {Case{gameController::timeFail, "Fail", ""}, Case{gameController::score, "Fail", ""},
        Case{gameController::healthFail, "Fail", "Player is dead !"},
        Case{gameController::drowned, "Fail", "Player is drowned !"}, Case{gameController::crashFail, "", ""},
        Case{gameController::nothingJustFail, "", ""}}) {
    SCOPED_TRACE(int(c.kind));
    LevelWorld w(1);
    w.load();
    w.addAdsManager();
    w.gc().LevelFailed(c.kind);
    EXPECT_EQ(w.shownPanel(), c.panel);
    EXPECT_EQ(w.textAt("/Canvas/Panels/Fail/TextFailedMessage"), c.message);
    EXPECT_TRUE(gameController::GamePlayOver);
    EXPECT_FLOAT_EQ(ft::Time::timeScale(), 0.001f);
    EXPECT_EQ(w.eventCount("level-1-failed"), 1);
    EXPECT_EQ(w.store->getInt("sessions1"), 0);
  }
}

TEST(LevelEnd, DeclinedVideoOfferReshowsTheFailWithoutCountingItAgain) {
  LevelWorld w(1);
  w.load();
  AdsWatch& ads = w.addAdsManager();
  w.gc().LevelFailed_watchVideo();
  w.hud().Fail_watchVideo_panel();
  EXPECT_EQ(w.shownPanel(), "WatchVideo");
  w.gc().watchVideoCancelButton();
  EXPECT_EQ(w.shownPanel(), "Fail");
  EXPECT_TRUE(gameController::GamePlayOver);
  EXPECT_EQ(w.eventCount("level-1-failed"), 1);
  EXPECT_EQ(ads.interstitials(), 1);

  // The rewarded continue reopens play; a later end is a new result.
  w.gc().resumeFromVideo();
  EXPECT_FALSE(gameController::GamePlayOver);
  EXPECT_EQ(w.shownPanel(), "");
  EXPECT_FLOAT_EQ(timeController::time, 40.0f);
  w.gc().LevelFailed_watchVideo();
  EXPECT_EQ(w.eventCount("level-1-failed"), 2);
  EXPECT_EQ(ads.interstitials(), 2);
}

TEST(LevelEnd, RateUsOnEveryThirdCompletionOnly) {
  // sessions before this level's end -> whether the panel opens
  for (auto [before, passed, opens] : {std::tuple{1, true, false},
                                       {2, true, true},
                                       {5, true, true},
                                       {3, true, false},
                                       {2, false, false},
                                       {5, false, false}}) {
    SCOPED_TRACE(before);
    LevelWorld w(1);
    w.store->setInt("sessions1", before);
    w.load();
    if (passed)
      w.gc().LevelPassed();
    else
      w.gc().LevelFailed_watchVideo();
    EXPECT_EQ(w.shown("/Canvas/RateUs"), opens);
    EXPECT_EQ(w.store->getInt("sessions1"), before + (passed ? 1 : 0));
  }
}

TEST(LevelEnd, SessionsCountPerMode) {
  LevelWorld w(1, 2);
  w.load();
  w.gc().LevelPassedFunctionsOnly();
  EXPECT_EQ(w.store->getInt("sessions2"), 1);
  EXPECT_EQ(w.store->getInt("sessions1"), 0);
  EXPECT_EQ(w.store->getInt("OPENLEVELS"), 2);
  EXPECT_EQ(w.store->getInt("CASH"), 0);  // the bookkeeping-only pass pays nothing
  EXPECT_TRUE(ft::AudioListener::pause());
}

TEST(HighScore, LabelsByMilestone) {
  struct Case {
    int coins;
    const char* label;
  };
  for (const Case& c : {Case{0, ""}, Case{49, ""}, Case{50, "mode_2_highScore_50"},
                        Case{100, "mode_2_highScore_50"}, Case{101, "mode_2_highScore_100"},
                        Case{250, "mode_2_highScore_200"}, Case{2998, "mode_2_highScore_2900"},
                        Case{2999, "mode_2_highScore_3000"}, Case{100000, "mode_2_highScore_3000"}}) {
    EXPECT_EQ(gameController::highScoreLabel(2, c.coins), c.label) << c.coins;
  }
}

TEST(HighScore, TimedOutScoreModeKeepsTheBest) {
  for (auto [stored, coins, after] : {std::tuple{300, 250, 300}, {100, 250, 250}, {0, -1, 0}}) {
    LevelWorld w(1, 2);
    w.store->setInt("high_score2", stored);
    w.load();
    levelDesignerGeneric::instance->currentCoins = coins;
    ft::log::clearCapture();
    w.gc().LevelFailed_watchVideo();
    EXPECT_EQ(w.store->getInt("high_score2"), after);
    EXPECT_EQ(ft::log::capturedContains("mode_2_highScore_200"), coins == 250);
  }
  // Level mode records nothing.
  LevelWorld w(1, 1);
  w.load();
  levelDesignerGeneric::instance->currentCoins = 500;
  w.gc().LevelFailed_watchVideo();
  EXPECT_EQ(w.store->getInt("high_score1"), 0);
}

}  // namespace
}  // namespace game::test
