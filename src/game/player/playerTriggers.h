// The walker's contact dispatcher: the triggers the walker touches are recognised by tag, layer and
// name and handed to the one game rule that belongs to each (the tractor's entry point, a parked
// motorbike, a dialogue point, deep water). It also hands the walker's limb-target pass to its
// GenericIks.
#pragma once

#include "platform/animation.h"
#include "platform/object.h"
#include "platform/physics.h"

namespace game {

class GenericIks;

class playerTriggers : public ft::Component, public ft::AnimatorIKHandler {
 public:
  ft::Ref<ft::Animator> anim;  // taken at start
  int lvlno = 0;               // the current level of mode 1, read at start
  ft::Ref<GenericIks> GIK;     // looked up among the children on first use

  void start() override;
  void onTriggerEnter(ft::Collider& other) override;
  void onTriggerExit(ft::Collider& other) override;
  void onAnimatorIK(ft::Animator& animator, int layerIndex) override;

  // The drowning report (a delayed call).
  void drowned();

 private:
  bool lookedForIks_ = false;
};

}  // namespace game
