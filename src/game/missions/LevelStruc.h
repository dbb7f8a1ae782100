// The objects of one new-town level that its starting cutscene switches on (the bus or vehicle
// brought back behind the tractor).
#pragma once

#include <vector>

#include "platform/object.h"

namespace game {

struct LevelStruc {
  std::vector<ft::Ref<ft::GameObject>> lvlthings;
};

}  // namespace game
