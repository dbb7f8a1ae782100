// Sounds that follow what a vehicle or a walker does, from the pack's clips.
//
// VehicleSounds, beside a CarController: while the vehicle is driven (not frozen, engine running)
// the `engine` source's pitch follows the engine's speed, worked out from the road speed through
// `gears` evenly spread gears up to the top speed (low in each gear, high before the change), and
// rises a little with the throttle; the `skid` source plays its clip, looped, while the tyres slide,
// louder the harder they slide. The engine source may be shared (the scene's music source carries
// the engine clip while the player drives): its pitch is changed only while it plays `engineClip`
// (any clip when none is named) and given back as it was when the vehicle stops being driven.
//
// Footsteps, on a walker with a CharacterController: one step of `clip` on `source` for every
// `stride` metres walked on the ground, at a pitch that alternates between the feet.
#pragma once

#include "platform/audio.h"
#include "platform/object.h"

namespace ft {

class VehicleSounds final : public Component {
 public:
  Ref<AudioSource> engine;
  const AudioClip* engineClip = nullptr;
  float idlePitch = 0.8f;  // at a standstill
  float topPitch = 1.9f;   // at the top of each gear
  int gears = 4;
  float throttlePitch = 0.1f;  // added at full throttle
  Ref<AudioSource> skid;
  float skidFrom = 0.15f;   // the slide (CarController::skid) at which it is heard
  float skidVolume = 1.0f;  // at a full slide

  // The engine pitch for a share of the top speed (0..1) and a throttle (0..1).
  float enginePitch(float speedShare, float throttle) const;

  void lateUpdate() override;
  void onDisable() override;

 private:
  void release();
  float pitchNow_ = -1;       // eased; -1: not driving the engine source
  float pitchBefore_ = 1;     // the source's pitch before it was driven
  Ref<AudioSource> driving_;  // the engine source being pitched (it may go first)
};

class Footsteps final : public Component {
 public:
  Ref<AudioSource> source;  // on this object when empty
  const AudioClip* clip = nullptr;
  float stride = 0.75f;  // metres per step
  float volume = 0.7f;
  float minSpeed = 0.3f;  // m/s; slower is standing

  int steps() const { return steps_; }  // played so far

  void lateUpdate() override;

 private:
  bool started_ = false;
  glm::vec3 last_{0.0f};
  float walked_ = 0;
  int steps_ = 0;
};

}  // namespace ft
