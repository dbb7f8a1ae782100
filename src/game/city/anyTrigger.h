// A trigger that runs its action list when the player's body (the object tagged "Player": the
// walker, or the vehicle the player drives) enters it. The scene wires what it does.
#pragma once

#include "platform/events.h"
#include "platform/object.h"

namespace game {

class anyTrigger : public ft::Component {
 public:
  ft::EventList trigFunction;
  void onTriggerEnter(ft::Collider& other) override;
};

}  // namespace game
