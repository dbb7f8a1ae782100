// Text with stb_truetype: DejaVu Sans baked into glyph atlases per pixel size, laid out in
// rectangles with wrapping and the nine alignments of the UI's Text.
#pragma once

#include <epoxy/gl.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/text_layout.h"
#include "platform/ui.h"

namespace ft::render {

// One glyph quad in pixels (y down) with its atlas coordinates.
struct GlyphQuad {
  glm::vec2 p0, p1;
  glm::vec2 uv0, uv1;
};

struct TextLayout {
  GLuint atlas = 0;
  std::vector<GlyphQuad> quads;
  Rect bounds;  // of the laid-out lines, pixels
};

class Font {
 public:
  // The first of: $FT_FONT, DejaVu Sans from fonts-dejavu-core. Empty when none is there.
  static std::filesystem::path defaultFile();
  // Throws std::runtime_error when the file cannot be read or is not a font.
  explicit Font(const std::filesystem::path& file);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Lays `text` out in `rect` (pixels, y down) at `pixelSize`; with `wrap` the lines break as
  // breakLines breaks them. Rich-text tags (<b>, <i>, <color=...>, <size=...>) are left out of the drawing.
  TextLayout layout(std::string_view text, Rect rect, float pixelSize, TextAnchor alignment,
                    bool wrap = true);
  // The width of one line of text in pixels.
  float measure(std::string_view text, float pixelSize);
  // The metrics the lines are broken with (and best fit measures with).
  const FontMetrics& metrics() const { return *metrics_; }

 private:
  struct Atlas;
  Atlas& atlasFor(float pixelSize, float& scale);
  std::vector<unsigned char> data_;
  struct Info;
  std::unique_ptr<Info> info_;
  std::shared_ptr<const FontMetrics> metrics_;
  std::map<int, std::unique_ptr<Atlas>> atlases_;
};

}  // namespace ft::render
