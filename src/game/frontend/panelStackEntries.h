// Panels that a scene or a level adds to the back rule of a shared canvas, whose own stack lists
// only the canvas's panels: they join that stack, in order, when this wakes. A level's dialogs
// (a purchase offer, its "not enough cash" note) then close with the back key like the others.
#pragma once

#include <vector>

#include "game/frontend/panelStack.h"
#include "platform/object.h"

namespace game {

class panelStackEntries : public ft::Component {
 public:
  ft::Ref<panelStack> stack;
  std::vector<stackPanel> panels;

  void awake() override;
};

}  // namespace game
