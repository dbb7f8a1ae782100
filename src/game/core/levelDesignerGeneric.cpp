/*
 * Holds the per-level records and runs the level's counters: coins, diamonds and five kinds of
 * destroyed targets. On start it looks up the stored level's record, starts the timer if the
 * record asks for it, and copies the record to THIS1, whose cAttr holds the targets. Each
 * functionCurrentGame() call then raises a count in currentCATTR, redraws the scores and compares
 * the counts with those targets to pass the level. Kinds run from 1 to 5 throughout, while the
 * score displays are children numbered from 0.
 */
#include "game/core/levelDesignerGeneric.h"

#include "game/core/gameController.h"
#include "game/core/playerPrefz.h"
#include "game/core/statics_.h"
#include "game/core/timeController.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace game {

ft::Ref<levelDesignerGeneric> levelDesignerGeneric::instance;

// Maps a kind number to its counter so that callers can loop over kinds or increment one in place.
// The numbering must match the order of the children under sp_scores. An unknown kind gives null,
// which count() reads as 0.
int* flashThings::ofKind(int kind) {
  switch (kind) {
    case 1:
      return &cars;
    case 2:
      return &buses;
    case 3:
      return &trucks;
    case 4:
      return &robots;
    case 5:
      return &enemyVehicles;
    default:
      return nullptr;
  }
}

int flashThings::count(int kind) const {
  // The cast only serves to reuse the non-const ofKind(); nothing is written through the pointer.
  int* p = const_cast<flashThings*>(this)->ofKind(kind);
  return p ? *p : 0;
}

void levelDesignerGeneric::awake() {
  // The first instance keeps the role. A second one only logs, and start() checks the same pointer
  // so that it cannot start the timer or fill in scores either.
  if (instance && instance.get() != this) {
    ft::log::error("other G.O too!");
    return;
  }
  instance = this;
  // The test level is written to the stored level here in awake, ahead of start(), which reads it
  // back.
  if (zTestingOpt) playerPrefz::setCurrentLevel(1, zTestingOpt_i);
}

void levelDesignerGeneric::onDestroy() {
  if (instance.get() == this) instance.reset();
}

// Levels count from 1, so level 1 is levelData[0]. The result points into the vector and holds
// only until levelData is resized; null means there is no such level.
const ld_data* levelDesignerGeneric::record(int level) const {
  if (level < 1 || level > static_cast<int>(levelData.size())) return nullptr;
  return &levelData[level - 1];
}

void levelDesignerGeneric::start() {
  if (instance.get() != this) return;
  levelNo = playerPrefz::getCurrentLevel(1);
  ft::log::info("levNo:  {}", levelNo);
  // In other modes levelNo is still set, but THIS1 keeps its old contents and neither the timer
  // nor the scores are started.
  if (statics_::MODE != 1) return;
  const ld_data* r = record(levelNo);
  if (!r) {
    ft::log::error("levelDesignerGeneric: level {} has no level data ({} records)", levelNo,
                   levelData.size());
    return;
  }
  if (r->useTime && timeController::instance)
    timeController::instance->startTimerLevel(static_cast<float>(r->time + increaseExtraTime));
  // THIS1 has to be filled before checkSpecs(), because the sp_first() call inside it takes the
  // targets from THIS1 and not from its argument.
  THIS1 = *r;
  checkSpecs(*r);
}

// Returns a copy, or a default record when levelNo has none, so a caller cannot tell the two apart
// by the result alone.
ld_data levelDesignerGeneric::getCurrentInfo() const {
  const ld_data* r = record(levelNo);
  return r ? *r : ld_data{};
}

// The text sits on the display's first child, not on the display itself. A missing display, child
// or text component is passed over silently.
void levelDesignerGeneric::showOn(const ft::Ref<ft::GameObject>& display, const std::string& text) {
  if (!display || display->transform().childCount() == 0) return;
  if (auto* t = display->transform().child(0)->gameObject().getComponent<ft::Text>()) t->setText(text);
}

ft::Transform* levelDesignerGeneric::scoreDisplay(int kindIndex) const {
  if (!sp_scores || kindIndex < 0 || static_cast<std::size_t>(kindIndex) >= sp_scores->childCount())
    return nullptr;
  return sp_scores->child(static_cast<std::size_t>(kindIndex));
}

// Counts one destroyed object of kind i and passes the level once every target is met. An unknown
// kind adds nothing, yet the scores and the check still run.
void levelDesignerGeneric::functionCurrentGame(int i) {
  if (int* count = currentCATTR.ofKind(i)) ++*count;
  sp_first();
  // A level without any destruction target is not a destruction level: destroying things there
  // must not end it.
  if (!THIS1.cAttr.anyAbove0()) return;
  // One kind short of its target is enough to stop. With targets of 2 cars and 1 truck, counts of
  // 2 and 0 return at kind 3; the next truck lets the loop finish. Kinds without a target compare
  // against 0 and never block.
  for (int kind = 1; kind <= 5; ++kind)
    if (currentCATTR.count(kind) < THIS1.cAttr.count(kind)) return;
  ft::log::info("{}", statics_::MODE);
  if (statics_::MODE == 1 && gameController::instance) gameController::instance->LevelPassed_delay(1.1f);
}

// Only switches on the displays of kinds that have a target; the others keep the state they had in
// the scene.
void levelDesignerGeneric::checkSpecs(const ld_data& ld) {
  for (int kind = 1; kind <= 5; ++kind)
    if (ld.cAttr.count(kind) > 0)
      if (ft::Transform* d = scoreDisplay(kind - 1)) d->gameObject().setActive(true);
  sp_first();
}

