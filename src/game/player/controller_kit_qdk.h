// The driving kit: the one place that makes a car-type vehicle (tractor, taxi, bus, ...) the driven
// one, freezes it, stops it or parks it, and switches the driving cameras (the vehicle kit's own
// follow camera and the game's chase camera) on and off.
#pragma once

#include "platform/object.h"
#include "platform/vehicles.h"

namespace game {

class VehicleCamera;

class controller_kit_qdk : public ft::Component {
 public:
  static ft::Ref<controller_kit_qdk> instance;

  bool zCont = false;                      // at wake, wait for the vehicle kit's settings object
  ft::Ref<ft::GameObject> qdkCam1;         // the vehicle kit's camera object
  ft::Ref<ft::CarCamera> qdkCam;           // its camera component: holds the player car
  ft::Ref<ft::GameObject> vehicleCamera;   // the object carrying the chase camera
  ft::Ref<ft::GameObject> currentVehicle;  // the vehicle chosen at wake
  ft::Ref<ft::Transform> vehicles;         // child i is vehicle i
  bool startFromCar = false;               // begin the level already driving

  void awake() override;
  void onDestroy() override;

  // Makes `g` the driven vehicle; the car driven so far is parked first.
  void changeVehicle(ft::GameObject* g);
  // changeVehicle on the vehicle (or on child `number` of `vehicles`), then the driving cameras on.
  void startCarLevel(ft::GameObject* vehicle);
  void startCarLevel(int number);
  void endCarLevel();
  void EnableDisable_camera(bool val);
  // Parks a vehicle: engine off, control off, frozen.
  void disableCar(ft::GameObject* playerCar);
  // Freezes (false) or releases (true) the current vehicle's body; engine and control stay.
  void carActive(bool val);
  // Brakes a vehicle to a standstill.
  void stopThisCar(ft::GameObject* go);
  // Kills the current vehicle's motion (a farming tool was attached) and hands it back at once.
  void breakForAWhile();
  void setVehicleCamera(ft::GameObject* g);
  void resetCamVehicle(float distance, float height, float angle);
  void changeVehicleSpeed(float tor, float speed);

  // The car kit of a vehicle object (on it or below it), or nullptr.
  static ft::CarController* carOf(ft::GameObject* vehicle);
  // Engine off, control off, body frozen; nothing for an object that is not a car.
  static void park(ft::GameObject* vehicle);
  // Engine on, control on, body released.
  static void release(ft::GameObject* vehicle);

  // Where a walker who gets out of `vehicle` stands: on the ground beside the driver's door (the
  // vehicle's child "doorPS"; 1.9 m to the left when it has none), facing the way the vehicle
  // faces. When something stands there, the same spot on the other side, then in front and
  // behind; the door spot when none is free. `lift` raises the pose above the ground it found.
  struct ExitPose {
    glm::vec3 position;
    float yaw;  // degrees
  };
  static ExitPose exitPose(const ft::GameObject& vehicle, float lift);

  // The chase camera on `vehicleCamera`, or nullptr.
  VehicleCamera* chaseCamera() const;
  // The car driven now (the kit camera's player car, else the last one made driven).
  ft::CarController* drivenCar() const;

 private:
  ft::Ref<ft::CarController> driven_;
};

}  // namespace game
