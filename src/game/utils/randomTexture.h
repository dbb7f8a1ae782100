// Gives a renderer one of its textures at random when it starts.
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/render.h"

namespace game {

class randomTexture : public ft::Component {
 public:
  ft::Ref<ft::MeshRenderer> mat;
  std::vector<const ft::Texture*> texs;

  void start() override;
};

}  // namespace game
