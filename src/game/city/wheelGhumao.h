// Spins a vehicle's wheels: each turns about its own x axis by `speed` degrees every frame.
#pragma once

#include <vector>

#include "platform/object.h"

namespace game {

class wheelGhumao : public ft::Component {
 public:
  std::vector<ft::Ref<ft::Transform>> tires;
  float speed = 0.0f;   // degrees per frame
  bool x_axis = false;  // kept for scene data; the wheels always turn about x
  void update() override;
};

}  // namespace game
