// An orbit camera for showing a model (the selection screens' vehicles): it turns slowly by itself,
// can be dragged round with the pointer and zoomed with the scroll wheel, and keeps its pitch and
// distance inside limits.
#pragma once

#include "platform/object.h"
#include "platform/physics.h"

namespace game {

class DragMouseOrbitAutomated : public ft::Component {
 public:
  ft::Ref<ft::Transform> target;
  float distance = 5.0f;
  float xSpeed = 120.0f;
  float ySpeed = 120.0f;
  float yMinLimit = -20.0f;
  float yMaxLimit = 80.0f;
  float distanceMin = 0.5f;
  float distanceMax = 15.0f;
  float smoothTime = 2.0f;
  ft::LayerMask Layermask{0u};  // what blocks the view
  float rotationYAxis = 0.0f;   // yaw
  float rotationXAxis = 0.0f;   // pitch
  float velocityX = 0.0f;
  float velocityY = 0.0f;
  bool isAuomated = true;
  bool dragging = false;

  void start() override;
  void lateUpdate() override;

  // The pitch brought once into -360..360 and clamped to the limits.
  static float clampAngle(float angle, float min, float max);
};

}  // namespace game
