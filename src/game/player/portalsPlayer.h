// The walker's side of the teleport gates: entering one end puts the walker just in front of the
// other end, then the gates rest for a few seconds so that it is not sent straight back. Deep water
// drowns the walker.
#pragma once

#include "platform/object.h"
#include "platform/physics.h"

namespace game {

class portalsPlayer : public ft::Component {
 public:
  bool once = false;       // a teleport is cooling down
  float delay = 3.0f;      // cool-down, seconds
  float frontDist = 1.0f;  // how far in front of the exit gate the walker lands, metres

  void onTriggerEnter(ft::Collider& other) override;

  // The end of the cool-down and the drowning report (delayed calls).
  void coolDownOver();
  void drowned();
};

}  // namespace game
