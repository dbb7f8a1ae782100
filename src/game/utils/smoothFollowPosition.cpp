/*
 * Follows the target in late update, with x and z locked to it and only the height eased. The
 * rotation is set once, in takeUp, which runs before the first follow step.
 */
#include "game/utils/smoothFollowPosition.h"

#include <algorithm>

#include "platform/world.h"

namespace game {

void smoothFollowPosition::takeUp() {
  const glm::vec3 e = transform().eulerAngles();
  // Only yaw is copied; the object's own pitch and roll stay.
  transform().setEulerAngles({e.x, target->eulerAngles().y, e.z});
  transform().setPosition(target->position());
  takenUp_ = true;
}

void smoothFollowPosition::start() {
  if (target) takeUp();
}

void smoothFollowPosition::lateUpdate() {
  if (!target) return;
  if (!takenUp_) takeUp();
  const glm::vec3 goal = target->position();
  // The clamp keeps a long frame from overshooting the goal: damping 2 over 0.1 s closes 0.2 of
  // the gap.
  const float k = std::clamp(heightDamping * ft::Time::deltaTime(), 0.0f, 1.0f);
  const float y = transform().position().y + (goal.y + height - transform().position().y) * k;
  transform().setPosition({goal.x, y, goal.z - distance});
}

FT_COMPONENT(smoothFollowPosition) {
  t.field("target", &smoothFollowPosition::target);
  t.field("distance", &smoothFollowPosition::distance);
  t.field("height", &smoothFollowPosition::height);
  t.field("heightDamping", &smoothFollowPosition::heightDamping);
}

}  // namespace game
