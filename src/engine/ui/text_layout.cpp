// Font metrics, line breaking and best fit. stb_truetype and stb_rect_pack are compiled here once for
// the whole program (the window build's Font bakes its glyph atlases with them).
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#define STB_RECT_PACK_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

namespace ft {

namespace {

// Where a codepoint's advance is kept; -1 for one the font does not draw.
int slotOf(char32_t c) {
  // The two ranges lie end to end in one table: 'A' (65) gets slot 65 - 32 = 33, and the dash
  // U+2014 gets 224 + 0x14 = 244.
  if (c >= kFontFirst && c < kFontFirst + kFontCount) return int(c - kFontFirst);
  if (c >= kFontExtraFirst && c < kFontExtraFirst + kFontExtraCount)
    return int(kFontCount + (c - kFontExtraFirst));
  return -1;
}

constexpr int kSlots = int(kFontCount + kFontExtraCount);

// stb_truetype trusts its input: before it reads a file, the table directory and every table it
// lists must lie inside the data, and the tables it needs must be there.
bool plausibleFont(const std::vector<unsigned char>& d) {
  // Font files are big-endian, so the high byte comes first. Neither reader checks bounds, so a
  // size test that covers the bytes must come before each use below.
  auto u16 = [&](std::size_t o) { return uint32_t(d[o]) << 8 | d[o + 1]; };
  auto u32 = [&](std::size_t o) { return u16(o) << 16 | u16(o + 2); };
  if (d.size() < 12) return false;
  std::size_t start = 0;
  if (u32(0) == 0x74746366) {  // 'ttcf': a collection; its first font is the one used
    if (d.size() < 16) return false;
    start = u32(12);
    // Tested by subtraction: the size is at least 16 here, so size - 12 cannot wrap, and the 12
    // header bytes at start exist for the reads that follow.
    if (start > d.size() - 12) return false;
  }
  uint32_t version = u32(start);
  if (version != 0x00010000 && version != 0x74727565 && version != 0x4F54544F) return false;
  std::size_t tables = u16(start + 4);
  if (start + 12 + 16 * tables > d.size()) return false;
  int needed = 0;
  for (std::size_t i = 0; i < tables; ++i) {
    std::size_t rec = start + 12 + 16 * i;
    // Held in 64 bits so that the sum of two 32-bit values cannot wrap round and slip past the
    // size test.
    uint64_t offset = u32(rec + 8), length = u32(rec + 12);
    if (offset + length > d.size()) return false;
    uint32_t tag = u32(rec);
    needed += tag == 0x636D6170 || tag == 0x68656164 || tag == 0x68686561 || tag == 0x686D7478;
  }
  return needed == 4;  // cmap, head, hhea, hmtx
}

}  // namespace

// ---- metrics ----------------------------------------------------------------------------------

std::filesystem::path FontMetrics::defaultFile() {
  if (const char* env = std::getenv("FT_FONT"); env && *env && std::filesystem::is_regular_file(env))
    return env;
  for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                        "/usr/share/fonts/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf"})
    if (std::filesystem::is_regular_file(p)) return p;
  return {};
}

std::shared_ptr<const FontMetrics> FontMetrics::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot read the font");
  std::vector<unsigned char> data{std::istreambuf_iterator<char>(in), {}};
  stbtt_fontinfo font;
  // The order matters: the short circuit keeps stb_truetype from reading data that failed the
  // check. The font info points into `data`, which dies with this call, so whatever is needed
  // later is copied into `m`.
  if (!plausibleFont(data) ||
      !stbtt_InitFont(&font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)))
    throw std::runtime_error(file.string() + ": not a TrueType font");
  auto m = std::make_shared<FontMetrics>();
  // Per pixel of size, as the glyph atlases are baked (stbtt_ScaleForPixelHeight).
  float s = stbtt_ScaleForPixelHeight(&font, 1.0f);
  // Font units become shares of the size: an ascender of 1600 and a descender of -400 give a scale
  // of 1/2000, hence ascent 0.8 and descent -0.2, which lie exactly one size apart.
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&font, &asc, &desc, &gap);
  m->ascent = float(asc) * s;
  m->descent = float(desc) * s;
  m->lineGap = float(gap) * s;
  m->advances_.resize(kSlots);
  auto fill = [&](char32_t first, char32_t count) {
    for (char32_t c = first; c < first + count; ++c) {
      int adv = 0, lsb = 0;
      stbtt_GetCodepointHMetrics(&font, int(c), &adv, &lsb);
      m->advances_[std::size_t(slotOf(c))] = float(adv) * s;
    }
  };
  fill(kFontFirst, kFontCount);
  fill(kFontExtraFirst, kFontExtraCount);
  return m;
}

