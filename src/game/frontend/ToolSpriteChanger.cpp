#include "game/frontend/ToolSpriteChanger.h"

#include "game/frontend/partnerCalls.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

void ToolSpriteChanger::onEnable() {
  // The farming controller, a plug-in of the farm pack, knows the level's tool.
  int t = 0;
  if (ft::Component* farming = partner::find("FarmingGameController")) {
    try {
      const auto result = ft::World::call(*farming, "getCurrentType");
      if (result.is_number_integer()) t = result.get<int>();
    } catch (const std::exception& e) {
      ft::log::error("ToolSpriteChanger {}: the farming controller cannot tell the tool: {}",
                     gameObject().name(), e.what());
    }
  }
  show(t);
}

void ToolSpriteChanger::show(int t) {
  ft::log::info("Tool Index: {}", t);
  partner::call("FGLevel", "afterselect");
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
