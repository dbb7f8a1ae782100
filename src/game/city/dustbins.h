// One bin of the collection run: the bin's transform in the town. `used` is kept for scene data and
// scripts; the run draws the next bin without looking at it.
#pragma once

#include "platform/object.h"

namespace game {

struct dustbins {
  ft::Ref<ft::Transform> db;
  bool used = false;
};

}  // namespace game
