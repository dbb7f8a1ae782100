#include "game/frontend/adsController.h"

#include "game/core/statics_.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/sequence.h"
#include "platform/world.h"

namespace game {

namespace {
ft::Sequence goToMainMenu() {
  co_await ft::wait(1.0);
  // Only from the start-up scene: a run that has already moved on is not pulled back.
  if (ft::SceneManager::activeSceneIndex() == 0 && !ft::World::current().pendingSceneLoad())
    ft::SceneManager::loadScene(statics_::scene_number_mainMenu);
}
}  // namespace

void adsController::awake() {
  if (instance && instance.get() != this) {
    // The start-up scene was opened again: the kept controller stays, this copy goes.
    ft::destroy(gameObject());
    return;
  }
  instance = this;
  if (next) startSequence(goToMainMenu());
  ft::dontDestroyOnLoad(gameObject());
  if (auto* canvas = newGameCanvas.get()) canvas->setActive(false);
}

void adsController::newGameActive(int v) {
  if (auto* canvas = newGameCanvas.get()) canvas->setActive(v != 0);
}

FT_COMPONENT(adsController) {
  t.field("next", &adsController::next);
  t.field("newGameCanvas", &adsController::newGameCanvas);
  t.staticField("instance", &adsController::instance);
  t.method("newGameActive", &adsController::newGameActive);
}

}  // namespace game
