/*
 * Draws one frame by running the scene renderer and then the UI renderer over it, with one texture
 * cache shared by both. render does nothing once releaseGl has freed the three parts. readPixels
 * and writePng turn a finished frame into a picture file, both working on RGBA rows from the top.
 */
#include "engine/render/Renderer.h"

#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "engine/device/DesktopDevice.h"
#include "platform/ui.h"

namespace ft::render {

// textures_ must be built first and freed last, since the other two are handed a reference to it.
Renderer::Renderer()
    : textures_(std::make_unique<gl::TextureCache>()),
      scene_(std::make_unique<SceneRenderer>(*textures_)),
      ui_(std::make_unique<UiRenderer>(*textures_)) {}

Renderer::~Renderer() {
  ui_.reset();
  scene_.reset();
  textures_.reset();
}

void Renderer::releaseGl() {
  ui_.reset();
  scene_.reset();
  textures_.reset();
}

int Renderer::uiDrawCalls() const {
  return ui_ ? ui_->drawCalls() : 0;
}

void Renderer::render(World& w) {
  if (!scene_ || !ui_) return;
  ScreenState s = Screen::of(w);
  glm::ivec2 size(s.width, s.height);
  if (clearOnly_) {
    glViewport(0, 0, size.x, size.y);
    glClearColor(0.2f, 0.2f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    stats_ = {};
    return;
  }
  stats_ = scene_->draw(w, size);
  std::optional<std::string> toast;
  if (auto* d = dynamic_cast<DesktopDevice*>(w.service<Device>()))
    toast = d->currentToast(w.time().unscaledTime);
  ui_->draw(w, size, toast);
}

std::vector<uint8_t> Renderer::readPixels(glm::ivec2 size) {
  std::vector<uint8_t> px(std::size_t(size.x) * std::size_t(size.y) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL rows start at the bottom.
  std::size_t row = std::size_t(size.x) * 4;
  // Swaps rows from both ends: at a height of 5, rows 0 and 1 trade with 4 and 3 and row 2 stays.
  for (int y = 0; y < size.y / 2; ++y)
    std::swap_ranges(px.begin() + std::ptrdiff_t(std::size_t(y) * row),
                     px.begin() + std::ptrdiff_t(std::size_t(y + 1) * row),
                     px.begin() + std::ptrdiff_t(std::size_t(size.y - 1 - y) * row));
  return px;
}

void writePng(const std::filesystem::path& file, glm::ivec2 size, std::vector<uint8_t> rgba) {
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  if (file.has_parent_path()) {
    // A failure to make the folder is not reported on its own: the write below then fails and
    // throws.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
  }
  if (!stbi_write_png(file.string().c_str(), size.x, size.y, 4, rgba.data(), size.x * 4))
    throw std::runtime_error(file.string() + ": cannot write the picture");
}

}  // namespace ft::render
