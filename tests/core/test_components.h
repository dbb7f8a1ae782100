// Components that record what the engine calls on them, for the core tests.
#pragma once

#include <string>
#include <vector>

#include "platform/reflect.h"
#include "platform/world.h"

namespace ft::test {

// Every hook appends "<object name>.<hook>" (and the component's label if set).
inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Recorder : public Component {
 public:
  std::string label;
  int hits = 0;
  float speed = 1.5f;
  Ref<GameObject> other;
  Ref<Recorder> peer;
  std::vector<int> numbers;
  static int counter;

  std::string who() const { return gameObject().name() + (label.empty() ? "" : ":" + label); }
  void awake() override { journal().push_back(who() + ".awake"); }
  void onEnable() override { journal().push_back(who() + ".enable"); }
  void start() override { journal().push_back(who() + ".start"); }
  void update() override { journal().push_back(who() + ".update"); }
  void onDisable() override { journal().push_back(who() + ".disable"); }
  void onDestroy() override { journal().push_back(who() + ".destroy"); }
  void hit() {
    ++hits;
    journal().push_back(who() + ".hit");
  }
  void add(int n) { hits += n; }
  void named(std::string s) { label = std::move(s); }
};

// A component with no per-frame hooks.
class Quiet : public Component {
 public:
  int value = 0;
  void bump() { ++value; }
};

}  // namespace ft::test
