/*
 * Switches on the loading panel, if one is wired, then loads the scene named by _SceneName after a
 * three-second wait.
 */
#include "game/frontend/nextSceneLoad.h"

#include "platform/reflect.h"
#include "platform/sequence.h"
#include "platform/world.h"

namespace game {

namespace {
// Takes the name by value: the coroutine outlives start, so a reference could dangle.
ft::Sequence loadAfter(std::string scene) {
  co_await ft::wait(3.0);
  ft::SceneManager::loadScene(scene);
}
}  // namespace

void nextSceneLoad::start() {
  if (auto* screen = loadingSCreen.get()) screen->setActive(true);
  startSequence(loadAfter(_SceneName));
}

FT_COMPONENT(nextSceneLoad) {
  t.field("loadingSCreen", &nextSceneLoad::loadingSCreen);
  t.field("_SceneName", &nextSceneLoad::_SceneName);
  t.field("async", &nextSceneLoad::async);
}

}  // namespace game
