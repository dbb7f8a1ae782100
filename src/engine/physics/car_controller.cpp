// The car controller on Bullet's raycast vehicle and the kit's settings object. A car's tuning is
// data: its fields here and its Rigidbody's mass, centre of mass and angular drag.
#include <algorithm>
#include <cmath>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "engine/physics/physics_world.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/vehicles.h"

namespace ft {

// ---- settings ------------------------------------------------------------------------------------

namespace {
// A function-local static is built on first use, so static initialisation order across source
// files does not matter.
Ref<VehicleSettings>& settingsInstance() {
  static Ref<VehicleSettings> r;
  return r;
}
}  // namespace

VehicleSettings* VehicleSettings::instance() {
  return settingsInstance().get();
}

void VehicleSettings::awake() {
  // The first object to wake stays the instance. A later one returns here without touching it,
  // though its own fields still exist.
  if (settingsInstance() && settingsInstance().get() != this) {
    log::info("{}@VehicleSettings: a second settings object is ignored", gameObject().path());
    return;
  }
  settingsInstance() = this;
}

void VehicleSettings::start() {
  // The field may have been filled in without going through the setter, so it is passed through
  // once to make both groups of controls match it.
  setUseSteeringWheel(useSteeringWheel);
}

// The two groups are opposites: turning the wheel on hides the buttons and the other way round.
// Entries whose object is gone are skipped.
void VehicleSettings::setUseSteeringWheel(bool on) {
  useSteeringWheel = on;
  for (auto& o : wheelControls)
    if (GameObject* g = o.get()) g->setActive(on);
  for (auto& o : buttonControls)
    if (GameObject* g = o.get()) g->setActive(!on);
}

void VehicleSettings::onDestroy() {
  // A second object that was ignored in awake must not clear the real instance when it goes.
  if (settingsInstance().get() == this) settingsInstance().reset();
}

FT_COMPONENT(VehicleSettings) {
  t.field("useSteeringWheel", &VehicleSettings::useSteeringWheel);
  t.field("wheelControls", &VehicleSettings::wheelControls);
  t.field("buttonControls", &VehicleSettings::buttonControls);
  t.method("setUseSteeringWheel", &VehicleSettings::setUseSteeringWheel);
  t.field("steerAxis", &VehicleSettings::steerAxis);
  t.field("steeringWheelAxis", &VehicleSettings::steeringWheelAxis);
  t.field("throttleAxis", &VehicleSettings::throttleAxis);
  t.field("gasButton", &VehicleSettings::gasButton);
  t.field("brakeButton", &VehicleSettings::brakeButton);
  t.field("handbrakeButton", &VehicleSettings::handbrakeButton);
}

// ---- the simulation of one car ---------------------------------------------------------------------

namespace {

constexpr float kG = 9.81f;

}  // namespace

// The Bullet side of one car, built in fixedUpdate for one particular rigid body. The vehicle
// keeps a raw pointer to the rays, so `rays` is declared first: members are destroyed in reverse
// order and the vehicle goes before them.
struct CarController::Sim {
  PhysicsWorld* pw = nullptr;
  // Not owned. fixedUpdate compares it with the body's current Bullet object to notice that the
  // vehicle must be built again.
  btRigidBody* rb = nullptr;
  std::unique_ptr<WheelRays> rays;
  std::unique_ptr<btRaycastVehicle> vehicle;
  std::vector<VehicleWheel> wheels;  // as built
  // True while the vehicle is registered with the physics world as an action. A frozen car keeps
  // its Sim but is not bound.
  bool bound = false;
};

CarController::~CarController() {
  detach();
}

void CarController::detach() {
  if (!sim_) return;
  // The world must let go of the vehicle before reset destroys it, or it would step a dead object.
  if (sim_->bound && sim_->pw) sim_->pw->unbindAction(sim_->vehicle.get());
  sim_.reset();
}

void CarController::onDisable() {
  detach();
}
void CarController::onDestroy() {
  detach();
}

Rigidbody* CarController::rigidbody() const {
  return gameObject().getComponent<Rigidbody>();
}

// A car without a Rigidbody counts as frozen too.
bool CarController::frozen() const {
  Rigidbody* rb = rigidbody();
  return !rb || rb->isKinematic;
}

// Signed speed in km/h, negative in reverse. Without a bound vehicle it is the body's velocity
// along the car's forward axis: 10 m/s gives 36.
float CarController::speed() const {
  if (sim_ && sim_->vehicle && sim_->bound) return float(sim_->vehicle->getCurrentSpeedKmHour());
  Rigidbody* rb = rigidbody();
  if (!rb) return 0;
  return glm::dot(rb->velocity(), transform().forward()) * 3.6f;
}

int CarController::wheelsOnGround() const {
  if (!sim_ || !sim_->vehicle) return 0;
  int n = 0;
  for (int i = 0; i < sim_->vehicle->getNumWheels(); ++i)
    n += sim_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
  return n;
}

// Bullet's m_skidInfo is 1 at full grip and falls as a tyre slides, so it is turned round here.
// The worst wheel decides: grips of 1, 0.9 and 0.3 give 0.7. Wheels in the air are left out.
float CarController::skid() const {
  if (!sim_ || !sim_->vehicle || !sim_->bound) return 0;
  float most = 0;
  for (int i = 0; i < sim_->vehicle->getNumWheels(); ++i) {
    const btWheelInfo& w = sim_->vehicle->getWheelInfo(i);
    if (w.m_raycastInfo.m_isInContact)
      most = std::max(most, 1.0f - std::clamp(float(w.m_skidInfo), 0.0f, 1.0f));
  }
  return most;
}

void CarController::setDriverInput(float throttle, float steer, float brake, bool handbrake) {
  // From now on fixedUpdate reads these values instead of the player's controls, until
  // clearDriverInput. The throttle has no negative half: reversing is asked for through the brake.
  driverInput_ = true;
  driverThrottle_ = std::clamp(throttle, 0.0f, 1.0f);
  driverSteer_ = std::clamp(steer, -1.0f, 1.0f);
  driverBrake_ = std::clamp(brake, 0.0f, 1.0f);
  driverHandbrake_ = handbrake;
}

void CarController::clearDriverInput() {
  driverInput_ = false;
  driverThrottle_ = driverSteer_ = driverBrake_ = 0;
  driverHandbrake_ = false;
}

namespace {

// Four wheels under the corners of the chassis collider when the scene gives none.
std::vector<VehicleWheel> defaultWheels(const CarController& car, float radius) {
  // Used when the car has no solid box collider: a chassis 1.8 wide, 1 high and 4 long.
  glm::vec3 half(0.9f, 0.5f, 2.0f), center(0.0f);
  for (auto* c : car.gameObject().getComponents<BoxCollider>())
    if (!c->isTrigger) {
      half = glm::abs(c->size) * 0.5f;
      center = c->center;
      // The first solid box is taken as the chassis; further boxes do not widen the wheelbase.
      break;
    }
  std::vector<VehicleWheel> w;
  for (int front : {1, 0})
    for (float side : {-1.0f, 1.0f}) {
      VehicleWheel v;
      v.radius = radius;
      // Wheels sit slightly inside the corners, at the underside. The fallback size gives x =
      // ±0.765, y = -0.5 and z = ±1.4. The front pair steers; the rear pair drives and takes the
      // handbrake.
      v.position = center + glm::vec3(side * half.x * 0.85f, -half.y, (front ? 1.0f : -1.0f) * half.z * 0.7f);
      v.steer = front;
      v.power = !front;
      v.handbrake = !front;
      w.push_back(v);
    }
  return w;
}

}  // namespace

void CarController::fixedUpdate() {
  Rigidbody* body = rigidbody();
  if (!body) return;
  PhysicsWorld& pw = PhysicsWorld::of(world());
  btRigidBody* rb = pw.rigidOf(*body);
  if (!rb) return;
  // The vehicle holds a pointer to its rigid body, so a different Bullet body means a new vehicle.
  // The old one is detached first, while its Sim can still unbind it.
  if (!sim_ || sim_->rb != rb) {
    detach();
    sim_ = std::make_unique<Sim>();
    sim_->pw = &pw;
    sim_->rb = rb;
    sim_->rays = std::make_unique<WheelRays>(pw, rb);
    btRaycastVehicle::btVehicleTuning tuning;
    sim_->vehicle = std::make_unique<btRaycastVehicle>(tuning, rb, sim_->rays.get());
    // Right, up and forward are the x, y and z axes. The roll code below reads the same columns of
    // the body's basis.
    sim_->vehicle->setCoordinateSystem(0, 1, 2);
    // This is a copy, so later edits to `wheels` take effect when the Sim is next built, unlike
    // the suspension and friction values set each step below.
    sim_->wheels = wheels.empty() ? defaultWheels(*this, wheelRadius) : wheels;
    for (auto& w : sim_->wheels) {
      // Bullet wants the top of the suspension, so the wheel's place is raised by the rest length:
      // a wheel at y = -0.5 with a rest length of 0.3 connects at -0.2 and hangs back down to
      // -0.5. Bullet's body frame starts at the centre of mass, hence the subtraction.
      btVector3 connection = toBt(w.position + glm::vec3(0, suspensionRestLength, 0) - body->centerOfMass);
      btWheelInfo& info =
          sim_->vehicle->addWheel(connection, btVector3(0, -1, 0), btVector3(-1, 0, 0), suspensionRestLength,
                                  std::max(0.05f, w.radius), tuning, w.steer);
      // Until its first ray the wheel hangs at rest, where the prefab puts it: Bullet leaves the
      // ray's results unset, and a car frozen from the start (parked, kinematic) is never cast
      // for, yet its wheel objects are posed from them every frame.
      info.m_raycastInfo.m_suspensionLength = suspensionRestLength;
      info.m_raycastInfo.m_isInContact = false;
      info.m_raycastInfo.m_contactNormalWS = btVector3(0, 1, 0);
      info.m_raycastInfo.m_groundObject = nullptr;
    }
    // Wheel forces do not wake a sleeping Bullet body, so a parked car that fell asleep would not
    // answer the throttle.
    rb->setActivationState(DISABLE_DEACTIVATION);
  }
  btRaycastVehicle& v = *sim_->vehicle;
  // The floor keeps the force limits below above zero for a very light body.
  const float mass = std::max(1.0f, body->mass);
  // Tuning may change at run time.
  for (int i = 0; i < v.getNumWheels(); ++i) {
    btWheelInfo& w = v.getWheelInfo(i);
    w.m_suspensionStiffness = suspensionStiffness;
    w.m_wheelsDampingCompression = suspensionCompression;
    w.m_wheelsDampingRelaxation = suspensionRelaxation;
    w.m_frictionSlip = frictionSlip;
    w.m_rollInfluence = rollInfluence;
    // Each spring may push with up to three times the car's weight: 29430 N for 1000 kg.
    w.m_maxSuspensionForce = mass * kG * 3.0f;
    // Bullet takes the travel in centimetres. A rest length of 0.3 m allows 30 cm.
    w.m_maxSuspensionTravelCm = suspensionRestLength * 100.0f;
    w.m_suspensionRestLength1 = suspensionRestLength;
  }
  // A frozen car takes no part: no wheel forces, no inputs.
  if (body->isKinematic) {
    // Only the binding is dropped. The Sim stays, so lateUpdate can go on posing the wheel models
    // of a frozen car.
    if (sim_->bound) {
      pw.unbindAction(&v);
      sim_->bound = false;
    }
    throttle_ = steer_ = brake_ = 0;
    return;
  }
  if (!sim_->bound) {
    // Released from frozen (or placed anew): the wheels start at rest too, with nothing left of the
    // spin, springs and forces they had before.
    for (int i = 0; i < v.getNumWheels(); ++i) {
      btWheelInfo& w = v.getWheelInfo(i);
      w.m_deltaRotation = 0;
      w.m_suspensionRelativeVelocity = 0;
      w.m_wheelsSuspensionForce = 0;
      w.m_skidInfo = 1;
      w.m_engineForce = 0;
      w.m_brake = 0;
      w.m_raycastInfo.m_isInContact = false;
    }
    CarController* self = this;
    // The callback clears `bound` and drops the Sim itself rather than calling detach, which would
    // call unbindAction from inside it. The next fixedUpdate then finds no Sim and builds a new
    // one.
    pw.bindAction(rb, &v, [self] {
      if (self->sim_) {
        self->sim_->bound = false;
        self->sim_.reset();
      }
    });
    sim_->bound = true;
  }

  // ---- inputs
  float gas = 0, brk = 0, steerIn = 0;
  bool hand = false;
  // Driver input replaces the player's controls as a whole; the two are not mixed.
  if (driverInput_) {
    gas = driverThrottle_;
    brk = driverBrake_;
    steerIn = driverSteer_;
    hand = driverHandbrake_;
  } else {
    VehicleSettings* s = VehicleSettings::instance();
    // True only when settings exist, which is why the block below may use `s` without a check.
    const bool wheel = s && s->useSteeringWheel;
    steerIn = Controls::getAxis(s ? s->steerAxis : "Horizontal");
    if (wheel) {
      // The on-screen wheel steers; keys and sticks still do while it is left alone.
      const float w = Controls::getAxis(s->steeringWheelAxis);
      if (w != 0.0f) steerIn = w;
    }
    // One axis serves both pedals: 0.6 is gas 0.6, and -0.6 is brake 0.6. A pressed button counts
    // as a full pedal.
    float axis = Controls::getAxis(s ? s->throttleAxis : "Vertical");
    gas = Controls::getButton(s ? s->gasButton : "Gas") ? 1.0f : std::max(0.0f, axis);
    brk = Controls::getButton(s ? s->brakeButton : "Brake") ? 1.0f : std::max(0.0f, -axis);
    hand = Controls::getButton(s ? s->handbrakeButton : "Handbrake");
  }
  // This comes after both input sources, so it silences driver input as well. The separate
  // brakeInput field still works.
  if (!canControl) gas = brk = steerIn = 0, hand = false;
  if (!engineRunning) gas = 0;

  const float kmh = float(v.getCurrentSpeedKmHour());
  const float dt = std::max(1e-4f, world().time().deltaTime);
  float drive = 0;        // -1..1 of the engine
  float brakeAmount = 0;  // 0..1
  // Below -2 km/h gas brakes, and from there up it drives. The small band around standstill keeps
  // the pedal from braking for ever against tiny backward motion. At maxspeed the engine merely
  // stops pushing.
  if (gas > 0) {
    if (kmh < -2.0f)
      brakeAmount = gas;  // rolling backwards: the pedal brakes first
    else if (kmh < maxspeed)
      drive = gas;
  }
  // The mirror case: at 30 km/h the brake pedal brakes, and at 2 km/h or less it becomes reverse
  // gear until -reverseSpeed. Reverse needs a running engine and no gas.
  if (brk > 0) {
    if (kmh > 2.0f)
      brakeAmount = std::max(brakeAmount, brk);
    else if (engineRunning && gas == 0 && kmh > -reverseSpeed)
      drive = -brk;
  }
  // The stronger brake wins; they are not added. Pedal 0.4 with brakeInput 0.7 gives 0.7.
  brakeAmount = std::max(brakeAmount, std::clamp(brakeInput, 0.0f, 1.0f));
  if (brakeAmount > 0) drive = 0;  // Bullet's wheels brake only without engine force
  throttle_ = drive;
  brake_ = brakeAmount;

  // Steering: eased toward the input, narrower at speed.
  float target = std::clamp(steerIn, -1.0f, 1.0f);
  // Steering moves at most 3.5 units per second, so centre to full lock takes about 0.29 s. At a
  // step of 0.02 s that is 0.07 per step.
  float rate = 3.5f * dt;
  steerNow_ += std::clamp(target - steerNow_, -rate, rate);
  steer_ = steerNow_;
  // The absolute speed is used, so reversing narrows the steering too. With angles of 35 and 10
  // degrees, half of maxspeed allows 22.5.
  float speedShare = std::clamp(std::abs(kmh) / std::max(1.0f, maxspeed), 0.0f, 1.0f);
  float angle = glm::radians(steerAngle + (highSpeedSteerAngle - steerAngle) * speedShare);

  int powered = 0;
  for (auto& w : sim_->wheels) powered += w.power;
  // If no wheel is marked as powered, all of them drive. The wheel loop recognises this by the
  // count being equal to the number of wheels.
  if (powered == 0) powered = int(sim_->wheels.size());
  for (int i = 0; i < v.getNumWheels(); ++i) {
    const VehicleWheel& w = sim_->wheels[std::size_t(i)];
    float radius = std::max(0.05f, w.radius);
    bool isPowered = w.power || powered == int(sim_->wheels.size());
    // Torque over radius is force, shared among the powered wheels: 1200 at radius 0.3 over two
    // wheels is 2000 N each. The force is written each step, zero included, because Bullet keeps
    // the last value.
    v.applyEngineForce(isPowered ? drive * engineTorque / radius / float(powered) : 0.0f, i);
    // A brake is the most impulse a wheel may take in one step.
    float brakeImpulse = brakeAmount * brakeTorque / radius * dt;
    // The handbrake allows an impulse equal to the weight of the whole car on each of its wheels,
    // plenty to lock them: 196.2 for 1000 kg at 0.02 s.
    if (hand && w.handbrake) brakeImpulse = std::max(brakeImpulse, mass * kG * dt);
    // Rolling resistance, and the engine's drag while it runs with the throttle closed.
    const float resistance = engineRunning ? 0.04f : 0.015f;
    // Applies only while coasting, as a wheel brake would cancel the engine force. With the engine
    // on, 1000 kg, four wheels and 0.02 s it is about 1.96 per wheel.
    if (drive == 0 && brakeImpulse == 0) brakeImpulse = mass * kG * resistance / float(v.getNumWheels()) * dt;
    v.setBrake(brakeImpulse, i);
    v.setSteeringValue(w.steer ? steerNow_ * angle : 0.0f, i);
  }

  // Stay on four wheels: damp the roll while on the ground, and press down at speed.
  if (wheelsOnGround() >= 2) {
    btVector3 fwd = rb->getWorldTransform().getBasis().getColumn(2);
    btVector3 right = rb->getWorldTransform().getBasis().getColumn(0);
    btVector3 w = rb->getAngularVelocity();
    // The height of the car's right axis gives its lean: 0 when level, 0.5 at 30 degrees. The
    // clamp keeps rounding from pushing asin out of its range.
    float roll = std::asin(std::clamp(float(right.y()), -1.0f, 1.0f));
    float rollRate = float(w.dot(fwd));
    float wanted = -antiRoll * roll;  // a roll rate against the lean: right side up, roll back
    // The share is capped at 1 so that a strong antiRoll cannot overshoot the wanted rate. With
    // antiRoll 2, a lean of 0.1, no roll rate and 0.02 s, the change is -0.2 * 0.04 = -0.008.
    float change = (wanted - rollRate) * std::min(1.0f, antiRoll * dt);
    // Only the spin about the forward axis changes; yaw and pitch are left as they were.
    rb->setAngularVelocity(w + fwd * change);
    // Grows with the square of the speed: downforce 1 at 100 km/h on 1000 kg presses with 10000 N,
    // along the car's own down axis.
    float push = downforce * kmh * kmh * mass / 1000.0f;
    rb->applyCentralForce(-rb->getWorldTransform().getBasis().getColumn(1) * push);
  }
}

void CarController::lateUpdate() {
  if (!sim_ || !sim_->vehicle) return;
  btRaycastVehicle& v = *sim_->vehicle;
  for (int i = 0; i < v.getNumWheels() && std::size_t(i) < sim_->wheels.size(); ++i) {
    Transform* model = sim_->wheels[std::size_t(i)].model.get();
    if (!model) continue;
    // The interpolated chassis pose is asked for, so that the wheels line up with the body as
    // drawn rather than as last stepped.
    v.updateWheelTransform(i, true);
    const btTransform& t = v.getWheelInfo(i).m_worldTransform;
    model->setPosition(toGlm(t.getOrigin()));
    model->setRotation(toGlm(t.getRotation()));
  }
}

FT_RECORD(VehicleWheel) {
  t.field("model", &VehicleWheel::model);
  t.field("position", &VehicleWheel::position);
  t.field("radius", &VehicleWheel::radius);
  t.field("steer", &VehicleWheel::steer);
  t.field("power", &VehicleWheel::power);
  t.field("handbrake", &VehicleWheel::handbrake);
}

FT_COMPONENT(CarController) {
  // Two controllers on one object would each build a vehicle for the same rigid body.
  t.onePerObject();
  t.field("engineRunning", &CarController::engineRunning);
  t.field("canControl", &CarController::canControl);
  t.field("engineTorque", &CarController::engineTorque);
  t.field("maxspeed", &CarController::maxspeed);
  t.field("brakeInput", &CarController::brakeInput);
  t.field("brakeTorque", &CarController::brakeTorque);
  t.field("steerAngle", &CarController::steerAngle);
  t.field("highSpeedSteerAngle", &CarController::highSpeedSteerAngle);
  t.field("preset", &CarController::preset);
  t.field("wheels", &CarController::wheels);
  t.field("wheelRadius", &CarController::wheelRadius);
  t.field("suspensionRestLength", &CarController::suspensionRestLength);
  t.field("suspensionStiffness", &CarController::suspensionStiffness);
  t.field("suspensionCompression", &CarController::suspensionCompression);
  t.field("suspensionRelaxation", &CarController::suspensionRelaxation);
  t.field("frictionSlip", &CarController::frictionSlip);
  t.field("rollInfluence", &CarController::rollInfluence);
  t.field("antiRoll", &CarController::antiRoll);
  t.field("downforce", &CarController::downforce);
  t.field("reverseSpeed", &CarController::reverseSpeed);
  t.method("startEngine", &CarController::startEngine);
  t.method("killEngine", &CarController::killEngine);
  t.method("speed", &CarController::speed);
  // Computed on each read and given no setter, as is `skid`.
  t.property<float>(
      "currentSpeed", [](const CarController& c) { return c.speed(); }, nullptr);
  t.property<float>(
      "skid", [](const CarController& c) { return c.skid(); }, nullptr);
  t.method("clearDriverInput", &CarController::clearDriverInput);
}

}  // namespace ft
