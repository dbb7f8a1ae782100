#include "game/ads/adPlacements.h"

#include "game/ads/ZEPAdsManager.h"
#include "game/core/gameController.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {
namespace {
CrossPromoClientController* crossPromo() {
  return ft::World::current().findObjectOfType<CrossPromoClientController>(true);
}
}  // namespace

void adPlacements::start() {
  ZEPAdsManager* ads = ZEPAdsManager::instance.get();
  if (ads && checkConsent) ads->CheckForGDPR();
  if (ads && playTimeMinutes > 0) {
    ads->ShowInterstial_inEveryMin(playTimeMinutes);
    playTimeRunning_ = true;
  }
  if (!crossPromotion) return;
  if (CrossPromoClientController* promo = crossPromo()) {
    promo->ShowIcons(screen);
    promo->ShowCustomBannerAd(screen);
    crossPromotionShown_ = true;
  }
  if (ads) ads->ShowRectBanner();
}

// No interstitial comes over the result panel: the loop ends with the level.
void adPlacements::update() {
  if (playTimeRunning_ && gameController::GamePlayOver) stopPlayTime();
}

void adPlacements::onDisable() {
  stopPlayTime();
  if (crossPromotionShown_) {
    if (CrossPromoClientController* promo = crossPromo()) {
      promo->HideIcons();
      promo->HideCustomBannerAd();
    }
    crossPromotionShown_ = false;
    if (ZEPAdsManager* ads = ZEPAdsManager::instance.get()) ads->HideRectBanner();
  }
}

void adPlacements::stopPlayTime() {
  if (!playTimeRunning_) return;
  playTimeRunning_ = false;
  if (ZEPAdsManager* ads = ZEPAdsManager::instance.get()) ads->StopInterstial_inEveryMin();
}

FT_COMPONENT(adPlacements) {
  t.field("screen", &adPlacements::screen);
  t.field("checkConsent", &adPlacements::checkConsent);
  t.field("crossPromotion", &adPlacements::crossPromotion);
  t.field("playTimeMinutes", &adPlacements::playTimeMinutes);
}

}  // namespace game
