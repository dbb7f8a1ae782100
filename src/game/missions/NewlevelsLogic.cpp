/*
 * Runs the new-town route as a counter over the children of one transform. TransportLevel calls
 * NewLevelStart() when the level begins and TriggerOfNewLevels() for each trigger after that,
 * which moves the marker on or, past the last point, passes the level. On the tenth and nineteenth
 * triggers this class may in turn ask TransportLevel for the loading or unloading cutscene, so the
 * two objects call each other.
 */
#include "game/missions/NewlevelsLogic.h"

#include "game/core/gameController.h"
#include "game/core/playerPrefz.h"
#include "game/missions/FGLevel.h"
#include "game/missions/TransportLevel.h"
#include "game/player/lookAtScript.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

ft::Ref<NewlevelsLogic> NewlevelsLogic::instance;

namespace {
// TransportLevel.cpp has its own copy of this test. The two must name the same levels, or triggers
// would be handed over for a level with no route chosen here.
bool newTownLevel(int level) {
  return level == 21 || level == 22;
}
}  // namespace

void NewlevelsLogic::start() {
  if (instance && instance.get() != this) {
    ft::log::info("NewlevelsLogic: {} replaces {}", gameObject().path(), instance->gameObject().path());
    // Destroys the older instance's whole game object, not just the component.
    ft::World::current().destroy(instance->gameObject());
  }
  instance = this;
  lvlno = playerPrefz::getCurrentLevel(1);
}

void NewlevelsLogic::onDestroy() {
  if (instance.get() == this) instance.reset();
}

void NewlevelsLogic::NewLevelStart() {
  ft::log::info("New Level Script Started");
  for (auto& o : Oldthings)
    if (o) o->setActive(false);
  if (NewArrow) NewArrow->setActive(true);
  if (newTownLevel(lvlno) && !CheckPoints.empty()) CurrentCheckpoint = CheckPoints[0];
  setCheckp();
  currentLevelData = getCurrentLevelData();
  if (lvlno == 21)
    setFarmTask("Go to new town, Bring bus to City area !");
  else if (lvlno == 22)
    setFarmTask("Go to new town, Bring Vehicle to City area !");
}

void NewlevelsLogic::setCheckp() {
  if (!ParticlesSystem || !CurrentCheckpoint) return;
  if (index < 0 || static_cast<std::size_t>(index) >= CurrentCheckpoint->childCount()) return;
  ft::Transform* point = CurrentCheckpoint->child(static_cast<std::size_t>(index));
  ParticlesSystem->setPosition(point->position());
  ParticlesSystem->setRotation(point->rotation());
  if (NewArrow)
    if (auto* aim = NewArrow->getComponentInChildren<lookAtScript>(true)) aim->target = point;
  ft::log::info("CheckPoitn Shown");
}

void NewlevelsLogic::TriggerOfNewLevels() {
  // Counting comes first, so index is the number of triggers so far and also the child to show
  // next. With 20 points the 19th trigger shows child 19 and the 20th passes the level; with no
  // route the first one does.
  index += 1;
  const int points = CurrentCheckpoint ? static_cast<int>(CurrentCheckpoint->childCount()) : 0;
  if (index < points) {
    setCheckp();
  } else {
    if (ParticlesSystem) ParticlesSystem->gameObject().setActive(false);
    if (gameController::instance) gameController::instance->LevelPassed(1.0f);
  }
  if (!newTownLevel(lvlno)) return;
  const FarmLevelCutscenes cut = FarmLevelCutscenes::ofLevel(lvlno);
  if (index == 10 && cut.PlayCutscene)
    StartingCutscene();
  else if (index == 19 && cut.PlayCutsceneOnlast)
    EndingCutscene();
}

void NewlevelsLogic::StartingCutscene() {
  if (transportLevel) transportLevel->PlayCut();
  if (!newTownLevel(lvlno)) return;
  // Levelthings is read by level, entry 0 for 21 and entry 1 for 22, and only the first object of
  // the entry is switched on. The swap with the record's Vehicle does not wait for the cutscene to
  // finish.
  const std::size_t entry = lvlno == 22 ? 1 : 0;
  if (entry < Levelthings.size() && !Levelthings[entry].lvlthings.empty() && Levelthings[entry].lvlthings[0])
    Levelthings[entry].lvlthings[0]->setActive(true);
  if (auto v = FarmLevelCutscenes::ofLevel(lvlno).Vehicle) v->setActive(false);
}

void NewlevelsLogic::EndingCutscene() {
  if (transportLevel) transportLevel->PlayCutLast();
}

FGLevel* NewlevelsLogic::getCurrentLevelData() {
  return FarmLevelCutscenes::ofLevel(lvlno).record;
}

FT_COMPONENT(NewlevelsLogic) {
  t.field("Oldthings", &NewlevelsLogic::Oldthings);
  t.field("NewArrow", &NewlevelsLogic::NewArrow);
  t.field("CheckPoints", &NewlevelsLogic::CheckPoints);
  t.field("CurrentCheckpoint", &NewlevelsLogic::CurrentCheckpoint);
  t.field("ParticlesSystem", &NewlevelsLogic::ParticlesSystem);
  t.staticField("instance", &NewlevelsLogic::instance);
  t.field("transportLevel", &NewlevelsLogic::transportLevel);
  t.field("currentLevelData", &NewlevelsLogic::currentLevelData);
  t.field("lvlno", &NewlevelsLogic::lvlno);
  t.field("Levelthings", &NewlevelsLogic::Levelthings);
  t.field("index", &NewlevelsLogic::index);
  t.method("NewLevelStart", &NewlevelsLogic::NewLevelStart);
  t.method("TriggerOfNewLevels", &NewlevelsLogic::TriggerOfNewLevels);
  t.method("setCheckp", &NewlevelsLogic::setCheckp);
  t.method("StartingCutscene", &NewlevelsLogic::StartingCutscene);
  t.method("EndingCutscene", &NewlevelsLogic::EndingCutscene);
}

}  // namespace game
