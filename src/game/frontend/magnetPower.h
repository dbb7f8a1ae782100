// The magnet pickup's effect: for a few seconds it finds the pickups around it and pulls them to
// the player; those found keep flying until one of them is collected.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/object.h"
#include "platform/physics.h"

namespace game {

class magnetPower : public ft::Component {
 public:
  static inline ft::Ref<magnetPower> instance;
  ft::Ref<ft::Transform> playerTarget;
  float time = 0;
  float totalPowerTime = 5;
  bool usePowerBool = false;
  ft::LayerMask lMask{0u};
  ft::LayerMask lMaskNothing{0u};
  ft::LayerMask uselMask{0u};
  float speedCoinsMove = 0.1f;  // world units per second
  std::vector<ft::Ref<ft::Collider>> cols;
  glm::vec4 color{1, 0, 0, 1};
  float size_y = 1;  // pull radius

  void awake() override;
  void update() override;

  void usePowerFunction();
};

}  // namespace game
