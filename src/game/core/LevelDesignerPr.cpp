/*
 * Takes mode 1's current level from the store on waking and uses it to pick one child of a
 * per-level parent. The test switch writes its level to the store before the read, so other
 * readers of the store see the forced level too.
 */
#include "game/core/LevelDesignerPr.h"

#include "game/core/playerPrefz.h"
#include "platform/reflect.h"

namespace game {

// Level 3 leaves child 2 active; a level without a matching child leaves them all inactive.
void LevelDesignerPr::activateForLevel(ft::Transform& parent, int level) {
  for (std::size_t i = 0; i < parent.childCount(); ++i)
    parent.child(i)->gameObject().setActive(static_cast<int>(i) + 1 == level);
}

void LevelDesignerPr::levelWake() {
  if (zTestingOpt) playerPrefz::setCurrentLevel(1, zTestingOpt_i);
  currentLevel = playerPrefz::getCurrentLevel(1);
}

void LevelDesignerPr::currentThingFilter(ft::Transform* par) {
  if (par) activateForLevel(*par, currentLevel);
}

FT_COMPONENT(LevelDesignerPr) {
  t.field("zTestingOpt", &LevelDesignerPr::zTestingOpt);
  t.field("zTestingOpt_i", &LevelDesignerPr::zTestingOpt_i);
  t.runtimeField("currentLevel", &LevelDesignerPr::currentLevel);
  t.method("currentThingFilter", &LevelDesignerPr::currentThingFilter);
}

}  // namespace game
