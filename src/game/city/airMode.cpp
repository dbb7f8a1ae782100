/*
 * Runs the flying car's energy and its two poses. Each update spends or refills the bar and may
 * flip `airMod`, then hands the new value to actState, which switches collisions and wing
 * colliders at once and starts the tweens. `time` counts the seconds since a button press and
 * gates the changes. Switching the component off in flight takes a separate path that sets the
 * ground pose without tweens.
 */
#include "game/city/airMode.h"

#include <algorithm>

#include "platform/input.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace game {

namespace {
// Lies above kLandBelow so that a car just off the ground has some energy to spend before the
// low-energy landing applies.
constexpr float kLeastToTakeOff = 0.095f;
constexpr float kLandBelow = 0.05f;
}  // namespace

void airMode::update() {
  if (flyBar) flyBar->setFillAmount(flyModPower);
  if (ft::Controls::getButtonDown("fly") && time > maxTime && flyModPower > kLeastToTakeOff) {
    airMod = !airMod;
    time = 0.0f;
    actState(airMod);
  }
  time += ft::Time::deltaTime();
  if (airMod) {
    // The rates are amounts per update, not per second: at 0.002 a full bar reaches 0.05 after
    // about 475 updates.
    flyModPower -= flyBar_decreaseRate;
    if (flyModPower < kLandBelow && time > maxTime) {
      airMod = false;
      actState(false);
    }
  } else {
    flyModPower += flyBar_increaseRate;
  }
  flyModPower = std::clamp(flyModPower, 0.0f, 1.0f);
}

// The flight bar is shown while the flying car is in the level. A car switched off in flight (a
// level's start pose, the scene ending) lands at once: the collision rule between the car and the
// flying layer is world-wide and must not outlive it.
void airMode::onEnable() {
  if (flyBar) flyBar->gameObject().setActive(true);
}

void airMode::onDisable() {
  if (flyBar) flyBar->gameObject().setActive(false);
  if (!airMod) return;
  airMod = false;
  ft::Physics::ignoreLayerCollision(kCarLayer, kFlyingObstacleLayer, false);
  if (wingColliders) wingColliders->setActive(false);
  if (toCarryOut_GO) {
    // A tween still running would move the part away from the pose set next, so it is cancelled
    // first.
    ft::Tween::cancelAll(*toCarryOut_GO);
    toCarryOut_GO->transform().setLocalPosition(locDown);
  }
  if (toScale_GO) {
    ft::Tween::cancelAll(*toScale_GO);
    toScale_GO->transform().setLocalScale(sclDown);
  }
}

// Leaves `airMod` alone: update() sets it before calling here.
void airMode::actState(bool val) {
  ft::Physics::ignoreLayerCollision(kCarLayer, kFlyingObstacleLayer, val);
  if (wingColliders) wingColliders->setActive(val);
  if (toCarryOut_GO) ft::Tween::moveLocal(*toCarryOut_GO, val ? locUp : locDown, timeToTrans);
  if (toScale_GO) ft::Tween::scale(*toScale_GO, val ? sclUp : sclDown, timeToTrans);
}

FT_COMPONENT(airMode) {
  t.field("airMod", &airMode::airMod);
  t.field("time", &airMode::time);
  t.field("maxTime", &airMode::maxTime);
  t.field("flyBar", &airMode::flyBar);
  t.field("flyModPower", &airMode::flyModPower);
  t.field("flyBar_decreaseRate", &airMode::flyBar_decreaseRate);
  t.field("flyBar_increaseRate", &airMode::flyBar_increaseRate);
  t.field("toCarryOut_GO", &airMode::toCarryOut_GO);
  t.field("locDown", &airMode::locDown);
  t.field("locUp", &airMode::locUp);
  t.field("timeToTrans", &airMode::timeToTrans);
  t.field("toScale_GO", &airMode::toScale_GO);
  t.field("sclDown", &airMode::sclDown);
  t.field("sclUp", &airMode::sclUp);
  t.field("wingColliders", &airMode::wingColliders);
  t.method("actState", &airMode::actState);
}

}  // namespace game
