// Draws the UI: root canvases in draw order, each tree in hierarchy order (parents first, later
// siblings on top); images (sprites, tint, sliced and filled kinds), text; then the frame's HUD
// marks and the desktop toast. Images without a sprite are drawn as rounded panels (a soft shadow
// under buttons) unless they cover the screen.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/render/Font.h"
#include "engine/render/gl.h"
#include "platform/render.h"

namespace ft::render {

class UiRenderer {
 public:
  explicit UiRenderer(gl::TextureCache& textures);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  void draw(World& w, glm::ivec2 size, const std::optional<std::string>& toast);
  int drawCalls() const { return drawCalls_; }

 private:
  struct Vertex {
    glm::vec2 pos, uv;
    glm::vec4 col;
  };
  struct Style {
    float radius = 0;
    float radial = -1;  // fill amount of a radial fill, < 0: none
    bool alphaTexture = false;
    Rect shape{};  // the rect the rounded corners and the radial fill refer to
  };
  void drawTree(GameObject& o, bool root);
  void drawImage(const Image& img);
  void drawText(const Text& t);
  void quad(Rect r, glm::vec2 uv0, glm::vec2 uv1, glm::vec4 color, GLuint tex, const Style& s);
  void flushTriangles(const std::vector<Vertex>& v, GLuint tex, const Style& s);
  void text(std::string_view s, Rect r, float px, TextAnchor align, glm::vec4 color, bool wrap);

  gl::TextureCache& textures_;
  static constexpr int kKinds = 4;  // plain, rounded, textured, everything (see the shader)
  std::unique_ptr<gl::Program> programs_[kKinds];
  int current_ = -1;  // the program in use this frame
  std::unique_ptr<Font> font_;
  bool fontMissingReported_ = false;
  GLuint vao_ = 0, vbo_ = 0;
  glm::ivec2 size_{0};
  int drawCalls_ = 0;
  float textScale_ = 1.0f;  // the player's text size setting
};

}  // namespace ft::render
