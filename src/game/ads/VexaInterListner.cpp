/*
 * Keeps an interstitial of the second network loaded: a finished show starts the next load, and a
 * failed load is tried again after a growing delay with no limit on attempts. The network's
 * answers return to the On... methods on the main loop, where they update the availability flag
 * and the retry count. RewardedAdsListener uses the same delay function.
 */
#include "game/ads/VexaInterListner.h"

#include <algorithm>
#include <cmath>

#include "game/ads/ZEPAdsManager.h"
#include "game/ads/adsMainLoop.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

// Gives 2 to the power of the attempt, in seconds: 1 gives 2, 5 gives 32, and 6 or more gives 64.
// The clamp keeps the delay bounded while the count goes on rising, and turns zero or a negative
// attempt into 1 second.
float VexaInterListner::retryDelay(int attempt) {
  return std::ldexp(1.0f, std::clamp(attempt, 0, 6));
}

// Looked up at every load and show, so a new id in the manager applies from the next call. The
// fixed name serves only when there is no manager.
std::string VexaInterListner::unit() const {
  ZEPAdsManager* m = ZEPAdsManager::instance.get();
  return m ? m->vexa_Inter_ID : std::string("Interstitial_Android");
}

void VexaInterListner::LoadAd() {
  auto* sdk = ft::World::current().service<ft::VexaSdk>();
  if (!sdk) return;
  ft::VexaSdk::LoadListener l;
  l.loaded = ads::onMainLoop<std::string>(*this, [this](std::string u) { OnAdLoaded(u); });
  l.failed = ads::onMainLoop<std::string, std::string, std::string>(
      *this, [this](std::string u, std::string e, std::string m) { OnAdFailedToLoad(u, e, m); });
  sdk->load(unit(), std::move(l));
}

void VexaInterListner::ShowAd() {
  auto* sdk = ft::World::current().service<ft::VexaSdk>();
  if (!sdk) return;
  ft::VexaSdk::ShowListener l;
  l.failed = ads::onMainLoop<std::string, std::string, std::string>(
      *this, [this](std::string u, std::string e, std::string m) { OnAdShowFailure(u, e, m); });
  l.complete = ads::onMainLoop<std::string, ft::VexaSdk::CompletionState>(
      *this, [this](std::string u, ft::VexaSdk::CompletionState s) { OnAdShowComplete(u, s); });
  sdk->show(unit(), std::move(l));
}

void VexaInterListner::OnAdLoaded(const std::string&) {
  ZEPAdsManager::ShowDebug("Vexa Interstitial loaded", false);
  _isavailable = true;
  // Starts the delays over, so a failure after this waits 2 seconds again.
  intrRetryAttempt = 0;
}

void VexaInterListner::OnAdFailedToLoad(const std::string& u, const std::string& error,
                                        const std::string& message) {
  ZEPAdsManager::ShowDebug("Error loading Ad Unit: " + u + " - " + error + " - " + message, false);
  ++intrRetryAttempt;
  // The count was raised just above, so the first retry uses attempt 1. LoadAd is named by a
  // string that the compiler does not check.
  invoke("LoadAd", retryDelay(intrRetryAttempt));
}

void VexaInterListner::OnAdShowFailure(const std::string& u, const std::string& error,
                                       const std::string& message) {
  ZEPAdsManager::ShowDebug("Error showing Ad Unit " + u + ": " + error + " - " + message, false);
}

// The completion state is ignored because no reward depends on it: skipped or watched, the ad is
// spent and the next one is requested.
void VexaInterListner::OnAdShowComplete(const std::string&, ft::VexaSdk::CompletionState) {
  _isavailable = false;
  LoadAd();
}

FT_COMPONENT(VexaInterListner) {
  t.runtimeField("_isavailable", &VexaInterListner::_isavailable);
  t.runtimeField("intrRetryAttempt", &VexaInterListner::intrRetryAttempt);
  t.method("LoadAd", &VexaInterListner::LoadAd);
  t.method("ShowAd", &VexaInterListner::ShowAd);
}

}  // namespace game
