// The vehicle's contact dispatcher, on every drivable vehicle: the triggers and bodies the vehicle
// touches are recognised by tag, layer and name and handed to the one mission rule that belongs to
// each (a tool's pick-up zone, a delivery checkpoint, a fuel can, a trap, a pedestrian, a pick-up,
// traffic). It is deaf while `disabled`, which clears 3 seconds after it starts. It also holds the
// dwell timer that a taxi stop's scene wiring may start.
#pragma once

#include "platform/object.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "platform/vehicles.h"

namespace game {

class playerTriggersCar : public ft::Component {
 public:
  ft::Ref<ft::Image> spr;  // tinted green while the dwell timer runs, white otherwise
  float timeLimit = 2.6f;  // dwell time, seconds
  ft::Ref<ft::Transform> WayPoints;
  ft::Ref<ft::WaypointDriver> CurrentAIPlayer;
  bool disabled = false;    // every contact is ignored
  bool cantDamage = false;  // the dwell timer runs
  float timex = 0.0f;
  ft::Ref<ft::GameObject> temp;  // reported when the dwell ends

  void start() override;
  void update() override;
  void onTriggerEnter(ft::Collider& other) override;
  void onTriggerExit(ft::Collider& other) override;
  void onCollisionEnter(const ft::Collision& c) override;

  void Disable();
  void colorSprite(bool val);
  void fail();
  void AI_WayPoint();
  void Destroy_AI();
};

}  // namespace game
