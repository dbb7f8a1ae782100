/*
 * Writes a clamped field of view to a camera in the late step, leaving perspective itself
 * unchanged.
 */
#include "game/utils/cameraSpeedEffect.h"

#include "platform/reflect.h"

#include <algorithm>

namespace game {

void cameraSpeedEffect::awake() {
  if (!cam) cam = getComponent<ft::Camera>();
}

void cameraSpeedEffect::lateUpdate() {
  // Raising the upper limit to at least minPers keeps std::clamp defined: limits 60 and 50 give
  // 60.
  if (cam) cam->fieldOfView = std::clamp(perspective, minPers, std::max(minPers, maxPers));
}

FT_COMPONENT(cameraSpeedEffect) {
  t.field("target", &cameraSpeedEffect::target);
  t.field("minPers", &cameraSpeedEffect::minPers);
  t.field("maxPers", &cameraSpeedEffect::maxPers);
  t.field("perspective", &cameraSpeedEffect::perspective);
  t.field("speedRate", &cameraSpeedEffect::speedRate);
  t.field("cam", &cameraSpeedEffect::cam);
}

}  // namespace game
