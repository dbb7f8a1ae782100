// A taxi marker's arrival report: the trigger on the walkers' or the vehicles' marker tells the taxi
// flow when the body it waits for (the walker under control, or the driven vehicle) enters it, or
// stands in it when the marker is moved onto it (the next stop a few metres from the last one).
// Parked vehicles and stopped walkers that the marker is moved onto do not count.
#pragma once

#include "platform/object.h"
#include "platform/physics.h"

namespace game {

class taxiMarker : public ft::Component {
 public:
  bool forVehicle = false;  // false: the walkers' marker

  void onTriggerEnter(ft::Collider& other) override;
  void onTriggerStay(ft::Collider& other) override;
  // Whether `body` is what this marker waits for.
  bool accepts(const ft::GameObject& body) const;
};

}  // namespace game
