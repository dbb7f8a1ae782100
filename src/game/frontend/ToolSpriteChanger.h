// Shows the picture of the farming tool chosen for the level each time its object is switched
// on, and tells the farming level record that the tool has been chosen.
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/ui.h"

namespace game {

class ToolSpriteChanger : public ft::Component {
 public:
  std::vector<const ft::Sprite*> tools;  // entry t - 1 is the picture of tool t

  static constexpr int kTrailer = 7;  // the tool without a picture of its own

  void onEnable() override;
  // Shows tool `t` (1-based).
  void show(int t);
};

}  // namespace game
