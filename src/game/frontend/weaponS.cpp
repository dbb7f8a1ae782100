/*
 * Registers the three bar fills with reflection, each under its member's name.
 */
#include "game/frontend/weaponS.h"

#include "platform/reflect.h"

namespace game {

FT_RECORD(weaponS) {
  t.field("damage", &weaponS::damage);
  t.field("staminaCost", &weaponS::staminaCost);
  t.field("third", &weaponS::third);
}

}  // namespace game
