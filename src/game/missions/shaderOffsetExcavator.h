// Scrolls the texture of a renderer's material every frame (an excavator's tracks, a conveyor):
// speed = spdX / offset, and the offset (u, v) becomes (v + axis_.x * speed, axis_.y * (v + speed)).
// The step is per frame, not scaled by time.
#pragma once

#include <glm/glm.hpp>

#include "platform/object.h"
#include "platform/render.h"

namespace game {

class shaderOffsetExcavator : public ft::Component {
 public:
  ft::Ref<ft::MeshRenderer> mat;
  float spdX = 0.0f;
  float offset = 1.0f;
  glm::vec2 axis_{0.0f};
  float speed = 0.0f;

  void update() override;
};

}  // namespace game
