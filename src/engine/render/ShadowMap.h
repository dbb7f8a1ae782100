// The sun's shadow map: one depth picture seen from the sun, fitted around the part of the main
// camera's view that gets shadows, and snapped to whole texels so that shadow edges stay still
// while the camera moves.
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
// distances) cut at `distance` metres, looking along `sunDir` (the way the light travels). The box
// reaches `casterReach` metres further toward the sun, so that tall things outside the view still
// cast their shadows into it.
ShadowView fitShadowView(const glm::mat4& cameraViewProj, float nearPlane, float farPlane, float distance,
                         glm::vec3 sunDir, int mapSize, float casterReach = 80.0f);

class ShadowMap {
 public:
  ShadowMap() = default;
  ~ShadowMap();
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  // Makes the map `size` texels a side (again only when the size changes); false when the
  // driver cannot make it (then no shadows are drawn).
  bool resize(int size);
  int size() const { return size_; }
  GLuint texture() const { return texture_; }
  // Binds the map for drawing the casters (cleared, viewport set).
  void begin();

 private:
  void release();
  GLuint texture_ = 0, framebuffer_ = 0;
  int size_ = 0;
  bool broken_ = false;
};

}  // namespace ft::render
