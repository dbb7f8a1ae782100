// The flying car's wing mode. The "fly" button folds the wings out, raises a part of the car and
// lets the car pass over the obstacles of the flying layer, while the flight bar drains; on the
// ground it fills again. A change waits at least `maxTime` after the last one, and the car lands by
// itself when the energy runs low.
#pragma once

#include <glm/glm.hpp>

#include "platform/object.h"
#include "platform/ui.h"

namespace game {

class airMode : public ft::Component {
 public:
  static constexpr int kCarLayer = 9;
  static constexpr int kFlyingObstacleLayer = 16;

  bool airMod = false;
  float time = 0.0f;
  float maxTime = 1.0f;
  ft::Ref<ft::Image> flyBar;
  float flyModPower = 0.0f;
  float flyBar_decreaseRate = 0.002f;
  float flyBar_increaseRate = 0.001f;
  ft::Ref<ft::GameObject> toCarryOut_GO;
  glm::vec3 locDown{0.0f}, locUp{0.0f};
  float timeToTrans = 1.0f;
  ft::Ref<ft::GameObject> toScale_GO;
  glm::vec3 sclDown{1.0f}, sclUp{1.0f};
  ft::Ref<ft::GameObject> wingColliders;

  void update() override;
  void onEnable() override;
  void onDisable() override;
  void actState(bool val);
};

}  // namespace game
