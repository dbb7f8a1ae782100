// A car that drives straight ahead at a constant speed; a fire (a trigger tagged "Fire") wrecks it
// through the tank run, which does not hurt the tank for it.
#pragma once

#include "platform/object.h"

namespace game {

class carFwd : public ft::Component {
 public:
  float speed = 1.0f;  // metres per second
  void update() override;
  void onTriggerEnter(ft::Collider& other) override;
};

}  // namespace game
