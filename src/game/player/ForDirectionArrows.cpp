/*
 * Switches marker objects on through a shared instance: beforeSelect and afterSelect each activate
 * their own list and skip empty entries. Neither hides anything, so calling the second does not
 * undo the first.
 */
#include "game/player/ForDirectionArrows.h"

#include "platform/reflect.h"

namespace game {

ft::Ref<ForDirectionArrows> ForDirectionArrows::instance;

void ForDirectionArrows::awake() {
  // The first object to wake keeps the slot, and later ones leave it alone.
  if (!instance) instance = this;
}

void ForDirectionArrows::onDestroy() {
  if (instance.get() == this) instance.reset();
}

void ForDirectionArrows::beforeSelect() {
  for (auto& o : Before)
    if (o) o->setActive(true);
}

void ForDirectionArrows::afterSelect() {
  for (auto& o : after)
    if (o) o->setActive(true);
}

FT_COMPONENT(ForDirectionArrows) {
  t.staticField("instance", &ForDirectionArrows::instance);
  t.field("Before", &ForDirectionArrows::Before);
  t.field("after", &ForDirectionArrows::after);
  t.method("beforeSelect", &ForDirectionArrows::beforeSelect);
  t.method("afterSelect", &ForDirectionArrows::afterSelect);
}

}  // namespace game
