// Fetches the game's switches from the remote-configuration service once per launch and pushes
// them into the ad manager, which then starts its ad loading (CustomAdsStart). It is also the
// holder of the ad unit ids that the ad adapters read at start-up: those come from the pack's
// settings (never from the remote document) and are never written to the log in full.
#pragma once

#include <string>

#include "platform/ads.h"
#include "platform/object.h"
#include "platform/sequence.h"

namespace game {

class RemotelyConfigsAll : public ft::Component {
 public:
  std::string Plumo_AppId;
  std::string Plumo_BannerID;
  std::string Plumo_InterstitialID;
  std::string Plumo_AppOpenID;
  std::string Plumo_InterRewardedID;
  std::string Plumo_RewardedID;
  std::string VEXA_GameID;
  ft::BannerPosition Plumo_bannerPosition = ft::BannerPosition::Bottom;
  ft::BannerPosition Plumo_RectbannerPosition = ft::BannerPosition::BottomRight;
  bool TurnOffAds = false;
  bool Allads_available4_newVersion = true;
  int showRewardedAfter = 1;
  bool UpdateNotify = true;
  bool cp_on = true;
  std::string version;
  std::string _appPrivacyURL;
  bool allAds_off = false;
  bool vexa_banner = false;
  bool plumo_banner = false;
  bool plumo_inter = true;
  bool plumo_reward = true;

  static inline ft::Ref<RemotelyConfigsAll> instance;
  int fetchesCompleted = 0;  // how many completed fetches were read (scripts and tests)

  void awake() override;
  void start() override;
  void onDestroy() override;

  bool WaitForInternetDone() const;
  void ApplyRemoteSettings();
  void RemoteSettings_Completed();
  void SetIDs();

 private:
  ft::Sequence fetchSequence();
};

}  // namespace game
