// The level's intro shot: a fixed camera pose shown with the intro's objects until the player
// confirms the objective; `gpStart` tells waiting objects that play has begun.
#pragma once

#include <vector>

#include "platform/object.h"

namespace game {

class cutscene_camOnly : public ft::Component {
 public:
  static bool gpStart;
  ft::Ref<ft::Transform> cam;                  // the intro camera (element 0 of `array`)
  std::vector<ft::Ref<ft::GameObject>> array;  // the intro camera, then the intro's other objects

  void awake() override;
  void setCam(ft::Transform* camTR);
  void okButton();
};

}  // namespace game
