// The records of a taxi level: one step (`flowSh`) and one start pose (`strPoses`).
#pragma once

#include "platform/object.h"

namespace game {

// One step of a taxi level: done on foot or driving, ended by reaching the marker or by other means.
struct flowSh {
  enum gstate { player = 0, car = 1 };
  enum taskType { trigger = 0, none = 1 };

  gstate plyState = player;
  int playerIndex = 0;  // the walker (player) or the vehicle (car) of the roster
  taskType tType = trigger;
  ft::Ref<ft::Transform> trigger_go;   // where the marker goes; its children are sub-points
  bool cutscenePlay = false;           // the level's next cutscene plays when the step ends
  bool disablePreviousPlayer = false;  // a car step hides every walker
  bool ogetCarTrigger = false;         // the walker marker goes to the car's door
  int oCarTriggerNumber = 0;           // the vehicle whose door is used
  ft::Ref<ft::GameObject> fare;        // who waits for this step's car: shown until the step has ended
};

// Where a walker or a vehicle of the roster stands when the level starts.
struct strPoses {
  int index = 0;
  flowSh::gstate state = flowSh::player;
  ft::Ref<ft::Transform> pos;
  bool activeInStart = true;  // vehicles only
};

}  // namespace game
