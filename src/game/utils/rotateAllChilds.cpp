/*
 * Counts updates in flg and, when the count is even, applies one shared turn to the direct
 * children, each about its own local axis.
 */
#include "game/utils/rotateAllChilds.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/reflect.h"

namespace game {

void rotateAllChilds::update() {
  if (++flg % 2 != 0) return;
  // A zero vector cannot be normalised.
  if (glm::dot(axis, axis) == 0.0f) return;
  // The axis length scales the angle: speed 2 with axis (0, 3, 0) turns 6 degrees.
  const glm::quat turn = glm::angleAxis(glm::radians(speed * glm::length(axis)), glm::normalize(axis));
  ft::Transform& t = transform();
  for (std::size_t i = 0; i < t.childCount(); ++i) {
    ft::Transform& c = *t.child(i);
    c.setLocalRotation(c.localRotation() * turn);
  }
}

FT_COMPONENT(rotateAllChilds) {
  t.field("speed", &rotateAllChilds::speed);
  t.field("flg", &rotateAllChilds::flg);
  t.field("axis", &rotateAllChilds::axis);
}

}  // namespace game
