// The on-foot camera: it keeps a fixed heading (the target's yaw when it starts) and stands
// `distance` back along the world's forward axis from the walker, its height easing toward the
// walker's height plus `height`.
#pragma once

#include "platform/object.h"

namespace game {

class smoothFollowPosition : public ft::Component {
 public:
  ft::Ref<ft::Transform> target;
  float distance = 6.0f;
  float height = 5.0f;
  float heightDamping = 2.0f;

  void start() override;
  void lateUpdate() override;

 private:
  // Turns to the target's yaw and moves onto it, once: at start, or when a target is first given
  // later (the walker rosters hand the camera its walker after the scene started).
  void takeUp();
  bool takenUp_ = false;
};

}  // namespace game
