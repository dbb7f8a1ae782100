// The motorbike kit's rider animation and bike camera.
#include <algorithm>
#include <cmath>

#include "platform/vehicles.h"
#include "platform/world.h"

namespace ft {

// A bike set beforehand wins over the search among the parents.
void BikeRiderAnimation::start() {
  if (!bike) bike = gameObject().getComponentInParent<BikeController>();
}

// Builds the pose from the stored rest rotation each frame, so yaw and lean don't add up. The
// search for a bike is repeated here because the rider may be mounted after start().
void BikeRiderAnimation::lateUpdate() {
  Transform* r = rider ? rider.get() : &transform();
  if (!bike) bike = gameObject().getComponentInParent<BikeController>();
  BikeController* b = bike.get();
  if (!b) return;
  // A new rider (a walker copied onto the bike) keeps its own pose as the rest pose.
  if (!haveBase_ || baseOf_ != r) {
    base_ = r->localRotation();
    baseOf_ = r;
    haveBase_ = true;
  }
  speed = b->speed();
  steer = b->steer();
  grounded = b->grounded();
  glm::quat yaw = glm::angleAxis(glm::radians(steer * steerTurn), glm::vec3(0, 1, 0));
  // lean() is positive to the right, which is a negative turn about forward: 20 degrees at
  // leanFactor 0.5 gives -10.
  glm::quat lean = glm::angleAxis(glm::radians(-b->lean() * leanFactor), glm::vec3(0, 0, 1));
  r->setLocalRotation(base_ * yaw * lean);
}

FT_COMPONENT(BikeRiderAnimation) {
  t.field("rider", &BikeRiderAnimation::rider);
  t.field("bike", &BikeRiderAnimation::bike);
  t.field("leanFactor", &BikeRiderAnimation::leanFactor);
  t.field("steerTurn", &BikeRiderAnimation::steerTurn);
  t.runtimeField("speed", &BikeRiderAnimation::speed);
  t.runtimeField("steer", &BikeRiderAnimation::steer);
  t.runtimeField("grounded", &BikeRiderAnimation::grounded);
}

void BikeCamera::lateUpdate() {
  Transform* t = target.get();
  if (!t) return;
  Transform& cam = transform();
  glm::vec3 fwd = t->forward();
  // Flattened so that the bike's pitch doesn't swing the camera; a target facing straight up or
  // down falls back to +z.
  fwd.y = 0;
  fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : glm::vec3(0, 0, 1);
  glm::vec3 wanted = t->position() - fwd * distance + glm::vec3(0, height, 0);
  float dt = world().time().deltaTime;
  // The exponential keeps the follow speed independent of frame rate: damping 5 and dt 0.02 close
  // about 9.5% of the gap. Damping of 0 or less snaps.
  float k = damping > 0 ? 1.0f - std::exp(-damping * dt) : 1.0f;
  cam.setPosition(glm::mix(cam.position(), wanted, k));
  glm::vec3 look = t->position() + glm::vec3(0, lookHeight, 0);
  // Looking at its own position would leave the camera without a direction.
  if (glm::length(look - cam.position()) > 1e-4f) cam.lookAt(look);
}

FT_COMPONENT(BikeCamera) {
  t.field("target", &BikeCamera::target);
  t.field("distance", &BikeCamera::distance);
  t.field("height", &BikeCamera::height);
  t.field("lookHeight", &BikeCamera::lookHeight);
  t.field("damping", &BikeCamera::damping);
}

}  // namespace ft
