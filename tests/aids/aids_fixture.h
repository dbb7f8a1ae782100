// A small world with physics, input and a memory store, and helpers to place objects, walls and
// cameras in code and to step frames.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/store/MemoryStore.h"
#include "game/core/statics_.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace game::test {

inline constexpr int kWallLayer = 8;
inline constexpr uint32_t kWallMask = 1u << kWallLayer;

class AidsWorld : public ::testing::Test {
 protected:
  AidsWorld() : world(ft::Pack::empty("farm")) {
    ft::log::setQuiet(true);
    ft::log::clearCapture();
    statics_::resetSession();
    store = std::make_shared<ft::MemoryStore>();
    world.provide<ft::Store>(store);
    ft::installPhysics(world);
    ft::installUI(world);
  }

  ft::GameObject& object(const std::string& name, glm::vec3 pos = glm::vec3(0.0f),
                         ft::Transform* parent = nullptr) {
    ft::GameObject& o = world.createObject(name, parent);
    o.transform().setPosition(pos);
    return o;
  }
  ft::BoxCollider& wall(const std::string& name, glm::vec3 center, glm::vec3 size, int layer = kWallLayer) {
    ft::GameObject& o = object(name, center);
    o.setLayer(layer);
    auto& b = o.addComponent<ft::BoxCollider>();
    b.size = size;
    return b;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(1.0 / 60.0);
  }
  void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
  // One frame with `key` going down, then one with it going up.
  void press(ft::KeyCode key) {
    ft::Input::system().pushKey(key, true);
    frames(1);
    ft::Input::system().pushKey(key, false);
    frames(1);
  }

  ft::World world;
  std::shared_ptr<ft::MemoryStore> store;
};

// The yaw of a direction on the ground, degrees (0 along +Z, 90 along +X).
inline float yawOf(glm::vec3 d) {
  return glm::degrees(std::atan2(d.x, d.z));
}
// The difference of two angles, degrees in -180..180.
inline float angleGap(float a, float b) {
  float d = std::fmod(a - b, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

}  // namespace game::test
