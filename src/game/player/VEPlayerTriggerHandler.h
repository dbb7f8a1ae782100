// Doors for the walker: a short probe ahead of the walker finds a door on the door layers and
// swings it open to 80 degrees of yaw; one door at a time. Scene wiring may close a door again a
// few seconds later.
#pragma once

#include "platform/object.h"
#include "platform/physics.h"

namespace game {

class VEPlayerTriggerHandler : public ft::Component {
 public:
  static ft::Ref<VEPlayerTriggerHandler> instance;

  float SmoothRotation = 1.0f;          // speed factor of the closing swing
  glm::vec3 startAngle{0.0f};           // closed pose of the door being opened (yaw 0)
  glm::vec3 openAngle{0.0f};            // open pose (yaw 80)
  ft::Ref<ft::Transform> doorOBJ;       // the door being swung open
  bool localBool = false;               // an opening swing runs
  bool directionBool = true;            // swing toward startAngle instead of openAngle
  bool opendoorCALL = true;             // a new door may be opened
  ft::LayerMask layerD{0u};             // layers on which doors are found
  ft::Ref<ft::Transform> currentDoorZ;  // the door found by this frame's probe
  float raydiex = 0.6f;                 // probe radius, metres
  glm::vec3 storeR{0.0f};               // the door's local Euler angles when its opening began
  ft::Ref<ft::Transform> tempDr;        // door of a pending closing swing
  glm::vec3 tempVR{0.0f};               // the pose it returns to
  float doorLerp = 0.0f;                // opening progress
  bool bClose = false;                  // a closing swing runs
  float timeClose = 0.0f;               // time spent in the closing swing

  void awake() override;
  void onDestroy() override;
  void update() override;

  // Remembers `door` and the pose its opening began from, and closes it 5.5 seconds later.
  void recover_1(ft::Transform* door);
  void recover_2();

 private:
  void openingStep();
  void closingStep();
  void tryOpen();
};

}  // namespace game
