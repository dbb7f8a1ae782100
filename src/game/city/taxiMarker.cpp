#include "game/city/taxiMarker.h"

#include "game/action/Character_Controller.h"
#include "game/city/taxi_game_flow.h"
#include "platform/vehicles.h"
#include "platform/world.h"

namespace game {

bool taxiMarker::accepts(const ft::GameObject& body) const {
  if (forVehicle) {
    auto* car = body.getComponent<ft::CarController>();
    auto* rb = body.getComponent<ft::Rigidbody>();
    return car && car->canControl && !(rb && rb->isKinematic);
  }
  auto* walker = body.getComponent<Character_Controller>();
  return walker && walker->enabled();
}

void taxiMarker::onTriggerEnter(ft::Collider& other) {
  ft::Rigidbody* rb = other.attachedRigidbody();
  ft::GameObject& body = rb ? rb->gameObject() : other.gameObject();
  if (!accepts(body)) return;
  if (taxi_game_flow::instance) taxi_game_flow::instance->triggered(&gameObject());
}

// A marker moved onto a body keeps the contact it had, so no new entry is reported for it.
void taxiMarker::onTriggerStay(ft::Collider& other) {
  onTriggerEnter(other);
}

FT_COMPONENT(taxiMarker) {
  t.field("forVehicle", &taxiMarker::forVehicle);
}

}  // namespace game
