// Where the 3D world is drawn: straight onto the screen, or (when the quality asks for a lower
// resolution or for smoothed edges) into an offscreen picture that is then put on the screen,
// scaled up with bilinear filtering and antialiased (FXAA: edges found by their contrast are
// blended along their direction). The UI is drawn afterwards at the screen's full resolution.
// (Multisampling costs several times more on the software renderer, so edges are smoothed after.)
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/render/gl.h"

namespace ft::render {

class FrameTarget {
 public:
  FrameTarget();
  ~FrameTarget();
  FrameTarget(const FrameTarget&) = delete;
  FrameTarget& operator=(const FrameTarget&) = delete;

  // Binds where the world is to be drawn and returns its size in pixels: the screen's size times
  // `scale` (0.25..1).
  glm::ivec2 begin(glm::ivec2 screen, float scale, bool antialias);
  // Puts the world's picture on the screen (when it was drawn offscreen) and binds the screen.
  // Returns the draw calls that took (0 or 1).
  int end(glm::ivec2 screen);

 private:
  void release();
  std::unique_ptr<gl::Program> copy_, fxaa_;
  GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0, vao_ = 0;
  glm::ivec2 size_{0};
  bool offscreen_ = false, antialias_ = false, broken_ = false;
};

}  // namespace ft::render
