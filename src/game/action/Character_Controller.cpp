/*
 * Moves a walking character along its own forward axis while turning it bit by bit toward a
 * heading made from a camera's yaw and two input axes. The axes are sampled in fixedUpdate and
 * used in update, which computes the displacement, hands it to the controller, sets the animation
 * speed and, outside a sprint, turns the body last. References left unset are filled in awake, and
 * the camera is chosen at start and again at later enables. Once isDead is set, update does
 * nothing.
 */
#include "game/action/Character_Controller.h"

#include <algorithm>
#include <cmath>

#include "game/core/gameController.h"
#include "platform/input.h"
#include "platform/world.h"

namespace game {

namespace {
// How far the walker turns toward its heading each frame.
constexpr float kTurnShare = 0.2f;
// With smoothMove at 100, sprinting covers 6 * 2.5 = 15 units a second, because the run factor
// applies there without the shift key; a full push straight ahead covers 1.
constexpr float kSprintSpeed = 6.0f;
constexpr float kRunFactor = 2.5f;
}  // namespace

void Character_Controller::awake() {
  if (!animator) animator = getComponent<ft::Animator>();
  if (!controller) controller = getComponent<ft::CharacterController>();
}

void Character_Controller::chooseCamera() {
  // ExternalCamera is also the fallback when there is no main camera.
  mainCamChar = ExternalCamera;
  if (useMainCamera)
    if (ft::Camera* main = ft::Camera::main()) mainCamChar = main;
}

void Character_Controller::start() {
  chooseCamera();
  started_ = true;
}

// A walker switched on again (the taxi roster, the farming walk) may have been handed another
// camera meanwhile; at the first switch-on the scene's cameras are not all on yet, so the first
// choice waits for start.
void Character_Controller::onEnable() {
  if (started_) chooseCamera();
}

void Character_Controller::fixedUpdate() {
  inputRotate = ft::Controls::getAxis("Horizontal");
  inputMove = ft::Controls::getAxis("Vertical");
}

float Character_Controller::cameraYaw() const {
  return mainCamChar ? mainCamChar->transform().localEulerAngles().y : 0.0f;
}

float Character_Controller::facingYaw(float cameraYaw, float inputMove, float inputRotate) {
  float yaw = cameraYaw;
  float side = inputRotate * 90.0f;
  // Pulling back turns the base heading round, so the side offset must flip to stay on its side:
  // camera 30, move -1 and rotate 0.5 give 30 + 180 - 45 = 165, where the same side with a forward
  // push gives 75.
  if (inputMove < 0.0f) {
    yaw += 180.0f;
    side = -side;
  }
  return yaw + side;
}

void Character_Controller::setSpeedParameter(float v) {
  if (animator && animator->hasParameter("Speed")) animator->setFloat("Speed", v);
}

void Character_Controller::update() {
  if (isDead) return;
  ft::Transform& me = transform();
  const float dt = ft::Time::deltaTime();

  float a;
  if (flashSpeed) {
    me.setRotation(glm::slerp(me.rotation(), ft::quatFromEuler({0.0f, cameraYaw(), 0.0f}), kTurnShare));
    a = kSprintSpeed;
  } else {
    a = std::abs(inputMove) + std::abs(inputRotate);
  }

  vec = me.forward() * a * dt * smoothMove / 100.0f;
  if (flashSpeed || ft::Input::getKey(ft::KeyCode::LeftShift)) vec *= kRunFactor;

  if (controller) {
    // `vec` is this frame's displacement; handed to the gravity-aware move as a speed it mainly
    // keeps the walker on the ground, while the plain move carries it.
    if (simpMoveBool) controller->simpleMove(vec);
    if (moveBool) controller->move(vec);
  }

  // With canRun, the sprint's 6 is cut to 2.1. Without it the value is halved and capped: an input
  // sum of 0.3 gives 0.15, and 1 gives 0.2.
  setSpeedParameter(canRun ? std::abs(std::clamp(a, 0.0f, 2.1f))
                           : std::abs(std::clamp(a * 0.5f, 0.0f, 0.2f)));

  if (inputMove + inputRotate != 0.0f && !flashSpeed) {
    // The moves above have already run, so this flag takes effect in the next frame.
    simpMoveBool = true;
    const glm::quat goal = ft::quatFromEuler({0.0f, facingYaw(cameraYaw(), inputMove, inputRotate), 0.0f});
    me.setRotation(glm::slerp(me.rotation(), goal, kTurnShare));
  } else {
    simpMoveBool = false;
  }
}

void Character_Controller::stopPlayer() {
  setEnabled(false);
  vec = glm::vec3(0.0f);
  if (controller) controller->move(vec);
  setSpeedParameter(0.0f);
}

void Character_Controller::dead() {
  // The guard keeps a repeated message from replaying the animation and reporting the failure
  // again. The flag also holds the walker still if the component is enabled later.
  if (isDead) return;
  isDead = true;
  setEnabled(false);
  // Found by its registered name, so no header of that type is needed and a character without it
  // is passed over.
  if (const ft::ComponentType* t = ft::findComponentType("animAttack"))
    if (ft::Component* attack = gameObject().getComponent(*t)) attack->setEnabled(false);
  if (animator) animator->play("dead");
  if (gameController::instance) gameController::instance->LevelFailed(2.0f);
}

FT_COMPONENT(Character_Controller) {
  t.field("animator", &Character_Controller::animator);
  t.field("controller", &Character_Controller::controller);
  t.field("useMainCamera", &Character_Controller::useMainCamera);
  t.field("ExternalCamera", &Character_Controller::ExternalCamera);
  t.field("mainCamChar", &Character_Controller::mainCamChar);
  t.field("inputMove", &Character_Controller::inputMove);
  t.field("inputRotate", &Character_Controller::inputRotate);
  t.field("smoothMove", &Character_Controller::smoothMove);
  t.field("smoothRotate", &Character_Controller::smoothRotate);
  t.field("simpMoveBool", &Character_Controller::simpMoveBool);
  t.field("moveBool", &Character_Controller::moveBool);
  t.field("vec", &Character_Controller::vec);
  t.field("canRun", &Character_Controller::canRun);
  t.field("flashSpeed", &Character_Controller::flashSpeed);
  t.field("isDead", &Character_Controller::isDead);
  t.method("stopPlayer", &Character_Controller::stopPlayer);
  t.method("dead", &Character_Controller::dead);
}

}  // namespace game
