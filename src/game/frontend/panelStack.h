// The back rule of a screen: the panels it can open, kept in the order they opened. The back key
// (Escape, the phone's back key, a gamepad's B) closes the panel on top; with none open it runs the
// screen's own back step (the leave dialog, the pause panel, one step back). A panel that opens is
// raised above the other panels of its parent, so a dialog never opens hidden under another one;
// a panel under another can hide a part of itself (its window) so the two are never drawn stacked.
#pragma once

#include <vector>

#include "platform/events.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace game {

// One panel of the stack.
struct stackPanel {
  ft::Ref<ft::GameObject> panel;
  // What back does while this panel is on top; empty: the panel is switched off.
  ft::EventList onClose;
  // false: back does nothing while this panel is on top (results, loading screens).
  bool closable = true;
  // true: raised above the other raised panels of its parent when it opens. Off for panels whose
  // place among their siblings means something (numbered panels) or that stay over every panel.
  bool raise = true;
  // Shown only while this panel is on top (its window, when another panel opens over it).
  ft::Ref<ft::GameObject> hideWhenCovered;
};

class panelStack : public ft::Component {
 public:
  std::vector<stackPanel> panels;
  // What back does with no panel open.
  ft::EventList onBack;

  void update() override;
  void lateUpdate() override;

  // The back rule, as the back key runs it; also for buttons and scripts.
  void back();
  // The panel on top, or none.
  ft::GameObject* top();
  // How many of the panels are open.
  int openCount();

  // True in the frame the back key or the phone's back key was released, or a gamepad's B pressed.
  static bool backReleased();
  // True while a screen drawn over this one (a full-screen ad) takes the presses at the centre of
  // the screen: the back key is not this screen's then.
  bool coveredByAnotherScreen() const;

 private:
  // Follows the panels that opened and closed since the last look.
  void track();
  std::vector<int> open_;  // indexes into panels, oldest first
};

}  // namespace game
