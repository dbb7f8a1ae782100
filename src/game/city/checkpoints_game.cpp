/*
 * Drives the garbage run as a small state machine. inTrigger takes a contact with the checkpoint
 * in play, sets `busy_`, holds the truck and starts the pick-up or delivery sequence. That
 * sequence swaps the checkpoints and the arrow, sets up the next goal, and only then clears
 * `busy_` and releases the truck. `mode` decides whether a pick-up pays directly or leads to a
 * delivery, and `state` says which checkpoint counts. Bins, pay and extra time all come from one
 * random generator.
 */
#include "game/city/checkpoints_game.h"

#include "game/core/gameController.h"
#include "game/core/playerPrefz.h"
#include "game/core/timeController.h"
#include "game/player/controller_kit_qdk.h"
#include "game/player/lookAtScript.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

// These statics outlive a run, so awake() sets all three again for the new one.
ft::Ref<checkpoints_game> checkpoints_game::instance;
int checkpoints_game::mode = 2;
int checkpoints_game::state = 1;

namespace {
constexpr float kPickUpHold = 4.0f;
constexpr float kDeliveryHold = 2.5f;
constexpr float kNoticeSeconds = 2.5f;
constexpr int kBinsPerRound = 30;

void show(const ft::Ref<ft::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}
void show(const ft::Ref<ft::Transform>& t, bool on) {
  if (t) t->gameObject().setActive(on);
}
// The flag goes straight through: false holds the truck, true lets it drive.
void holdTruck(bool release) {
  if (controller_kit_qdk::instance) controller_kit_qdk::instance->carActive(release);
}
}  // namespace

void checkpoints_game::awake() {
  // Counts levels from the run's first one: with firstLevel 6, level 6 gives mode 1 and level 7
  // gives mode 2.
  mode = playerPrefz::getCurrentLevel(1) - firstLevel + 1;
  refreshCash();
  if (instance && instance.get() != this)
    ft::log::error("checkpoints_game: a second run on {} replaces {}", gameObject().path(),
                   instance->gameObject().path());
  instance = this;
  state = 1;
}

void checkpoints_game::onDestroy() {
  // A run that has already been replaced must not clear its successor's entry.
  if (instance.get() == this) instance.reset();
}

void checkpoints_game::start() {
  startSequence(startRun());
}

ft::Sequence checkpoints_game::startRun() {
  show(checkPoint2, false);
  show(hud, true);
  show(Arrow, true);
  if (scoreText) scoreText->setText(std::to_string(score));
  // The bins must be listed before targetNext() draws from them, and a fixed randomSeed has to be
  // in place before that draw.
  getPrimaryPoints();
  setTime();
  co_await ft::wait(0.3);
  targetNext();
  lookThat(checkPoint1.get());
}

void checkpoints_game::getPrimaryPoints() {
  allBins.clear();
  for (ft::GameObject* o : world().findGameObjectsWithTag("dustbin")) {
    allBins.push_back({&o->transform(), false});
    o->setActive(false);
  }
  if (allBins.empty()) ft::log::error("checkpoints_game: no object tagged 'dustbin' in the scene");
}

// Modes 1 and 2 start the timer with 180 and 220; in another mode this call leaves it as it is.
void checkpoints_game::setTime() {
  if (!timeController::instance) return;
  if (mode == 1)
    timeController::instance->startTimerLevel(180.0f);
  else if (mode == 2)
    timeController::instance->startTimerLevel(220.0f);
}

// The generator is seeded on the first draw, so changing randomSeed later has no effect. Bins, pay
// and extra time share it, so one added or removed draw shifts every later result of a seeded run.
int checkpoints_game::draw(int lo, int hi) {
  if (!seeded_) {
    rng_.seed(randomSeed != 0 ? static_cast<unsigned>(randomSeed) : ft::randomSeed());
    seeded_ = true;
  }
  return std::uniform_int_distribution<int>(lo, hi)(rng_);
}

// Returns -1 when there are no bins. With 12 bins it gives 0 to 11, and the same bin may come up
// twice in a row.
int checkpoints_game::getRandomDustbin() {
  if (allBins.empty()) return -1;
  return draw(0, static_cast<int>(allBins.size()) - 1);
}

glm::vec3 checkpoints_game::checkpointBeside(const ft::Transform& bin) {
  // With right along +x and forward along +z, a bin at (10, 0, 20) puts the checkpoint at (15, 0,
  // 21.2).
  return bin.position() + 5.0f * bin.right() + 1.2f * bin.forward();
}

// Without bins, the current bin and the checkpoint stay as they were. Hiding the previous bin is
// left to pickUp().
void checkpoints_game::targetNext() {
  const int i = getRandomDustbin();
  if (i < 0) return;
  currentBin = allBins[static_cast<std::size_t>(i)];
  if (!currentBin.db) return;
  currentBin.db->gameObject().setActive(true);
  if (checkPoint1) checkPoint1->setPosition(checkpointBeside(*currentBin.db));
}

void checkpoints_game::trueAllBins() {
  for (auto& b : allBins)
    if (b.db) b.db->gameObject().setActive(true);
}

void checkpoints_game::lookThat(ft::Transform* trans) {
  // The arrow is optional: without it, its first child or the lookAtScript there, nothing happens.
  if (!Arrow || Arrow->transform().childCount() == 0) return;
  if (auto* aim = Arrow->transform().child(0)->gameObject().getComponent<lookAtScript>()) aim->target = trans;
}

