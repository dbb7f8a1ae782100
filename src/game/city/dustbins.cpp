/*
 * Registers the bin record's two fields by name for reflection.
 */
#include "game/city/dustbins.h"

#include "platform/reflect.h"

namespace game {

FT_RECORD(dustbins) {
  t.field("db", &dustbins::db);
  t.field("used", &dustbins::used);
}

}  // namespace game
