// The render pass of the window build: the 3D world, then the UI, into the current GL context's
// default framebuffer at the world's screen size. Needs a current OpenGL 3.3 core or ES 3.0
// context when made and whenever the world renders.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/render/SceneRenderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/gl.h"
#include "platform/world.h"

namespace ft::render {

class Renderer final : public System {
 public:
  // Throws std::runtime_error when the shaders do not build on this context.
  Renderer();
  ~Renderer() override;
  int order() const override { return SystemOrder::Renderer; }
  void render(World& w) override;

  // Frees every GL object; afterwards render() draws nothing. Call it while the context is current,
  // before the window closes (the world, which owns the renderer, may outlive the window).
  void releaseGl();
  // Draws only the clear of the screen (a baseline for benchmarks).
  void setClearOnly(bool on) { clearOnly_ = on; }
  const FrameStats& stats() const { return stats_; }
  int uiDrawCalls() const;

  // The pixels of the frame just drawn (call before the buffers are swapped): RGBA rows from the top.
  static std::vector<uint8_t> readPixels(glm::ivec2 size);

 private:
  std::unique_ptr<gl::TextureCache> textures_;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<UiRenderer> ui_;
  FrameStats stats_;
  bool clearOnly_ = false;
};

// Writes RGBA rows from the top as a PNG (alpha forced opaque). Throws std::runtime_error naming
// the file when it cannot be written.
void writePng(const std::filesystem::path& file, glm::ivec2 size, std::vector<uint8_t> rgba);

}  // namespace ft::render