void checkpoints_game::inTrigger() {
  // One arrival per visible checkpoint: contacts while the truck is held, after the level ended, or
  // of the checkpoint not in play are not arrivals.
  if (busy_ || gameController::GamePlayOver) return;
  const ft::Ref<ft::Transform>& live = state == 1 ? checkPoint1 : checkPoint2;
  if (!live || !live->gameObject().activeInHierarchy()) return;
  // Set before the sequence starts, so further contacts during the hold are turned away; the
  // sequence clears it at its end.
  busy_ = true;
  holdTruck(false);
  startSequence(state == 1 ? pickUp() : delivery());
}

ft::Sequence checkpoints_game::pickUp() {
  score += 1;
  // At 30, 60 and so on every bin is shown. This has to come before the next line, or the bin just
  // emptied would reappear.
  if (score % kBinsPerRound == 0) trueAllBins();
  if (currentBin.db) currentBin.db->gameObject().setActive(false);
  show(checkPoint1, false);
  show(Arrow, false);
  show(animTruck, true);
  co_await ft::wait(kPickUpHold);
  show(animTruck, false);
  show(Arrow, true);
  if (mode == 1) {
    // The checkpoint is moved while hidden, so it does not show at the old bin. The arrow needs no
    // new target, as it already follows this same transform.
    targetNext();
    show(checkPoint1, true);
    addCash(50);
  } else {
    // No pay yet: delivery() pays for the load. The score text is set here because addCash(),
    // which otherwise refreshes it, is not called.
    state = 2;
    show(checkPoint2, true);
    lookThat(checkPoint2.get());
    if (scoreText) scoreText->setText(std::to_string(score));
  }
  busy_ = false;
  holdTruck(true);
}

ft::Sequence checkpoints_game::delivery() {
  show(checkPoint2, false);
  show(Arrow, false);
  co_await ft::wait(kDeliveryHold);
  targetNext();
  show(Arrow, true);
  show(checkPoint1, true);
  lookThat(checkPoint1.get());
  // The state changes before `busy_` clears, so the next accepted contact is judged as a pick-up.
  state = 1;
  busy_ = false;
  holdTruck(true);
  addCash(100);
  extraTimeFunc();
}

void checkpoints_game::addCash(int maxValue) {
  if (scoreText) scoreText->setText(std::to_string(score));
  // maxValue itself is not reached: 50 pays 20 to 49 and 100 pays 20 to 99. A value of 20 or less
  // pays exactly 20.
  const int paid = maxValue > 20 ? draw(20, maxValue - 1) : 20;
  playerPrefz::setCash(playerPrefz::getCash() + paid);
  earned += paid;
  refreshCash();
}

void checkpoints_game::refreshCash() {
  if (cashText) cashText->setText(std::to_string(playerPrefz::getCash()) + "$");
}

void checkpoints_game::extraTimeFunc() {
  if (timeController::instance) timeController::instance->addTime(static_cast<float>(draw(9, 13)));
  show(ExtraTimeText, true);
  // Drops a pending hide from an earlier notice, which would otherwise cut this one short.
  cancelInvoke("extraTimeFalse");
  invoke("extraTimeFalse", kNoticeSeconds);
}

void checkpoints_game::extraTimeFalse() {
  show(ExtraTimeText, false);
}

FT_COMPONENT(checkpoints_game) {
  t.staticField("instance", &checkpoints_game::instance);
  t.staticField("mode", &checkpoints_game::mode);
  t.staticField("state", &checkpoints_game::state);
  t.field("primary", &checkpoints_game::primary);
  t.field("checkPoint1", &checkpoints_game::checkPoint1);
  t.field("checkPoint2", &checkpoints_game::checkPoint2);
  t.field("scoreText", &checkpoints_game::scoreText);
  t.field("ExtraTimeText", &checkpoints_game::ExtraTimeText);
  t.field("cashText", &checkpoints_game::cashText);
  t.field("allBins", &checkpoints_game::allBins);
  t.field("currentBin", &checkpoints_game::currentBin);
  t.field("Arrow", &checkpoints_game::Arrow);
  t.field("animTruck", &checkpoints_game::animTruck);
  t.field("score", &checkpoints_game::score);
  t.runtimeField("earned", &checkpoints_game::earned);
  t.field("firstLevel", &checkpoints_game::firstLevel);
  t.field("hud", &checkpoints_game::hud);
  t.field("randomSeed", &checkpoints_game::randomSeed);
  // Given a getter only, as `busy_` is changed just by inTrigger() and the two sequences.
  t.property<bool>(
      "busy", [](const checkpoints_game& c) { return c.busy(); }, nullptr);
  t.method("inTrigger", &checkpoints_game::inTrigger);
  t.method("lookThat", &checkpoints_game::lookThat);
  t.method("extraTimeFunc", &checkpoints_game::extraTimeFunc);
  t.method("extraTimeFalse", &checkpoints_game::extraTimeFalse);
  t.method("addCash", &checkpoints_game::addCash);
  t.method("targetNext", &checkpoints_game::targetNext);
  t.method("getRandomDustbin", &checkpoints_game::getRandomDustbin);
  t.method("getPrimaryPoints", &checkpoints_game::getPrimaryPoints);
  t.method("trueAllBins", &checkpoints_game::trueAllBins);
  t.method("setTime", &checkpoints_game::setTime);
}

}  // namespace game
