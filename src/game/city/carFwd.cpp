/*
 * Moves its object along its own forward axis by speed times frame time, and turns contact with a
 * fire into a call to the tank run.
 */
#include "game/city/carFwd.h"

#include "game/frontend/partnerCalls.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

void carFwd::update() {
  transform().translate(transform().forward() * (speed * ft::Time::deltaTime()), true);
}

void carFwd::onTriggerEnter(ft::Collider& other) {
  ft::GameObject& fire = other.gameObject();
  if (!fire.compareTag("Fire")) return;
  // The fire goes out before the wreck is reported.
  fire.setActive(false);
  partner::call("tankt_main_cont", "trafficCollision", &transform(), true);
}

FT_COMPONENT(carFwd) {
  t.field("speed", &carFwd::speed);
}

}  // namespace game
