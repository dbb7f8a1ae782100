#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

// The implementations are compiled once, in engine/ui/text_layout.cpp.
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

namespace ft::render {

namespace {
constexpr int kFirst = int(kFontFirst);
constexpr int kCount = int(kFontCount);
constexpr int kExtraFirst = int(kFontExtraFirst);
constexpr int kExtraCount = int(kFontExtraCount);
}  // namespace

struct Font::Info {
  stbtt_fontinfo font;
};

struct Font::Atlas {
  GLuint texture = 0;
  int size = 0;
  int side = 0;
  stbtt_packedchar chars[kCount];
  stbtt_packedchar extra[kExtraCount];
  float ascent = 0, descent = 0, lineGap = 0;
  ~Atlas() {
    if (texture) glDeleteTextures(1, &texture);
  }
  const stbtt_packedchar* glyph(char32_t c) const {
    if (c >= char32_t(kFirst) && c < char32_t(kFirst + kCount)) return &chars[c - kFirst];
    if (c >= char32_t(kExtraFirst) && c < char32_t(kExtraFirst + kExtraCount)) return &extra[c - kExtraFirst];
    return nullptr;
  }
};

std::filesystem::path Font::defaultFile() {
  return FontMetrics::defaultFile();
}

Font::Font(const std::filesystem::path& file)
    : info_(std::make_unique<Info>()), metrics_(FontMetrics::load(file)) {  // throws for what is no font
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot read the font");
  data_.assign(std::istreambuf_iterator<char>(in), {});
  if (data_.empty() ||
      !stbtt_InitFont(&info_->font, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0)))
    throw std::runtime_error(file.string() + ": not a TrueType font");
}

Font::~Font() = default;

Font::Atlas& Font::atlasFor(float pixelSize, float& scale) {
  // Baked sizes: whole pixels up to 32, then steps of 8, at most 128 (larger text is scaled up).
  float want = std::clamp(pixelSize, 4.0f, 512.0f);
  int size = want <= 32 ? int(std::lround(want)) : std::min(128, int(std::lround(want / 8)) * 8);
  scale = want / float(size);
  auto it = atlases_.find(size);
  if (it != atlases_.end()) return *it->second;
  // Window resizes change every text's pixel size; old sizes are dropped rather than kept forever.
  // A screen of labels fitted to their boxes may use some twenty sizes at once: the limit is well
  // above that, so that no frame bakes its sizes again every time it is drawn.
  if (atlases_.size() >= 48) atlases_.clear();

  auto a = std::make_unique<Atlas>();
  a->size = size;
  a->side = size <= 24 ? 512 : size <= 64 ? 1024 : 2048;
  std::vector<unsigned char> pixels(std::size_t(a->side) * std::size_t(a->side));
  stbtt_pack_context pc;
  stbtt_PackBegin(&pc, pixels.data(), a->side, a->side, 0, 1, nullptr);
  stbtt_PackSetOversampling(&pc, size <= 24 ? 2 : 1, 1);
  stbtt_PackFontRange(&pc, data_.data(), 0, float(size), kFirst, kCount, a->chars);
  stbtt_PackFontRange(&pc, data_.data(), 0, float(size), kExtraFirst, kExtraCount, a->extra);
  stbtt_PackEnd(&pc);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info_->font, &asc, &desc, &gap);
  float s = stbtt_ScaleForPixelHeight(&info_->font, float(size));
  a->ascent = float(asc) * s;
  a->descent = float(desc) * s;
  a->lineGap = float(gap) * s;

  glGenTextures(1, &a->texture);
  glBindTexture(GL_TEXTURE_2D, a->texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, a->side, a->side, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return *atlases_.emplace(size, std::move(a)).first->second;
}

float Font::measure(std::string_view text, float pixelSize) {
  return metrics_->width(shownText(text), std::clamp(pixelSize, 4.0f, 512.0f));
}

TextLayout Font::layout(std::string_view text, Rect rect, float pixelSize, TextAnchor alignment, bool wrap) {
  float scale = 1;
  Atlas& a = atlasFor(pixelSize, scale);
  TextLayout out;
  out.atlas = a.texture;
  // The lines are broken with the font's metrics, as best fit measures them (engine/ui/text_layout).
  float want = std::clamp(pixelSize, 4.0f, 512.0f);  // as the atlas is chosen
  std::vector<TextLine> lines = breakLines(shownText(text), rect.width, want, *metrics_, wrap);

  float lineHeight = (a.ascent - a.descent + a.lineGap) * scale;
  float textHeight = lineHeight * float(lines.size()) - a.lineGap * scale;
  int col = int(alignment) % 3, row = int(alignment) / 3;  // row 0 upper, 1 middle, 2 lower
  float top = row == 0   ? rect.y
              : row == 1 ? rect.y + (rect.height - textHeight) * 0.5f
                         : rect.y + rect.height - textHeight;
  float minX = 1e30f, maxX = -1e30f;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    float w = lines[l].width;
    float x = col == 0 ? rect.x : col == 1 ? rect.x + (rect.width - w) * 0.5f : rect.x + rect.width - w;
    // Whole pixels keep small text crisp.
    x = std::round(x);
    float baseline = std::round(top + a.ascent * scale + lineHeight * float(l));
    minX = std::min(minX, x);
    maxX = std::max(maxX, x + w);
    float penX = 0;
    for (char32_t c : lines[l].text) {
      const stbtt_packedchar* g = a.glyph(c);
      if (!g) g = a.glyph(U'?');
      if (c != U' ') {
        GlyphQuad q;
        q.p0 = {x + penX + g->xoff * scale, baseline + g->yoff * scale};
        q.p1 = {x + penX + g->xoff2 * scale, baseline + g->yoff2 * scale};
        q.uv0 = {float(g->x0) / float(a.side), float(g->y0) / float(a.side)};
        q.uv1 = {float(g->x1) / float(a.side), float(g->y1) / float(a.side)};
        out.quads.push_back(q);
      }
      penX += g->xadvance * scale;
    }
  }
  if (lines.empty() || maxX < minX) minX = maxX = rect.x;
  out.bounds = {minX, top, maxX - minX, textHeight};
  return out;
}

}  // namespace ft::render
