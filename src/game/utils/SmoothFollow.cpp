/*
 * Places the camera behind its target in lateUpdate(), easing yaw and height separately before
 * turning to face it.
 */
#include "game/utils/SmoothFollow.h"

#include <algorithm>

#include "game/utils/cameraRig.h"
#include "platform/world.h"

namespace game {

void SmoothFollow::lateUpdate() {
  if (!target) return;
  ft::Transform& cam = transform();
  const float dt = ft::Time::deltaTime();
  const glm::vec3 goal = target->position();
  const float yaw = camrig::lerpAngle(cam.eulerAngles().y, target->eulerAngles().y, rotationDamping * dt);
  // The clamp stops a long frame from overshooting: damping 2 at 0.1 s closes 20% of the gap.
  const float y =
      cam.position().y + (goal.y + height - cam.position().y) * std::clamp(heightDamping * dt, 0.0f, 1.0f);
  glm::vec3 pos = goal - ft::quatFromEuler({0.0f, yaw, 0.0f}) * glm::vec3(0.0f, 0.0f, distance);
  pos.y = y;
  cam.setPosition(pos);
  // Comes after setPosition because the view direction depends on the new position.
  cam.lookAt(goal);
}

FT_COMPONENT(SmoothFollow) {
  t.field("target", &SmoothFollow::target);
  t.field("distance", &SmoothFollow::distance);
  t.field("height", &SmoothFollow::height);
  t.field("heightDamping", &SmoothFollow::heightDamping);
  t.field("rotationDamping", &SmoothFollow::rotationDamping);
  t.method("SetTarget", &SmoothFollow::SetTarget);
}

}  // namespace game