std::shared_ptr<const FontMetrics> FontMetrics::monospace(float advance, float lineGap) {
  auto m = std::make_shared<FontMetrics>();
  m->ascent = 0.8f;
  m->descent = -0.2f;
  m->lineGap = lineGap;
  m->advances_.assign(kSlots, advance);
  return m;
}

float FontMetrics::advance(char32_t c, float px) const {
  // Control characters such as a tab fall outside both ranges and so measure as '?' too. The
  // bounds test below covers a default-constructed object, whose empty table gives 0.
  int slot = slotOf(c);
  if (slot < 0) slot = slotOf(U'?');
  return std::size_t(slot) < advances_.size() ? advances_[std::size_t(slot)] * px : 0.0f;
}

float FontMetrics::width(std::u32string_view line, float px) const {
  float w = 0;
  for (char32_t c : line) w += advance(c, px);
  return w;
}

float FontMetrics::blockHeight(std::size_t lines, float px) const {
  // Three lines at 20 pixels with a gap of 0.1 take 3 * 22 - 2 = 64. Without this case, zero lines
  // would come out as minus one gap.
  if (lines == 0) return 0.0f;
  return lineHeight(px) * float(lines) - lineGap * px;
}

// ---- text -------------------------------------------------------------------------------------

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + std::size_t(len) > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + std::size_t(k)]);
      if ((d & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    // After a bad sequence just the lead byte is skipped, so the bytes behind it are decoded
    // afresh: E2 41 42 yields U+FFFD, 'A', 'B'.
    i += ok ? std::size_t(len) : 1;
  }
  return out;
}

