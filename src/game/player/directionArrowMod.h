// The 3D arrow above the player's vehicle or character that turns about its vertical axis to
// point the way to the current target.
#pragma once

#include "platform/object.h"

namespace game {

class directionArrowMod : public ft::Component {
 public:
  ft::Ref<ft::Transform> target;   // what the arrow points at
  ft::Ref<ft::GameObject> toLock;  // the visible arrow
  bool act = false;                // the arrow is steering
  ft::Ref<ft::Transform> tr;       // the pivot turned toward the target (made by Start1)

  // Points the arrow at `tar` and starts steering.
  void enableDirectionNavigation(ft::Transform* tar);
  // Starts steering toward the preset target.
  void enableDirectionNavigation();
  // Shows the arrow and makes its pivot (when there is a target and the arrow is steering).
  void Start1();

  void update() override;
};

}  // namespace game
