#include "game/missions/shaderOffsetExcavator.h"

#include "platform/reflect.h"

namespace game {

void shaderOffsetExcavator::update() {
  if (!mat) return;
  // An offset of zero would divide by zero: the texture then stands still.
  speed = offset != 0.0f ? spdX / offset : 0.0f;
  glm::vec2& o = mat->material.offset;
  const float v = o.y;
  o = glm::vec2(v + axis_.x * speed, axis_.y * (v + speed));
}

FT_COMPONENT(shaderOffsetExcavator) {
  t.field("mat", &shaderOffsetExcavator::mat);
  t.field("spdX", &shaderOffsetExcavator::spdX);
  t.field("offset", &shaderOffsetExcavator::offset);
  t.field("axis_", &shaderOffsetExcavator::axis_);
  t.runtimeField("speed", &shaderOffsetExcavator::speed);
}

}  // namespace game
