// The attribute values of one vehicle on show in the shop: the fills (0 to 1) of its acceleration,
// handling and speed bars.
#pragma once

namespace game {

struct weaponS {
  float damage = 0;       // acceleration
  float staminaCost = 0;  // handling
  float third = 0;        // speed
};

}  // namespace game
