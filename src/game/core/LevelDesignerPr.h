// The base of level-aware scene controllers: it reads the current level when it wakes (with a
// test switch that forces a level) and switches a per-level parent to that level's child.
#pragma once

#include "platform/object.h"

namespace game {

class LevelDesignerPr : public ft::Component {
 public:
  bool zTestingOpt = false;
  int zTestingOpt_i = 1;
  int currentLevel = 0;

  void awake() override { levelWake(); }
  // Makes child currentLevel - 1 of `par` active and every other child inactive.
  void currentThingFilter(ft::Transform* par);

  // Child i of `parent` is active exactly when i + 1 == level.
  static void activateForLevel(ft::Transform& parent, int level);

 protected:
  // The wake-up step; a derived controller runs it again each time it is switched on.
  void levelWake();
};

}  // namespace game
