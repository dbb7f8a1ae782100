/*
 * Drives the delivery levels as a count of checkpoint triggers. StartLevel() picks the route for
 * the goods type and places the marker; each triggered() then raises index, looks it up in
 * kLevelSteps for a cutscene or a change of goods, and moves the marker or passes the level.
 * Levels 21 and 22 leave that path early and go to NewlevelsLogic, which comes back through
 * PlayCut() and PlayCutLast(). The cutscenes run as sequences beside this flow, sharing
 * currentGoods and TurnOffGoods with it.
 */
#include "game/missions/TransportLevel.h"

#include <array>
#include <optional>

#include "game/core/gameController.h"
#include "game/core/playerPrefz.h"
#include "game/missions/FGLevel.h"
#include "game/missions/FarmingGameController.h"
#include "game/missions/NewlevelsLogic.h"
#include "game/player/bridgeUtils.h"
#include "game/player/controller_kit_qdk.h"
#include "platform/log.h"
#include "platform/reflect.h"

namespace game {

ft::Ref<TransportLevel> TransportLevel::instance;

namespace {

bool newTownLevel(int level) {
  return level == 21 || level == 22;
}
bool bringHomeLevel(int level) {
  return level == 23 || level == 24;
}

// A number with no matching child is ignored, so the parents need not hold the same number of
// goods.
void setShown(ft::Transform* parent, int t, bool shown) {
  if (!parent || t < 0 || static_cast<std::size_t>(t) >= parent->childCount()) return;
  parent->child(static_cast<std::size_t>(t))->gameObject().setActive(shown);
}

// What a delivery level does when the checkpoint count reaches `at`.
enum class StepAction { load, unload, hideGoods };
// The count is the one after the trigger has been added, so {18, 7} acts on the seventh trigger of
// level 18. A hideGoods row needs a task text, because levelStep() passes it on untested and a
// std::string cannot be built from nullptr.
struct LevelStep {
  int level;
  int at;
  StepAction action;
  const char* task;  // nullptr: the task text stays
  const char* log;
};

constexpr const char* kCutsceneLog = "Cutscene Playing ";
constexpr const char* kParkAgain = "Good Job! Now go back And Park your Tractor";
constexpr const char* kParkNice = "Nice! Go and Park your Tractor";

// The size is fixed: a sixteenth row fails to compile, and a row fewer leaves a zeroed entry, so
// change the number with the table.
constexpr std::array<LevelStep, 15> kLevelSteps{{
    {16, 10, StepAction::load, "Good Job! Now go and unload the cow in your form", kCutsceneLog},
    {16, 19, StepAction::unload, kParkNice, kCutsceneLog},
    {17, 1, StepAction::load, nullptr, kCutsceneLog},
    {17, 11, StepAction::unload, kParkAgain, kCutsceneLog},
    {18, 7, StepAction::hideGoods, kParkAgain, kCutsceneLog},
    {19, 10, StepAction::load, "Good Job! Now go and unload the Horse in your form", kCutsceneLog},
    {19, 19, StepAction::unload, kParkNice, kCutsceneLog},
    {20, 10, StepAction::load, "Good Job! Now go and unload the Oil Barrels in your form", "Barrel Uploaded"},
    {20, 19, StepAction::unload, kParkNice, "Barrel Downloaded"},
    {23, 1, StepAction::load, nullptr, kCutsceneLog},
    {23, 7, StepAction::unload, kParkAgain, kCutsceneLog},
    {24, 1, StepAction::load, nullptr, kCutsceneLog},
    {24, 7, StepAction::unload, kParkAgain, kCutsceneLog},
    {25, 10, StepAction::load, "Nice Work! Now Take these wood logs to HomeTown", kCutsceneLog},
    {25, 19, StepAction::unload, kParkAgain, kCutsceneLog},
}};

// carActive() takes the opposite sense, so the flag is inverted.
void freezeVehicle(bool frozen) {
  if (controller_kit_qdk::instance) controller_kit_qdk::instance->carActive(!frozen);
}

}  // namespace

// ---- the farm level's record ------------------------------------------------------------------

ft::Transform* FarmLevelCutscenes::levelParent() {
  // The farming controller's holders come first; the game controller's object is used only when
  // that controller or its levels_transform is missing.
  FarmingGameController* farming =
      bridgeUtils::instance ? bridgeUtils::instance->farmingContScr.get() : nullptr;
  if (farming && farming->levels_transform) return farming->levels_transform.get();
  if (gameController::instance && gameController::instance->levels_objs_toActive)
    return &gameController::instance->levels_objs_toActive->transform();
  return nullptr;
}

FarmLevelCutscenes FarmLevelCutscenes::ofLevel(int level) {
  FarmLevelCutscenes out;
  ft::Transform* parent = levelParent();
  if (!parent || level < 1 || static_cast<std::size_t>(level) > parent->childCount()) return out;
  FGLevel* rec = parent->child(static_cast<std::size_t>(level - 1))->gameObject().getComponent<FGLevel>();
  if (!rec) return out;
  out.record = rec;
  out.Cutscne = rec->Cutscne;
  out.CutsceneTime = rec->CutsceneTime;
  out.PlayCutscene = rec->PlayCutscene;
  out.CutscneonDrop = rec->CutscneonDrop;
  out.CutscenedropTime = rec->CutscenedropTime;
  out.PlayCutsceneOnlast = rec->PlayCutsceneOnlast;
  out.Vehicle = rec->Vehicle;
  return out;
}

void setFarmTask(const std::string& msg) {
  if (FarmingGameController* farming =
          bridgeUtils::instance ? bridgeUtils::instance->farmingContScr.get() : nullptr)
    farming->setMiniObjective(msg);
}

// ---- the delivery -----------------------------------------------------------------------------

void TransportLevel::awake() {
  // The first one to wake keeps the pointer; unlike in NewlevelsLogic, a second one neither
  // replaces it nor causes a destruction.
  if (!instance) instance = this;
}

void TransportLevel::onDestroy() {
  if (instance.get() == this) instance.reset();
}

void TransportLevel::start() {
  lvlno = playerPrefz::getCurrentLevel(1);
}

// Goods 3 and 7 share slot 5 on levels 23 and 24 and use slots 0 and 3 elsewhere, so the level
// must already be known. A missing or empty slot gives nullptr, and StartLevel() then keeps
// levelCPoints and logs an error.
ft::Transform* TransportLevel::routeFor(int typ, int level) const {
  auto extra = [&](std::size_t i) -> ft::Transform* {
    return i < ExtraCheckpoints.size() ? ExtraCheckpoints[i].get() : nullptr;
  };
  switch (typ) {
    case 3:
      return extra(bringHomeLevel(level) ? 5 : 0);
    case 4:
      return extra(1);
    case 5:
      return extra(2);
    case 6:
      return extra(4);
    case 7:
      return extra(bringHomeLevel(level) ? 5 : 3);
    case 8:
      return extra(6);
    default:
      return nullptr;  // 0, 1, 2 and others: the scene's default route
  }
}

// The number is a child index applied to GOODS and to each parent in goods alike, so type 4 means
// the fifth child in each.
void TransportLevel::showGoods(int t, bool shown) {
  setShown(GOODS.get(), t, shown);
  for (auto& g : goods) setShown(g.get(), t, shown);
}

void TransportLevel::StartLevel(int typ) {
  if (particles) particles->gameObject().setActive(true);
  currentGoods = typ;
  if (ft::Transform* route = routeFor(typ, lvlno))
    levelCPoints = route;
  else if (typ >= 3 && typ <= 8)
    ft::log::error("TransportLevel: no route for goods type {} on level {}; the default route stays", typ,
                   lvlno);
  if (newTownLevel(lvlno) && NewlevelsLogic::instance) NewlevelsLogic::instance->NewLevelStart();
  setCheckp();
  if (Trailer) Trailer->setActive(true);
  for (auto& t : trailors)
    if (t) t->setActive(true);
}

void TransportLevel::setCheckp() {
  if (!particles || !levelCPoints) return;
  if (index < 0 || static_cast<std::size_t>(index) >= levelCPoints->childCount()) return;
  ft::Transform* point = levelCPoints->child(static_cast<std::size_t>(index));
  particles->setPosition(point->position());
  particles->setRotation(point->rotation());
  ft::log::info("CheckPoitn Shown");
}

void TransportLevel::triggered() {
  const FarmLevelCutscenes cut = FarmLevelCutscenes::ofLevel(lvlno);
  currentLevelData = cut.record;
  if (newTownLevel(lvlno)) {
    if (NewlevelsLogic::instance) NewlevelsLogic::instance->TriggerOfNewLevels();
    return;
  }
  index += 1;
  ft::log::info("Trigger2 Triggered index:{}", index);
  // This precedes levelStep(), so a hideGoods row for the same count has the last word.
  if (index == enableGOODS && !TurnOffGoods) showGoods(currentGoods, true);
  levelStep(cut);
  // index now names the next child as well as the triggers so far: on a route of 20 points, the
  // 20th trigger finds 20 < 20 false and passes the level.
  const int points = levelCPoints ? static_cast<int>(levelCPoints->childCount()) : 0;
  if (index < points) {
    setCheckp();
  } else {
    if (particles) particles->gameObject().setActive(false);
    if (gameController::instance) gameController::instance->LevelPassed(1.0f);
  }
}

void TransportLevel::levelStep(const FarmLevelCutscenes& cut) {
  for (const LevelStep& s : kLevelSteps) {
    if (s.level != lvlno || s.at != index) continue;
    ft::log::info("{}", s.log);
    switch (s.action) {
      case StepAction::hideGoods:
        showGoods(currentGoods, false);
        setFarmTask(s.task);
        break;
      case StepAction::load:
        // With the flag off in the record, the goods and the task text stay as they are; only the
        // log line above has run.
        if (!cut.PlayCutscene) break;
        startSequence(loading(cut));
        if (s.task) setFarmTask(s.task);
        break;
      case StepAction::unload:
        if (!cut.PlayCutsceneOnlast) break;
        startSequence(unloading(cut));
        if (s.task) setFarmTask(s.task);
        break;
    }
  }
}

// Does not look at PlayCutscene; NewlevelsLogic tests it before the call.
void TransportLevel::PlayCut() {
  startSequence(loading(FarmLevelCutscenes::ofLevel(lvlno)));
}

void TransportLevel::PlayCutLast() {
  startSequence(unloading(FarmLevelCutscenes::ofLevel(lvlno)));
}

// The record is taken by value because the body continues after the wait, when a caller's local,
// like the one in triggered(), is already gone; a reference would dangle.
ft::Sequence TransportLevel::loading(FarmLevelCutscenes cut) {
  if (cut.Cutscne) cut.Cutscne->setActive(true);
  freezeVehicle(true);
  co_await ft::wait(cut.CutsceneTime);
  freezeVehicle(false);
  // On levels 23 and 24 the cutscenes leave the goods alone. Elsewhere, clearing TurnOffGoods lets
  // triggered() show them at enableGOODS again.
  if (!bringHomeLevel(lvlno)) {
    TurnOffGoods = false;
    showGoods(currentGoods, true);
  }
  if (cut.Cutscne) cut.Cutscne->setActive(false);
}

ft::Sequence TransportLevel::unloading(FarmLevelCutscenes cut) {
  if (cut.CutscneonDrop) cut.CutscneonDrop->setActive(true);
  freezeVehicle(true);
  co_await ft::wait(cut.CutscenedropTime);
  freezeVehicle(false);
  if (!bringHomeLevel(lvlno)) {
    // Keeps triggered() from showing the goods again if enableGOODS is reached after the
    // unloading.
    TurnOffGoods = true;
    showGoods(currentGoods, false);
  }
  if (cut.CutscneonDrop) cut.CutscneonDrop->setActive(false);
}

// The loading() and unloading() sequences are left out; PlayCut() and PlayCutLast() are their
// registered entries.
FT_COMPONENT(TransportLevel) {
  t.staticField("instance", &TransportLevel::instance);
  t.field("levelCPoints", &TransportLevel::levelCPoints);
  t.field("particles", &TransportLevel::particles);
  t.field("GOODS", &TransportLevel::GOODS);
  t.field("currentGoods", &TransportLevel::currentGoods);
  t.field("index", &TransportLevel::index);
  t.field("TurnOffGoods", &TransportLevel::TurnOffGoods);
  t.field("enableGOODS", &TransportLevel::enableGOODS);
  t.field("Trailer", &TransportLevel::Trailer);
  t.field("trailors", &TransportLevel::trailors);
  t.field("goods", &TransportLevel::goods);
  t.field("ExtraCheckpoints", &TransportLevel::ExtraCheckpoints);
  t.field("Checkpointselect", &TransportLevel::Checkpointselect);
  t.field("currentLevelData", &TransportLevel::currentLevelData);
  t.field("lvlno", &TransportLevel::lvlno);
  t.method("StartLevel", &TransportLevel::StartLevel);
  t.method("triggered", &TransportLevel::triggered);
  t.method("setCheckp", &TransportLevel::setCheckp);
  t.method("PlayCut", &TransportLevel::PlayCut);
  t.method("PlayCutLast", &TransportLevel::PlayCutLast);
}

}  // namespace game
