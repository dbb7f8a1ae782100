// Turns its object about the vertical axis by `speed` degrees every frame, reversing every
// `rotationChange` seconds (so the turning rate follows the frame rate).
#pragma once

#include "platform/object.h"
#include "platform/sequence.h"

namespace game {

class rotate_script : public ft::Component {
 public:
  float speed = 0.1f;
  float rotationChange = 5;

  void start() override;
  void update() override;

 private:
  ft::Sequence reverse();
};

}  // namespace game
