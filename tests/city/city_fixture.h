// A world on the city pack (its tags and layers) with an in-memory store, for the city's missions:
// a scene is given as text, frames are stepped at 60 per second.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/recording_backend.h"
#include "engine/store/MemoryStore.h"
#include "game/core/gameController.h"
#include "game/core/statics_.h"
#include "game/core/timeController.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace game::test {

class CityWorld : public ::testing::Test {
 protected:
  CityWorld() {
    ft::log::setQuiet(true);
    ft::log::clearCapture();
    statics_::resetSession();
    timeController::time = 100;
    timeController::timeI = 100;
    world = std::make_unique<ft::World>(ft::Pack::load(ft::contentRoot() / "city"));
    store = std::make_shared<ft::MemoryStore>();
    world->provide<ft::Store>(store);
    ft::installUI(*world);
    ft::installAudio(*world, std::make_shared<ft::RecordingAudioBackend>());
  }

  // Loads the scene as the gameplay scene of level `level` and runs its first frame.
  void load(const std::string& scene, int level = 1) {
    store->setInt("CURRENTLEVEL1", level);
    world->loadSceneFromText(scene, "city_test.json", 3);
    frames(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->frame(1.0 / 60.0);
  }
  void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
  ft::GameObject& at(std::string_view path) const {
    ft::GameObject* o = world->findByPath(path);
    if (!o) throw std::runtime_error("no object " + std::string(path));
    return *o;
  }
  bool shown(std::string_view path) const { return at(path).activeInHierarchy(); }
  std::string textAt(std::string_view path) const { return at(path).getComponent<ft::Text>()->text(); }

  std::unique_ptr<ft::World> world;
  std::shared_ptr<ft::MemoryStore> store;
};

// The level controller with an empty level table: enough for a level to end.
inline constexpr std::string_view kLevelController =
    R"({"name": "GameController", "components": [{"type": "gameController", "LD": [{"lData": []}]}]},
  {"name": "Timer", "components": [{"type": "timeController"}]})";

}  // namespace game::test
