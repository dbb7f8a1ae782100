/*
 * Switches the offer buttons on and off with the ad manager's supply of rewarded videos, checked
 * on enable and again in every lateUpdate, so a button follows within a frame.
 */
#include "game/frontend/videoOffers.h"

#include "game/ads/PluMoAds.h"
#include "game/ads/RewardedAdsListener.h"
#include "game/ads/ZEPAdsManager.h"
#include "platform/reflect.h"

namespace game {

bool videoOffers::rewardedReady() {
  auto* ads = ZEPAdsManager::instance.get();
  if (!ads || !ads->adsAllowed()) return false;
  // The same two networks, in the same order, as the manager's ShowRewardedVideo.
  if (auto* plumo = ads->PlumoAdsContainer.get();
      plumo && ads->plumo_reward && plumo->isRewardedInterAvailable())
    return true;
  auto* vexa = ads->getComponent<RewardedAdsListener>();
  return vexa && vexa->IsAdAvailable();
}

void videoOffers::refresh() {
  const bool ready = rewardedReady();
  // Only a button in the wrong state is switched.
  for (auto& o : offers)
    if (auto* p = o.get(); p && p->activeSelf() != ready) p->setActive(ready);
}

void videoOffers::onEnable() {
  refresh();
}

void videoOffers::lateUpdate() {
  refresh();
}

FT_COMPONENT(videoOffers) {
  t.field("offers", &videoOffers::offers);
  t.property<bool>(
      "rewardedReady", [](const videoOffers&) { return videoOffers::rewardedReady(); }, nullptr);
}

}  // namespace game
