// A pulse of its object's scale, grown by `scaleOffset` and back, without the tween package;
// stop() puts the start scale back and resume() goes on from there. On an on-screen control the
// control's presses alternate between stop() (first press) and resume() (next press), before the
// press is passed on to the controls.
#pragma once

#include <glm/glm.hpp>

#include "platform/object.h"

namespace game {

class ScaleEffectCustom : public ft::Component {
 public:
  glm::vec3 OrigVec{1.0f};
  glm::vec3 TargetVec{1.0f};
  float scaleOffset = 0.1f;
  float speed = 0.1f;
  bool running = false;
  bool dec = false;  // shrinking back
  float value = 0;
  float diff = 0;

  static constexpr float kTurnDistance = 0.01f;

  void awake() override;
  void start() override;
  void update() override;
  void stop();
  void resume();
  // The object was given a new resting scale (a control size preset): pulse around that one.
  void rebase(glm::vec3 scale);

 private:
  bool stoppedByPress_ = false;
};

}  // namespace game
