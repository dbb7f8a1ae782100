// The one entry point for advertising: banners, interstitials (plain and located), rewarded videos,
// the start-up app-open ad, the play-time interstitial, the loading curtain around every full-screen
// ad, the consent panel and the update-available panel. It chooses between the first network's
// adapter (PluMoAds, on the manager's first child) and the second network's listeners
// (VexaInterListner, RewardedAdsListener, on the manager's own object). The remote configuration
// pushes its switches in and then calls CustomAdsStart.
//
// It lives on the kept plug-in object of the start-up scene; callers reach it through `instance`
// and skip ads when there is none.
#pragma once

#include <functional>
#include <string>

#include "platform/object.h"
#include "platform/sequence.h"

namespace ft {
class Text;
}

namespace game {

class PluMoAds;

class ZEPAdsManager : public ft::Component {
 public:
  enum class AdsLocation : int {
    None = -1,
    MainMenu = 0,
    SelectionScene = 1,
    FinalScene = 2,
    OnSuccess = 3,
    OnFailure = 4,
    OnPause = 5,
    StoreScene = 6,
    Gameplay = 7,
    MidScene1 = 8,
    MidScene2 = 9,
    MidScene3 = 10,
    AppExit = 11,
    LoadingScene1 = 12,
    LoadingScene2 = 13,
    onReward = 14,
  };
  // The reward callback: called with true when the reward was earned.
  using OnRewardedComplete = std::function<void(bool adState)>;

  static constexpr const char* APP_OPEN_PLAYED_KEY = "AppOpenPlayed";
  static constexpr const char* APP_OPEN_AD_START_KEY = "AppOpenAdStart";
  static constexpr const char* GDPR_KEY = "GDPR";
  static constexpr float WAIT_FOR_AD_OPEN_TIMEOUT = 2.0f;
  static constexpr float AD_OPEN_CHECK_INTERVAL = 0.1f;
  static constexpr float APP_OPEN_AD_WAIT_TIME = 3.0f;

  ft::Ref<PluMoAds> PlumoAdsContainer;
  bool TestMode = false;
  ft::Ref<ft::GameObject> _loadingpanel;
  ft::Ref<ft::GameObject> GDPRPanel;
  ft::Ref<ft::GameObject> AdShowPanelWarning;
  ft::Ref<ft::Text> _TextWarning;
  static inline ft::Ref<ZEPAdsManager> instance;
  bool isFromAwake = false;
  OnRewardedComplete tmpOnRewardedComplete;
  std::string vexa_Inter_ID = "Interstitial_Android";
  std::string _appPrivacyURL;  // from the pack setting "privacyPage" when the scene leaves it empty
  int showRewardedAfter = 1;
  int ShowRewardedAd_AfterInter = 4;
  bool allAds_off = false;
  bool plumo_banner = false;
  bool plumo_inter = true;
  bool plumo_reward = true;
  bool cp_on = true;
  bool UpdateNotify = true;
  bool Allads_available4_newVersion = false;
  bool vexa_banner = false;  // pushed by the remote configuration; nothing depends on it
  std::string version;
  ft::Ref<ft::GameObject> CrossPromoUI;
  float callTimer = 0;
  float counterTimer = 5;
  bool isCounting = false;
  ft::SequenceHandle TimerAds;
  ft::Ref<ft::GameObject> UpdatePanel;

  void awake() override;
  void onDestroy() override;

  // ---- for game code
  void ShowInterstitial();
  void ShowInterstitial(AdsLocation location);
  void ShowRewardedVideo(OnRewardedComplete rewardedcallback);
  // The form for scene wiring and scripts: `asker`'s method "OnRewardedComplete(bool)" is the callback.
  void ShowRewardedVideoFor(ft::Component* asker);
  void showBanners();
  void hideBanner();
  void ShowInterstial_inEveryMin(float time_Minutes);
  void StopInterstial_inEveryMin();
  void ShowRectBanner();
  void HideRectBanner();
  void CheckForGDPR();
  void AcceptGDPR();
  void PrivacyOpen();
  void UpdateNow();
  void UpdateLater();
  void DontShowAgain();

  // ---- for the rest of the ad subsystem
  void CustomAdsStart();
  void ShowAppOpenAd();
  void LoadingBeforeAds(std::function<void()> action);
  bool checkAndLogError();
  void CheckForUpdate();
  static void ShowDebug(const std::string& Logs, bool Error);
  void _ShowAndroidToastMessage(const std::string& message);
  void OnInitializationComplete();
  void OnInitializationFailed(const std::string& error, const std::string& message);

  bool adsAllowed() const { return !allAds_off; }
  // Hears every request of game code by its operation's name ("ShowInterstitial",
  // "ShowInterstitial(location)", "ShowRewardedVideo", "showBanners") before it is served, whether
  // or not an ad follows (tests and the script harness watch the game's ad moments with it).
  std::function<void(const char* request)> requestObserver;
  int interstitialRequests = 0;  // plain and located
  int rewardedRequests = 0;

 private:
  void note(const char* request);
  void interstitialNow();
  ft::Sequence curtain(std::function<void()> action);
  ft::Sequence appOpenAtStartUp();
  ft::Sequence playTimeLoop();
  bool initialized_ = false;
};

}  // namespace game
