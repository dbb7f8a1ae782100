/*
 * Drives the shop screen from one index, currentItem: the arrows move it, visi redraws the screen
 * for it, and pricing, buying and selecting act on it. A confirmed purchase goes to playerPrefz,
 * where itemsTypes picks the store call and what follows it. A rewarded video is answered later:
 * pendingVideo_ notes which request was made, askForVideo hands the ad manager a callback, and
 * OnRewardedComplete pays. PLAY_BUTTON and buttonGallon store the player's choice before they
 * invoke nextTask, so its listeners can read it.
 */
#include "game/frontend/shop_script.h"

#include <algorithm>
#include <string>

#include "game/ads/ZEPAdsManager.h"
#include "game/core/playerPrefz.h"
#include "game/frontend/levelSelection.h"
#include "game/player/thisGameVehicleLock.h"
#include "game/services/ZEPAnalyticsManager.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

namespace {

void show(const ft::Ref<ft::GameObject>& o, bool on) {
  if (auto* p = o.get()) p->setActive(on);
}

// The bar gets the raw value, while the number is clamped to 0..1 and rounded by adding a half:
// 0.876 becomes 87.6, then 88.1, and is cut to 88.
void fill(const ft::Ref<ft::Image>& bar, const ft::Ref<ft::Text>& number, float value) {
  if (auto* b = bar.get()) b->setFillAmount(value);
  // The value as a whole number out of 100, beside the bar.
  if (auto* n = number.get()) n->setText(std::to_string(int(std::clamp(value, 0.0f, 1.0f) * 100.0f + 0.5f)));
}

}  // namespace

void shop_script::awake() {
  instance = this;
}

void shop_script::onEnable() {
  for (auto& o : hideWhileOpen) show(o, false);
}

void shop_script::start() {
  // Must come before visi, which asks the store whether the vehicle is owned: vehicle 0 is then
  // shown as owned even on a new save.
  playerPrefz::unlockThisGun(0);
  currentItem = playerPrefz::getCurrentSword();
  // A saved index can lie outside the list, so it falls back to 0: with five vehicles, 4 is kept
  // and 7 becomes 0. The max keeps the range from being empty when there are no vehicles.
  if (currentItem < 0 || currentItem >= std::max(vehicleCount(), 1)) currentItem = 0;
  refreshCash();
  visi(currentItem);
}

// The children on show decide the count; the price list stands in only when no list is set.
int shop_script::vehicleCount() const {
  if (auto* list = listWeapons.get()) return int(list->childCount());
  return int(pricesWeapons.size());
}

// An index outside the price list costs 0, so every caller gets a number without checking the
// range itself.
int32_t shop_script::priceOf(int i) const {
  return i >= 0 && i < int(pricesWeapons.size()) ? pricesWeapons[std::size_t(i)] : 0;
}

void shop_script::refreshCash() {
  const std::string text = std::to_string(playerPrefz::getCash()) + " ";
  for (const auto* t : {&myCash, &MyCash2, &myCash1})
    if (auto* p = t->get()) p->setText(text);
}

// The weaponS names differ from the bars: damage feeds acceleration, staminaCost handling and
// third speed. An index without an entry shows the values of a default weaponS.
void shop_script::showBars(int x) {
  const weaponS w = x >= 0 && x < int(weaponInfo.size()) ? weaponInfo[std::size_t(x)] : weaponS{};
  fill(Sprt_accelration, accelerationValue, w.damage);
  fill(Sprt_handling, handlingValue, w.staminaCost);
  fill(Sprt_speed, speedValue, w.third);
}

