// A kind number on a pickup or a traffic object, read by the game mode that collects or hits it.
#pragma once

#include <cstdint>

#include "platform/object.h"

namespace game {

class item_t : public ft::Component {
 public:
  int32_t item_type_number = 0;
};

}  // namespace game
