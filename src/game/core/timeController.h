// The level countdown. It counts the level's remaining seconds on the physics step, so it follows
// the time scale exactly like the physics does, and reports a timeout to the level controller.
#pragma once

#include "platform/object.h"

namespace game {

class timeController : public ft::Component {
 public:
  // Remaining seconds of the level, and the same truncated toward zero (what every display shows).
  static float time;
  static int timeI;
  static ft::Ref<timeController> instance;

  bool start_ = false;  // "start": the countdown is running
  ft::Ref<ft::GameObject> timerUI;

  void awake() override;
  void onDestroy() override;
  void fixedUpdate() override;

  void startTimerLevel(float numT);
  void closeTimerLevel();
  void pause();
  void resume();
  void addTime(float ti);

  // One countdown step of `dt` seconds (the physics step). Public for the tests of the step rule.
  void tick(float dt);
};

}  // namespace game
