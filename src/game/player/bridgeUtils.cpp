/*
 * Publishes a single hub through a static reference: the first one to wake claims it, and gives it
 * up when destroyed.
 */
#include "game/player/bridgeUtils.h"

#include "platform/log.h"
#include "platform/reflect.h"

#include "game/missions/FarmingGameController.h"
#include "game/player/directionArrowMod.h"
#include "game/player/distanceNavBar.h"

namespace game {

ft::Ref<bridgeUtils> bridgeUtils::instance;

void bridgeUtils::awake() {
  // A second hub leaves the reference alone, so callers keep reaching the widgets of the first.
  if (instance && instance.get() != this) {
    ft::log::info("bridgeUtils: {} is a second hub; {} stays the instance", gameObject().path(),
                  instance->gameObject().path());
    return;
  }
  instance = this;
}

void bridgeUtils::onDestroy() {
  // The check keeps a second hub, when destroyed, from clearing the first one's claim.
  if (instance.get() == this) instance.reset();
}

FT_COMPONENT(bridgeUtils) {
  t.staticField("instance", &bridgeUtils::instance);
  t.field("distanceScr", &bridgeUtils::distanceScr);
  t.field("bombDiffScr", &bridgeUtils::bombDiffScr);
  t.field("aidboxScr", &bridgeUtils::aidboxScr);
  t.field("directionScr", &bridgeUtils::directionScr);
  t.field("cutScr", &bridgeUtils::cutScr);
  t.field("farmMatsScr", &bridgeUtils::farmMatsScr);
  t.field("farmingContScr", &bridgeUtils::farmingContScr);
}

}  // namespace game
