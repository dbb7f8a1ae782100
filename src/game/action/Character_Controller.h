// The walking movement of every on-foot character (the farmer, the taxi walkers, the hero, the
// police dog): steered by the on-screen joystick relative to a camera, it always walks along its
// own forward axis and turns toward the direction chosen.
#pragma once

#include "platform/animation.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace game {

class Character_Controller : public ft::Component {
 public:
  ft::Ref<ft::Animator> animator;               // receives "Speed"; the own one when not set
  ft::Ref<ft::CharacterController> controller;  // the capsule; the own one when not set
  bool useMainCamera = true;
  ft::Ref<ft::Camera> ExternalCamera;
  ft::Ref<ft::Camera> mainCamChar;  // the camera steering is relative to
  float inputMove = 0.0f;           // joystick forward axis, -1..1
  float inputRotate = 0.0f;         // joystick side axis, -1..1
  float smoothMove = 100.0f;        // speed scale, percent
  float smoothRotate = 100.0f;
  bool simpMoveBool = true;  // apply the gravity-aware move this frame
  bool moveBool = true;      // apply the plain move every frame
  glm::vec3 vec{0.0f};       // displacement of the current frame
  bool canRun = false;       // full animation speed range
  bool flashSpeed = true;    // sprint mode
  bool isDead = false;

  void awake() override;
  void onEnable() override;
  void start() override;
  void fixedUpdate() override;
  void update() override;

  // Parks the walker: the controller off, a zero move and "Speed" 0.
  void stopPlayer();
  // The death message: the walker stops for good and the level fails 2 seconds later.
  void dead();

  // The heading the walker turns to for the current input (degrees), relative to `cameraYaw`.
  static float facingYaw(float cameraYaw, float inputMove, float inputRotate);

 private:
  void chooseCamera();
  float cameraYaw() const;
  void setSpeedParameter(float v);
  bool started_ = false;
};

}  // namespace game
