/*
 * Start takes the parent as target. Each late update then probes from the target along the
 * camera's backward direction and eases the camera toward the farthest free point; without a
 * parent nothing moves.
 */
#include "game/utils/wallDetcZ.h"

#include <algorithm>

#include "game/utils/cameraRig.h"
#include "platform/world.h"

namespace game {

void wallDetcZ::start() {
  target = transform().parent();
  // Only a camera sitting at the parent's origin gets pivot; one already placed keeps its
  // position.
  if (target && glm::length(transform().localPosition()) < 1e-6f) transform().setLocalPosition(pivot);
}

void wallDetcZ::lateUpdate() {
  if (!target) return;
  const glm::vec3 from = target->position();
  const glm::vec3 back = -transform().forward();
  const float free = camrig::blockedAt(from, back, distance, lineOfSightMask).value_or(distance);
  // With smooth 10, a 0.05 s frame closes half the gap, and frames of 0.1 s or more land on the
  // goal.
  const float k = std::clamp(smooth * ft::Time::deltaTime(), 0.0f, 1.0f);
  const glm::vec3 pos = transform().position();
  transform().setPosition(pos + (from + back * free - pos) * k);
}

FT_COMPONENT(wallDetcZ) {
  t.field("target", &wallDetcZ::target);
  t.field("pivot", &wallDetcZ::pivot);
  t.field("distance", &wallDetcZ::distance);
  t.field("smooth", &wallDetcZ::smooth);
  t.field("lineOfSightMask", &wallDetcZ::lineOfSightMask);
}

}  // namespace game
