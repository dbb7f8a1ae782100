/*
 * Runs the load, show and reward cycle for the second network's rewarded video. LoadAd and
 * Vexa_ShowAd hand the network listeners that come back to the On... methods on the main loop. A
 * failed load schedules LoadAd again with a growing delay, and a finished show starts the next
 * load and then settles the reward through ZEPAdsManager.
 */
#include "game/ads/RewardedAdsListener.h"

#include "game/ads/VexaInterListner.h"
#include "game/ads/ZEPAdsManager.h"
#include "game/ads/adsMainLoop.h"
#include "platform/audio.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

void RewardedAdsListener::awake() {
  _adUnitId = _androidAdUnitId;
  isAdAvailable = false;
}

void RewardedAdsListener::start() {
  _adUnitId = _androidAdUnitId;
}

void RewardedAdsListener::LoadAd() {
  auto* sdk = ft::World::current().service<ft::VexaSdk>();
  if (!sdk) return;
  // Covers a call that comes before awake() or start() has filled in the unit.
  if (_adUnitId.empty()) _adUnitId = _androidAdUnitId;
  ft::VexaSdk::LoadListener l;
  l.loaded = ads::onMainLoop<std::string>(*this, [this](std::string u) { OnAdLoaded(u); });
  l.failed = ads::onMainLoop<std::string, std::string, std::string>(
      *this, [this](std::string u, std::string e, std::string m) { OnAdFailedToLoad(u, e, m); });
  sdk->load(_adUnitId, std::move(l));
}

void RewardedAdsListener::Vexa_ShowAd() {
  auto* sdk = ft::World::current().service<ft::VexaSdk>();
  if (!sdk) return;
  ft::VexaSdk::ShowListener l;
  l.failed = ads::onMainLoop<std::string, std::string, std::string>(
      *this, [this](std::string u, std::string e, std::string m) { OnAdShowFailure(u, e, m); });
  l.complete = ads::onMainLoop<std::string, ft::VexaSdk::CompletionState>(
      *this, [this](std::string u, ft::VexaSdk::CompletionState s) { OnAdShowComplete(u, s); });
  sdk->show(_adUnitId, std::move(l));
}

void RewardedAdsListener::OnAdLoaded(const std::string&) {
  isAdAvailable = true;
  // A success ends the series of failures, so the next failure waits 2 seconds again.
  intrRetryAttempt = 0;
}

void RewardedAdsListener::OnAdFailedToLoad(const std::string& u, const std::string& error,
                                           const std::string& message) {
  ZEPAdsManager::ShowDebug("Error loading Ad Unit: " + u + " - " + error + " - " + message, false);
  // Counted before the delay is computed, so the first failure gives attempt 1 and 2 seconds; the
  // third gives 8.
  ++intrRetryAttempt;
  // The method is named by a string, so the compiler will not notice if LoadAd is renamed.
  invoke("LoadAd", VexaInterListner::retryDelay(intrRetryAttempt));
}

// The error details are ignored; the player only gets a toast, and nothing is shown without a
// manager.
void RewardedAdsListener::OnAdShowFailure(const std::string&, const std::string&, const std::string&) {
  if (auto* m = ZEPAdsManager::instance.get())
    m->_ShowAndroidToastMessage("Rewarded Ad not ready yet! try in minute");
}

void RewardedAdsListener::OnAdShowComplete(const std::string&, ft::VexaSdk::CompletionState state) {
  // Comes before the state is examined, so a skipped video is replaced as well.
  LoadAd();
  ZEPAdsManager* m = ZEPAdsManager::instance.get();
  // A skipped video pays nothing. Any state other than the two handled here gets neither toast nor
  // reward.
  if (state == ft::VexaSdk::CompletionState::SKIPPED) {
    if (m) m->_ShowAndroidToastMessage("Ad Skipped, Reward Canceled");
  } else if (state == ft::VexaSdk::CompletionState::COMPLETED) {
    ft::AudioListener::setPause(false);
    // Both tests are needed: the manager may be absent, and an empty callback would throw when
    // called.
    if (m && m->tmpOnRewardedComplete) m->tmpOnRewardedComplete(true);
    isAdAvailable = false;
  }
}

// The current unit, the flag and the retry count are registered as runtime fields, apart from the
// configured unit id.
FT_COMPONENT(RewardedAdsListener) {
  t.runtimeField("isAdAvailable", &RewardedAdsListener::isAdAvailable);
  t.field("_androidAdUnitId", &RewardedAdsListener::_androidAdUnitId);
  t.runtimeField("_adUnitId", &RewardedAdsListener::_adUnitId);
  t.runtimeField("intrRetryAttempt", &RewardedAdsListener::intrRetryAttempt);
  t.method("LoadAd", &RewardedAdsListener::LoadAd);
  t.method("Vexa_ShowAd", &RewardedAdsListener::Vexa_ShowAd);
}

}  // namespace game