// Redraws the screen for vehicle x and leaves currentItem alone, so callers set currentItem first;
// the price text is read from it.
void shop_script::visi(int x) {
  if (ft::Transform* list = listWeapons.get()) {
    list->gameObject().setActive(false);
    list->gameObject().setActive(true);
    for (std::size_t i = 0; i < list->childCount(); ++i) list->child(i)->gameObject().setActive(int(i) == x);
  }
  showBars(x);
  show(selected, false);
  // Ownership splits the controls in two sets: select and play for an owned vehicle, buy, price
  // and lock for the others.
  const bool owned = playerPrefz::gunIsUnlocked(x);
  show(selectButton, owned);
  show(buyButton, !owned);
  show(priceimage, !owned);
  show(lockImage, !owned);
  show(playButton, owned);
  if (!owned)
    if (auto* p = Price.get()) p->setText(std::to_string(priceOf(currentItem)));
}

// Wraps round at the start: with five vehicles, 0 goes to 4. The check on n keeps an empty list
// from giving index -1.
void shop_script::left() {
  const int n = vehicleCount();
  if (n <= 0) return;
  currentItem = currentItem - 1 < 0 ? n - 1 : currentItem - 1;
  visi(currentItem);
}

void shop_script::right() {
  const int n = vehicleCount();
  if (n <= 0) return;
  currentItem = currentItem + 1 >= n ? 0 : currentItem + 1;
  visi(currentItem);
}

// Asks the question only; no cash moves until buyButtonYes.
void shop_script::buyButtonFunc() {
  if (auto* list = listWeapons.get()) list->gameObject().setActive(true);
  show(buyPanel, true);
  if (auto* m = buyMSG.get())
    m->setText("Do you want to purchase this item for " + std::to_string(priceOf(currentItem)) + "?");
}

void shop_script::buyButtonNo() {
  show(buyPanel, false);
  if (auto* list = listWeapons.get()) list->gameObject().setActive(true);
  show(panelPurchaseAfter, false);
}

void shop_script::okybutton() {
  show(No_Coinpanel, false);
}

void shop_script::buyButtonYes() {
  // Opens the panel again with the current price, so the question is on screen even when this is
  // called without buyButtonFunc before it.
  buyButtonFunc();
  const int32_t price = priceOf(currentItem);
  // The cash and the ownership change in one store transaction, or neither does.
  const bool bought =
      itemsTypes == 1 ? playerPrefz::buyGun(currentItem, price) : playerPrefz::buyITEM(currentItem, price);
  // On a refusal the buy panel stays open behind the notice; okybutton closes just the notice, and
  // the player is back at the question.
  if (!bought) {
    show(No_Coinpanel, true);
    return;
  }
  show(buyPanel, false);
  // The store has already changed here, so these steps only follow it up: a vehicle is also
  // selected at once, an item updates the cash texts, and an offer from a vehicle lock tells that
  // lock to open.
  switch (itemsTypes) {
    case 1:
      SELECT_THIS();
      visi(currentItem);
      refreshCash();
      break;
    case 2:
      refreshCash();
      break;
    case 3:
      if (auto* lock = thisGameVehicleLock::instance.get()) lock->unlock_Bike();
      break;
    default:
      break;
  }
}

// Prepares a purchase offered outside the shop list: it writes the price on the button's first
// child, then points currentItem at the item and sets itemsTypes to 3, so the next buyButtonYes
// buys through buyITEM and calls unlock_Bike.
void shop_script::buyButtonShowExt(int indx) {
  if (auto* b = buyButton.get()) {
    ft::Transform& t = b->transform();
    if (t.childCount() > 0)
      if (auto* text = t.child(0)->gameObject().getComponent<ft::Text>())
        text->setText(std::to_string(priceOf(indx)));
  }
  currentItem = indx;
  itemsTypes = 3;
}

// Stores currentItem under both the sword and the gun selection; start reads the sword one back,
// so the two must be written together. The analytics event counts from 1: vehicle 0 is logged as
// 1.
void shop_script::SELECT_THIS() {
  playerPrefz::setCurrentSword(currentItem);
  if (auto* a = ZEPAnalyticsManager::instance.get())
    a->LogEvent(ZEPAnalyticsManager::ZEPAnalyticsEvent::VehicleSelect, currentItem + 1);
  playerPrefz::setCurrentGun(currentItem);
  visi(currentItem);
}

