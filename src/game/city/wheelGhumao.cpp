/*
 * Advances the wheels by a fixed step per update, skipping empty slots, so their spin follows the
 * frame rate.
 */
#include "game/city/wheelGhumao.h"

#include "platform/reflect.h"

namespace game {

void wheelGhumao::update() {
  for (auto& t : tires)
    if (t) t->rotate(glm::vec3(speed, 0, 0));
}

FT_COMPONENT(wheelGhumao) {
  t.field("tires", &wheelGhumao::tires);
  t.field("speed", &wheelGhumao::speed);
  t.field("x_axis", &wheelGhumao::x_axis);
}

}  // namespace game
