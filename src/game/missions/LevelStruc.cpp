/*
 * Registers lvlthings so that reflection can reach a LevelStruc's object list.
 */
#include "game/missions/LevelStruc.h"

#include "platform/reflect.h"

namespace game {

FT_RECORD(LevelStruc) {
  t.field("lvlthings", &LevelStruc::lvlthings);
}

}  // namespace game
