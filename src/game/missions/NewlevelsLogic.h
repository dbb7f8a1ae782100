// The new-town route of levels 21 and 22: bring the bus (21) or another vehicle (22) from the new
// town to the city along the route's own points, with a visible marker and a direction arrow. The
// delivery component hands it the marker contacts of those levels and plays its cutscenes.
#pragma once

#include <vector>

#include "game/missions/LevelStruc.h"
#include "platform/object.h"

namespace game {

class FGLevel;
class TransportLevel;

class NewlevelsLogic : public ft::Component {
 public:
  std::vector<ft::Ref<ft::GameObject>> Oldthings;  // switched off when the run starts
  ft::Ref<ft::GameObject> NewArrow;                // the direction arrow (its lookAtScript aims)
  std::vector<ft::Ref<ft::Transform>> CheckPoints;
  ft::Ref<ft::Transform> CurrentCheckpoint;  // its children: the run's points in order
  ft::Ref<ft::Transform> ParticlesSystem;    // the visible checkpoint marker
  static ft::Ref<NewlevelsLogic> instance;
  ft::Ref<TransportLevel> transportLevel;
  ft::Ref<FGLevel> currentLevelData;
  int lvlno = 0;
  std::vector<LevelStruc> Levelthings;
  int index = 0;  // the next point

  void start() override;
  void onDestroy() override;

  void NewLevelStart();
  void TriggerOfNewLevels();
  void setCheckp();
  void StartingCutscene();
  void EndingCutscene();
  FGLevel* getCurrentLevelData();
};

}  // namespace game
