/*
 * Publishes one component as the shared instance and hands out its child transforms by index. The
 * first to awake keeps the slot, and an index outside the children gives null.
 */
#include "game/city/waypointsC.h"

#include "platform/log.h"
#include "platform/reflect.h"

namespace game {

ft::Ref<waypointsC> waypointsC::instance;

void waypointsC::awake() {
  if (instance && instance.get() != this) {
    ft::log::info("waypointsC: {} ignored, the loops of {} are in use", gameObject().path(),
                  instance->gameObject().path());
    return;
  }
  instance = this;
}

void waypointsC::onDestroy() {
  // An ignored duplicate that is destroyed must not clear the slot of the registered one.
  if (instance.get() == this) instance.reset();
}

ft::Transform* waypointsC::getWaypoints(int num) const {
  if (num < 0 || static_cast<std::size_t>(num) >= transform().childCount()) return nullptr;
  return transform().child(static_cast<std::size_t>(num));
}

FT_COMPONENT(waypointsC) {
  t.staticField("instance", &waypointsC::instance);
  t.method("getWaypoints", &waypointsC::getWaypoints);
}

}  // namespace game
