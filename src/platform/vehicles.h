// The vehicle kit (cars, tractors, buses, trucks) and the motorbike kit (motorbikes and bicycles).
//
// Cars ride on a raycast vehicle: each wheel is a suspension ray from the chassis. A CarController
// needs a Rigidbody and at least one collider on its object. Freezing a vehicle is making its
// Rigidbody kinematic: it then keeps its place whatever its inputs say.
//
// Inputs (read in fixedUpdate from the controls, see input.h), while the engine runs and the car can
// be controlled, unless a WaypointDriver drives it:
//   steering  the axis VehicleSettings::steerAxis ("Horizontal"), or while
//             VehicleSettings::useSteeringWheel is on the axis steeringWheelAxis ("SteeringWheel"),
//             with the keyboard's and gamepad's "Horizontal" still steering when the wheel is left;
//   throttle  the button gasButton ("Gas") or the positive half of throttleAxis ("Vertical");
//   brake     the button brakeButton ("Brake") or the negative half of throttleAxis; held while
//             (nearly) standing it drives backwards; the button handbrakeButton locks the rear wheels.
// Without a VehicleSettings object in the scene the defaults above apply.
//
// Speeds are km/h, torques N·m, masses kg.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/physics.h"

namespace ft {

class PhysicsWorld;

// The kit's settings object (one per scene; the first one to wake is the instance). The on-screen
// steering wheel and the left and right buttons are shown by the choice: `wheelControls` while the
// steering wheel is on, `buttonControls` while it is off.
class VehicleSettings final : public Component {
 public:
  bool useSteeringWheel = false;
  std::vector<Ref<GameObject>> wheelControls;
  std::vector<Ref<GameObject>> buttonControls;
  std::string steerAxis = "Horizontal";
  std::string steeringWheelAxis = "SteeringWheel";
  std::string throttleAxis = "Vertical";
  std::string gasButton = "Gas";
  std::string brakeButton = "Brake";
  std::string handbrakeButton = "Handbrake";

  // The scene's settings object, or nullptr.
  static VehicleSettings* instance();
  // Turns the steering-wheel input on or off and shows the matching on-screen controls.
  void setUseSteeringWheel(bool on);
  void awake() override;
  void start() override;
  void onDestroy() override;
};

struct VehicleWheel {
  Ref<Transform> model;      // the visible wheel, moved with the simulation (optional)
  glm::vec3 position{0.0f};  // where the wheel's centre hangs at rest, in the car's local axes
  float radius = 0.4f;
  bool steer = false;
  bool power = false;
  bool handbrake = false;
};

class CarController final : public Component {
 public:
  // ---- the kit's operations
  bool engineRunning = true;
  bool canControl = true;
  float engineTorque = 2000.0f;       // at the driven wheels together
  float maxspeed = 140.0f;            // top speed
  float brakeInput = 0.0f;            // an extra brake on top of the driver's, 0..1 (more acts as 1)
  float brakeTorque = 3000.0f;        // per wheel at full brake
  float steerAngle = 35.0f;           // at standstill, degrees
  float highSpeedSteerAngle = 10.0f;  // at top speed

  // ---- tuning: data of each vehicle (its prefab or scene object); the mass, centre of mass and
  // angular drag are its Rigidbody's fields
  std::string preset = "Custom";     // the name of the vehicle's tuning ("Tractor"), for tools and
                                     // scripts: it sets nothing, the fields are the tuning
  std::vector<VehicleWheel> wheels;  // empty: four wheels under the corners of the chassis
  float wheelRadius = 0.38f;         // of the wheels made for an empty list
  float suspensionRestLength = 0.35f;
  float suspensionStiffness = 30.0f;  // per kilogram of car
  float suspensionCompression = 4.4f;
  float suspensionRelaxation = 2.3f;
  float frictionSlip = 2.2f;
  float rollInfluence = 0.08f;  // how much side forces tip the car (0 none, 1 full)
  float antiRoll = 6.0f;        // a righting rate against roll, 1/s
  float downforce = 0.15f;      // extra grip at speed, N per (km/h)² per tonne
  float reverseSpeed = 25.0f;   // top speed backwards

  void startEngine() { engineRunning = true; }
  void killEngine() { engineRunning = false; }
  // Forward speed (negative backwards).
  float speed() const;
  Rigidbody* rigidbody() const;
  bool frozen() const;
  // What a driver component asks for instead of the controls (throttle and brake 0..1, steer -1..1).
  void setDriverInput(float throttle, float steer, float brake, bool handbrake = false);
  void clearDriverInput();
  bool driven() const { return driverInput_; }
  // The inputs of the last step, after the engine, control and freeze rules.
  float throttle() const { return throttle_; }
  float steer() const { return steer_; }
  float brake() const { return brake_; }
  int wheelsOnGround() const;
  // How hard the tyres slide, 0 (all gripping) to 1 (a wheel on the ground sliding freely): for
  // tyre sounds and marks.
  float skid() const;

