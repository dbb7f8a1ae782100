/*
 * Steps through the children of parentPanel, one for each panelActive call, and hides the gameplay
 * controls until ok_button. The controls are hidden even when there is no popup to show.
 */
#include "game/frontend/popups_menu.h"

#include "game/core/gameUIController.h"
#include "platform/reflect.h"

namespace game {

void popups_menu::awake() {
  if (!instance) instance = this;
}

void popups_menu::panelActive() {
  ft::Transform* parent = parentPanel.get();
  const int count = parent ? int(parent->childCount()) : 0;
  if (count > 0 && index >= 0 && index < count)
    parent->child(std::size_t(index))->gameObject().setActive(true);
  if (gameUIController::instance) gameUIController::instance->hideControls();
  // With three popups, index runs 0, 1, 2, 0. A stored 7 shows nothing and becomes 8 % 3 = 2.
  if (count > 0) index = (index + 1) % count;
}

void popups_menu::ok_button() {
  if (gameUIController::instance) gameUIController::instance->showControls();
}

FT_COMPONENT(popups_menu) {
  t.field("index", &popups_menu::index);
  t.field("parentPanel", &popups_menu::parentPanel);
  t.staticField("instance", &popups_menu::instance);
  t.method("panelActive", &popups_menu::panelActive);
  t.method("ok_button", &popups_menu::ok_button);
}

}  // namespace game
