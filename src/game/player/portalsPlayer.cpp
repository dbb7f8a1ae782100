/*
 * Moves the walker between paired gates, looking up the exit through portalScript, and reports
 * drowning after a short delay. The flag once blocks further teleports until the delayed
 * coolDownOver clears it.
 */
#include "game/player/portalsPlayer.h"

#include "game/core/gameController.h"
#include "game/player/portalScript.h"
#include "platform/world.h"

namespace game {

namespace {
// The walker sinks for a moment before the level is lost.
constexpr float kDrownDelay = 0.12f;
}  // namespace

void portalsPlayer::onTriggerEnter(ft::Collider& other) {
  ft::Transform* exit =
      portalScript::instance ? portalScript::instance->findAnother(&other.transform()) : nullptr;
  if (exit && !once) {
    // Set before the move, because landing near the exit gate can raise this handler again and
    // send the walker back.
    once = true;
    transform().setPosition(exit->position() + exit->forward() * frontDist);
    invoke("coolDownOver", delay);
  }
  // Water is tested regardless of the cool-down, so a walker fresh from a gate can still drown.
  if (other.gameObject().compareTag("water")) invoke("drowned", kDrownDelay);
}

void portalsPlayer::coolDownOver() {
  once = false;
}

void portalsPlayer::drowned() {
  if (gameController::instance) gameController::instance->LevelFailed(gameController::drowned);
}

FT_COMPONENT(portalsPlayer) {
  t.field("once", &portalsPlayer::once);
  t.field("delay", &portalsPlayer::delay);
  t.field("frontDist", &portalsPlayer::frontDist);
  t.method("coolDownOver", &portalsPlayer::coolDownOver);
  t.method("drowned", &portalsPlayer::drowned);
}

}  // namespace game
