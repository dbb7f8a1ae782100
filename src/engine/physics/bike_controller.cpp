// The motorbike kit's bike: two suspension rays, a rear drive, front steering, and a rider's
// balance that keeps it upright and leans it into turns.
#include <algorithm>
#include <cmath>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "engine/physics/physics_world.h"
#include "platform/input.h"
#include "platform/vehicles.h"

namespace ft {

namespace {

// In m/s². A fixed value for the suspension limit, rolling drag and lean; it doesn't follow a
// change of the world's gravity.
constexpr float kG = 9.81f;

}  // namespace

// The Bullet side of one bike, tied to one btRigidBody. The vehicle keeps a pointer to the rays,
// so `rays` must stay declared before `vehicle`: members are destroyed in reverse order. `bound`
// is true while the vehicle is registered with the physics world.
struct BikeController::Sim {
  PhysicsWorld* pw = nullptr;
  btRigidBody* rb = nullptr;
  std::unique_ptr<WheelRays> rays;
  std::unique_ptr<btRaycastVehicle> vehicle;
  float wheelBase = 1.4f;
  bool bound = false;
};

BikeController::~BikeController() {
  detach();
}

// Unbinds before freeing, or the world would keep a pointer to a dead vehicle. Calling it again
// does nothing, and the next fixedUpdate() builds a new Sim.
void BikeController::detach() {
  if (!sim_) return;
  if (sim_->bound && sim_->pw) sim_->pw->unbindAction(sim_->vehicle.get());
  sim_.reset();
}

void BikeController::onDisable() {
  detach();
}
void BikeController::onDestroy() {
  detach();
}

Rigidbody* BikeController::rigidbody() const {
  return gameObject().getComponent<Rigidbody>();
}

// In km/h, negative when rolling backwards. The vehicle refreshes its speed only while it is
// stepped, so an unbound one is passed over for the body's velocity along forward: 10 m/s gives
// 36.
float BikeController::speed() const {
  if (sim_ && sim_->vehicle && sim_->bound) return float(sim_->vehicle->getCurrentSpeedKmHour());
  Rigidbody* rb = rigidbody();
  return rb ? glm::dot(rb->velocity(), transform().forward()) * 3.6f : 0.0f;
}

// True if at least one wheel's ray hit ground at the last suspension update; false before the
// vehicle exists.
bool BikeController::grounded() const {
  if (!sim_ || !sim_->vehicle) return false;
  for (int i = 0; i < sim_->vehicle->getNumWheels(); ++i)
    if (sim_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact) return true;
  return false;
}

// Holds for one fixed step, as fixedUpdate() clears the flag, so a driving script must call it
// again for each step. It replaces the player's controls for that step.
void BikeController::setInput(float throttle, float steer) {
  hasInput_ = true;
  inThrottle_ = std::clamp(throttle, -1.0f, 1.0f);
  inSteer_ = std::clamp(steer, -1.0f, 1.0f);
}

void BikeController::fixedUpdate() {
  Rigidbody* body = rigidbody();
  if (!body) return;
  PhysicsWorld& pw = PhysicsWorld::of(world());
  btRigidBody* rb = pw.rigidOf(*body);
  if (!rb) return;
  // The vehicle holds a raw pointer to the body, so a replaced btRigidBody needs a new vehicle.
  if (!sim_ || sim_->rb != rb) {
    detach();
    sim_ = std::make_unique<Sim>();
    sim_->pw = &pw;
    sim_->rb = rb;
    sim_->rays = std::make_unique<WheelRays>(pw, rb);
    // Stands in for the chassis when there is no solid box collider; otherwise the first one that
    // isn't a trigger counts.
    glm::vec3 half(0.2f, 0.4f, 0.8f), center(0.0f);
    for (auto* c : gameObject().getComponents<BoxCollider>())
      if (!c->isTrigger) {
        half = glm::abs(c->size) * 0.5f;
        center = c->center;
        break;
      }
    // Without a set wheelbase, 80% of the box's length is taken: a box 2 long has half.z = 1 and
    // gives 1.6.
    sim_->wheelBase = wheelBase > 0 ? wheelBase : half.z * 1.6f;
    btRaycastVehicle::btVehicleTuning tuning;
    sim_->vehicle = std::make_unique<btRaycastVehicle>(tuning, rb, sim_->rays.get());
    sim_->vehicle->setCoordinateSystem(0, 1, 2);
    // The front wheel is added first and becomes index 0, the rear index 1. Steering, drive and
    // the wheel models rely on this order.
    for (int front : {1, 0}) {
      // Mounts sit one rest length above the box's underside, so a fully extended wheel has its
      // centre level with it. With half.y 0.4 and rest length 0.2 the mount is at -0.2 and the
      // wheel at -0.4.
      glm::vec3 p =
          center + glm::vec3(0, -half.y + suspensionRestLength, (front ? 0.5f : -0.5f) * sim_->wheelBase);
      // Bullet's body origin is the centre of mass, hence the subtraction.
      sim_->vehicle->addWheel(toBt(p - body->centerOfMass), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                              suspensionRestLength, std::max(0.05f, wheelRadius), tuning, front == 1);
    }
    // A sleeping body would not respond to the engine.
    rb->setActivationState(DISABLE_DEACTIVATION);
  }
  btRaycastVehicle& v = *sim_->vehicle;
  const float mass = std::max(1.0f, body->mass);
  // Written on every step so that tuning changes reach a running bike. The mounts and wheelbase
  // are fixed when the vehicle is built.
  for (int i = 0; i < v.getNumWheels(); ++i) {
    btWheelInfo& w = v.getWheelInfo(i);
    w.m_suspensionStiffness = suspensionStiffness;
    w.m_wheelsDampingCompression = suspensionCompression;
    w.m_wheelsDampingRelaxation = suspensionRelaxation;
    w.m_frictionSlip = frictionSlip;
    w.m_rollInfluence = 0.0f;  // the balance below leans the bike, not the tyres
    // Each wheel may carry up to four times the bike's weight: 7848 N at 200 kg.
    w.m_maxSuspensionForce = mass * kG * 4.0f;
    w.m_maxSuspensionTravelCm = suspensionRestLength * 100.0f;
  }
  // A kinematic bike keeps its vehicle but isn't stepped. Pending input is dropped so that it
  // can't act once the bike is dynamic again.
  if (body->isKinematic) {
    if (sim_->bound) {
      pw.unbindAction(&v);
      sim_->bound = false;
    }
    hasInput_ = false;
    return;
  }
  if (!sim_->bound) {
    BikeController* self = this;
    // The callback drops the Sim without calling unbindAction(); the next fixedUpdate() then
    // builds another.
    pw.bindAction(rb, &v, [self] {
      if (self->sim_) {
        self->sim_->bound = false;
        self->sim_.reset();
      }
    });
    sim_->bound = true;
  }

  // ---- inputs
  float throttle = 0, steerIn = 0;
  if (hasInput_) {
    throttle = inThrottle_;
    steerIn = inSteer_;
    hasInput_ = false;
  } else if (active) {
    steerIn = Controls::getAxis(steerAxis);
    if (controlMode == BikeControlMode::simple) {
      throttle = Controls::getAxis(throttleAxis);
    } else {
      throttle =
          (Controls::getButton(gasButton) ? 1.0f : 0.0f) - (Controls::getButton(brakeButton) ? 1.0f : 0.0f);
    }
  }
  const float kmh = float(v.getCurrentSpeedKmHour());
  const float dt = std::max(1e-4f, world().time().deltaTime);
  float drive = 0, brake = 0;
  // An inactive bike brakes fully, whatever setInput() asked for.
  if (!active) {
    brake = 1;
  } else if (throttle > 0) {
    // Throttle against the motion brakes first and drives only near standstill. At 30 km/h a
    // throttle of -1 brakes fully; at 1 km/h it drives backwards at 40% force, up to 10 km/h.
    if (kmh < -2)
      brake = throttle;
    else if (kmh < maxspeed)
      drive = throttle;
  } else if (throttle < 0) {
    if (kmh > 2)
      brake = -throttle;
    else if (kmh > -10)
      drive = throttle * 0.4f;
  }
  // Steering moves by at most 3 per second, so centre to full lock takes a third of a second.
  float rate = 3.0f * dt;
  steer_ += std::clamp(steerIn - steer_, -rate, rate);
  float share = std::clamp(std::abs(kmh) / std::max(1.0f, maxspeed), 0.0f, 1.0f);
  // The lock narrows with speed: 35 degrees at rest and 5 at maxspeed give 20 at half of maxspeed.
  float angle = glm::radians(steerAngle + (highSpeedSteerAngle - steerAngle) * share);
  float radius = std::max(0.05f, wheelRadius);
  for (int i = 0; i < v.getNumWheels(); ++i) {
    bool front = i == 0;
    v.setSteeringValue(front ? steer_ * angle : 0.0f, i);
    v.applyEngineForce(front || brake > 0 ? 0.0f : drive * engineTorque / radius, i);
    // Bullet takes the brake as an impulse per step, hence the dt, but the engine as a force. A
    // coasting bike gets a drag of 2% of its weight, half on each wheel.
    float impulse = brake * brakeTorque / radius * dt;
    if (drive == 0 && impulse == 0) impulse = mass * kG * 0.02f * 0.5f * dt;
    v.setBrake(impulse, i);
  }

  // ---- balance: the frame is held upright (tilting suspension rays would push it sideways); the lean
  // a rider would take into the turn is worked out for the rider's animation and the bike's model.
  const btMatrix3x3& basis = rb->getWorldTransform().getBasis();
  btVector3 fwd = basis.getColumn(2), right = basis.getColumn(0);
  float current = -std::asin(std::clamp(float(right.y()), -1.0f, 1.0f));  // positive: leaning right
  float wanted = 0;
  bool onGround = grounded();
  if (onGround && std::abs(steer_ * angle) > 1e-4f) {
    float ms = std::abs(kmh) / 3.6f;
    // Lateral acceleration v² / r, with r = wheelbase / tan(angle). At 36 km/h, 5 degrees and a
    // wheelbase of 1.4 it is 100 * 0.0875 / 1.4 = 6.25 m/s², a lean of about 32 degrees before the
    // maxLean cap.
    float lateral = ms * ms * std::tan(std::abs(steer_ * angle)) / sim_->wheelBase;
    wanted = std::min(glm::radians(maxLean), std::atan(lateral / kG)) * (steer_ > 0 ? 1.0f : -1.0f);
    if (kmh < 0) wanted = -wanted;
  }
  lean_ = glm::degrees(wanted);
  btVector3 w = rb->getAngularVelocity();
  float rollRate = float(w.dot(fwd));
  float wantedRate = 10.0f * current;  // a lean to the right is undone by turning about +forward
  // Changes only the spin about forward, leaving yaw and pitch alone. A tilt of 0.1 rad asks for 1
  // rad/s; at dt 0.02, 30% of the gap closes per step, and the cap at 1 prevents overshoot.
  w += fwd * (wantedRate - rollRate) * std::min(1.0f, 15.0f * dt);
  if (!onGround) w -= right * float(w.dot(right)) * std::min(1.0f, 1.5f * dt);  // calm the pitch in a jump
  rb->setAngularVelocity(w);
}

void BikeController::lateUpdate() {
  if (!sim_ || !sim_->vehicle) return;
  btRaycastVehicle& v = *sim_->vehicle;
  Transform* models[2] = {frontWheel.get(), rearWheel.get()};
  for (int i = 0; i < 2 && i < v.getNumWheels(); ++i) {
    if (!models[i]) continue;
    // True asks for the interpolated body transform, so the wheels match the drawn bike between
    // fixed steps.
    v.updateWheelTransform(i, true);
    const btTransform& t = v.getWheelInfo(i).m_worldTransform;
    models[i]->setPosition(toGlm(t.getOrigin()));
    models[i]->setRotation(toGlm(t.getRotation()));
  }
  if (Transform* f = fork.get()) {
    // The rest rotation is taken once per fork. Steering is applied to it afresh each frame;
    // applied to the current rotation it would add up.
    if (forkOf_ != f) {
      forkOf_ = f;
      forkRest_ = f->localRotation();
    }
    // The front wheel's steering turns it about the bike's up axis (the suspension's, straight up
    // in the bike's axes).
    const float steering = v.getNumWheels() > 0 ? float(v.getSteeringValue(0)) : 0.0f;
    f->setLocalRotation(forkRest_ * glm::angleAxis(steering, glm::vec3(0, 1, 0)));
  }
}

static const bool kModeNames = registerEnum<BikeControlMode>({{"simple", 1}, {"touch", 2}});

FT_COMPONENT(BikeController) {
  // Two controllers would drive the same Rigidbody.
  t.onePerObject();
  t.field("controlMode", &BikeController::controlMode);
  t.field("active", &BikeController::active);
  t.field("engineTorque", &BikeController::engineTorque);
  t.field("maxspeed", &BikeController::maxspeed);
  t.field("brakeTorque", &BikeController::brakeTorque);
  t.field("steerAngle", &BikeController::steerAngle);
  t.field("highSpeedSteerAngle", &BikeController::highSpeedSteerAngle);
  t.field("maxLean", &BikeController::maxLean);
  t.field("wheelRadius", &BikeController::wheelRadius);
  t.field("wheelBase", &BikeController::wheelBase);
  t.field("suspensionRestLength", &BikeController::suspensionRestLength);
  t.field("suspensionStiffness", &BikeController::suspensionStiffness);
  t.field("suspensionCompression", &BikeController::suspensionCompression);
  t.field("suspensionRelaxation", &BikeController::suspensionRelaxation);
  t.field("frictionSlip", &BikeController::frictionSlip);
  t.field("frontWheel", &BikeController::frontWheel);
  t.field("rearWheel", &BikeController::rearWheel);
  t.field("fork", &BikeController::fork);
  t.field("steerAxis", &BikeController::steerAxis);
  t.field("throttleAxis", &BikeController::throttleAxis);
  t.field("gasButton", &BikeController::gasButton);
  t.field("brakeButton", &BikeController::brakeButton);
  t.method("speed", &BikeController::speed);
  t.method("grounded", &BikeController::grounded);
}

}  // namespace ft
