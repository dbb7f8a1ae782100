// A sequence of hint popups during play: each shows the next hint and pauses the on-screen controls
// until its button is pressed.
#pragma once

#include "platform/object.h"

namespace game {

class popups_menu : public ft::Component {
 public:
  static inline ft::Ref<popups_menu> instance;
  int index = 0;                       // the next popup
  ft::Ref<ft::Transform> parentPanel;  // its children are the popups in order

  void awake() override;
  // Shows the next popup, hides the gameplay controls and moves on (wrapping after the last).
  void panelActive();
  // Shows the gameplay controls again (the popup's button closes the popup itself).
  void ok_button();
};

}  // namespace game
