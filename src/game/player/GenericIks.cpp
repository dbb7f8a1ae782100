/*
 * Hands the target transforms to the animator at full weight. A pass does nothing until an
 * animator is set and while doNow is off. Positions and rotations are read afresh each time, so
 * moving a target moves the limb on the next pass.
 */
#include "game/player/GenericIks.h"

#include "platform/reflect.h"

namespace game {

void GenericIks::applyTargets() {
  if (!doNow || !animator) return;
  ft::Animator& a = *animator;
  if (HEAD_IK) {
    a.setLookAtWeight(1.0f);
    a.setLookAtPosition(HEAD_IK->position());
  }
  const std::pair<ft::AvatarIKGoal, const ft::Ref<ft::Transform>*> limbs[] = {
      {ft::AvatarIKGoal::LeftHand, &leftHandIK},
      {ft::AvatarIKGoal::RightHand, &rightHandIK},
      {ft::AvatarIKGoal::LeftFoot, &leftFootIK},
      {ft::AvatarIKGoal::RightFoot, &rightFootIK}};
  for (const auto& [goal, target] : limbs) {
    // A limb without a target gets no call at all, so this pass leaves its weights as they are.
    if (!*target) continue;
    a.setIKPositionWeight(goal, 1.0f);
    a.setIKRotationWeight(goal, 1.0f);
    a.setIKPosition(goal, (*target)->position());
    a.setIKRotation(goal, (*target)->rotation());
  }
}

FT_COMPONENT(GenericIks) {
  t.field("animator", &GenericIks::animator);
  t.field("doNow", &GenericIks::doNow);
  t.field("leftHandIK", &GenericIks::leftHandIK);
  t.field("rightHandIK", &GenericIks::rightHandIK);
  t.field("leftFootIK", &GenericIks::leftFootIK);
  t.field("rightFootIK", &GenericIks::rightFootIK);
  t.field("HEAD_IK", &GenericIks::HEAD_IK);
  t.field("MAINPLAYER", &GenericIks::MAINPLAYER);
  t.method("setAnim", &GenericIks::setAnim);
}

}  // namespace game
