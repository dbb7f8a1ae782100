#include "game/frontend/panelStackEntries.h"

#include "platform/log.h"
#include "platform/reflect.h"

namespace game {

void panelStackEntries::awake() {
  panelStack* s = stack.get();
  if (!s) {
    ft::log::error("{}@panelStackEntries: field 'stack': no panel stack to add {} panel(s) to",
                   gameObject().path(), panels.size());
    return;
  }
  s->panels.insert(s->panels.end(), panels.begin(), panels.end());
  panels.clear();  // they belong to the stack now: waking again adds nothing twice
}

FT_COMPONENT(panelStackEntries) {
  t.field("stack", &panelStackEntries::stack);
  t.field("panels", &panelStackEntries::panels);
}

}  // namespace game
