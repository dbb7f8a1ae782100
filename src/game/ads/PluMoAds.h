// The first network's adapter: one controller per format (standard banner, medium rectangle,
// interstitial, rewarded video, rewarded interstitial) and the app-open ad. The ad manager activates
// its object at the end of the manager's start-up; it then initialises the network and loads the
// formats that are switched on. The unit ids and banner positions come from the id holder
// RemotelyConfigsAll (`RCA_obj`).
#pragma once

#include <chrono>
#include <memory>

#include "game/ads/PlumoAdControllers.h"
#include "platform/object.h"

namespace game {

class RemotelyConfigsAll;

class PluMoAds : public ft::Component {
 public:
  using Clock = std::chrono::system_clock;

  bool LoadBannerAd = false;
  bool LoadRectBannerAd = false;
  bool LoadRewardedIntersAd = false;
  bool InterLoadRemote = true;
  bool RewardedLoadRemote = true;
  std::unique_ptr<BannerAdController> _BannerAdController;
  std::unique_ptr<RectBannerAdController> _RectBannerAdController;
  std::unique_ptr<InterstitialAdController> _InterstialController;
  std::unique_ptr<RewardedInterstitialAdController> _RewardedInterController;
  std::unique_ptr<RewardedAdController> _RewardedAdController;
  ft::PlumoSdk::AdId appOpenAd = 0;
  static constexpr std::chrono::hours APPOPEN_TIMEOUT{4};
  Clock::time_point appOpenExpireTime{};
  ft::Ref<RemotelyConfigsAll> RCA_obj;
  bool isShowingAppOpenAd = false;
  std::string testDeviceId;  // the one test device besides "SIMULATOR" (pack setting "plumoTestDevice")
  // The clock of the app-open expiry (tests set it).
  static inline std::function<Clock::time_point()> now = [] { return Clock::now(); };

  void start() override;
  void onDestroy() override;

  void RecheckCall();
  void ShowBannerAd();
  void HideBannerAd();
  void ShowInterAd();
  void ShowRewardedAd();
  bool isInterAvailable() const;
  bool isRewardedInterAvailable() const;
  bool isRewardedAvailable() const;
  bool IsAppOpenAdAvailable() const;
  void ShowAppOpenAd();
  void ShowRectBanner();
  void HideRectBannerAd();
  void RequestAndLoadAppOpenAd();

  ft::PlumoSdk* sdk() const;
  // The network's events for one ad, handed to the main loop. `generation` belongs to the ad's
  // controller (or to this adapter for the app-open ad) and grows with every new ad: an event of an
  // older ad arriving late is dropped.
  ft::PlumoAdEvents wrap(const int& generation, ft::PlumoAdEvents onMain);

 private:
  void InitPlumo();
  void CustomStart();
  void OnAppStateChanged(ft::AppState state);
  bool started_ = false;
  int appOpenGeneration_ = 0;
};

}  // namespace game
