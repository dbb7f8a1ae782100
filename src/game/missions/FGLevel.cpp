/*
 * Tracks the level component that woke last and swaps its pair of scene objects, while the
 * registrations give reflection the names of the level record, the stage enum and the component.
 * Each swap tests its objects singly, so a level that has just one of them, or none, is handled
 * too.
 */
#include "game/missions/FGLevel.h"

#include "platform/reflect.h"

namespace game {

ft::Ref<FGLevel> FGLevel::instance;

void FGLevel::awake() {
  // The latest level to wake takes the pointer over from an earlier one, without destroying it.
  instance = this;
}

void FGLevel::onDestroy() {
  // An old level may be destroyed after a new one has woken; the test keeps it from clearing the
  // new one's pointer.
  if (instance.get() == this) instance.reset();
}

void FGLevel::beforeSelect() {
  if (after) after->setActive(false);
  if (before) before->setActive(true);
}

void FGLevel::afterselect() {
  if (before) before->setActive(false);
  if (after) after->setActive(true);
}

// The variable is not read, hence maybe_unused; it exists so that registerEnum runs during static
// initialisation. The names and numbers repeat childsN, where 2 has no entry, and must be changed
// together with it.
[[maybe_unused]] static const bool kChildsNNames = ft::registerEnum<childsN>({{"decay", 0},
                                                                              {"afterHarvest", 1},
                                                                              {"afterSpray", 3},
                                                                              {"afterWateringReady", 4},
                                                                              {"afterSeeding", 5},
                                                                              {"afterWateringReadyCorn", 6},
                                                                              {"afterSprayCorn", 7},
                                                                              {"disableAll", 100}});

FT_RECORD(level_data) {
  t.field("typeId", &level_data::typeId);
  t.field("desc", &level_data::desc);
  t.field("location", &level_data::location);
  t.field("thing", &level_data::thing);
  t.field("optCutCam", &level_data::optCutCam);
  t.field("useTime", &level_data::useTime);
  t.field("time", &level_data::time);
  t.field("startingField", &level_data::startingField);
  t.field("cornOpt", &level_data::cornOpt);
}

FT_COMPONENT(FGLevel) {
  t.staticField("instance", &FGLevel::instance);
  t.field("lData", &FGLevel::lData);
  t.field("Cutscne", &FGLevel::Cutscne);
  t.field("before", &FGLevel::before);
  t.field("after", &FGLevel::after);
  t.field("CutsceneTime", &FGLevel::CutsceneTime);
  t.field("PlayCutscene", &FGLevel::PlayCutscene);
  t.field("CutscneonDrop", &FGLevel::CutscneonDrop);
  t.field("CutscenedropTime", &FGLevel::CutscenedropTime);
  t.field("PlayCutsceneOnlast", &FGLevel::PlayCutsceneOnlast);
  t.field("Vehicle", &FGLevel::Vehicle);
  t.field("farmLand", &FGLevel::farmLand);
  t.field("piecesToWork", &FGLevel::piecesToWork);
  t.method("beforeSelect", &FGLevel::beforeSelect);
  t.method("afterselect", &FGLevel::afterselect);
}

}  // namespace game
