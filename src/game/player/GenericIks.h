// Limb targets of a walking character: while switched on, its hands, feet and head reach for the
// transforms set here on every limb-target pass of its animation.
#pragma once

#include "platform/animation.h"
#include "platform/object.h"

namespace game {

class GenericIks : public ft::Component {
 public:
  ft::Ref<ft::Animator> animator;                                                    // set by setAnim
  bool doNow = true;                                                                 // apply the targets
  ft::Ref<ft::Transform> leftHandIK, rightHandIK, leftFootIK, rightFootIK, HEAD_IK;  // optional
  bool MAINPLAYER = false;

  void setAnim(ft::Animator* anim1) { animator = anim1; }
  // One limb-target pass on `animator` (handed over by the walker's contact dispatcher).
  void applyTargets();
};

}  // namespace game
