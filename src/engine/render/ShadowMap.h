// The sun's shadow map: a depth picture seen from the sun, fitted around the part of the main
// camera's view that gets shadows, and snapped to whole texels so that shadow edges stay still
// while the camera moves. With two cascades the picture holds two squares side by side: the near
// part of the view in the first, the rest in the second.
#pragma once

#include <glm/glm.hpp>

#include "engine/render/gl.h"

namespace ft::render {

// Where the sun looks from for one frame.
struct ShadowView {
  glm::mat4 viewProj{1.0f};  // world to the sun's clip space
  glm::mat4 lookup{1.0f};    // world to the map's texture coordinates and depth (0..1)
  float texelWorld = 0.0f;   // metres one texel covers
};

// Fits the sun's view around the camera's view frustum (`cameraViewProj`, with its near and far
// distances) between `from` and `distance` metres, looking along `sunDir` (the way the light
// travels). The box reaches `casterReach` metres further toward the sun, so that tall things
// outside the view still cast their shadows into it.
ShadowView fitShadowView(const glm::mat4& cameraViewProj, float nearPlane, float farPlane, float distance,
                         glm::vec3 sunDir, int mapSize, float casterReach = 80.0f, float from = 0.0f);

class ShadowMap {
 public:
  ShadowMap() = default;
  ~ShadowMap();
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  // Makes `cascades` (1 or 2) squares of `size` texels a side (again only when either changes;
  // the size shrinks to what the driver can hold); false when the driver cannot make it (then no
  // shadows are drawn).
  bool resize(int size, int cascades = 1);
  int size() const { return size_; }  // of one cascade
  int cascades() const { return cascades_; }
  GLuint texture() const { return texture_; }
  // Binds the map for drawing the casters and clears it.
  void begin();
  // Draws into cascade `i` from now on (its viewport).
  void cascade(int i);

 private:
  void release();
  GLuint texture_ = 0, framebuffer_ = 0;
  int size_ = 0, cascades_ = 1;
  bool broken_ = false;
};

}  // namespace ft::render
