// A chase camera that keeps its own rotation: it only places itself behind the vehicle along its
// own backward direction, at pivot height `heightX`, nearer when the view is blocked. Same keys and
// fixed viewpoints as the earlier chase camera.
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/physics.h"

namespace game {

class VehicleCameraExcludePR : public ft::Component {
 public:
  ft::Ref<ft::Transform> target;
  float rotationSmooth = 1.4f;
  float distance = 5.0f;
  float heightX = 1.0f;
  std::vector<ft::Ref<ft::Transform>> cameraSwitchView;
  ft::LayerMask lineOfSightMask{0u};
  int Switch = 0;
  int lvlNo = 0;
  int vehicleNo = 0;  // the stored "VehicleNo"

  void start() override;
  void lateUpdate() override;
  void CameraSwitch();
};

}  // namespace game
