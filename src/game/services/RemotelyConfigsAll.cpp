/*
 * Fills the empty ids from the world's settings in awake(), then runs one sequence from start()
 * that waits for a network, initializes the remote-configuration service, signs in if needed and
 * asks for the values. The fetch's answer runs ApplyRemoteSettings, RemoteSettings_Completed and
 * SetIDs in turn, which copy the values into this component's fields and from there into the ad
 * manager. A failed step ends the sequence early, leaving the fields and the manager as they were.
 */
#include "game/services/RemotelyConfigsAll.h"

#include "game/ads/ZEPAdsManager.h"
#include "game/ads/adsMainLoop.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/remote_config.h"
#include "platform/world.h"

namespace game {

namespace {

// The pack settings that fill the ids the scene leaves empty.
void fromSetting(std::string& field, const char* key) {
  // A value that is already there wins, so a second call changes nothing once the field is filled.
  if (field.empty()) field = ft::World::current().settings().value(key);
}

}  // namespace

void RemotelyConfigsAll::awake() {
  // The first component to wake keeps `instance`; a later one still fills its own ids.
  if (!instance) instance = this;
  fromSetting(Plumo_AppId, "plumoAppId");
  fromSetting(Plumo_BannerID, "plumoBannerId");
  fromSetting(Plumo_InterstitialID, "plumoInterstitialId");
  fromSetting(Plumo_AppOpenID, "plumoAppOpenId");
  fromSetting(Plumo_InterRewardedID, "plumoRewardedInterstitialId");
  fromSetting(Plumo_RewardedID, "plumoRewardedId");
  fromSetting(VEXA_GameID, "vexaGameId");
  fromSetting(_appPrivacyURL, "privacyPage");
}

void RemotelyConfigsAll::onDestroy() {
  // Just the holder clears the reference, so destroying a duplicate leaves the first one
  // registered.
  if (instance.get() == this) instance.reset();
}

void RemotelyConfigsAll::start() {
  // With TurnOffAds set no fetch begins, so this path never reaches CustomAdsStart.
  if (TurnOffAds) return;
  startSequence(fetchSequence());
}

bool RemotelyConfigsAll::WaitForInternetDone() const {
  return ft::World::current().device().internetReachability() != ft::NetworkReachability::NotReachable;
}

// The network check runs at once and then after every real second, with no limit, so a device that
// starts offline goes on to fetch when it comes online.
ft::Sequence RemotelyConfigsAll::fetchSequence() {
  while (!WaitForInternetDone()) co_await ft::waitReal(1.0);
  auto* service = ft::World::current().service<ft::RemoteConfigService>();
  if (!service) {
    ft::log::error(
        "RemotelyConfigsAll: no remote-configuration service in this build; the ads keep their defaults");
    co_return;
  }
  // The service may answer on a thread of its own: every answer is handed to the main loop.
  // Shared with the answers, which may outlive this sequence when it is cancelled.
  struct Answer {
    // 0 means still waiting, which is what both waits below test for.
    int step = 0;  // 1 answered ok, -1 failed
    std::string problem;
  };
  auto state = std::make_shared<Answer>();
  // One callback serves both initialize and the sign-in. It holds its own share of `state`, so a
  // late answer still has somewhere to write.
  auto answer = ads::onMainLoop<bool, std::string>(*this, [state](bool ok, std::string why) {
    state->step = ok ? 1 : -1;
    state->problem = std::move(why);
  });
  // The waits see the state through a plain pointer: the frame keeps `state` alive meanwhile.
  const Answer* seen = state.get();
  // References, not copies: the checks after each wait must read what the callback has written
  // meanwhile.
  int& step = state->step;
  const std::string& problem = state->problem;
  service->initialize(answer);
  co_await ft::waitUntil([seen] { return seen->step != 0; });
  if (step < 0) {
    ft::log::error("RemotelyConfigsAll: the services layer did not start: {}", problem);
    co_return;
  }
  // A session that is already signed in goes straight to the fetch.
  if (!service->isSignedIn()) {
    // `step` is still 1 from initialize, so without this reset the next wait would pass at once.
    // It comes before the call so that it cannot wipe out a quick answer.
    step = 0;
    service->signInAnonymously(answer);
    co_await ft::waitUntil([seen] { return seen->step != 0; });
    if (step < 0) {
      ft::log::error("RemotelyConfigsAll: the anonymous sign-in failed: {}", problem);
      co_return;
    }
  }
  // The result passed to the callback is ignored: the values are read back through the service's
  // getters. The sequence ends here without waiting for the answer.
  service->fetch(ft::json::object(), ft::json::object(),
                 ads::onMainLoop<ft::RemoteConfigService::Result>(
                     *this, [this](ft::RemoteConfigService::Result) { ApplyRemoteSettings(); }));
}

void RemotelyConfigsAll::ApplyRemoteSettings() {
  RemoteSettings_Completed();
}

void RemotelyConfigsAll::RemoteSettings_Completed() {
  auto* s = ft::World::current().service<ft::RemoteConfigService>();
  if (!s) return;
  // The second argument is the fallback for a missing key, and it replaces what the field held
  // before: showRewardedAfter starts at 1 in the class but becomes 3 when "showRewarded" is
  // absent.
  Allads_available4_newVersion = s->getBool("allads4_nv", true);
  allAds_off = s->getBool("allAds_off", false);
  vexa_banner = s->getBool("vexa_banner", false);
  plumo_banner = s->getBool("plumo_banner", false);
  plumo_inter = s->getBool("plumo_inter", true);
  plumo_reward = s->getBool("plumo_reward", true);
  cp_on = s->getBool("cp_on", false);
  UpdateNotify = s->getBool("updateapp", false);
  showRewardedAfter = s->getInt("showRewarded", 3);
  // Here the fallback is the current value, so the address from the scene or the settings survives
  // a missing key.
  _appPrivacyURL = s->getString("ppurl", _appPrivacyURL);
  version = s->getString("version", "0.1");
  // Counted before the push, so the count rises even when there is no ad manager.
  ++fetchesCompleted;
  SetIDs();
}

// Copies switches, the reward count and the version, but none of the ad unit ids. Without a
// manager the values stay in this component, and a later call can still push them.
void RemotelyConfigsAll::SetIDs() {
  ZEPAdsManager* m = ZEPAdsManager::instance.get();
  if (!m) return;
  m->allAds_off = allAds_off;
  m->vexa_banner = vexa_banner;
  m->plumo_banner = plumo_banner;
  m->plumo_inter = plumo_inter;
  m->plumo_reward = plumo_reward;
  m->cp_on = cp_on;
  m->showRewardedAfter = showRewardedAfter;
  m->Allads_available4_newVersion = Allads_available4_newVersion;
  m->UpdateNotify = UpdateNotify;
  m->version = version;
  ZEPAdsManager::ShowDebug("Remote values pushed to the ad manager.", false);
  // Kept last so that the manager starts with the new values already in place.
  m->CustomAdsStart();
}

// The strings are the names the members are registered under, separate from the C++ names; a
// rename in the class does not change them.
FT_COMPONENT(RemotelyConfigsAll) {
  t.field("Plumo_AppId", &RemotelyConfigsAll::Plumo_AppId);
  t.field("Plumo_BannerID", &RemotelyConfigsAll::Plumo_BannerID);
  t.field("Plumo_InterstitialID", &RemotelyConfigsAll::Plumo_InterstitialID);
  t.field("Plumo_AppOpenID", &RemotelyConfigsAll::Plumo_AppOpenID);
  t.field("Plumo_InterRewardedID", &RemotelyConfigsAll::Plumo_InterRewardedID);
  t.field("Plumo_RewardedID", &RemotelyConfigsAll::Plumo_RewardedID);
  t.field("VEXA_GameID", &RemotelyConfigsAll::VEXA_GameID);
  t.field("Plumo_bannerPosition", &RemotelyConfigsAll::Plumo_bannerPosition);
  t.field("Plumo_RectbannerPosition", &RemotelyConfigsAll::Plumo_RectbannerPosition);
  t.field("TurnOffAds", &RemotelyConfigsAll::TurnOffAds);
  t.field("Allads_available4_newVersion", &RemotelyConfigsAll::Allads_available4_newVersion);
  t.field("showRewardedAfter", &RemotelyConfigsAll::showRewardedAfter);
  t.field("UpdateNotify", &RemotelyConfigsAll::UpdateNotify);
  t.field("cp_on", &RemotelyConfigsAll::cp_on);
  t.field("version", &RemotelyConfigsAll::version);
  t.field("_appPrivacyURL", &RemotelyConfigsAll::_appPrivacyURL);
  t.field("allAds_off", &RemotelyConfigsAll::allAds_off);
  t.field("vexa_banner", &RemotelyConfigsAll::vexa_banner);
  t.field("plumo_banner", &RemotelyConfigsAll::plumo_banner);
  t.field("plumo_inter", &RemotelyConfigsAll::plumo_inter);
  t.field("plumo_reward", &RemotelyConfigsAll::plumo_reward);
  t.staticField("instance", &RemotelyConfigsAll::instance);
  t.runtimeField("fetchesCompleted", &RemotelyConfigsAll::fetchesCompleted);
  t.method("ApplyRemoteSettings", &RemotelyConfigsAll::ApplyRemoteSettings);
  t.method("SetIDs", &RemotelyConfigsAll::SetIDs);
}

}  // namespace game
