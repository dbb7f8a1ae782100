// The self-driving helper of the vehicle kit: follows the children of a route transform.
#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/vehicles.h"

namespace ft {

WaypointDriver& WaypointDriver::attach(CarController& car, Transform* route) {
  WaypointDriver* d = car.gameObject().getComponent<WaypointDriver>();
  if (!d) d = &car.gameObject().addComponent<WaypointDriver>();
  d->waypoints = route;
  d->current = 0;
  d->setEnabled(true);
  return *d;
}

void WaypointDriver::fixedUpdate() {
  CarController* car = gameObject().getComponent<CarController>();
  if (!car) return;
  Transform* route = waypoints.get();
  if (!route || route->childCount() == 0) {
    car->setDriverInput(0, 0, 1);  // nowhere to go: stand
    return;
  }
  const int n = int(route->childCount());
  if (current < 0 || current >= n) current = loop ? 0 : n - 1;
  Transform& me = transform();
  glm::vec3 target = route->child(std::size_t(current))->position();
  glm::vec3 to = target - me.position();
  to.y = 0;
  if (glm::length(to) < reachRadius) {
    if (current + 1 < n)
      ++current;
    else if (loop)
      current = 0;
    else {
      car->setDriverInput(0, 0, 1);  // the end of an open route: stop there
      return;
    }
    target = route->child(std::size_t(current))->position();
    to = target - me.position();
    to.y = 0;
  }
  glm::vec3 local = me.inverseTransformDirection(to);
  float angle = std::atan2(local.x, local.z);  // radians, positive to the right
  float maxSteer = glm::radians(std::max(1.0f, car->steerAngle));
  float steer = std::clamp(angle / maxSteer, -1.0f, 1.0f);
  // Slow down for sharp turns; brake when well over the wanted speed.
  float wanted =
      std::min(targetSpeed, car->maxspeed) * (1.0f - 0.6f * std::min(1.0f, std::abs(angle) / 1.2f));
  float kmh = car->speed();
  float throttle = kmh < wanted ? std::clamp((wanted - kmh) / 10.0f, 0.2f, 1.0f) : 0.0f;
  float brake = kmh > wanted + 8.0f ? std::clamp((kmh - wanted) / 20.0f, 0.0f, 1.0f) : 0.0f;
  car->setDriverInput(throttle, steer, brake);
}

void WaypointDriver::onDisable() {
  if (CarController* car = gameObject().getComponent<CarController>()) car->clearDriverInput();
}

FT_COMPONENT(WaypointDriver) {
  t.field("waypoints", &WaypointDriver::waypoints);
  t.field("targetSpeed", &WaypointDriver::targetSpeed);
  t.field("reachRadius", &WaypointDriver::reachRadius);
  t.field("loop", &WaypointDriver::loop);
  t.field("current", &WaypointDriver::current);
}

}  // namespace ft
