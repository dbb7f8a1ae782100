// The network adapters: the second network's retry schedule, the first network's app-open ad and
// its rewarded formats.
#include <chrono>

#include "ads_fixture.h"

namespace adstest {
namespace {

using ft::AdFormat;

class VexaRetry : public AdsWorld {};

// Game seconds from a failed load until the listener asks for the unit again.
double secondsToNextLoad(AdsWorld& t, ft::RecordingVexa& vexa, const std::string& unit) {
  // The count is read before the failure is fired, so the loop below recognises the new request by
  // a changed count.
  const int before = vexa.loadCount(unit);
  vexa.fireLoadFailed(unit);
  t.world->frame(1.0 / 60.0);  // the failure reaches the main loop
  // Timing starts after the frame that delivered the failure, so the result measures the
  // listener's own delay and leaves out the hand-over to the main loop.
  const double failedAt = t.world->time().time;
  // The limit is 4200 frames, or 70 game seconds at normal time scale. That lies beyond the
  // longest expected wait of 64 s, so -1 means no request came, not that the loop gave up early.
  for (int f = 0; f < 60 * 70 && vexa.loadCount(unit) == before; ++f) t.world->frame(1.0 / 60.0);
  return vexa.loadCount(unit) == before ? -1 : t.world->time().time - failedAt;
}

TEST_F(VexaRetry, BacksOffToSixtyFourSecondsAndASuccessResets) {
  load();
  vexa->finishInitialize(true);
  frames(1);
  // The two units must keep separate failure counts. By the time the interstitial's turn comes,
  // the rewarded unit has failed once since its reset, so a shared count would give 4 s as the
  // first interstitial wait instead of 2 s.
  for (const std::string unit : {"Rewarded_Android", "Interstitial_Android"}) {
    SCOPED_TRACE(unit);
    // The wait doubles with each failure in a row and stays at 64 s; the second 64.0 proves the
    // cap. The two-frame tolerance, about 0.033 s, is there because a delayed call can land only
    // on a frame boundary.
    for (double expected : {2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 64.0})
      EXPECT_NEAR(secondsToNextLoad(*this, *vexa, unit), expected, 2.0 / 60.0);
    vexa->fireLoaded(unit);
    frames(1);
    // After seven failures in a row the wait stood at 64 s, so 2 s here shows that one successful
    // load restarts the schedule.
    EXPECT_NEAR(secondsToNextLoad(*this, *vexa, unit), 2.0, 2.0 / 60.0);
  }
}

TEST_F(VexaRetry, SkippedVideoCancelsTheRewardAndLoadsAgain) {
  load();
  vexaFilled();
  int rewards = 0;
  manager().ShowRewardedVideo([&](bool) { ++rewards; });
  curtain();
  // Counted after the curtain, with the video already asked for, so the extra load below can only
  // come from the skip.
  const int loads = vexa->loadCount("Rewarded_Android");
  vexa->fireComplete("Rewarded_Android", ft::VexaSdk::CompletionState::SKIPPED);
  frames(1);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(vexa->loadCount("Rewarded_Android"), loads + 1);
  ASSERT_FALSE(device->toasts().empty());
  EXPECT_EQ(device->toasts().back(), "Ad Skipped, Reward Canceled");
}

TEST_F(VexaRetry, NothingLoadedAnywhereEndsInTheNotReadyToast) {
  load();
  manager().ShowRewardedVideo([](bool) { FAIL() << "no reward without an ad"; });
  curtain();
  vexa->fireShowFailed("Rewarded_Android");
  frames(1);
  ASSERT_FALSE(device->toasts().empty());
  EXPECT_EQ(device->toasts().back(), "Rewarded Ad not ready yet! try in minute");
}

class AppOpen : public AdsWorld {};

TEST_F(AppOpen, ForegroundShowsAFreshAdAndRequestsAnewOnceItExpired) {
  auto t0 = game::PluMoAds::Clock::now();
  auto now = t0;
  // The adapter's clock becomes the local variable now, captured by reference, so moving that
  // variable ages the ad without running frames. It is set before load() so that the first ad is
  // already stamped with test time. TearDown puts the real clock back.
  game::PluMoAds::now = [&now] { return now; };
  load();
  ASSERT_EQ(plumo->loadCount(AdFormat::AppOpen), 1);  // requested at start-up
  plumo->fireLoaded(plumo->latest(AdFormat::AppOpen));
  frames(1);
  EXPECT_TRUE(plumoAds().IsAppOpenAdAvailable());

  // The first ad was loaded at t0 and is now 3 h 59 min 59 s old, one second inside the four-hour
  // limit.
  now = t0 + std::chrono::hours(4) - std::chrono::seconds(1);
  plumo->fireAppState(ft::AppState::Foreground);
  frames(1);
  EXPECT_EQ(plumo->showCount(AdFormat::AppOpen), 1);
  EXPECT_TRUE(ft::log::capturedContains("App State is Foreground"));
  EXPECT_FALSE(plumoAds().IsAppOpenAdAvailable());  // on screen
  plumo->fireClosed(plumo->latest(AdFormat::AppOpen));
  frames(1);
  EXPECT_EQ(plumo->loadCount(AdFormat::AppOpen), 2);  // dismissed: the next one is asked for

  plumo->fireLoaded(plumo->latest(AdFormat::AppOpen));
  frames(1);
  // The second ad was loaded at t0 + 3:59:59, so this step makes it 4 h 1 s old, just past the
  // limit. Its age counts from its own load, not from t0.
  now += std::chrono::hours(4) + std::chrono::seconds(1);
  EXPECT_FALSE(plumoAds().IsAppOpenAdAvailable());
  plumo->fireAppState(ft::AppState::Foreground);
  frames(1);
  EXPECT_EQ(plumo->showCount(AdFormat::AppOpen), 1);  // the old ad is not shown
  EXPECT_EQ(plumo->loadCount(AdFormat::AppOpen), 3);
}

TEST_F(AppOpen, BackgroundOnlyWritesTheStateAndAFailedPresentDropsTheAd) {
  load();
  plumo->fireLoaded(plumo->latest(AdFormat::AppOpen));
  plumo->fireAppState(ft::AppState::Background);
  frames(1);
  EXPECT_TRUE(ft::log::capturedContains("App State is Background"));
  EXPECT_EQ(plumo->showCount(AdFormat::AppOpen), 0);
  plumoAds().ShowAppOpenAd();
  const auto id = plumo->latest(AdFormat::AppOpen);
  plumo->fireFailedToShow(id);
  frames(1);
  EXPECT_FALSE(plumoAds().IsAppOpenAdAvailable());
  EXPECT_FALSE(plumoAds().isShowingAppOpenAd);
  EXPECT_EQ(plumo->loadCount(AdFormat::AppOpen), 1);  // no new request until the next foreground
}

TEST_F(AppOpen, StartUpAdWaitsThreeSecondsPollsAndRunsOncePerLaunch) {
  load();
  manager().CustomAdsStart();
  manager().CustomAdsStart();  // a second fetch: no second start-up sequence
  EXPECT_EQ(store->getInt("AppOpenAdStart"), 1);
  // Six seconds is twice the start-up wait, so the sequence is already polling when the ad finally
  // arrives.
  frames(60 * 6);  // nothing loaded: it keeps polling
  EXPECT_EQ(plumo->showCount(AdFormat::AppOpen), 0);
  plumo->fireLoaded(plumo->latest(AdFormat::AppOpen));
  frames(60 * 5 + 100);
  EXPECT_EQ(plumo->showCount(AdFormat::AppOpen), 1);
  plumo->fireClosed(plumo->latest(AdFormat::AppOpen));
  frames(1);
  plumo->fireLoaded(plumo->latest(AdFormat::AppOpen));
  // A second ad is loaded and ten more seconds pass, yet the show count stays at 1: the start-up
  // sequence has ended and does not pick up the next ad.
  frames(60 * 10);
  EXPECT_EQ(plumo->showCount(AdFormat::AppOpen), 1);
}

class PlumoRewards : public AdsWorld {};

TEST_F(PlumoRewards, ClosedBeforeTheRewardGivesNothingAndReloads) {
  load();
  manager().CustomAdsStart();  // loads the rewarded video (switched on by default)
  const auto first = plumo->latest(AdFormat::Rewarded);
  ASSERT_NE(first, 0u);
  plumo->fireLoaded(first);
  frames(1);
  int rewards = 0;
  manager().ShowRewardedVideo([&](bool) { ++rewards; });
  // The first network is asked only while its rewarded interstitial is there: here it is not, so
  // the request falls to the second network. Ask the adapter itself.
  plumoAds().ShowRewardedAd();
  plumo->fireOpening(first);
  frames(1);
  EXPECT_FALSE(plumoAds().isRewardedAvailable());
  plumo->fireClosed(first);
  frames(1);
  EXPECT_EQ(rewards, 0);
  // A new id proves that closing the ad made a fresh request. That request has not been filled
  // yet, hence the unavailable state on the next line.
  EXPECT_NE(plumo->latest(AdFormat::Rewarded), first);
  EXPECT_FALSE(plumoAds().isRewardedAvailable());
  plumo->fireEarnedReward(first);  // a late event of the old ad
  frames(1);
  EXPECT_EQ(rewards, 0);
}

TEST_F(PlumoRewards, EarnedRewardPaysTheCallbackWithTheToast) {
  load(true, true);
  plumo->fireLoaded(plumo->latest(AdFormat::RewardedInterstitial));
  manager().CustomAdsStart();
  plumo->fireLoaded(plumo->latest(AdFormat::Rewarded));
  frames(1);
  // Storing each argument checks two things in one comparison: the callback ran exactly once, and
  // it was told true.
  std::vector<bool> got;
  manager().ShowRewardedVideo([&](bool earned) { got.push_back(earned); });
  curtain();
  ASSERT_EQ(plumo->showCount(AdFormat::Rewarded), 1);
  plumo->fireEarnedReward(plumo->latest(AdFormat::Rewarded));
  frames(1);
  EXPECT_EQ(got, std::vector<bool>{true});
  EXPECT_EQ(device->toasts().back(), "Reward Granted!");
}

TEST_F(PlumoRewards, IdsComeFromThePackSettingsAndAreNeverLoggedInFull) {
  ft::log::setQuiet(false);
  load();
  manager().CustomAdsStart();
  EXPECT_EQ(plumo->ad(plumo->latest(AdFormat::Interstitial)).unit, "plumo-inter-unit-0001");
  EXPECT_EQ(vexa->gameId(), "vexa-game-0004");
  plumo->fireFailedToLoad(plumo->latest(AdFormat::Rewarded), "no fill");
  frames(1);
  for (const auto& line : ft::log::captured()) {
    // The text unit-000 is common to the three plumo unit ids set in SetUp, so one search catches
    // any of them written in full, while a shortened id may still appear.
    EXPECT_EQ(line.text.find("unit-000"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("vexa-game"), std::string::npos) << line.text;
  }
  ft::log::setQuiet(true);
}

}  // namespace
}  // namespace adstest
