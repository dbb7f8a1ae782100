/*
 * Bounds-checked lookups in two separate lists: the number's sign is tested before the cast to an
 * unsigned size, then one is subtracted, so with three materials 3 gives element 2 and 4 gives
 * nullptr.
 */
#include "game/missions/farmMaterials.h"

#include "platform/reflect.h"

namespace game {

const ft::Material* farmMaterials::getMaterial(int ind) const {
  if (ind <= 0 || static_cast<std::size_t>(ind) > arrayMaterials.size()) return nullptr;
  return &arrayMaterials[static_cast<std::size_t>(ind - 1)];
}

const ft::Sprite* farmMaterials::getSprite(int ind) const {
  if (ind <= 0 || static_cast<std::size_t>(ind) > arraySprites.size()) return nullptr;
  return arraySprites[static_cast<std::size_t>(ind - 1)];
}

FT_COMPONENT(farmMaterials) {
  t.field("arrayMaterials", &farmMaterials::arrayMaterials);
  t.field("arraySprites", &farmMaterials::arraySprites);
}

}  // namespace game
