/*
 * Loads, shows and destroys the first network's ads, one ad per controller at a time. A LoadAd
 * drops the old ad through DestroyAd, fills in the event handlers, passes them through the owner's
 * wrap() and keeps the id that the network returns. The order matters: DestroyAd raises the
 * generation, and wrap() must copy the new number. The handlers then keep the availability flags
 * that PluMoAds reads, and the two rewarded formats pay out through the callback stored in
 * ZEPAdsManager.
 */
#include "game/ads/PlumoAdControllers.h"

#include "game/ads/PluMoAds.h"
#include "game/ads/ZEPAdsManager.h"

namespace game {

namespace {

void debug(const std::string& text) {
  ZEPAdsManager::ShowDebug(text, false);
}

// The reward of the most recent rewarded request, with its toast.
void grantReward() {
  ZEPAdsManager* m = ZEPAdsManager::instance.get();
  // Without a manager or a stored callback there is neither a payout nor a toast; calling an empty
  // std::function would throw.
  if (!m || !m->tmpOnRewardedComplete) return;
  m->tmpOnRewardedComplete(true);
  m->_ShowAndroidToastMessage("Reward Granted!");
}

// The value is printed with six decimals, so 0.0125 appears as 0.012500 and anything below half a
// millionth as 0.000000.
std::string paidText(const char* what, const std::string& currency, double value) {
  return std::string(what) + " (currency: " + currency + ", value: " + std::to_string(value);
}

}  // namespace

ft::PlumoSdk* PlumoAdController::sdk() const {
  return owner_.sdk();
}

void PlumoAdController::DestroyAd() {
  // Raised before the early return, so even the first load, with no ad to destroy, moves the
  // number from 0 to 1.
  ++generation_;  // late events of the old ad are dropped
  if (ad_ == 0) return;
  if (auto* s = sdk()) s->destroy(ad_);
  // Zero means that no ad is held, which keeps a second call from destroying the same id again.
  ad_ = 0;
}

// ---- banners ------------------------------------------------------------------------------------

void BannerAdController::CreateBannerView() {
  // The network makes and loads a view in one call: a new view replaces the old one.
  DestroyAd();
  // Only the old view is gone at this point; the new one comes from the load() call in LoadAd.
  debug(std::string(label()) + " view created.");
}

void BannerAdController::LoadAd() {
  ft::PlumoSdk* s = sdk();
  if (!s) return;
  CreateBannerView();
  debug("Loading banner ad.");
  ft::PlumoAdEvents e;
  e.loaded = [this] {
    IsAvailable = true;
    // Uses the stored id, which LoadAd has already assigned by the time the main loop runs this
    // handler.
    debug("Banner view loaded an ad with response : " + (sdk() ? sdk()->responseInfo(ad_) : std::string()));
  };
  e.failedToLoad = [](std::string message) {
    ZEPAdsManager::ShowDebug("Banner view failed to load an ad with error : " + message, true);
  };
  e.opening = [] { debug("Banner ad opening."); };
  e.closed = [] { debug("Banner ad closed."); };
  e.paid = [](std::string c, double v) { debug(paidText("Banner ad received a paid event.", c, v)); };
  // The two banner kinds share this code and differ in the format requested here; the position is
  // handed over at load time, so changing it later needs a new load.
  const ft::AdFormat format = rect_ ? ft::AdFormat::MediumRectangle : ft::AdFormat::Banner;
  ad_ = s->load(format, _adUnitId, owner_.wrap(generation_, std::move(e)), _bannerPosition);
}

void BannerAdController::ShowAd() {
  // No view has been requested yet, or it was destroyed, so there is nothing to show.
  if (ad_ == 0) return;
  debug("Showing banner view.");
  if (auto* s = sdk()) s->show(ad_);
}

void BannerAdController::HideAd() {
  if (ad_ == 0) return;
  debug("Hiding banner view.");
  if (auto* s = sdk()) s->hide(ad_);
}

// ---- interstitial ---------------------------------------------------------------------------------

void InterstitialAdController::LoadAd() {
  ft::PlumoSdk* s = sdk();
  if (!s) return;
  DestroyAd();
  debug("Loading interstitial ad.");
  ft::PlumoAdEvents e;
  e.loaded = [this] {
    IsInterAvailable = true;
    debug("Interstitial ad loaded.");
  };
  e.failedToLoad = [this](std::string message) {
    // Nothing is requested again here; with the flag down, the owner's RecheckCall makes the next
    // attempt.
    IsInterAvailable = false;
    debug("Interstitial ad failed to load with error: " + message);
  };
  e.opening = [this] {
    // An ad is used up once it opens, so the flag drops now and rises again when the next one has
    // loaded.
    IsInterAvailable = false;
    debug("Interstitial ad opening.");
  };
  e.closed = [this] {
    debug("Interstitial ad closed.");
    // Fetches the next ad at once. LoadAd destroys the dismissed one and raises the generation on
    // the way.
    LoadAd();
  };
  e.impression = [] { debug("Interstitial ad recorded an impression."); };
  e.failedToShow = [](std::string) { debug("Interstitial ad failed to show."); };
  e.paid = [](std::string c, double v) { debug(paidText("Interstitial ad received a paid event.", c, v)); };
  ad_ = s->load(ft::AdFormat::Interstitial, _adUnitId, owner_.wrap(generation_, std::move(e)));
}

void InterstitialAdController::ShowAd() {
  ft::PlumoSdk* s = sdk();
  // Asks the network itself rather than relying on IsInterAvailable, which only follows the events
  // received so far.
  if (s && ad_ != 0 && s->isReady(ad_)) {
    debug("Showing interstitial ad.");
    s->show(ad_);
  } else {
    ZEPAdsManager::ShowDebug("Interstitial ad is not ready yet.", true);
  }
}

// ---- rewarded video -------------------------------------------------------------------------------

void RewardedAdController::LoadAd() {
  ft::PlumoSdk* s = sdk();
  if (!s) return;
  DestroyAd();
  debug("Loading rewarded ad.");
  ft::PlumoAdEvents e;
  e.loaded = [this] {
    IsAvailable = true;
    debug("Reward ad loaded.");
  };
  e.failedToLoad = [](std::string message) {
    ZEPAdsManager::ShowDebug("Reward ad failed to load." + message, true);
  };
  e.opening = [this] {
    IsAvailable = false;
    debug("Reward ad opening.");
  };
  e.closed = [this] {
    debug("Reward ad closed.");
    // As with the interstitial, dismissing the ad starts the next load, so a video is normally
    // under way before it is asked for again.
    LoadAd();
  };
  e.impression = [] { debug("Reward ad recorded an impression."); };
  e.failedToShow = [](std::string message) { debug("Reward ad failed to show with error: " + message); };
  e.paid = [](std::string c, double v) { debug(paidText("Rewarded ad received a paid event.", c, v)); };
  // The amount is only logged; the callback is told true whatever its size.
  e.earnedReward = [](double amount) {
    debug("User earned Reward ad reward: " + std::to_string(amount));
    grantReward();
  };
  ad_ = s->load(ft::AdFormat::Rewarded, _adUnitId, owner_.wrap(generation_, std::move(e)));
}

bool RewardedAdController::Show() {
  ft::PlumoSdk* s = sdk();
  // The network's own answer decides here, so a call can return false even though IsAvailable was
  // set when the ad loaded.
  if (s && ad_ != 0 && s->isReady(ad_)) {
    debug("Showing rewarded ad.");
    s->show(ad_);
    return true;
  }
  ZEPAdsManager::ShowDebug("Rewarded ad is not ready yet.", true);
  return false;
}

// ---- rewarded interstitial --------------------------------------------------------------------------

void RewardedInterstitialAdController::LoadAd() {
  ft::PlumoSdk* s = sdk();
  if (!s) return;
  DestroyAd();
  // Cleared along with the old ad, so ShowAd refuses until the new one reports that it has loaded.
  held_ = false;
  ft::PlumoAdEvents e;
  e.loaded = [this] {
    held_ = true;
    IsAvailable = true;
  };
  e.failedToLoad = [this](std::string) { IsAvailable = false; };
  e.opening = [] { debug("Rewarded Interstitial ad presented."); };
  e.closed = [this] { held_ = false; };
  e.failedToShow = [this](std::string message) {
    held_ = false;
    debug("Rewarded Interstitial ad failed to present with error: " + message);
  };
  e.impression = [] { debug("Rewarded Interstitial ad recorded an impression."); };
  // This format's reward is granted on the network's paid event.
  e.paid = [](std::string c, double v) {
    debug(paidText("Rewarded Interstitial ad received a paid event.", c, v));
    grantReward();
  };
  // Only logs, because the paid handler above already grants the reward; granting here as well
  // would run the callback twice for one ad.
  e.earnedReward = [](double amount) {
    debug("Rewarded interstitial ad rewarded : " + std::to_string(amount));
  };
  ad_ = s->load(ft::AdFormat::RewardedInterstitial, _adUnitId, owner_.wrap(generation_, std::move(e)));
}

void RewardedInterstitialAdController::ShowAd() {
  ft::PlumoSdk* s = sdk();
  // Goes by held_, which the handlers keep, where the other full-screen formats ask the network
  // with isReady().
  if (!s || !held_ || ad_ == 0) {
    ZEPAdsManager::ShowDebug("Rewarded interstitial ad is not ready yet.", true);
    return;
  }
  s->show(ad_);
}

}  // namespace game
