// A component with one field of every kind the harness navigates, and methods that touch each
// service a script can check.
#pragma once

#include <string>
#include <vector>

#include "platform/reflect.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ft::test {

struct Waypoint {
  std::string label;
  glm::vec3 at{0.0f};
  Ref<GameObject> marker;
};

enum class Mood { Calm, Angry };

class Probe : public Component {
 public:
  int count = 0;
  float speed = 1.5f;
  std::string label = "probe";
  bool flag = false;
  Mood mood = Mood::Calm;
  Ref<GameObject> other;
  Ref<Text> caption;
  std::vector<Ref<GameObject>> items;
  std::vector<Waypoint> route;
  // Counted in update from the input and the controls.
  int ticks = 0;
  int backPresses = 0;
  int jumps = 0;
  bool jumpHeld = false;
  float steer = 0;
  float wheel = 0;  // the scroll wheel axis
  static int instances;
  static int level;  // reached through a static property

  void awake() override { ++instances; }
  void update() override;

  void bump() { ++count; }
  void add(int n) { count += n; }
  void scale(float f) { speed *= f; }
  void rename(std::string s) { label = std::move(s); }
  void point(GameObject* o) { other = o; }
  void shout();
  void track();
  void save();
  void slowDown();
  void quit();
  void openSite();
  void explode();
};

}  // namespace ft::test
