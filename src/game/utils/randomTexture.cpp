/*
 * Makes one uniform draw from texs at start; an empty list returns first, because size() - 1 would
 * wrap.
 */
#include "game/utils/randomTexture.h"

#include <random>

#include "platform/random.h"
#include "platform/reflect.h"

namespace game {

void randomTexture::start() {
  ft::MeshRenderer* r = mat.get();
  if (!r || texs.empty()) return;
  // Shared by the instances on a thread, so it is seeded once per thread.
  static thread_local std::mt19937 rng{ft::randomSeed()};
  r->material.texture = texs[std::uniform_int_distribution<std::size_t>(0, texs.size() - 1)(rng)];
}

FT_COMPONENT(randomTexture) {
  t.field("mat", &randomTexture::mat);
  t.field("texs", &randomTexture::texs);
}

}  // namespace game
