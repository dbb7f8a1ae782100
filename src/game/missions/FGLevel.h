// One farm level: its record (the job, the time limit, the stage the field starts at) and the
// cutscene objects of the delivery levels. The level holders under the farming controller's
// `levels_transform` carry one each; only the current level's is active.
#pragma once

#include <string>

#include "platform/object.h"

namespace game {

// The sub-object a field tile shows (its child index); disableAll shows none.
enum childsN {
  decay = 0,
  afterHarvest = 1,
  afterSpray = 3,
  afterWateringReady = 4,
  afterSeeding = 5,
  afterWateringReadyCorn = 6,
  afterSprayCorn = 7,
  disableAll = 100
};

struct level_data {
  int typeId = 0;  // the job and tool number, 1-based
  std::string desc;
  ft::Ref<ft::Transform> location;
  ft::Ref<ft::Transform> thing;
  ft::Ref<ft::Transform> optCutCam;
  bool useTime = false;
  int time = 0;
  childsN startingField = decay;
  bool cornOpt = false;
};

class FGLevel : public ft::Component {
 public:
  static ft::Ref<FGLevel> instance;

  level_data lData;
  ft::Ref<ft::GameObject> Cutscne;
  ft::Ref<ft::GameObject> before;
  ft::Ref<ft::GameObject> after;
  float CutsceneTime = 12.0f;
  bool PlayCutscene = false;
  ft::Ref<ft::GameObject> CutscneonDrop;
  float CutscenedropTime = 12.0f;
  bool PlayCutsceneOnlast = false;
  ft::Ref<ft::GameObject> Vehicle;
  // The level's own field (its children are the tiles); when set, the farming controller works it
  // in place of the scene's one.
  ft::Ref<ft::Transform> farmLand;
  // Tiles to work for the pass on this level (0: the tool's own count).
  int piecesToWork = 0;

  void awake() override;
  void onDestroy() override;

  // Hides `after` and shows `before` (a vehicle was made the driven one).
  void beforeSelect();
  // Hides `before` and shows `after` (an item was chosen on the selection screen).
  void afterselect();
};

}  // namespace game