  void fixedUpdate() override;
  void lateUpdate() override;
  void onDisable() override;
  void onDestroy() override;
  ~CarController() override;

 private:
  struct Sim;
  void detach();
  std::unique_ptr<Sim> sim_;
  bool driverInput_ = false;
  float driverThrottle_ = 0, driverSteer_ = 0, driverBrake_ = 0;
  bool driverHandbrake_ = false;
  float throttle_ = 0, steer_ = 0, brake_ = 0;
  float steerNow_ = 0;
};

// The kit's follow camera: put on a camera object, it trails its one player car.
class CarCamera final : public Component {
 public:
  Ref<CarController> playerCar;
  float distance = 7.0f;
  float height = 2.6f;
  float lookHeight = 1.0f;
  float positionDamping = 4.0f;  // 1/s; 0 snaps
  float rotationDamping = 3.0f;

  void setPlayerCar(CarController* car);
  void lateUpdate() override;
};

// Drives its object's CarController along the children of `waypoints`, in order, looping. Added to a
// car to make it self-driving and destroyed (or disabled) to hand the car back to its controls.
class WaypointDriver final : public Component {
 public:
  Ref<Transform> waypoints;
  float targetSpeed = 50.0f;
  float reachRadius = 5.0f;
  bool loop = true;
  int current = 0;  // the waypoint being driven to

  // Adds a driver to `car` (or reuses the one it has) following `route`.
  static WaypointDriver& attach(CarController& car, Transform* route);
  void fixedUpdate() override;
  void onDisable() override;
};

// ---- the motorbike kit -----------------------------------------------------------------------

enum class BikeControlMode { simple = 1, touch = 2 };

// A two-wheeled ride: its frame is kept upright (in the air too) and follows ramps; the lean into a
// turn (lean(), from speed and steering) is shown by the rider animation rather than simulated.
// simple mode reads the keyboard axes (throttleAxis, steerAxis); touch mode the on-screen buttons
// (gasButton, brakeButton) and the steering axis.
class BikeController final : public Component {
 public:
  BikeControlMode controlMode = BikeControlMode::touch;
  bool active = true;  // reads its inputs; an inactive bike brakes to a stop and stands
  float engineTorque = 500.0f;
  float maxspeed = 80.0f;
  float brakeTorque = 900.0f;
  float steerAngle = 30.0f;
  float highSpeedSteerAngle = 8.0f;
  float maxLean = 35.0f;  // degrees
  float wheelRadius = 0.33f;
  float wheelBase = 0.0f;  // 0: from the chassis collider
  float suspensionRestLength = 0.3f;
  float suspensionStiffness = 40.0f;  // per kilogram of bike
  float suspensionCompression = 5.0f;
  float suspensionRelaxation = 3.0f;
  float frictionSlip = 2.5f;             // tyre grip
  Ref<Transform> frontWheel, rearWheel;  // the visible wheels, moved with the simulation (optional)
  Ref<Transform> fork;  // the steering fork, turned from its rest about its up axis as the front wheel steers
  std::string steerAxis = "Horizontal";
  std::string throttleAxis = "Vertical";
  std::string gasButton = "Gas";
  std::string brakeButton = "Brake";

  float speed() const;
  float steer() const { return steer_; }
  float lean() const { return lean_; }  // the rider's lean into the turn, degrees, positive to the right
  bool grounded() const;
  Rigidbody* rigidbody() const;
  void setInput(float throttle, float steer);  // for drivers and tests: replaces the controls for a step

  void fixedUpdate() override;
  void lateUpdate() override;
  void onDisable() override;
  void onDestroy() override;
  ~BikeController() override;

 private:
  struct Sim;
  void detach();
  std::unique_ptr<Sim> sim_;
  bool hasInput_ = false;
  float inThrottle_ = 0, inSteer_ = 0;
  float steer_ = 0, lean_ = 0;
  Transform* forkOf_ = nullptr;  // the fork whose rest rotation forkRest_ holds
  glm::quat forkRest_{1, 0, 0, 0};
};

// The rider on a bike: leans the rider transform into turns and turns it with the steering.
class BikeRiderAnimation final : public Component {
 public:
  Ref<Transform> rider;      // the rider model (this object when empty)
  Ref<BikeController> bike;  // found among the parents when empty
  float leanFactor = 1.0f;   // of the bike's lean taken by the rider
  float steerTurn = 10.0f;   // degrees of yaw at full steering

  // Read by the rider's animation: km/h, -1..1, on the ground.
  float speed = 0, steer = 0;
  bool grounded = true;

  void start() override;
  void lateUpdate() override;

 private:
  glm::quat base_{1, 0, 0, 0};
  bool haveBase_ = false;
  Transform* baseOf_ = nullptr;
};

// The bike camera: follows its target from behind and above.
class BikeCamera final : public Component {
 public:
  Ref<Transform> target;
  float distance = 4.5f;
  float height = 1.8f;
  float lookHeight = 0.8f;
  float damping = 5.0f;
  void lateUpdate() override;
};

}  // namespace ft