// Writes "done/target" for each kind that has a display, including those without a target, which
// would read "0/0" while nothing is counted.
void levelDesignerGeneric::sp_first() {
  for (int kind = 1; kind <= 5; ++kind) {
    ft::Transform* d = scoreDisplay(kind - 1);
    if (!d || d->childCount() == 0) continue;
    if (auto* t = d->child(0)->gameObject().getComponent<ft::Text>())
      t->setText(std::to_string(currentCATTR.count(kind)) + "/" + std::to_string(THIS1.cAttr.count(kind)));
  }
}

void levelDesignerGeneric::increaseCoins() {
  ++currentCoins;
  setPC(currentCoins);
}

void levelDesignerGeneric::increaseDiamonds() {
  ++currentDiamonds;
  setDiamond(currentDiamonds);
}

// Raises the count without redrawing; CoinsUI shows the new number at the next increaseCoins().
void levelDesignerGeneric::increaseCoins2() {
  ++currentCoins;
}

void levelDesignerGeneric::increaseDiamonds2() {
  ++currentDiamonds;
  setDiamond2(currentDiamonds);
}

void levelDesignerGeneric::setPC(int a) {
  showOn(CoinsUI, std::to_string(a) + "/" + std::to_string(svPC));
}
void levelDesignerGeneric::setDiamond(int a) {
  showOn(DiamondsUI, std::to_string(a) + "/" + std::to_string(svB));
}

// The total is stored first because the one-argument setPC() prints it: setPC(3, 10) shows "3/10".
// currentCoins is not changed, so the next increaseCoins() shows its own count over 10.
void levelDesignerGeneric::setPC(int a, int b) {
  svPC = b;
  setPC(a);
}

void levelDesignerGeneric::setDiamond(int a, int b) {
  svB = b;
  setDiamond(a);
}

// Shows the bare number, for displays without a total; svPC is neither read nor changed.
void levelDesignerGeneric::setPC2(int a) {
  showOn(CoinsUI, std::to_string(a));
}
void levelDesignerGeneric::setDiamond2(int a) {
  showOn(DiamondsUI, std::to_string(a));
}

void levelDesignerGeneric::additional1() {
  if (CoinsUI) CoinsUI->setActive(false);
  if (DiamondsUI) DiamondsUI->setActive(false);
  // Reads the stored level directly instead of levelNo, so it does not depend on start() having
  // run. Without a record the time display is hidden.
  const ld_data* r = record(playerPrefz::getCurrentLevel(1));
  if (TimeUI) TimeUI->setActive(r && r->useTime);
}

FT_RECORD(flashThings) {
  t.field("cars", &flashThings::cars);
  t.field("buses", &flashThings::buses);
  t.field("trucks", &flashThings::trucks);
  t.field("robots", &flashThings::robots);
  t.field("enemyVehicles", &flashThings::enemyVehicles);
}

FT_RECORD(ld_data) {
  t.field("useTime", &ld_data::useTime);
  t.field("time", &ld_data::time);
  t.field("health", &ld_data::health);
  t.field("speed", &ld_data::speed);
  t.field("cAttr", &ld_data::cAttr);
}

FT_COMPONENT(levelDesignerGeneric) {
  t.staticField("instance", &levelDesignerGeneric::instance);
  t.runtimeField("currentCoins", &levelDesignerGeneric::currentCoins);
  t.runtimeField("currentDiamonds", &levelDesignerGeneric::currentDiamonds);
  t.field("levelData", &levelDesignerGeneric::levelData);
  t.runtimeField("levelNo", &levelDesignerGeneric::levelNo);
  t.field("zTestingOpt", &levelDesignerGeneric::zTestingOpt);
  t.field("zTestingOpt_i", &levelDesignerGeneric::zTestingOpt_i);
  t.field("CoinsUI", &levelDesignerGeneric::CoinsUI);
  t.field("DiamondsUI", &levelDesignerGeneric::DiamondsUI);
  t.field("TimeUI", &levelDesignerGeneric::TimeUI);
  t.field("increaseExtraTime", &levelDesignerGeneric::increaseExtraTime);
  t.field("sp_scores", &levelDesignerGeneric::sp_scores);
  t.runtimeField("THIS1", &levelDesignerGeneric::THIS1);
  t.field("svPC", &levelDesignerGeneric::svPC);
  t.field("svB", &levelDesignerGeneric::svB);
  t.runtimeField("currentCATTR", &levelDesignerGeneric::currentCATTR);
  t.method("functionCurrentGame", &levelDesignerGeneric::functionCurrentGame);
  t.method("sp_first", &levelDesignerGeneric::sp_first);
  t.method("increaseCoins", &levelDesignerGeneric::increaseCoins);
  t.method("increaseDiamonds", &levelDesignerGeneric::increaseDiamonds);
  t.method("increaseCoins2", &levelDesignerGeneric::increaseCoins2);
  t.method("increaseDiamonds2", &levelDesignerGeneric::increaseDiamonds2);
  // setPC and setDiamond are overloaded, so the cast is needed to pick the one-argument version;
  // the two-argument ones are not registered.
  t.method("setPC", static_cast<void (levelDesignerGeneric::*)(int)>(&levelDesignerGeneric::setPC));
  t.method("setDiamond", static_cast<void (levelDesignerGeneric::*)(int)>(&levelDesignerGeneric::setDiamond));
  t.method("setPC2", &levelDesignerGeneric::setPC2);
  t.method("setDiamond2", &levelDesignerGeneric::setDiamond2);
  t.method("additional1", &levelDesignerGeneric::additional1);
  t.method("Update1", &levelDesignerGeneric::Update1);
  t.method("checkGame", &levelDesignerGeneric::checkGame);
}

}  // namespace game
