/*
 * Aims its object afresh in each update; without a target the rotation stays.
 */
#include "game/player/lookAtScript.h"

#include "platform/reflect.h"

namespace game {

void lookAtScript::update() {
  if (target) transform().lookAt(target->position());
}

FT_COMPONENT(lookAtScript) {
  t.field("target", &lookAtScript::target);
}

}  // namespace game
