/*
 * Runs one cutscene at a time as a coroutine. playCutscene checks the request, puts the camera in
 * its place and starts play, which stops the level clock, counts the time down frame by frame,
 * cleans up and then reports back. skipCutscene only sets a flag that play looks at, so a skip
 * goes through the same clean-up as a cutscene that ran its time. index moves on before the
 * callback, so a flow can ask cutsceneAvailable again from inside it and chain the next one.
 */
#include "game/presentation/cutsceneController.h"

#include "game/core/gameController.h"
#include "game/core/gameUIController.h"
#include "game/core/playerPrefz.h"
#include "game/core/timeController.h"
#include "platform/log.h"
#include "platform/world.h"

namespace game {

ft::Ref<cutsceneController> cutsceneController::instance;

namespace {
// Under this time scale the game is paused (or a result panel stopped it).
constexpr float kPausedScale = 0.01f;

void hideDrivingControls() {
  if (auto* ui = gameUIController::instance.get()) {
    ui->controls_UI_active(0, false);
    ui->controls_UI_active(1, false);
  }
}
}  // namespace

void cutsceneController::awake() {
  if (instance && instance.get() != this) {
    ft::log::error("cutsceneController: a second controller on {} is ignored", gameObject().path());
    return;
  }
  instance = this;
  clevel = playerPrefz::getCurrentLevel(1);
  if (cam) cam->setActive(false);
  if (skipButton) skipButton->setActive(false);
}

void cutsceneController::onDestroy() {
  // A second controller that awake ignored must not clear the reference to the first one.
  if (instance.get() == this) instance.reset();
}

ft::Transform* cutsceneController::levelGroup() const {
  // Levels count from 1 and children from 0, so level 3 uses child 2. Testing for less than 1
  // first keeps a clevel of 0 from becoming a huge unsigned index.
  if (!levelsObjects || clevel < 1 || static_cast<std::size_t>(clevel) > levelsObjects->childCount())
    return nullptr;
  return levelsObjects->child(static_cast<std::size_t>(clevel - 1));
}

bool cutsceneController::cutsceneAvailable() const {
  ft::Transform* group = levelGroup();
  return group && index >= 0 && static_cast<std::size_t>(index) < group->childCount();
}

void cutsceneController::playCutscene(OnTaskComplete callback) {
  if (playing_) {
    ft::log::error("cutsceneController: cutscene {} is still playing; the new one is refused", index);
    return;
  }
  if (!cutsceneAvailable()) {
    // A caller error: the flow goes on as if the cutscene had been shown.
    ft::log::error("cutsceneController: level {} has no cutscene {}", clevel, index);
    if (callback) callback();
    return;
  }
  ft::Transform* scene = levelGroup()->child(static_cast<std::size_t>(index));
  tempTrans = scene;
  scene->gameObject().setActive(true);
  // Child 0 of a cutscene marks where the camera stands; a cutscene without children leaves the
  // camera where it was.
  if (cam && scene->childCount() > 0) {
    ft::Transform* mount = scene->child(0);
    cam->transform().setPosition(mount->position());
    cam->transform().setRotation(mount->rotation());
  }
  // Set before the sequence starts, so a second request is refused even while play is still
  // waiting for the clock.
  playing_ = true;
  skipped_ = false;
  startSequence(play(std::move(callback)));
}

void cutsceneController::playNext() {
  if (cutsceneAvailable()) playCutscene({});
}

void cutsceneController::skipCutscene() {
  if (playing_) skipped_ = true;
}

void cutsceneController::hideView() {
  if (cam) cam->setActive(false);
  if (skipButton) skipButton->setActive(false);
  if (tempTrans) tempTrans->gameObject().setActive(false);
  // Only what play itself hid comes back; parts that were already off stay off.
  for (auto& o : hidden_)
    if (o) o->setActive(true);
  hidden_.clear();
}

ft::Sequence cutsceneController::play(OnTaskComplete callback) {
  // A skip during this wait is remembered in skipped_, and the countdown below then ends before
  // its first frame.
  if (!timeController::instance) co_await ft::waitUntil([] { return bool(timeController::instance); });
  // The clock is stopped only if it ran, and restarted only then: a cutscene before the level's
  // start leaves a clock that has not started yet standing.
  const bool clockRan = timeController::instance && timeController::instance->start_;
  if (timeController::instance) timeController::instance->start_ = false;
  if (cam) cam->setActive(true);
  if (skipButton) skipButton->setActive(true);
  hidden_.clear();
  for (auto& o : hideDuring)
    if (o && o->activeSelf()) {
      o->setActive(false);
      hidden_.push_back(o);
    }

  double left = length;
  bool paused = false;
  // The small tolerance keeps a rounding remainder of the subtracted frame times from costing one
  // more frame.
  while (left > 1e-6 && !skipped_ && !gameController::GamePlayOver) {
    co_await ft::nextFrame();
    left -= ft::Time::deltaTime();
    // The HUD's resume shows the controls again: during a cutscene they stay hidden.
    const bool nowPaused = ft::Time::timeScale() < kPausedScale;
    if (paused && !nowPaused) hideDrivingControls();
    paused = nowPaused;
  }
  // The view is cleared before the wait for a continue, so the cutscene does not stay on screen
  // while the level stands ended.
  hideView();
  ++index;
  if (gameController::GamePlayOver) {
    // The level ended during the cutscene: the result panel stays; a continue resumes the mission
    // (the continue restarts the clock itself).
    co_await ft::waitUntil([] { return !gameController::GamePlayOver; });
  } else if (clockRan && timeController::instance) {
    timeController::instance->start_ = true;
  }
  // Cleared before the callback, which may itself call playCutscene; otherwise that call would be
  // refused.
  playing_ = false;
  if (callback) callback();
  onCutsceneEnd.invoke();
}

FT_COMPONENT(cutsceneController) {
  t.staticField("instance", &cutsceneController::instance);
  t.field("cam", &cutsceneController::cam);
  t.field("index", &cutsceneController::index);
  t.field("levelsObjects", &cutsceneController::levelsObjects);
  t.field("clevel", &cutsceneController::clevel);
  t.field("tempTrans", &cutsceneController::tempTrans);
  t.field("skipButton", &cutsceneController::skipButton);
  t.field("length", &cutsceneController::length);
  t.field("onCutsceneEnd", &cutsceneController::onCutsceneEnd);
  t.field("hideDuring", &cutsceneController::hideDuring);
  t.property<bool>(
      "playing", [](const cutsceneController& c) { return c.playing(); }, nullptr);
  t.method("cutsceneAvailable", &cutsceneController::cutsceneAvailable);
  t.method("skipCutscene", &cutsceneController::skipCutscene);
  t.method("playNext", &cutsceneController::playNext);
}

}  // namespace game
