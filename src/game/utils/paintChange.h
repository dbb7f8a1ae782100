// The paint of the selected vehicle: whenever it is enabled it gives the listed renderers the
// colour, texture and material properties of entry (selected vehicle) of its lists.
#pragma once

#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "platform/object.h"
#include "platform/random.h"
#include "platform/render.h"

namespace game {

class paintChange : public ft::Component {
 public:
  bool useColor = false;
  bool useTexture = false;
  bool useMaterialC = false;
  bool useRandom = false;  // a random texture instead of the selected vehicle's
  std::vector<glm::vec4> colors;
  std::vector<const ft::Texture*> textures;
  std::vector<ft::Ref<ft::MeshRenderer>> materialsC;  // whose material is copied
  bool zTestingOpt = false;
  int zTestingOpt_i = 0;
  std::vector<ft::Ref<ft::MeshRenderer>> mats;

  void onEnable() override;

 private:
  std::mt19937 rng_{ft::randomSeed()};
};

}  // namespace game
