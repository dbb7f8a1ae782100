// Keeps a camera's field of view inside limits: the wanted view (`perspective`, widened by speed
// effects) is clamped to [minPers, maxPers] every frame.
#pragma once

#include "platform/object.h"
#include "platform/render.h"

namespace game {

class cameraSpeedEffect : public ft::Component {
 public:
  ft::Ref<ft::Transform> target;
  float minPers = 60.0f;
  float maxPers = 90.0f;
  float perspective = 60.0f;  // the wanted field of view, degrees
  float speedRate = 1.0f;
  ft::Ref<ft::Camera> cam;  // this object's camera when not set

  void awake() override;
  void lateUpdate() override;
};

}  // namespace game
