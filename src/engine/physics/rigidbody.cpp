// Rigidbody: the body's settings, velocities and forces; its reflection table.
#include "engine/physics/physics_world.h"

namespace ft {

namespace {

// Gives the Bullet body, or null while the component is inactive or its world has no physics.
// Callers must handle null.
btRigidBody* simulated(const Rigidbody& b) {
  if (!b.isActiveAndEnabled()) return nullptr;
  PhysicsWorld* pw = PhysicsWorld::find(b.world());
  return pw ? pw->rigidOf(const_cast<Rigidbody&>(b)) : nullptr;
}

// Forces in Bullet are per step; impulses act at once.
void apply(btRigidBody* rb, glm::vec3 f, ForceMode mode, float mass, bool torque,
           const btVector3* rel = nullptr) {
  // Without a simulated body the force is dropped; it is not kept for later as a velocity is.
  if (!rb) return;
  btVector3 v = toBt(f);
  // A sleeping body is not integrated, so it has to be woken or the push would have no effect.
  rb->activate(true);
  switch (mode) {
    case ForceMode::Force:
      if (torque)
        rb->applyTorque(v);
      else if (rel)
        rb->applyForce(v, *rel);
      else
        rb->applyCentralForce(v);
      break;
    // For a push on the body, the factor cancels Bullet's division by mass: 10 on a mass of 2 is
    // applied as 20 and accelerates it by 10.
    case ForceMode::Acceleration:
      if (torque)
        rb->applyTorque(v * mass);
      else if (rel)
        rb->applyForce(v * mass, *rel);
      else
        rb->applyCentralForce(v * mass);
      break;
    case ForceMode::Impulse:
      if (torque)
        rb->applyTorqueImpulse(v);
      else if (rel)
        rb->applyImpulse(v, *rel);
      else
        rb->applyCentralImpulse(v);
      break;
    // The same cancelling for impulses: a change of 3 on a mass of 2 is an impulse of 6.
    case ForceMode::VelocityChange:
      if (torque)
        rb->applyTorqueImpulse(v * mass);
      else if (rel)
        rb->applyImpulse(v * mass, *rel);
      else
        rb->applyCentralImpulse(v * mass);
      break;
  }
}

}  // namespace

void Rigidbody::onEnable() {
  PhysicsWorld::of(world()).bodyEnabled(*this);
}
void Rigidbody::onDisable() {
  // Uses find, which can return null, so disabling copes with a world that has no physics.
  if (auto* pw = PhysicsWorld::find(world())) pw->bodyDisabled(*this);
}

void Rigidbody::setFreezeRotation(bool on) {
  // Only the FreezeRotation bits change; other constraint bits keep their state.
  constraints = on ? (constraints | FreezeRotation) : (constraints & ~FreezeRotation);
}

glm::vec3 Rigidbody::velocity() const {
  // A velocity set while there was no simulated body reads back from here until it is no longer
  // pending.
  if (hasPendingVelocity_) return pendingVelocity_;
  auto* rb = simulated(*this);
  return rb ? toGlm(rb->getLinearVelocity()) : glm::vec3(0.0f);
}

// Writes straight to a simulated, non-kinematic body; otherwise the value waits in
// pendingVelocity_.
void Rigidbody::setVelocity(glm::vec3 v) {
  if (auto* rb = simulated(*this); rb && !isKinematic) {
    rb->setLinearVelocity(toBt(v));
    rb->activate(true);
    // Left set, the flag would make velocity() keep returning the old stored value.
    hasPendingVelocity_ = false;
    return;
  }
  pendingVelocity_ = v;
  // On a kinematic body the value is stored but not marked pending, so velocity() will not report
  // it.
  hasPendingVelocity_ = !isKinematic;
}

glm::vec3 Rigidbody::angularVelocity() const {
  if (hasPendingAngular_) return pendingAngular_;
  auto* rb = simulated(*this);
  return rb ? toGlm(rb->getAngularVelocity()) : glm::vec3(0.0f);
}

// Same scheme as setVelocity with a flag of its own, so one of the two can be pending without the
// other.
void Rigidbody::setAngularVelocity(glm::vec3 w) {
  if (auto* rb = simulated(*this); rb && !isKinematic) {
    rb->setAngularVelocity(toBt(w));
    rb->activate(true);
    hasPendingAngular_ = false;
    return;
  }
  pendingAngular_ = w;
  hasPendingAngular_ = !isKinematic;
}

glm::vec3 Rigidbody::pointVelocity(glm::vec3 p) const {
  auto* rb = simulated(*this);
  if (!rb) return glm::vec3(0.0f);
  // Bullet wants the offset from the centre of mass and adds the spin's share: spinning at (0, 2,
  // 0), a point 3 along x gains (0, 0, -6).
  return toGlm(rb->getVelocityInLocalPoint(toBt(p) - rb->getCenterOfMassPosition()));
}

void Rigidbody::addForce(glm::vec3 f, ForceMode mode) {
  if (isKinematic) return;
  apply(simulated(*this), f, mode, mass, false);
}

// Turns the force from the body's axes to world axes; addForce then does the kinematic check.
void Rigidbody::addRelativeForce(glm::vec3 f, ForceMode mode) {
  addForce(transform().rotation() * f, mode);
}

void Rigidbody::addTorque(glm::vec3 t, ForceMode mode) {
  if (isKinematic) return;
  apply(simulated(*this), t, mode, mass, true);
}

void Rigidbody::addForceAtPosition(glm::vec3 f, glm::vec3 p, ForceMode mode) {
  if (isKinematic) return;
  auto* rb = simulated(*this);
  // apply also checks for null, but the centre of mass is read before that.
  if (!rb) return;
  btVector3 rel = toBt(p) - rb->getCenterOfMassPosition();
  apply(rb, f, mode, mass, false, &rel);
}

// Sets the transform at once, with no sweep for obstacles between the old and new place.
void Rigidbody::movePosition(glm::vec3 p) {
  Transform& t = transform();
  t.setPosition(p);
}

void Rigidbody::moveRotation(glm::quat q) {
  transform().setRotation(q);
}

glm::vec3 Rigidbody::position() const {
  return transform().position();
}
glm::quat Rigidbody::rotation() const {
  return transform().rotation();
}

bool Rigidbody::isSleeping() const {
  auto* rb = simulated(*this);
  // A kinematic body never counts as asleep, nor does one that is not simulated.
  return rb && !isKinematic && rb->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::wakeUp() {
  if (auto* rb = simulated(*this)) rb->activate(true);
}

void Rigidbody::sleep() {
  if (auto* rb = simulated(*this); rb && !isKinematic) {
    // Clearing both velocities keeps the body from resuming its old motion when it wakes.
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->setActivationState(ISLAND_SLEEPING);
  }
}

FT_COMPONENT(Rigidbody) {
  t.onePerObject();
  t.field("mass", &Rigidbody::mass);
  t.field("drag", &Rigidbody::drag);
  t.field("angularDrag", &Rigidbody::angularDrag);
  t.field("useGravity", &Rigidbody::useGravity);
  t.field("isKinematic", &Rigidbody::isKinematic);
  t.field("constraints", &Rigidbody::constraints);
  t.field("centerOfMass", &Rigidbody::centerOfMass);
  t.field("friction", &Rigidbody::friction);
  t.field("bounciness", &Rigidbody::bounciness);
  // Has no storage of its own: it reads and writes bits of constraints through the accessors.
  t.property<bool>(
      "freezeRotation", [](const Rigidbody& b) { return b.freezeRotation(); },
      [](Rigidbody& b, const bool& on) { b.setFreezeRotation(on); });
  t.property<glm::vec3>(
      "velocity", [](const Rigidbody& b) { return b.velocity(); },
      [](Rigidbody& b, const glm::vec3& v) { b.setVelocity(v); });
  t.property<glm::vec3>(
      "angularVelocity", [](const Rigidbody& b) { return b.angularVelocity(); },
      [](Rigidbody& b, const glm::vec3& v) { b.setAngularVelocity(v); });
  // The velocities are state of the simulation: scripts read and set them, scene files do not carry them.
  for (auto& f : componentType<Rigidbody>().fields)
    if (f.name == "velocity" || f.name == "angularVelocity") f.serialized = false;
  t.method("wakeUp", &Rigidbody::wakeUp);
  t.method("sleep", &Rigidbody::sleep);
  t.method("isSleeping", &Rigidbody::isSleeping);
}

}  // namespace ft
