// The numbered looks of worked field tiles: entry n (1-based) of `arrayMaterials` and of
// `arraySprites`. A number outside the lists gives none, and the tile keeps its look.
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace game {

class farmMaterials : public ft::Component {
 public:
  std::vector<ft::Material> arrayMaterials;
  std::vector<const ft::Sprite*> arraySprites;

  // Entry `ind` (1-based), or nullptr when `ind` <= 0 or beyond the list.
  const ft::Material* getMaterial(int ind) const;
  const ft::Sprite* getSprite(int ind) const;
};

}  // namespace game
