// A coin burst at an interface position: the particle system `coins` is moved to the world point
// behind the screen position of the element `rt`, as seen by `cam`, when it starts and on every
// coinsPlay, which then plays it.
#pragma once

#include <glm/glm.hpp>

#include "platform/object.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace game {

class particlesController : public ft::Component {
 public:
  ft::Ref<ft::ParticleSystem> coins;
  ft::Ref<ft::RectTransform> rt;
  ft::Ref<ft::Camera> cam;
  glm::vec3 wPos{0.0f};

  // How far in front of the camera the burst sits when `coins` is not in front of it already.
  static constexpr float kDefaultDepth = 5.0f;

  void start() override;
  void coinsPlay();

 private:
  void place();
};

}  // namespace game
