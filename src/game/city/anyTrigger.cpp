#include "game/city/anyTrigger.h"

#include "platform/physics.h"
#include "platform/reflect.h"

namespace game {

void anyTrigger::onTriggerEnter(ft::Collider& other) {
  // The collider's own object: a vehicle's child triggers (its entry point) carry tags of their own
  // and do not count as the vehicle arriving.
  if (other.gameObject().compareTag("Player")) trigFunction.invoke();
}

FT_COMPONENT(anyTrigger) {
  t.field("trigFunction", &anyTrigger::trigFunction);
}

}  // namespace game
