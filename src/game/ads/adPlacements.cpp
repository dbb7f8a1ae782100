#include "game/ads/adPlacements.h"

#include <algorithm>
#include <vector>

#include "game/ads/ZEPAdsManager.h"
#include "game/core/gameController.h"
#include "game/frontend/panelStack.h"
#include "platform/reflect.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace game {
namespace {

CrossPromoClientController* crossPromo() {
  return ft::World::current().findObjectOfType<CrossPromoClientController>(true);
}

// The enabled placements, oldest first: the newest one serves (a loading screen's over its
// screen's). Statics outlive scene loads; references to destroyed placements read as empty.
std::vector<ft::Ref<adPlacements>>& enabledPlacements() {
  static std::vector<ft::Ref<adPlacements>> list;
  return list;
}

// The placement whose state is on the screen now, that state, and the manager's cp_on it saw.
ft::Ref<adPlacements> appliedBy;
bool appliedShow = false;
bool appliedCpOn = false;

bool cpOn() {
  ZEPAdsManager* ads = ZEPAdsManager::instance.get();
  return ads && ads->cp_on;
}

adPlacements* serving() {
  auto& list = enabledPlacements();
  list.erase(std::remove_if(list.begin(), list.end(), [](const ft::Ref<adPlacements>& p) { return !p; }),
             list.end());
  return list.empty() ? nullptr : list.back().get();
}

bool within(const ft::GameObject& o, const ft::GameObject& root) {
  return &o == &root || o.transform().isChildOf(root.transform());
}

}  // namespace

void adPlacements::onEnable() {
  enabledPlacements().push_back(ft::Ref<adPlacements>(this));
}

void adPlacements::start() {
  // The screen's panel stacks are its canvases' (found once: looking for them every frame would
  // walk the whole scene).
  stacks_.clear();
  for (panelStack* stack : world().findObjectsOfType<panelStack>(true)) stacks_.emplace_back(stack);
  startPlayTime();
}

// No interstitial comes over the result panel: the loop ends with the level, and starts again when
// the level goes on (a failed level continued after a video).
void adPlacements::update() {
  if (playTimeRunning_ && gameController::GamePlayOver) stopPlayTime();
  if (!playTimeRunning_ && playTimeMinutes > 0 && !gameController::GamePlayOver) startPlayTime();
  if (serving() != this) return;
  const bool show = !coveredByAPanel();
  if (appliedBy.get() != this || appliedShow != show || appliedCpOn != cpOn()) apply(show);
}

void adPlacements::onDisable() {
  stopPlayTime();
  auto& list = enabledPlacements();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [this](const ft::Ref<adPlacements>& p) { return !p || p.get() == this; }),
             list.end());
  if (appliedBy.get() == this) {
    apply(false);
    appliedBy = {};
  }
}

bool adPlacements::onShow() const {
  return appliedBy.get() == this && appliedShow;
}

// A modal panel is open over the screen: an open panel of the screen's panel stack whose backdrop
// takes the screen's presses (a dialog, the pause, a result, a loading screen). Panels that are
// parts of the screen without a backdrop (the level grid, the shop) leave the placements be. A
// placement that belongs to a panel (a loading screen's, which stays over every other panel) is
// never sent away.
bool adPlacements::coveredByAPanel() const {
  for (const ft::Ref<panelStack>& stack : stacks_)
    if (stack)
      for (const stackPanel& p : stack->panels)
        if (const ft::GameObject* panel = p.panel.get(); panel && within(gameObject(), *panel)) return false;
  for (const ft::Ref<panelStack>& stack : stacks_) {
    if (!stack || !stack->isActiveAndEnabled()) continue;
    for (const stackPanel& p : stack->panels) {
      const ft::GameObject* panel = p.panel.get();
      if (!panel || !panel->activeInHierarchy()) continue;
      for (const ft::Graphic* g : panel->getComponents<ft::Graphic>())
        if (g->takesRaycasts()) return true;
    }
  }
  return false;
}

// Sets everything the placements show to this screen's state (shown or stepped aside), whatever
// an earlier screen or panel left.
void adPlacements::apply(bool show) {
  appliedBy = ft::Ref<adPlacements>(this);
  appliedShow = show;
  appliedCpOn = cpOn();
  ZEPAdsManager* ads = ZEPAdsManager::instance.get();
  if (ads) {
    if (show && checkConsent)
      ads->CheckForGDPR();  // shown while never accepted
    else if (ads->GDPRPanel)
      ads->GDPRPanel->setActive(false);
  }
  CrossPromoClientController* promo = crossPromo();
  if (!promo) return;
  const bool promote = show && crossPromotion && ads && ads->cp_on;
  // The tile labels the main menu's icon.
  if (auto* tile = promo->newGamesTile.get()) tile->setActive(promote && screen == ScreeName::MainMenu);
  if (!promote) {
    promo->HideIcons();
    promo->HideCustomBannerAd();
    if (ads) ads->HideRectBanner();
    promo->gameObject().setActive(false);
    return;
  }
  promo->gameObject().setActive(true);  // the cycles run while it is active
  promo->ShowIcons(screen);
  if (showBanner) {
    promo->ShowCustomBannerAd(screen);
    ads->ShowRectBanner();
  } else {
    promo->HideCustomBannerAd();
    ads->HideRectBanner();
  }
}

void adPlacements::startPlayTime() {
  ZEPAdsManager* ads = ZEPAdsManager::instance.get();
  if (!ads || playTimeMinutes <= 0 || gameController::GamePlayOver) return;
  ads->ShowInterstial_inEveryMin(playTimeMinutes);
  playTimeRunning_ = true;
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
  t.field("showBanner", &adPlacements::showBanner);
  t.field("playTimeMinutes", &adPlacements::playTimeMinutes);
  t.property<bool>(
      "onShow", [](const adPlacements& p) { return p.onShow(); }, nullptr);
}

}  // namespace game
