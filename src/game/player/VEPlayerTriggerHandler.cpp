/*
 * Runs the walker's doors as two separate swings, one opening and one closing. Each frame, update
 * first advances whatever swing is running and then probes ahead; a hit goes to tryOpen, which
 * accepts it only while opendoorCALL is set. openingStep sets that flag again when its swing ends,
 * so one door opens at a time. A closing swing is requested through recover_1, whose timer leads
 * to recover_2 and from there to closingStep.
 */
#include "game/player/VEPlayerTriggerHandler.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/world.h"

namespace game {

ft::Ref<VEPlayerTriggerHandler> VEPlayerTriggerHandler::instance;

namespace {
constexpr float kProbeLength = 0.5f;  // metres ahead of the walker
constexpr float kOpenYaw = 80.0f;
// Per frame, not per second: a swing takes about 76 frames whatever the frame time.
constexpr float kOpenStep = 0.013f;
constexpr float kOpenDone = 0.98f;
constexpr float kCloseAfter = 5.5f;
constexpr float kCloseFor = 3.0f;
}  // namespace

void VEPlayerTriggerHandler::awake() {
  instance = this;
}

void VEPlayerTriggerHandler::onDestroy() {
  if (instance.get() == this) instance.reset();
}

void VEPlayerTriggerHandler::update() {
  if (doorOBJ && localBool) {
    openingStep();
  } else if (localBool) {
    // The door went away mid-swing: the swing ends, or no other door would ever open.
    localBool = false;
    doorLerp = 0.0f;
    opendoorCALL = true;
  }
  if (bClose) closingStep();
  ft::Transform& me = transform();
  // The swings are stepped before the probe, so a door accepted here makes its first move on the
  // next frame.
  const auto hit = ft::Physics::sphereCast(me.position(), raydiex, me.forward(), kProbeLength, layerD);
  if (hit) {
    currentDoorZ = &hit->transform();
    tryOpen();
  } else {
    currentDoorZ.reset();
  }
}

void VEPlayerTriggerHandler::tryOpen() {
  if (!currentDoorZ || !opendoorCALL) return;
  doorLerp = 0.0f;
  ft::log::info("DoorSwitch");
  localBool = true;
  opendoorCALL = false;
  doorOBJ = currentDoorZ;
  // Pitch and roll are kept and yaw alone is replaced: a door resting at (0, 0, 0) heads for (0,
  // 80, 0).
  const glm::vec3 e = doorOBJ->localEulerAngles();
  storeR = e;
  startAngle = {e.x, 0.0f, e.z};
  openAngle = {e.x, kOpenYaw, e.z};
  directionBool = false;
}

void VEPlayerTriggerHandler::openingStep() {
  if (doorLerp < kOpenDone) {
    doorLerp += kOpenStep;
    const glm::vec3 goal = directionBool ? startAngle : openAngle;
    // Interpolates from the stored pose, not from the current one, so the steps are even. From yaw
    // 0, 76 steps of 0.013 bring doorLerp to 0.988 and the door to about 79 degrees; the call
    // after that ends the swing.
    doorOBJ->setLocalEulerAngles(storeR + (goal - storeR) * std::clamp(doorLerp, 0.0f, 1.0f));
  } else {
    doorLerp = 0.0f;
    localBool = false;
    opendoorCALL = true;
  }
}

void VEPlayerTriggerHandler::recover_1(ft::Transform* door) {
  tempDr = door;
  // Copied now, because tryOpen overwrites storeR as soon as another door opens.
  tempVR = storeR;
  invoke("recover_2", kCloseAfter);
}

void VEPlayerTriggerHandler::recover_2() {
  if (!tempDr) return;
  bClose = true;
  timeClose = 0.0f;
}

void VEPlayerTriggerHandler::closingStep() {
  timeClose += ft::Time::deltaTime();
  if (tempDr && timeClose < kCloseFor) {
    // Each frame covers a share of the angle still left, so the door slows as it nears its pose.
    // At SmoothRotation 1 about 95 percent of the angle is covered when the 3 seconds are up.
    const float k = std::clamp(ft::Time::deltaTime() * SmoothRotation, 0.0f, 1.0f);
    tempDr->setLocalRotation(glm::slerp(tempDr->localRotation(), ft::quatFromEuler(tempVR), k));
    return;
  }
  bClose = false;
  timeClose = 0.0f;
  tempDr.reset();
}

FT_COMPONENT(VEPlayerTriggerHandler) {
  t.staticField("instance", &VEPlayerTriggerHandler::instance);
  t.field("SmoothRotation", &VEPlayerTriggerHandler::SmoothRotation);
  t.field("startAngle", &VEPlayerTriggerHandler::startAngle);
  t.field("openAngle", &VEPlayerTriggerHandler::openAngle);
  t.field("doorOBJ", &VEPlayerTriggerHandler::doorOBJ);
  t.field("localBool", &VEPlayerTriggerHandler::localBool);
  t.field("directionBool", &VEPlayerTriggerHandler::directionBool);
  t.field("opendoorCALL", &VEPlayerTriggerHandler::opendoorCALL);
  t.field("layerD", &VEPlayerTriggerHandler::layerD);
  t.field("currentDoorZ", &VEPlayerTriggerHandler::currentDoorZ);
  t.field("raydiex", &VEPlayerTriggerHandler::raydiex);
  t.field("storeR", &VEPlayerTriggerHandler::storeR);
  t.field("tempDr", &VEPlayerTriggerHandler::tempDr);
  t.field("tempVR", &VEPlayerTriggerHandler::tempVR);
  t.field("doorLerp", &VEPlayerTriggerHandler::doorLerp);
  t.field("bClose", &VEPlayerTriggerHandler::bClose);
  t.field("timeClose", &VEPlayerTriggerHandler::timeClose);
  t.method("recover_1", &VEPlayerTriggerHandler::recover_1);
  t.method("recover_2", &VEPlayerTriggerHandler::recover_2);
}

}  // namespace game
