/*
 * Update turns the object by speed while a sequence begun at start flips the sign of that same
 * field.
 */
#include "game/utils/rotate_script.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/reflect.h"

namespace game {

void rotate_script::start() {
  // With zero or less no sequence starts, and the direction stays as set.
  if (rotationChange > 0) startSequence(reverse());
}

ft::Sequence rotate_script::reverse() {
  for (;;) {
    co_await ft::wait(rotationChange);
    speed = -speed;
  }
}

void rotate_script::update() {
  ft::Transform& t = transform();
  t.setLocalRotation(t.localRotation() * glm::angleAxis(glm::radians(speed), glm::vec3(0, 1, 0)));
}

FT_COMPONENT(rotate_script) {
  t.field("speed", &rotate_script::speed);
  t.field("rotationChange", &rotate_script::rotationChange);
}

}  // namespace game
