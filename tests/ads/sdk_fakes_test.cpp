// The networks the game runs on without a real SDK: the recording ones of headless runs keep a
// bounded record however long the run, and the simulated ones of the window hear its focus.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "engine/sdk/RecordingAds.h"
#include "engine/sdk/SimulatedAds.h"
#include "platform/ads.h"
#include "platform/pack.h"
#include "platform/world.h"

namespace adstest {
namespace {

using ft::AdFormat;

TEST(RecordingNetworks, ALongRunKeepsABoundedRecordAndExactCounts) {
  ft::RecordingPlumo plumo;
  ft::RecordingVexa vexa;
  plumo.autoFill = true;
  vexa.autoFill = true;
  int closed = 0;
  constexpr int kCycles = 25000;
  ft::PlumoSdk::AdId first = 0, last = 0;
  for (int i = 0; i < kCycles; ++i) {
    ft::PlumoAdEvents events;
    events.closed = [&closed] { ++closed; };
    last = plumo.load(AdFormat::Interstitial, "inter", std::move(events), ft::BannerPosition::Bottom);
    if (!first) first = last;
    plumo.show(last);
    plumo.destroy(last);
    vexa.load("Interstitial_Android", {});
    vexa.show("Interstitial_Android", {});
  }
  EXPECT_EQ(closed, kCycles);
  EXPECT_EQ(plumo.loadCount(AdFormat::Interstitial), kCycles);
  EXPECT_EQ(plumo.showCount(AdFormat::Interstitial), kCycles);
  EXPECT_EQ(vexa.loadCount("Interstitial_Android"), kCycles);
  EXPECT_EQ(vexa.showCount("Interstitial_Android"), kCycles);
  EXPECT_EQ(plumo.calls().size(), ft::RecordingPlumo::kCallLog);
  EXPECT_EQ(plumo.calls().back(), "destroy " + std::to_string(last));
  EXPECT_EQ(vexa.calls().size(), ft::RecordingPlumo::kCallLog);
  EXPECT_EQ(plumo.ad(first).id, 0u);  // long forgotten
  EXPECT_TRUE(plumo.ad(last).destroyed);
  // A live ad is never forgotten, and the newest of its format is found.
  const auto live = plumo.load(AdFormat::Banner, "banner", {}, ft::BannerPosition::Top);
  for (int i = 0; i < 2000; ++i) plumo.destroy(plumo.load(AdFormat::Interstitial, "inter", {}, {}));
  EXPECT_EQ(plumo.ad(live).id, live);
  EXPECT_EQ(plumo.latest(AdFormat::Banner), live);
  EXPECT_EQ(plumo.latest(AdFormat::Interstitial), 0u);
}

TEST(SimulatedNetwork, HearsTheWindowsFocusThroughTheWorld) {
  auto plumo = std::make_shared<ft::SimulatedPlumo>();
  std::mutex m;
  std::condition_variable changed;
  std::vector<ft::AppState> states;
  plumo->setAppStateListener([&](ft::AppState s) {
    std::lock_guard lk(m);
    states.push_back(s);
    changed.notify_all();
  });
  ft::World world(ft::Pack::empty("farm"));
  world.provide<ft::PlumoSdk>(plumo);
  world.applicationFocus(false);
  world.applicationFocus(true);
  std::unique_lock lk(m);
  ASSERT_TRUE(changed.wait_for(lk, std::chrono::seconds(5), [&] { return states.size() == 2; }));
  EXPECT_EQ(states[0], ft::AppState::Background);
  EXPECT_EQ(states[1], ft::AppState::Foreground);
}

}  // namespace
}  // namespace adstest
