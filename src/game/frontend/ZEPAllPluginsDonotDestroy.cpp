/*
 * Hands its own object to the engine's keep-alive call when the component starts.
 */
#include "game/frontend/ZEPAllPluginsDonotDestroy.h"

#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

void ZEPAllPluginsDonotDestroy::start() {
  ft::dontDestroyOnLoad(gameObject());
}

FT_COMPONENT(ZEPAllPluginsDonotDestroy) {}

}  // namespace game