std::string stripRichText(std::string_view s) {
  static const char* tags[] = {"b", "i", "color", "size", "material", "quad"};
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '<') {
      std::size_t close = s.find('>', i);
      if (close != std::string_view::npos) {
        std::string_view inner = s.substr(i + 1, close - i - 1);
        if (!inner.empty() && inner[0] == '/') inner.remove_prefix(1);
        // The name ends at the first '=' or at the end of the tag and must match exactly, so a 'b'
        // with blanks around it stays as text. Tags are not paired: a lone closing tag is dropped
        // too.
        std::string_view name = inner.substr(0, inner.find('='));
        bool known = false;
        for (const char* t : tags) known |= name == t;
        if (known) {
          i = close;
          continue;
        }
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

std::u32string shownText(std::string_view s) {
  return decodeUtf8(stripRichText(s));
}

std::vector<TextLine> breakLines(std::u32string_view cps, float maxWidth, float px, const FontMetrics& m,
                                 bool wrap) {
  std::vector<TextLine> lines;
  TextLine line;
  auto flush = [&] {
    while (!line.text.empty() && line.text.back() == U' ') {
      line.width -= m.advance(U' ', px);
      line.text.pop_back();
    }
    line.width = std::max(0.0f, line.width);
    lines.push_back(std::move(line));
    line = {};
  };
  std::size_t i = 0;
  while (i < cps.size()) {
    char32_t c = cps[i];
    if (c == U'\n') {
      flush();
      ++i;
      continue;
    }
    if (c == U'\r') {
      ++i;
      continue;
    }
    // The next word with the blanks before it.
    std::size_t j = i;
    while (j < cps.size() && cps[j] == U' ') ++j;
    while (j < cps.size() && cps[j] != U' ' && cps[j] != U'\n' && cps[j] != U'\r') ++j;
    std::u32string_view word = cps.substr(i, j - i);
    float ww = m.width(word, px);
    // With 10-pixel glyphs and maxWidth 45, "ab" (20) plus " cd" (30) makes 50, over 45.5, so "cd"
    // starts a new line. The test for an empty line keeps an oversized first word from flushing an
    // empty line before it.
    if (wrap && !line.text.empty() && line.width + ww > maxWidth + 0.5f) {
      flush();
      std::size_t k = 0;
      while (k < word.size() && word[k] == U' ') ++k;
      // Leading blanks go only at a wrap; those after a line feed stay and count in the width. The
      // word is then measured again without them.
      word = word.substr(k);
      ww = m.width(word, px);
    }
    line.text += word;
    line.width += ww;
    i = j;
  }
  // Runs even when nothing is pending, so the result has at least one line: empty text gives one
  // empty line, and a final line feed adds an empty last line.
  flush();
  return lines;
}

bool textFits(std::u32string_view text, glm::vec2 box, float px, const FontMetrics& m, bool wrap) {
  // The slack below equals the one in breakLines; with less, a line accepted there could be
  // refused here. With wrap, what fails the width test is a single word too wide for the box.
  auto lines = breakLines(text, box.x, px, m, wrap);
  for (auto& l : lines)
    if (l.width > box.x + 0.5f) return false;
  return m.blockHeight(lines.size(), px) <= box.y + 0.5f;
}

float fittedFontSize(std::u32string_view text, glm::vec2 box, float px, float minPx, const FontMetrics& m,
                     bool wrap) {
  minPx = std::max(minPx, 1.0f);
  if (px <= minPx || textFits(text, box, px, m, wrap)) return px;
  // A smaller size never needs more lines nor makes a line wider, so the fit is monotonic: the
  // largest whole size that fits is found by bisection.
  int lo = int(std::ceil(minPx)), hi = int(std::ceil(px)) - 1;
  // px itself has failed, so hi is the next whole number below it: 20 gives 19, 20.5 gives 20.
  // With minPx 8.2 and px 8.9 no whole size lies between (lo 9, hi 8), and minPx is the answer.
  if (lo > hi || !textFits(text, box, float(lo), m, wrap)) return minPx;
  while (lo < hi) {
    // Here lo is known to fit and sizes above hi are known not to. Rounding up is needed: with lo
    // 9 and hi 10, rounding down would pick 9 again and loop forever.
    int mid = (lo + hi + 1) / 2;
    if (textFits(text, box, float(mid), m, wrap))
      lo = mid;
    else
      hi = mid - 1;
  }
  return float(lo);
}

float textPixelSize(const Text& t, const FontMetrics& m, float textScale) {
  RectTransform* rt = t.rectTransform();
  float k = (rt ? rt->canvasScale() : 1.0f) * std::abs(t.transform().lossyScale().y);
  float px = float(t.fontSize) * k * textScale;
  if (!t.bestFit || !rt || t.text().empty()) return px;
  Rect r = rt->screenRect();
  // The text keeps a margin at its sides, clear of the rounded ends of its button, and a little
  // room above and below.
  float margin = std::min(0.25f * r.height, 0.1f * r.width);
  // A 200 by 40 rect gets margin 10 and a box of 180 by 32; an 80 by 60 rect gets margin 8 and a
  // box of 64 by 48.
  glm::vec2 box{std::max(r.width - 2 * margin, 1.0f), 0.8f * r.height};
  // With fontSize 24, minFontSize 10, k 2 and textScale 1.25 the search runs from 60 down to 20.
  // Tags are stripped first, or they would count as width.
  return fittedFontSize(shownText(t.text()), box, px, float(t.minFontSize) * k, m, t.wrap);
}

}  // namespace ft
