/*
 * Registers the two methods by name so click lists can call them.
 */
#include "game/frontend/panelSwitch.h"

#include "platform/reflect.h"

namespace game {

FT_COMPONENT(panelSwitch) {
  t.method("SetActive", &panelSwitch::SetActive);
  t.method("Toggle", &panelSwitch::Toggle);
}

}  // namespace game
