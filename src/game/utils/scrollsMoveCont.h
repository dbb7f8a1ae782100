// A paged scroll view: left and right move its scrollbar a tenth of the way to the first or the
// last page each frame until it is nearly there, and count the page on show.
#pragma once

#include "platform/object.h"
#include "platform/ui.h"

namespace game {

class scrollsMoveCont : public ft::Component {
 public:
  ft::Ref<ft::GameObject> toMove;
  int iterations = 2;    // pages
  int currentIndex = 1;  // page on show, 1-based
  float offset = 0;
  ft::Ref<ft::Scrollbar> sBar;
  float valueS = 0;  // the goal of the scrollbar's value
  bool act = false;  // moving

  static constexpr float kNearStart = 0.03f;
  static constexpr float kNearEnd = 0.97f;

  void update() override;
  void left();
  void right();
  // Tweens toMove's local x by `value` over one second.
  void toMoveI(float value);
};

}  // namespace game
