// A camera on a child of its target that slides in along its own backward direction when a wall
// stands between it and the target, and back out when the wall is gone.
#pragma once

#include "platform/object.h"
#include "platform/physics.h"

namespace game {

class wallDetcZ : public ft::Component {
 public:
  ft::Ref<ft::Transform> target;  // the parent, taken when it starts
  glm::vec3 pivot{0.0f, 0.0f,
                  -2.0f};  // rest place in the parent's frame, taken when it starts at the parent's origin
  float distance = 5.0f;
  float smooth = 10.0f;
  ft::LayerMask lineOfSightMask{0u};

  void start() override;
  void lateUpdate() override;
};

}  // namespace game
