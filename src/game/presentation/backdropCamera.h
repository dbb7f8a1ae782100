// The slow camera of the 3D backdrops behind the menus (prefab backdrop/Backdrop). It looks at its
// target from `distance` metres, `pitch` degrees above it, and turns about it: round and round at
// `turnSpeed` degrees a second, or, with a `sweep`, to and fro across an arc of that many degrees
// centred on `yaw`, fastest (at `turnSpeed`) in the middle of the arc. It rises and sinks by `bob`
// metres over `bobPeriod` seconds.
//
// A window narrower than `referenceAspect` (width / height of the camera's viewport) shows less of
// the sides, so the camera backs off to keep in view what a window of the reference shape frames:
// by referenceAspect / aspect, at most `maxPullBack` times. It reads no input: the menus' controls
// take every press.
#pragma once

#include "platform/object.h"

namespace game {

class backdropCamera : public ft::Component {
 public:
  ft::Ref<ft::Transform> target;
  float distance = 11.0f;
  float pitch = 20.0f;      // degrees, looking down onto the target
  float yaw = 200.0f;       // degrees: the heading at the start (the centre of a sweep)
  float turnSpeed = 4.0f;   // degrees a second
  float sweep = 0.0f;       // degrees; 0 turns all the way round
  float bob = 0.3f;         // metres
  float bobPeriod = 14.0f;  // seconds
  float referenceAspect = 16.0f / 9.0f;
  float maxPullBack = 2.0f;  // at least 1
  float elapsed = 0.0f;      // seconds turned so far

  void lateUpdate() override;

  // The camera's heading (degrees) after `seconds`.
  float yawAt(float seconds) const;
  // How far the camera stands from the target in a viewport of this shape.
  float distanceFor(float aspect) const;
  // Puts the camera where it stands after `elapsed` seconds in a viewport of this shape, looking at
  // the target. Nothing happens without a target.
  void place(float aspect);
};

}  // namespace game
