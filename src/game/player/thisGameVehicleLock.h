// The motorbikes parked in town that the walker may ride, each locked until bought with in-game
// cash (bike 0 is free). At a bike the walker is offered the ride, or the buy button with the
// price; riding starts a landing test: landing on the street passes the level, on grass or below
// the fall height fails it.
#pragma once

#include "platform/object.h"
#include "platform/physics.h"

namespace game {

class gameController;
class shop_script;

class thisGameVehicleLock : public ft::Component {
 public:
  static inline ft::Ref<thisGameVehicleLock> instance;
  ft::Ref<ft::GameObject> rideButton;
  ft::Ref<ft::GameObject> buyButton;  // optional
  ft::Ref<ft::GameObject> buyPrice;   // optional
  ft::Ref<ft::Transform> mainBikes;   // child i is bike i, which is shop item i
  int indexFound = -1;
  ft::Ref<ft::GameObject> playerHuman;
  ft::Ref<ft::GameObject> playerCamera;
  ft::Ref<shop_script> shopScript;
  ft::Ref<ft::Transform> tempT;
  ft::Ref<ft::GameObject> currentBike;
  bool checkGOver = false;
  float offsetFall = 1000.0f;  // below this height a ride fails
  ft::RaycastHit rHit;
  ft::LayerMask lMask{ft::kAllLayers};

  static constexpr float kProbeLength = 0.1f;

  void awake() override;
  void update() override;

  void CheckBike(ft::Transform* other);
  void ExitTrigger();
  void rideFunc();
  void unlock_Bike();

 private:
  void hideOffers();
  void failRide(gameController* gc);
  // After a failed ride the level ends; a rewarded continue puts the bike back where the ride
  // started and runs the landing test again, so the level can still be won.
  enum class Retry { none, waitingForEnd, waitingForContinue };
  Retry retry_ = Retry::none;
  glm::vec3 rideStart_{0.0f};
  glm::quat rideStartRotation_{1, 0, 0, 0};
};

}  // namespace game
