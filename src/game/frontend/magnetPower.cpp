/*
 * Runs a timed pull on nearby colliders: usePowerFunction() starts the clock, and update()
 * refreshes the list of targets while time remains, then moves the ones listed toward the player.
 */
#include "game/frontend/magnetPower.h"

#include <glm/gtx/norm.hpp>

#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

void magnetPower::awake() {
  instance = this;
}

void magnetPower::usePowerFunction() {
  // A second pickup during the effect restarts the full time instead of adding to it.
  time = 0;
  usePowerBool = true;
  uselMask = lMask;
}

void magnetPower::update() {
  const float dt = ft::Time::deltaTime();
  time += dt;
  if (time > totalPowerTime) {
    // Stops the search but keeps the list, so the loop below goes on moving what was found last.
    usePowerBool = false;
  } else if (usePowerBool) {
    cols.clear();
    for (ft::Collider* c : ft::Physics::overlapSphere(transform().position(), size_y, uselMask))
      cols.emplace_back(c);
  }
  ft::Transform* target = playerTarget.get();
  for (const auto& ref : cols) {
    ft::Collider* c = ref.get();
    if (!c) continue;
    ft::GameObject& pickup = c->gameObject();
    if (target) {
      ft::Transform& t = pickup.transform();
      const glm::vec3 to = target->position() - t.position();
      const float step = speedCoinsMove * dt;
      const float d2 = glm::length2(to);
      // Lands exactly on the target when it is within one step, which prevents overshooting and
      // also avoids dividing by zero at distance 0.
      t.setPosition(d2 <= step * step ? target->position() : t.position() + to * (step / std::sqrt(d2)));
    }
    if (!pickup.activeInHierarchy()) {
      // Clearing the list invalidates the loop over it, so the method must return at once.
      cols.clear();
      return;
    }
  }
}

FT_COMPONENT(magnetPower) {
  t.staticField("instance", &magnetPower::instance);
  t.field("playerTarget", &magnetPower::playerTarget);
  t.field("time", &magnetPower::time);
  t.field("totalPowerTime", &magnetPower::totalPowerTime);
  t.field("usePowerBool", &magnetPower::usePowerBool);
  t.field("lMask", &magnetPower::lMask);
  t.field("lMaskNothing", &magnetPower::lMaskNothing);
  t.field("uselMask", &magnetPower::uselMask);
  t.field("speedCoinsMove", &magnetPower::speedCoinsMove);
  t.field("cols", &magnetPower::cols);
  t.field("color", &magnetPower::color);
  t.field("size_y", &magnetPower::size_y);
  t.method("usePowerFunction", &magnetPower::usePowerFunction);
}

}  // namespace game
