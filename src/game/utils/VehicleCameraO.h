// The earlier chase camera: a fixed pitch, no preset views, the same fixed viewpoints as the
// current chase camera. C steps the viewpoints and R restarts the scene (a development shortcut).
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/physics.h"

namespace game {

class VehicleCameraO : public ft::Component {
 public:
  ft::Ref<ft::Transform> target;
  float smooth = 0.3f;
  float rotationSmooth = 1.4f;
  float distance = 5.0f;
  float height = 1.0f;
  float Angle = 20.0f;  // pitch, degrees
  float yRotation = 0.0f;
  std::vector<ft::Ref<ft::Transform>> cameraSwitchView;
  ft::LayerMask lineOfSightMask{0u};
  float yVelocity = 0.0f;
  float xVelocity = 0.0f;
  int Switch = 0;
  int lvlNo = 0;
  int vehicleNo = 0;  // the stored "VehicleNo"

  void start() override;
  void lateUpdate() override;
  void CameraSwitch();
};

}  // namespace game
