/*
 * Logs the stored mode and the levels of modes 1 to 3 before onceInADevice() runs, so the log
 * shows what start-up found.
 */
#include "game/core/check1.h"

#include "game/core/playerPrefz.h"
#include "platform/log.h"
#include "platform/reflect.h"

namespace game {

void check1::start() {
  ft::log::info("stored MODE {}", playerPrefz::getMode());
  for (int mode = 1; mode <= 3; ++mode)
    ft::log::info("stored current level of mode {}: {}", mode, playerPrefz::getCurrentLevel(mode));
  playerPrefz::onceInADevice();
}

FT_COMPONENT(check1) {}

}  // namespace game
