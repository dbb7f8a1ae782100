// A follow camera that trails its target: the yaw and the height catch up with damping, the camera
// stands `distance` behind along that yaw and looks at the target.
#pragma once

#include "platform/object.h"

namespace game {

class SmoothFollow : public ft::Component {
 public:
  ft::Ref<ft::Transform> target;
  float distance = 10.0f;
  float height = 5.0f;
  float heightDamping = 2.0f;
  float rotationDamping = 3.0f;

  void SetTarget(ft::Transform* tar) { target = tar; }
  void lateUpdate() override;
};

}  // namespace game
