/*
 * Offers a parked bike for riding or buying, then judges the ride. CheckBike picks the offer from
 * the bike's child index, which doubles as its shop item number; rideFunc takes that index,
 * records the starting pose and arms the landing test in update. The test disarms itself once it
 * has a result. After a failure, retry_ follows the end of play and its resumption, then restores
 * the pose and arms the test again.
 */
#include "game/player/thisGameVehicleLock.h"

#include "game/core/cashHandler.h"
#include "game/core/gameController.h"
#include "game/core/gameUIController.h"
#include "game/core/playerPrefz.h"
#include "game/frontend/shop_script.h"
#include "game/player/controller_kit_msk.h"
#include "platform/log.h"
#include "platform/reflect.h"

namespace game {

namespace {
void show(const ft::Ref<ft::GameObject>& o, bool on) {
  if (auto* p = o.get()) p->setActive(on);
}
}  // namespace

void thisGameVehicleLock::awake() {
  instance = this;
  // Item 0 is unlocked at every awake, so at least one bike can be ridden without buying.
  playerPrefz::unlockThisITEM(0);
}

void thisGameVehicleLock::hideOffers() {
  show(rideButton, false);
  show(buyButton, false);
  show(buyPrice, false);
}

void thisGameVehicleLock::CheckBike(ft::Transform* other) {
  // Remembered so that unlock_Bike can repeat this check on the same bike after a purchase.
  tempT = other;
  indexFound = -1;
  if (ft::Transform* bikes = mainBikes.get(); bikes && other) {
    for (std::size_t i = 0; i < bikes->childCount(); ++i)
      if (bikes->child(i) == other) indexFound = int(i);
  }
  // Old offers are cleared before the early return, so a transform that is not a child of
  // mainBikes leaves no button showing.
  hideOffers();
  if (indexFound < 0) return;
  if (playerPrefz::ITEMIsUnlocked(indexFound)) {
    ft::log::info("un-locked");
    show(rideButton, true);
    return;
  }
  ft::log::info("locked");
  if (auto* shop = shopScript.get()) {
    // The shop is told which item is meant before its buy button is set up and before the player
    // can press buy.
    shop->indexExt = indexFound;
    shop->buyButtonShowExt(indexFound);
  }
  show(buyButton, true);
  show(buyPrice, true);
}

void thisGameVehicleLock::ExitTrigger() {
  indexFound = -1;
  hideOffers();
}

// Repeating the check after the purchase swaps the buy button for the ride button without the
// walker having to leave and return.
void thisGameVehicleLock::unlock_Bike() {
  if (auto* cash = cashHandler::instance.get()) cash->refresh();
  if (ft::Transform* t = tempT.get()) CheckBike(t);
}

void thisGameVehicleLock::rideFunc() {
  ft::Transform* bikes = mainBikes.get();
  // The index is -1 when no bike is on offer, and the upper bound guards against a child list that
  // has shrunk since the check.
  if (!bikes || indexFound < 0 || indexFound >= int(bikes->childCount())) return;
  currentBike = &bikes->child(std::size_t(indexFound))->gameObject();
  // The pose is taken before control changes hands, so a retry returns the bike to where it stood
  // parked.
  rideStart_ = currentBike->transform().position();
  rideStartRotation_ = currentBike->transform().rotation();
  // Drops any retry left from an earlier ride, which would otherwise move this bike.
  retry_ = Retry::none;
  show(rideButton, false);
  if (auto* kit = gameObject().getComponent<controller_kit_msk>()) kit->changePlayer(currentBike.get());
  checkGOver = true;
  show(playerHuman, false);
  show(playerCamera, false);
  if (auto* ui = gameUIController::instance.get()) {
    ui->controls_UI_active(0, false);
    ui->controls_UI_active(2, true);
  }
}

void thisGameVehicleLock::failRide(gameController* gc) {
  // Disarming first makes the failure count once; otherwise each further frame on the grass would
  // report it again.
  checkGOver = false;
  retry_ = Retry::waitingForEnd;
  if (gc) gc->LevelFailed(2.0f);
}

void thisGameVehicleLock::update() {
  ft::GameObject* bike = currentBike.get();
  if (!checkGOver) {
    // Two waiting states are needed because GamePlayOver may still be false just after the failure
    // is reported. Looking only for a false flag would restart the ride at once.
    if (retry_ == Retry::waitingForEnd && gameController::GamePlayOver) retry_ = Retry::waitingForContinue;
    if (retry_ == Retry::waitingForContinue && !gameController::GamePlayOver && bike) {
      // Play goes on after the failure (the rewarded continue): back to the start of the ride.
      retry_ = Retry::none;
      bike->transform().setPosition(rideStart_);
      bike->transform().setRotation(rideStartRotation_);
      if (auto* body = bike->getComponent<ft::Rigidbody>()) {
        // Without this the bike would keep the speed and spin of its fall after being put back.
        body->setVelocity(glm::vec3(0.0f));
        body->setAngularVelocity(glm::vec3(0.0f));
      }
      checkGOver = true;
    }
    return;
  }
  if (!bike) return;
  const glm::vec3 at = bike->transform().position();
  gameController* gc = gameController::instance.get();
  // The probe reaches 0.1 units below the bike's position and ignores triggers, so only solid
  // ground right beneath it counts.
  if (auto hit = ft::Physics::raycast(at, {0, -1, 0}, kProbeLength, lMask, ft::QueryTriggers::Ignore)) {
    rHit = *hit;
    ft::GameObject& ground = hit->collider->gameObject();
    if (ground.compareTag("Street")) {
      // Passing leaves retry_ at none, so the test stays off afterwards.
      checkGOver = false;
      if (gc) gc->LevelPassed(6.0f);
      return;
    }
    if (ground.compareTag("Grass")) {
      failRide(gc);
      return;
    }
  }
  // Reached in the air or on ground with neither tag. Street returns earlier, so landing there
  // passes even below offsetFall.
  if (at.y < offsetFall) failRide(gc);
}

FT_COMPONENT(thisGameVehicleLock) {
  t.staticField("instance", &thisGameVehicleLock::instance);
  t.field("rideButton", &thisGameVehicleLock::rideButton);
  t.field("buyButton", &thisGameVehicleLock::buyButton);
  t.field("buyPrice", &thisGameVehicleLock::buyPrice);
  t.field("mainBikes", &thisGameVehicleLock::mainBikes);
  t.field("indexFound", &thisGameVehicleLock::indexFound);
  t.field("playerHuman", &thisGameVehicleLock::playerHuman);
  t.field("playerCamera", &thisGameVehicleLock::playerCamera);
  t.field("shopScript", &thisGameVehicleLock::shopScript);
  t.field("tempT", &thisGameVehicleLock::tempT);
  t.field("currentBike", &thisGameVehicleLock::currentBike);
  t.field("checkGOver", &thisGameVehicleLock::checkGOver);
  t.field("offsetFall", &thisGameVehicleLock::offsetFall);
  t.field("lMask", &thisGameVehicleLock::lMask);
  t.method("CheckBike", &thisGameVehicleLock::CheckBike);
  t.method("ExitTrigger", &thisGameVehicleLock::ExitTrigger);
  t.method("rideFunc", &thisGameVehicleLock::rideFunc);
  t.method("unlock_Bike", &thisGameVehicleLock::unlock_Bike);
}

}  // namespace game
