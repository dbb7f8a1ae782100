// The ad manager's choices: the located-interstitial swap, the update check, consent, the curtain.
#include <string>
#include <vector>

#include "ads_fixture.h"

namespace adstest {
namespace {

using Loc = game::ZEPAdsManager::AdsLocation;

// What each located call showed: 'R' the second network's rewarded video, 'I' an interstitial.
std::string locatedRun(AdsWorld& t, ft::RecordingVexa& vexa, int calls) {
  std::string shown;
  for (int i = 0; i < calls; ++i) {
    // Shows are told apart by how the counts change during one call, because the recording network
    // keeps its totals across calls and across the cases of a test.
    const int rewardedBefore = vexa.showCount("Rewarded_Android");
    const int interBefore = vexa.showCount("Interstitial_Android");
    t.manager().ShowInterstitial(Loc::OnFailure);
    for (int f = 0; f < 100; ++f) t.world->frame(1.0 / 60.0);
    // The rewarded listener keeps its video until one plays to the end; the interstitial is
    // loaded again after each show.
    vexa.fireLoaded("Interstitial_Android");
    for (int f = 0; f < 2; ++f) t.world->frame(1.0 / 60.0);
    if (vexa.showCount("Rewarded_Android") > rewardedBefore)
      shown += 'R';
    else if (vexa.showCount("Interstitial_Android") > interBefore)
      shown += 'I';
    else
      shown += '-';
  }
  return shown;
}

class LocatedInterstitial : public AdsWorld {};

TEST_F(LocatedInterstitial, SwapsToTheRewardedVideoOnEveryNthCall) {
  struct Case {
    int period;
    int counter;  // -1: as a fresh manager has it (4, before any fetch)
    const char* expected;
  };
  // Starting from 0, the first call gives the rewarded video, then two interstitials follow: calls
  // 1, 4 and 7 for a period of 3. A fresh counter of 4 gives four interstitials first, so the
  // video comes on calls 5 and 8. Periods 1 and 0 both give the video on every call.
  for (const Case& c :
       {Case{3, 0, "RIIRIIR"}, Case{3, -1, "IIIIRIIR"}, Case{1, 0, "RRRR"}, Case{0, 0, "RRR"}}) {
    SCOPED_TRACE(c.period);
    // googletest runs these once per test, so the loop repeats them to get a new world and manager
    // for each case; the -1 case depends on an untouched counter. The store, device and networks
    // are fixture members and live on through all the cases.
    TearDown();
    SetUp();
    load();
    vexaFilled();
    manager().showRewardedAfter = c.period;
    if (c.counter >= 0) manager().ShowRewardedAd_AfterInter = c.counter;
    // The length of the expected text sets the number of calls, so a case is extended by adding
    // letters.
    EXPECT_EQ(locatedRun(*this, *vexa, static_cast<int>(std::string(c.expected).size())), c.expected);
  }
}

TEST_F(LocatedInterstitial, AllAdsOffLeavesTheCounterAndStillServesRewardedVideos) {
  load();
  vexaFilled();
  manager().allAds_off = true;
  // At 0 the next located call would normally show the rewarded video and move the counter on.
  // Finding 0 afterwards shows that the switch stops the call before it counts.
  manager().ShowRewardedAd_AfterInter = 0;
  manager().ShowInterstitial(Loc::OnFailure);
  manager().ShowInterstitial();
  manager().showBanners();
  curtain();
  EXPECT_EQ(manager().ShowRewardedAd_AfterInter, 0);
  EXPECT_EQ(vexa->showCount("Interstitial_Android") + vexa->showCount("Rewarded_Android"), 0);
  int rewards = 0;
  // Adding the flag counts only callbacks that were told true.
  manager().ShowRewardedVideo([&](bool earned) { rewards += earned; });
  curtain();
  ASSERT_EQ(vexa->showCount("Rewarded_Android"), 1);
  vexa->fireComplete("Rewarded_Android", ft::VexaSdk::CompletionState::COMPLETED);
  frames(1);
  EXPECT_EQ(rewards, 1);
}

TEST_F(LocatedInterstitial, OfflineDropsTheRequestAndNoCallbackFollows) {
  load();
  vexaFilled();
  device->setInternetReachability(ft::NetworkReachability::NotReachable);
  bool called = false;
  manager().ShowRewardedVideo([&](bool) { called = true; });
  manager().ShowInterstitial();
  // The wait covers a full curtain, so a show that was merely delayed would be seen in the counts
  // below.
  curtain();
  EXPECT_FALSE(world->findByPath("/Plugins/Loading")->activeSelf());
  EXPECT_EQ(vexa->showCount("Rewarded_Android") + vexa->showCount("Interstitial_Android"), 0);
  EXPECT_FALSE(called);
}

TEST_F(LocatedInterstitial, TheCurtainCoversTheAdForOneAndAHalfRealSeconds) {
  load();
  vexaFilled();
  world->time().timeScale = 0.0001f;  // paused: the curtain counts real time
  manager().ShowInterstitial();
  // The checks fall on either side of the two moments: 30 frames are 0.5 s, 70 are about 1.17 s
  // and 110 are about 1.83 s. Game time barely moves meanwhile, so a curtain counting scaled time
  // would still be up at the end.
  frames(30);
  EXPECT_TRUE(world->findByPath("/Plugins/Loading")->activeSelf());
  EXPECT_EQ(vexa->showCount("Interstitial_Android"), 0);
  frames(40);  // past 1 s: the ad is asked for, the curtain still up
  EXPECT_EQ(vexa->showCount("Interstitial_Android"), 1);
  EXPECT_TRUE(world->findByPath("/Plugins/Loading")->activeSelf());
  frames(40);
  EXPECT_FALSE(world->findByPath("/Plugins/Loading")->activeSelf());
}

TEST_F(LocatedInterstitial, NotStartedManagerRefusesWithItsErrorLine) {
  load();
  vexaFilled();
  manager().isFromAwake = false;
  manager().ShowInterstitial();
  curtain();
  EXPECT_TRUE(ft::log::capturedContains("LOAD SPLASH SCREEN ADMANAGER NOT WORKING..."));
  EXPECT_EQ(vexa->showCount("Interstitial_Android"), 0);
}

class UpdateCheck : public AdsWorld {};

TEST_F(UpdateCheck, PanelAndAdsByVersionAndSwitches) {
  struct Case {
    const char* remote;
    bool notify;
    bool adsInNewVersion;
    bool panel;
    bool adsOff;
  };
  device->setVersion("1.4");
  load();
  // An empty or "0" remote version counts as no news, and so does the installed one. With 1.5
  // against 1.4 the panel opens, and ads go off unless the new version allows them. With notify
  // off neither happens.
  for (const Case& c : {Case{"0", true, false, false, false}, Case{"", true, false, false, false},
                        Case{"1.4", true, false, false, false}, Case{"1.5", true, false, true, true},
                        Case{"1.5", true, true, true, false}, Case{"1.5", false, false, false, false}}) {
    SCOPED_TRACE(std::string(c.remote) + (c.notify ? " notify" : "") + (c.adsInNewVersion ? " ads" : ""));
    auto& m = manager();
    // An earlier case may have left ads off, so the switch is reset. The panel is not: the last
    // case follows one that opened it and expects CheckForUpdate itself to close it.
    m.allAds_off = false;
    m.version = c.remote;
    m.UpdateNotify = c.notify;
    m.Allads_available4_newVersion = c.adsInNewVersion;
    m.CheckForUpdate();
    EXPECT_EQ(world->findByPath("/Plugins/Update")->activeSelf(), c.panel);
    EXPECT_EQ(m.allAds_off, c.adsOff);
  }
}

TEST_F(UpdateCheck, UpdateNowOpensThisAppsStorePage) {
  load();
  device->setApplicationIdentifier("org.fieldtown.farm");
  manager().UpdatePanel->setActive(true);
  manager().UpdateNow();
  ASSERT_EQ(device->openedUrls().size(), 1u);
  EXPECT_EQ(device->openedUrls()[0], "market://details?id=org.fieldtown.farm");
  EXPECT_FALSE(world->findByPath("/Plugins/Update")->activeSelf());
}

TEST_F(UpdateCheck, CustomAdsStartChecksTwoSecondsLater) {
  load();
  device->setVersion("1.4");
  manager().version = "2.0";
  manager().CustomAdsStart();
  // 110 frames are about 1.83 s and the 20 more make about 2.17 s, so the two checks enclose the
  // two-second delay.
  frames(110);
  EXPECT_FALSE(world->findByPath("/Plugins/Update")->activeSelf());
  frames(20);
  EXPECT_TRUE(world->findByPath("/Plugins/Update")->activeSelf());
}

TEST_F(UpdateCheck, ConsentShownUntilAcceptedThenNeverAgain) {
  load();
  manager().CheckForGDPR();
  EXPECT_TRUE(world->findByPath("/Plugins/Consent")->activeSelf());
  manager().AcceptGDPR();
  EXPECT_EQ(store->getInt("GDPR"), 10);
  EXPECT_FALSE(world->findByPath("/Plugins/Consent")->activeSelf());
  // The panel was closed by the acceptance, so this second check shows that CheckForGDPR does not
  // open it again.
  manager().CheckForGDPR();
  EXPECT_FALSE(world->findByPath("/Plugins/Consent")->activeSelf());
}

}  // namespace
}  // namespace adstest
