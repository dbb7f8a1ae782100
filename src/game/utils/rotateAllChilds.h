// Turns each child of its object by `speed` degrees about `axis` on every second frame.
#pragma once

#include <glm/glm.hpp>

#include "platform/object.h"

namespace game {

class rotateAllChilds : public ft::Component {
 public:
  float speed = 1;
  int flg = 0;
  glm::vec3 axis{0, 1, 0};

  void update() override;
};

}  // namespace game
