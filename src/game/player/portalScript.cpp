/*
 * Keeps one registered gate table per scene and answers which gate is paired with a given one. The
 * first instance to awake wins; later copies destroy themselves.
 */
#include "game/player/portalScript.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/world.h"

namespace game {

ft::Ref<portalScript> portalScript::instance;

void portalScript::awake() {
  if (instance && instance.get() != this) {
    ft::log::info("portalScript: the scene has its gates already; the copy on {} goes", gameObject().path());
    world().destroy(*this);
    return;
  }
  instance = this;
}

void portalScript::onDestroy() {
  // A rejected copy is destroyed too, so only the registered instance may clear the reference.
  if (instance.get() == this) instance.reset();
}

ft::Transform* portalScript::findAnother(ft::Transform* first) const {
  if (!first) return nullptr;
  const std::size_t n = std::min(listFirst.size(), listSecond.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Pairs work both ways, and the first match wins. With lists of 3 and 2 entries, the third
    // gate has no partner.
    if (listFirst[i] == first) return listSecond[i].get();
    if (listSecond[i] == first) return listFirst[i].get();
  }
  return nullptr;
}

FT_COMPONENT(portalScript) {
  t.staticField("instance", &portalScript::instance);
  t.field("listFirst", &portalScript::listFirst);
  t.field("listSecond", &portalScript::listSecond);
}

}  // namespace game
