/*
 * Each enable chooses one index, from the testing override or from the stored selection, then
 * walks the renderers in mats and skips empty references. Colour goes first, then texture, then
 * the material copy. That order decides the result: the copy replaces the whole material, so it
 * overrides a colour or texture set just before it.
 */
#include "game/utils/paintChange.h"

#include "game/core/playerPrefz.h"
#include "platform/reflect.h"

namespace game {

void paintChange::onEnable() {
  const int index = zTestingOpt ? zTestingOpt_i : playerPrefz::getCurrentGun();
  // An index that is negative or past the end only skips the step for that list, so the lists may
  // differ in length.
  const auto has = [index](const auto& list) { return index >= 0 && std::size_t(index) < list.size(); };
  for (auto& ref : mats) {
    ft::MeshRenderer* r = ref.get();
    if (!r) continue;
    if (useColor && has(colors)) r->material.color = colors[std::size_t(index)];
    if (useTexture && !textures.empty()) {
      // Drawn inside the loop, so two renderers of one object can get different textures.
      if (useRandom)
        r->material.texture =
            textures[std::uniform_int_distribution<std::size_t>(0, textures.size() - 1)(rng_)];
      else if (has(textures))
        r->material.texture = textures[std::size_t(index)];
    }
    if (useMaterialC && has(materialsC))
      if (ft::MeshRenderer* source = materialsC[std::size_t(index)].get()) r->material = source->material;
  }
}

FT_COMPONENT(paintChange) {
  t.field("useColor", &paintChange::useColor);
  t.field("useTexture", &paintChange::useTexture);
  t.field("useMaterialC", &paintChange::useMaterialC);
  t.field("useRandom", &paintChange::useRandom);
  t.field("colors", &paintChange::colors);
  t.field("textures", &paintChange::textures);
  t.field("materialsC", &paintChange::materialsC);
  t.field("zTestingOpt", &paintChange::zTestingOpt);
  t.field("zTestingOpt_i", &paintChange::zTestingOpt_i);
  t.field("mats", &paintChange::mats);
}

}  // namespace game
