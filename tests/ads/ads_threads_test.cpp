// The networks call their listeners from threads of their own. Every reward they report reaches
// the game once, on the main loop, however many threads report at once (run under ThreadSanitizer
// by the tsan preset).
#include <atomic>
#include <thread>
#include <vector>

#include "ads_fixture.h"

namespace adstest {
namespace {

class AdThreads : public AdsWorld {};

TEST_F(AdThreads, RewardsFromManyThreadsArriveOnceEachOnTheMainLoop) {
  load(true, true);
  vexaFilled();
  manager().CustomAdsStart();
  frames(1);
  const auto rewardedAd = plumo->latest(ft::AdFormat::Rewarded);
  const auto rewardedInter = plumo->latest(ft::AdFormat::RewardedInterstitial);
  ASSERT_NE(rewardedAd, 0u);
  ASSERT_NE(rewardedInter, 0u);
  plumo->fireLoaded(rewardedAd);
  plumo->fireLoaded(rewardedInter);
  frames(1);

  const std::thread::id mainThread = std::this_thread::get_id();
  int rewards = 0;
  int offMain = 0;
  manager().ShowRewardedVideo([&](bool earned) {
    if (std::this_thread::get_id() != mainThread) ++offMain;
    if (earned) ++rewards;
  });

  vexaRewarded().Vexa_ShowAd();  // the second network's video is on screen: it reports its end

  constexpr int kThreads = 6;
  constexpr int kEach = 50;
  std::atomic<bool> go{false};
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i) {
        switch (t % 3) {
          case 0:
            plumo->fireEarnedReward(rewardedAd);
            break;
          case 1:
            plumo->firePaid(rewardedInter);
            break;  // this format pays on its paid event
          default:
            vexa->fireComplete("Rewarded_Android", ft::VexaSdk::CompletionState::COMPLETED);
            break;
        }
        // Noise the adapters must take in their stride meanwhile.
        vexa->fireLoadFailed("Interstitial_Android");
        plumo->fireImpression(rewardedAd);
      }
      ++done;
    });
  go = true;
  // The main loop keeps running while the networks report.
  while (done < kThreads) frames(1);
  for (auto& th : threads) th.join();
  frames(2);
  EXPECT_EQ(rewards, kThreads * kEach);
  EXPECT_EQ(offMain, 0);
}

TEST_F(AdThreads, EventsForAnAdapterThatIsGoneAreDropped) {
  load();
  vexaFilled();
  int rewards = 0;
  manager().ShowRewardedVideo([&](bool) { ++rewards; });
  std::thread t([this] { vexa->fireComplete("Rewarded_Android", ft::VexaSdk::CompletionState::COMPLETED); });
  t.join();
  world->destroy(vexaRewarded());
  frames(2);
  EXPECT_EQ(rewards, 0);
}

}  // namespace
}  // namespace adstest