// The loading screen goes up before the shop panel goes away, and nextTask comes last, after the
// selection is stored. The mode event is sent only while an ad manager exists.
void shop_script::PLAY_BUTTON() {
  show(loadingScreen, true);
  show(Shop_panel, false);
  SELECT_THIS();
  if (ZEPAdsManager::instance)
    ZEPAnalyticsManager::send(ZEPAnalyticsManager::ZEPAnalyticsEvent::GameModeSelected);
  nextTask.invoke();
}

// Passes control to the level selection found in the world; without one, nothing starts.
void shop_script::zNextScene() {
  ft::log::info("current level of mode 1: {}", playerPrefz::getCurrentLevel(1));
  if (auto* sel = world().findObjectOfType<levelSelection>()) sel->realPlay();
}

void shop_script::zNextShop() {
  for (auto& o : nextShop) show(o, true);
}

// Undoes onEnable by showing the hideWhileOpen objects again, after the shop's own objects are
// hidden.
void shop_script::backButton() {
  for (auto& o : listShop) show(o, false);
  for (auto& o : hideWhileOpen) show(o, true);
}

// nextTask runs with or without an ad manager, and does not wait for an answer from the
// interstitial.
void shop_script::buttonGallon(int i) {
  playerPrefz::setCurrentITEM(i);
  ft::log::info("AD And Analytics");
  if (ZEPAdsManager* ads = ZEPAdsManager::instance.get()) ads->ShowInterstitial();
  nextTask.invoke();
}

// The child's position is the item's number in the store, so reordering the buttons would put the
// lock markers on the wrong items. A button with fewer than two children has no marker and is
// skipped.
void shop_script::buttonGallonRefreshold1() {
  ft::Transform* parent = GallonsParent.get();
  if (!parent) return;
  for (std::size_t i = 0; i < parent->childCount(); ++i) {
    ft::Transform& button = *parent->child(i);
    if (button.childCount() > 1)
      button.child(1)->gameObject().setActive(!playerPrefz::ITEMIsUnlocked(int32_t(i)));
  }
}

void shop_script::watchVideo() {
  // Set before asking, because the answer may come while askForVideo is still running and
  // OnRewardedComplete needs to know the request.
  pendingVideo_ = Video::Refresh;
  askForVideo();
  ft::log::info("AD And Analytics");
}

// Pays the same reward as watchVideo but leaves the cash texts as they are.
void shop_script::WatchVideoReward() {
  pendingVideo_ = Video::Quiet;
  askForVideo();
}

void shop_script::askForVideo() {
  ZEPAdsManager* ads = ZEPAdsManager::instance.get();
  if (!ads) return;
  // The callback holds a Ref and looks the shop up again when the answer comes, instead of keeping
  // a bare this that might be gone by then.
  ads->ShowRewardedVideo([self = ft::Ref<shop_script>(this)](bool earned) {
    if (shop_script* shop = self.get()) shop->OnRewardedComplete(earned);
  });
}

void shop_script::giveReward() {
  playerPrefz::addCash(kVideoReward);
  refreshCash();
}

// The request is taken and cleared before anything is paid, so a second answer finds None and adds
// no cash. A video that was not earned clears it too.
void shop_script::OnRewardedComplete(bool earned) {
  const Video asked = pendingVideo_;
  pendingVideo_ = Video::None;
  if (!earned) return;
  if (asked == Video::Refresh)
    giveReward();
  else if (asked == Video::Quiet)
    playerPrefz::addCash(kVideoReward);
}

