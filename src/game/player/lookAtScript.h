// A plain pointer: turns its object to face the target every frame (all three axes).
#pragma once

#include "platform/object.h"

namespace game {

class lookAtScript : public ft::Component {
 public:
  ft::Ref<ft::Transform> target;
  void update() override;
};

}  // namespace game
