/*
 * Sets this object's image to the current tool's picture when the object is enabled. onEnable
 * takes the tool type from the farming controller, or 0 without one, and passes it to show.
 */
#include "game/frontend/ToolSpriteChanger.h"

#include "game/frontend/partnerCalls.h"
#include "game/missions/FGLevel.h"
#include "game/missions/FarmingGameController.h"
#include "platform/log.h"
#include "platform/reflect.h"

namespace game {

void ToolSpriteChanger::onEnable() {
  // The farming controller knows the level's tool; a level without one shows no tool.
  int t = 0;
  if (FarmingGameController* farming = partner::active(FarmingGameController::instance))
    t = farming->getCurrentType();
  show(t);
}

void ToolSpriteChanger::show(int t) {
  ft::log::info("Tool Index: {}", t);
  // This comes before the range check, so the level is told even when tool 0 or the trailer leaves
  // the image unchanged.
  if (FGLevel* level = partner::active(FGLevel::instance)) level->afterselect();
  if (t == kTrailer || t < 1 || t > int(tools.size())) return;
  const ft::Sprite* picture = tools[std::size_t(t - 1)];
  if (!picture) return;
  if (auto* image = gameObject().getComponent<ft::Image>()) image->sprite = picture;
}

FT_COMPONENT(ToolSpriteChanger) {
  t.field("tools", &ToolSpriteChanger::tools);
  t.method("show", &ToolSpriteChanger::show);
}

}  // namespace game
