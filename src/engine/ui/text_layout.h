// Text layout without drawing: a typeface's metrics read from its file, line breaking at a width and
// the size at which a text fits its box. The window build's Font draws with these metrics and these
// line breaks, so a text that fits here fits on the screen, and headless tests can check the fit.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui.h"

namespace ft {

// The codepoints a font draws: Latin-1 printables and a little more, and the punctuation block
// (dashes, quotes, ellipsis, bullets). Others are drawn and measured as '?'.
inline constexpr char32_t kFontFirst = 32, kFontCount = 224;
inline constexpr char32_t kFontExtraFirst = 0x2000, kFontExtraCount = 0x70;

// The horizontal and vertical metrics of a typeface, per pixel of font size (everything grows in
// proportion to the size; the size is the distance from the highest ascender to the lowest
// descender, so one line is `size` pixels tall).
class FontMetrics {
 public:
  // The first of: $FT_FONT, DejaVu Sans from fonts-dejavu-core. Empty when none is there.
  static std::filesystem::path defaultFile();
  // Reads a TrueType file; throws std::runtime_error when it cannot be read or is not a font.
  static std::shared_ptr<const FontMetrics> load(const std::filesystem::path& file);
  // A made-up font whose every glyph advances `advance` per pixel of size, lines of exactly the size
  // apart plus `lineGap` (for tests).
  static std::shared_ptr<const FontMetrics> monospace(float advance, float lineGap = 0.0f);

  // The advance of a codepoint at `px` pixels (a codepoint the font does not draw counts as '?').
  float advance(char32_t c, float px) const;
  // The width of one line of codepoints at `px` pixels.
  float width(std::u32string_view line, float px) const;
  // From one baseline to the next.
  float lineHeight(float px) const { return (ascent - descent + lineGap) * px; }
  // The height `lines` lines take (no gap under the last one).
  float blockHeight(std::size_t lines, float px) const;

  float ascent = 0, descent = 0, lineGap = 0;  // per pixel of size; descent is negative

 private:
  std::vector<float> advances_;  // per pixel of size: kFontCount, then kFontExtraCount
};

// Codepoints of UTF-8 text (malformed bytes become U+FFFD).
std::u32string decodeUtf8(std::string_view s);
// The text without rich-text tags (<b>, <i>, <color=...>, <size=...>, <material=...>, <quad...>).
std::string stripRichText(std::string_view s);
// What a Text shows: its string without rich-text tags, as codepoints.
std::u32string shownText(std::string_view s);

struct TextLine {
  std::u32string text;
  float width = 0;  // pixels
};

// Breaks text into lines at `px` pixels: at every '\n' ('\r' is dropped) and, with `wrap`, before a
// word that would make a line wider than maxWidth (with half a pixel of slack). Blanks that end a
// line are dropped and a wrapped line starts at its first word. A word wider than maxWidth stays
// whole on a line of its own: words are never cut.
std::vector<TextLine> breakLines(std::u32string_view text, float maxWidth, float px, const FontMetrics& m,
                                 bool wrap);

// True when the text's lines at `px` pixels are no wider and their block no taller than the box
// (pixels, half a pixel of slack).
bool textFits(std::u32string_view text, glm::vec2 box, float px, const FontMetrics& m, bool wrap);

// Best fit: `px` when the text fits the box at that size; otherwise the largest whole number of
// pixels from minPx up at which it fits, or minPx when even that is too big. Never above px; minPx
// below 1 counts as 1.
float fittedFontSize(std::u32string_view text, glm::vec2 box, float px, float minPx, const FontMetrics& m,
                     bool wrap);

// The pixel size a Text is drawn at on its screen rect: its fontSize in canvas units, times the
// canvas scale and its vertical scale, times the player's text size setting. With bestFit it is
// shrunk as far as it takes to fit the rect less a margin at the left and at the right (a quarter
// of the rect's height, at most a tenth of its width: clear of a button's rounded ends) and a tenth
// of its height above and below, not below minFontSize (in canvas units, scaled alike but not by
// the text setting).
float textPixelSize(const Text& t, const FontMetrics& m, float textScale);

}  // namespace ft
