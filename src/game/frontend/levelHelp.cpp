/*
 * Turns on the direction arrow for a level due help, unless it has no target or both its flags are
 * already set.
 */
#include "game/frontend/levelHelp.h"

#include "game/player/bridgeUtils.h"
#include "game/player/directionArrowMod.h"

namespace game {

void levelHelp::showTheWay(int mode, int level) {
  if (!due(mode, level) || !bridgeUtils::instance) return;
  directionArrowMod* arrow = bridgeUtils::instance->directionScr.get();
  if (!arrow || !arrow->target) return;
  if (!arrow->act || !arrow->tr) arrow->enableDirectionNavigation();
}

}  // namespace game
