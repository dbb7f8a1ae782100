// A world with walkable ground and helpers to place surfaces, agents and paths and to run frames.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "platform/log.h"
#include "platform/navigation.h"
#include "platform/paths.h"
#include "platform/world.h"

namespace ft::test {

class NavWorld : public ::testing::Test {
 protected:
  NavWorld() {
    log::setQuiet(true);
    log::clearCapture();
  }

  // A box surface: `size` metres, centred at `center`.
  NavMeshSurface& box(glm::vec3 center, glm::vec3 size, NavArea area = NavArea::Walkable,
                      const char* name = "Box") {
    auto& o = w.createObject(name);
    o.transform().setPosition(center);
    o.transform().setLocalScale(size);
    auto& s = o.addComponent<NavMeshSurface>();
    s.area = area;
    return s;
  }
  // Flat ground whose top is at y = 0.
  NavMeshSurface& ground(float side = 40.0f) {
    return box({0, -0.5f, 0}, {side, 1, side}, NavArea::Walkable, "Ground");
  }

  NavMeshAgent& agent(glm::vec3 at, const char* name = "Walker") {
    auto& o = w.createObject(name);
    o.transform().setPosition(at);
    return o.addComponent<NavMeshAgent>();
  }

  // A path object with one child per point.
  GameObject& path(std::initializer_list<glm::vec3> points, const char* name = "Route") {
    auto& p = w.createObject(name);
    p.addComponent<WaypointPath>();
    int i = 0;
    for (glm::vec3 q : points) {
      std::string n = "P";  // appended: GCC 12 warns falsely (-Wrestrict) on "P" + text here
      n += std::to_string(i++);
      auto& c = w.createObject(n, &p.transform());
      c.transform().setPosition(q);
    }
    return p;
  }

  void frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) w.frame(dt);
  }
  // Frames until `done` holds or `seconds` pass; true when it held.
  template <class F>
  bool runUntil(F done, double seconds, double dt = 1.0 / 60.0) {
    for (double t = 0; t < seconds; t += dt) {
      w.frame(dt);
      if (done()) return true;
    }
    return false;
  }

  static bool logged(std::string_view text) { return log::capturedContains(text); }

  World w;
};

// Horizontal distance (agents stand on the mesh, a little above or below the exact ground).
inline float flatDistance(glm::vec3 a, glm::vec3 b) {
  return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
}

}  // namespace ft::test
