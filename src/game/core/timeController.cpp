/*
 * Counts down the level time and, at the end, hides the display and reports the failure to
 * gameController. startTimerLevel sets the time and starts the count, fixedUpdate passes each step
 * to tick, and pause and resume only switch the running flag. The remaining time is static, so it
 * outlives the component.
 */
#include "game/core/timeController.h"

#include <cmath>

#include "game/core/gameController.h"
#include "platform/log.h"
#include "platform/world.h"

namespace game {

float timeController::time = 100.0f;
int timeController::timeI = 100;
ft::Ref<timeController> timeController::instance;

void timeController::awake() {
  if (instance && instance.get() != this) {
    ft::log::error("timeController: a second level timer on {} is ignored", gameObject().path());
    return;
  }
  instance = this;
}

void timeController::onDestroy() {
  // A rejected second timer must not clear the reference to the registered one.
  if (instance.get() == this) instance.reset();
}

void timeController::fixedUpdate() {
  if (start_) tick(ft::Time::deltaTime());
}

void timeController::tick(float dt) {
  if (!start_) return;
  time -= dt;
  timeI = static_cast<int>(std::trunc(time));
  // The count ends just above zero: 0.11 left minus a step of 0.02 gives 0.09, which is below the
  // limit.
  if (time < 0.1f) {
    start_ = false;
    time = 0;
    timeI = 0;
    // Stopping comes before the report, so a timer restarted during that call is not switched off
    // again.
    closeTimerLevel();
    if (gameController::instance) gameController::instance->LevelFailed_watchVideo();
  }
}

void timeController::startTimerLevel(float numT) {
  if (timerUI) timerUI->setActive(true);
  start_ = true;
  time = numT;
  timeI = static_cast<int>(std::trunc(time));
}

void timeController::closeTimerLevel() {
  if (timerUI) timerUI->setActive(false);
  start_ = false;
}

void timeController::pause() {
  start_ = false;
}
void timeController::resume() {
  start_ = true;
}
void timeController::addTime(float ti) {
  // timeI is left alone here and picks up the added seconds at the next running tick.
  time += ti;
}

FT_COMPONENT(timeController) {
  t.field("start", &timeController::start_);
  t.field("timerUI", &timeController::timerUI);
  t.staticField("time", &timeController::time);
  t.staticField("timeI", &timeController::timeI);
  t.staticField("instance", &timeController::instance);
  t.method("startTimerLevel", &timeController::startTimerLevel);
  t.method("closeTimerLevel", &timeController::closeTimerLevel);
  t.method("pause", &timeController::pause);
  t.method("resume", &timeController::resume);
  t.method("addTime", &timeController::addTime);
}

}  // namespace game
