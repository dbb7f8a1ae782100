// A small gameplay world for the walker and vehicle roster: the level controller and the HUD with
// its three control sets, physics with a ground, and helpers that build walkers, cars and triggers
// in code. Stand-ins answer for the mission components that the roster only calls by name.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/recording_backend.h"
#include "engine/store/MemoryStore.h"
#include "game/action/Character_Controller.h"
#include "game/core/gameController.h"
#include "game/core/gameUIController.h"
#include "game/core/statics_.h"
#include "game/core/timeController.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "platform/vehicles.h"
#include "platform/world.h"

namespace game::test {

// Notes every call by name it gets, with its argument.
class PartnerStandIn : public ft::Component {
 public:
  std::vector<std::string> calls;
  std::vector<ft::Ref<ft::GameObject>> objects;  // object arguments, in order
  int count(std::string_view name) const {
    int n = 0;
    for (auto& c : calls) n += c == name;
    return n;
  }
};

inline std::shared_ptr<ft::Pack> rosterPack() {
  auto pack = ft::Pack::empty("farm");
  for (const char* tag : {"trigger", "water", "assignC", "MainCamera"}) pack->settings.tags.push_back(tag);
  pack->add<ft::AudioClip>(ft::AudioClip::create("tractor", 4.0f));
  return pack;
}

class RosterWorld : public ::testing::Test {
 protected:
  explicit RosterWorld(int level = 1) : world(rosterPack()) {
    ft::log::setQuiet(true);
    ft::log::clearCapture();
    statics_::resetSession();
    timeController::time = 100;
    timeController::timeI = 100;
    store = std::make_shared<ft::MemoryStore>();
    world.provide<ft::Store>(store);
    ft::installPhysics(world);
    ft::installUI(world);
    ft::installAudio(world, std::make_shared<ft::RecordingAudioBackend>());
    store->setInt("OPENLEVELS", 1);
    store->setInt("CURRENTLEVEL1", level);
    wall("Ground", {0, -0.5f, 0}, {400, 1, 400});
  }
  ~RosterWorld() override { gameController::GamePlayOver = false; }

  ft::GameObject& object(const std::string& name, glm::vec3 pos = glm::vec3(0.0f),
                         ft::Transform* parent = nullptr) {
    ft::GameObject& o = world.createObject(name, parent);
    o.transform().setPosition(pos);
    return o;
  }
  // An object that is switched off while its components are set up (they wake when it is
  // switched on, as in a scene file).
  ft::GameObject& dormant(const std::string& name, glm::vec3 pos = glm::vec3(0.0f),
                          ft::Transform* parent = nullptr) {
    ft::GameObject& o = object(name, pos, parent);
    o.setActive(false);
    return o;
  }
  ft::BoxCollider& wall(const std::string& name, glm::vec3 center, glm::vec3 size, int layer = 0) {
    ft::GameObject& o = object(name, center);
    o.setLayer(layer);
    auto& b = o.addComponent<ft::BoxCollider>();
    b.size = size;
    return b;
  }
  ft::BoxCollider& trigger(const std::string& name, glm::vec3 center, glm::vec3 size, const std::string& tag,
                           ft::Transform* parent = nullptr) {
    ft::GameObject& o = object(name, center, parent);
    o.setTag(tag);
    auto& b = o.addComponent<ft::BoxCollider>();
    b.size = size;
    b.isTrigger = true;
    return b;
  }
  // A car on the ground (engine running, as the kit leaves a car it has not touched).
  ft::GameObject& car(const std::string& name, glm::vec3 pos, ft::Transform* parent = nullptr) {
    ft::GameObject& o = object(name, pos + glm::vec3(0, 0.9f, 0), parent);
    o.addComponent<ft::BoxCollider>().size = {1.8f, 0.8f, 4.0f};
    o.addComponent<ft::Rigidbody>().mass = 1200.0f;
    o.addComponent<ft::CarController>();
    return o;
  }
  // A walker with a capsule and the walking controller, standing still.
  ft::GameObject& walker(const std::string& name, glm::vec3 pos, ft::Transform* parent = nullptr) {
    ft::GameObject& o = object(name, pos + glm::vec3(0, 1.05f, 0), parent);
    o.addComponent<ft::CharacterController>().radius = 0.4f;
    auto& c = o.addComponent<Character_Controller>();
    c.flashSpeed = false;
    c.useMainCamera = false;
    return o;
  }

  // The level controller and the HUD with the control sets 0 walking, 1 car, 2 tractor.
  void addLevel() {
    ft::GameObject& canvas = object("Canvas");
    canvas.addComponent<ft::Canvas>();
    canvas.addComponent<ft::RectTransform>();
    ft::GameObject& panels = object("Panels", {}, &canvas.transform());
    for (const char* p : {"Pause", "Pass", "Fail"}) object(p, {}, &panels.transform()).setActive(false);
    object("TextFailedMessage", {}, &canvas.transform()).addComponent<ft::Text>();
    for (const char* set : {"Walking", "Car", "Tractor"}) {
      ft::GameObject& c = object(set, {}, &canvas.transform());
      c.setActive(false);
      controlSets.push_back(&c);
    }
    hud = &canvas.addComponent<gameUIController>();
    hud->panels = &panels;
    hud->controls_UI = {controlSets[0], controlSets[1], controlSets[2]};
    ft::GameObject& gc = dormant("GameController");
    level = &gc.addComponent<gameController>();
    level->LD = {levelsD{{levelData{240, "one"}, levelData{240, "two"}, levelData{240, "three"}}}};
    level->ui_controller = hud;
    gc.setActive(true);
  }
  bool controlsShown(int set) const { return controlSets[static_cast<std::size_t>(set)]->activeSelf(); }

  // A stand-in partner on its own object, kept across scene loads.
  template <class T>
  T& standIn(std::string_view type) {
    ft::GameObject& o = object(std::string(type));
    world.dontDestroyOnLoad(o);
    return *dynamic_cast<T*>(&o.addComponent(*ft::findComponentType(type)));
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(1.0 / 60.0);
  }
  void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
  static int logCount(std::string_view needle) {
    int n = 0;
    for (auto& l : ft::log::captured()) n += l.text.find(needle) != std::string::npos;
    return n;
  }
  static bool parked(ft::GameObject& v) {
    auto* c = v.getComponent<ft::CarController>();
    return !c->engineRunning && !c->canControl && v.getComponent<ft::Rigidbody>()->isKinematic;
  }
  static bool driveable(ft::GameObject& v) {
    auto* c = v.getComponent<ft::CarController>();
    return c->engineRunning && c->canControl && !v.getComponent<ft::Rigidbody>()->isKinematic;
  }

  ft::World world;
  std::shared_ptr<ft::MemoryStore> store;
  std::vector<ft::GameObject*> controlSets;
  gameUIController* hud = nullptr;
  gameController* level = nullptr;
};

}  // namespace game::test