// Binds members to the names they are looked up by, so a changed string breaks whatever refers to
// it. changeWInfo and buttonGallonRefresh have empty bodies, yet stay callable by name.
FT_COMPONENT(shop_script) {
  t.staticField("instance", &shop_script::instance);
  t.field("listWeapons", &shop_script::listWeapons);
  t.field("Sprt_accelration", &shop_script::Sprt_accelration);
  t.field("Sprt_handling", &shop_script::Sprt_handling);
  t.field("Sprt_speed", &shop_script::Sprt_speed);
  t.field("loadingScreen", &shop_script::loadingScreen);
  t.field("pricesWeapons", &shop_script::pricesWeapons);
  t.field("currentItem", &shop_script::currentItem);
  t.field("buyButton", &shop_script::buyButton);
  t.field("priceimage", &shop_script::priceimage);
  t.field("selectButton", &shop_script::selectButton);
  t.field("selected", &shop_script::selected);
  t.field("lockImage", &shop_script::lockImage);
  t.field("playButton", &shop_script::playButton);
  t.field("Shop_panel", &shop_script::Shop_panel);
  t.field("Price", &shop_script::Price);
  t.field("buyText", &shop_script::buyText);
  t.field("buyMSG", &shop_script::buyMSG);
  t.field("buyPanel", &shop_script::buyPanel);
  t.field("No_Coinpanel", &shop_script::No_Coinpanel);
  t.field("myCash", &shop_script::myCash);
  t.field("myCash1", &shop_script::myCash1);
  t.field("MyCash2", &shop_script::MyCash2);
  t.field("indexExt", &shop_script::indexExt);
  t.field("weaponInfo", &shop_script::weaponInfo);
  t.field("panelInfo", &shop_script::panelInfo);
  t.field("infoDull", &shop_script::infoDull);
  t.field("infoBri", &shop_script::infoBri);
  t.field("imgDamage", &shop_script::imgDamage);
  t.field("imgStamina", &shop_script::imgStamina);
  t.field("img3rd", &shop_script::img3rd);
  t.field("bAttributesShow", &shop_script::bAttributesShow);
  t.field("itemsTypes", &shop_script::itemsTypes);
  t.field("ci_totalLimit", &shop_script::ci_totalLimit);
  t.field("panelPurchaseAfter", &shop_script::panelPurchaseAfter);
  t.field("listShop", &shop_script::listShop);
  t.field("nextShop", &shop_script::nextShop);
  t.field("nextTask", &shop_script::nextTask);
  t.field("once", &shop_script::once);
  t.field("GallonsParent", &shop_script::GallonsParent);
  t.field("accelerationValue", &shop_script::accelerationValue);
  t.field("handlingValue", &shop_script::handlingValue);
  t.field("speedValue", &shop_script::speedValue);
  t.field("hideWhileOpen", &shop_script::hideWhileOpen);
  t.method("refreshCash", &shop_script::refreshCash);
  t.method("visi", &shop_script::visi);
  t.method("left", &shop_script::left);
  t.method("right", &shop_script::right);
  t.method("buyButtonFunc", &shop_script::buyButtonFunc);
  t.method("buyButtonNo", &shop_script::buyButtonNo);
  t.method("buyButtonYes", &shop_script::buyButtonYes);
  t.method("okybutton", &shop_script::okybutton);
  t.method("buyButtonShowExt", &shop_script::buyButtonShowExt);
  t.method("SELECT_THIS", &shop_script::SELECT_THIS);
  t.method("PLAY_BUTTON", &shop_script::PLAY_BUTTON);
  t.method("zNextScene", &shop_script::zNextScene);
  t.method("zNextShop", &shop_script::zNextShop);
  t.method("backButton", &shop_script::backButton);
  t.method("buttonGallon", &shop_script::buttonGallon);
  t.method("buttonGallonRefreshold1", &shop_script::buttonGallonRefreshold1);
  t.method("watchVideo", &shop_script::watchVideo);
  t.method("WatchVideoReward", &shop_script::WatchVideoReward);
  t.method("giveReward", &shop_script::giveReward);
  t.method("OnRewardedComplete", &shop_script::OnRewardedComplete);
  t.method("changeWInfo", &shop_script::changeWInfo);
  t.method("buttonGallonRefresh", &shop_script::buttonGallonRefresh);
}

}  // namespace game
