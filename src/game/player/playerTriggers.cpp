/*
 * Routes trigger contacts to singletons, and skips a rule when its singleton is absent. start
 * reads the level number once, and onTriggerEnter uses it to decide whether a contact also starts
 * the new town's route. The limb pass is separate: it finds its helper on first use and then
 * drives it from the animator's callback.
 */
#include "game/player/playerTriggers.h"

#include "game/core/gameController.h"
#include "game/core/playerPrefz.h"
#include "game/frontend/partnerCalls.h"
#include "game/missions/NewlevelsLogic.h"
#include "game/player/GenericIks.h"
#include "game/player/HumanoidPlayerController.h"
#include "game/player/thisGameVehicleLock.h"
#include "game/presentation/moduleAfterEffects.h"
#include "platform/world.h"

namespace game {

namespace {
constexpr int kBikeSensorLayer = 9;
constexpr float kDrownDelay = 0.12f;

// The levels that continue on foot to the new town's vehicle.
bool startsNewTownRoute(int level) {
  return level == 21 || level == 22;
}
}  // namespace

void playerTriggers::start() {
  anim = getComponent<ft::Animator>();
  lvlno = playerPrefz::getCurrentLevel(1);
}

// The tests are independent, not an else chain, so one object can set off several rules.
void playerTriggers::onTriggerEnter(ft::Collider& other) {
  ft::GameObject& o = other.gameObject();
  if (o.compareTag("trigger")) {
    // Switching the object off keeps the same trigger from advancing the walker twice.
    o.setActive(false);
    if (HumanoidPlayerController::instance) HumanoidPlayerController::instance->next();
    if (startsNewTownRoute(lvlno) && NewlevelsLogic::instance) NewlevelsLogic::instance->NewLevelStart();
  }
  if (o.layer() == kBikeSensorLayer && o.name() == "Collider") {
    // The bike's sensing collider sits two levels below the bike.
    ft::Transform* p = o.transform().parent();
    ft::Transform* bike = p ? p->parent() : nullptr;
    if (bike && thisGameVehicleLock::instance) thisGameVehicleLock::instance->CheckBike(bike);
  }
  if (o.compareTag("assignC") && moduleAfterEffects::instance) moduleAfterEffects::instance->showDial(3.0f);
  // The method is named by string, matching its t.method entry below; a rename must change both.
  if (o.compareTag("water")) invoke("drowned", kDrownDelay);
}

// The collider is not examined: leaving whichever trigger withdraws the bike offer.
void playerTriggers::onTriggerExit(ft::Collider&) {
  if (thisGameVehicleLock::instance) thisGameVehicleLock::instance->ExitTrigger();
}

void playerTriggers::drowned() {
  if (gameController::instance) gameController::instance->LevelFailed(gameController::drowned);
}

void playerTriggers::onAnimatorIK(ft::Animator& animator, int) {
  // The flag is set even when nothing is found, so a walker without the helper does not search its
  // children on every pass.
  if (!lookedForIks_) {
    GIK = getComponentInChildren<GenericIks>(true);
    lookedForIks_ = true;
  }
  if (!GIK) return;
  if (!GIK->animator) GIK->setAnim(&animator);
  GIK->applyTargets();
}

FT_COMPONENT(playerTriggers) {
  t.field("anim", &playerTriggers::anim);
  t.field("lvlno", &playerTriggers::lvlno);
  t.field("GIK", &playerTriggers::GIK);
  t.method("drowned", &playerTriggers::drowned);
}

}  // namespace game
