/*
 * Registers the kind number so it can be reached by name.
 */
#include "game/frontend/item_t.h"

#include "platform/reflect.h"

namespace game {

FT_COMPONENT(item_t) {
  t.field("item_type_number", &item_t::item_type_number);
}

}  // namespace game
