/*
 * Passes the requests on to the kept canvas controller as 0 or 1, and does nothing while no
 * controller exists.
 */
#include "game/frontend/adszManager.h"

#include "game/frontend/adsController.h"
#include "platform/reflect.h"

namespace game {

void adszManager::commonInEveryAwake() {
  if (auto* c = adsController::instance.get()) c->newGameActive(0);
}

void adszManager::newGames(bool val) {
  if (auto* c = adsController::instance.get()) c->newGameActive(val ? 1 : 0);
}

FT_COMPONENT(adszManager) {}

}  // namespace game
