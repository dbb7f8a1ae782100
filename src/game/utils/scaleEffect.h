// An endless back-and-forth tween of its object's scale to a tenth more (scale + scale / 11 on
// each axis) over `time` seconds; pause, resume, and pauseStop which also puts the scale back.
#pragma once

#include <glm/glm.hpp>

#include "platform/object.h"
#include "platform/tween.h"

namespace game {

class scaleEffect : public ft::Component {
 public:
  float time = 0.37f;
  float scl = 1.1f;
  glm::vec3 sclV{1.0f};
  glm::vec3 origScale{1.0f};
  bool play = false;
  bool pauseB = false;

  void start() override;
  void pause();
  void resume();
  void pauseStop();

 private:
  ft::TweenHandle tween_;
};

}  // namespace game
