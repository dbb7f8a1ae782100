// The farming levels' start on foot: the farmer stands at the level's start pose with his follow
// camera and the walking controls, walks to the tractor and is swapped for it (there is no way back
// to walking in a farming level).
#pragma once

#include "platform/object.h"

namespace game {

class HumanoidPlayerController : public ft::Component {
 public:
  static ft::Ref<HumanoidPlayerController> instance;

  ft::Ref<ft::GameObject> humanoidCamera;  // the walker's follow camera (Camera + smoothFollowPosition)
  ft::Ref<ft::Transform> characters;       // its first child is the walker
  ft::Ref<ft::Transform> startPositions;   // child i: the start pose of level i + 1
  ft::Ref<ft::GameObject> currentPlayer;   // the walker (set at start)
  bool directStartTesting = false;         // skip the walk: into the tractor at once
  int levelIndex = 0;                      // current level number - 1

  void awake() override;
  void start() override;
  void onDestroy() override;

  void init_level();
  void setPosition();
  // Enters the tractor.
  void next();

  // True once the walker has been swapped for the tractor.
  bool inVehicle() const { return inVehicle_; }

 private:
  bool inVehicle_ = false;
};

}  // namespace game
