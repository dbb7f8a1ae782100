// Line breaking and best fit of texts, on a made-up font whose glyphs are all half their size wide
// (a 20 px glyph advances 10 px, one line is the size tall), and the font file the game draws with.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/ui/text_layout.h"
#include "ui_fixture.h"

namespace fttest {
namespace {

const auto kMono = ft::FontMetrics::monospace(0.5f);

std::vector<std::u32string> texts(const std::vector<ft::TextLine>& lines) {
  std::vector<std::u32string> out;
  for (auto& l : lines) out.push_back(l.text);
  return out;
}

TEST(TextLayout, BreaksLinesBetweenWordsNeverInsideOne) {
  struct Case {
    const char* what;
    std::u32string text;
    float width;
    bool wrap;
    std::vector<std::u32string> lines;
  };
  const Case cases[] = {
      {"wraps before the word that does not fit", U"aa bb cc", 55, true, {U"aa bb", U"cc"}},
      {"no wrap keeps one line", U"aa bb cc", 55, false, {U"aa bb cc"}},
      {"a wrapped line starts at its word", U"aa    bb", 25, true, {U"aa", U"bb"}},
      {"a long word stays whole", U"abcdefgh x", 30, true, {U"abcdefgh", U"x"}},
      {"newlines break even without wrap", U"a\r\nb", 500, false, {U"a", U"b"}},
      {"trailing blanks are dropped", U"aa   ", 500, true, {U"aa"}},
      {"empty text is one empty line", U"", 500, true, {U""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto lines = ft::breakLines(c.text, c.width, 20, *kMono, c.wrap);
    EXPECT_EQ(texts(lines), c.lines);
    for (auto& l : lines) EXPECT_FLOAT_EQ(l.width, 10.0f * float(l.text.size()));
  }
}

TEST(TextLayout, BestFitFindsTheLargestSizeThatFits) {
  struct Case {
    const char* what;
    std::u32string text;
    glm::vec2 box;
    float px, minPx;
    bool wrap;
    float fitted;
  };
  const Case cases[] = {
      // 8 glyphs of px/2 in 180: px <= 45.1.
      {"one word shrinks to the width", U"Settings", {180, 70}, 56, 12, true, 45},
      // Two lines of 56 are too tall; one line fits at 36 (exactly 180 wide).
      {"two words go back to one line", U"More games", {180, 70}, 56, 12, true, 36},
      // Four lines of 25 fill 100; unwrapped 11 glyphs must fit 60.
      {"wrapping lets it stay bigger", U"aa bb cc dd", {60, 100}, 40, 4, true, 25},
      {"without wrap only the width counts", U"aa bb cc dd", {60, 100}, 40, 4, false, 11},
      {"a text that fits keeps its size", U"OK", {180, 70}, 20.7f, 12, true, 20.7f},
      {"never below the minimum, even overflowing", U"Settings", {40, 70}, 56, 12, true, 12},
      {"a minimum above the size keeps the size", U"Settings", {40, 70}, 10, 12, true, 10},
      {"a minimum below 1 counts as 1", U"Settings", {2, 70}, 10, -5, true, 1},
      {"too tall for any line count", U"a b c d e f", {1000, 30}, 40, 5, true, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float got = ft::fittedFontSize(c.text, c.box, c.px, c.minPx, *kMono, c.wrap);
    EXPECT_FLOAT_EQ(got, c.fitted);
    if (got > std::max(c.minPx, 1.0f)) {
      EXPECT_TRUE(ft::textFits(c.text, c.box, got, *kMono, c.wrap));
      // The size is the largest: a whole pixel more does not fit (unless it was not shrunk).
      if (got < c.px) {
        EXPECT_FALSE(ft::textFits(c.text, c.box, got + 1, *kMono, c.wrap));
      }
    }
  }
}

class TextSize : public UiWorld {
 protected:
  ft::Text& label(ft::GameObject& canvasObject, const std::string& text, int fontSize) {
    ft::Image& b = box("Button", canvasObject, 100, 100, 180, 70);
    ft::GameObject& l = element("Label", b.gameObject(), {0, 0}, {0, 0}, {0, 0});
    l.getComponent<ft::RectTransform>()->stretch();
    auto& t = l.addComponent<ft::Text>();
    t.setText(text);
    t.fontSize = fontSize;
    return t;
  }
};

TEST_F(TextSize, TheTextSettingGrowsLabelsAndBestFitKeepsThemInTheirBox) {
  ft::Text& t = label(canvas("Canvas"), "<b>Settings</b>", 28);
  EXPECT_FLOAT_EQ(ft::textPixelSize(t, *kMono, 1.0f), 28);
  EXPECT_FLOAT_EQ(ft::textPixelSize(t, *kMono, 2.0f), 56);  // spills out of its 180 wide box
  t.bestFit = true;
  EXPECT_FLOAT_EQ(ft::textPixelSize(t, *kMono, 1.0f), 28);  // fits with its margins: unchanged
  t.setText("Settings+++");                                 // 154 px: in the box, not clear of its ends
  EXPECT_FLOAT_EQ(ft::textPixelSize(t, *kMono, 1.0f), 26);
  // Two lines fit better than one (11 glyphs in 145 px: 26), within a tenth of 70 px above and
  // below: 2 lines of 28 px in 56.
  t.setText("Farm levels");
  t.fontSize = 40;
  EXPECT_FLOAT_EQ(ft::textPixelSize(t, *kMono, 2.0f), 28);
  t.fontSize = 28;
  t.setText("<b>Settings</b>");
  // Shrunk, it keeps 17.5 px at each side: 8 glyphs (the tags are not measured) in 145 px.
  EXPECT_FLOAT_EQ(ft::textPixelSize(t, *kMono, 2.0f), 36);
  // On a portrait screen a fit-inside canvas scales everything, the box and the minimum alike.
  ft::Screen::set(*world, 720, 1280);
  t.gameObject().transform().parent()->parent()->gameObject().getComponent<ft::Canvas>()->scaleMode =
      ft::CanvasScaleMode::FitInside;
  EXPECT_FLOAT_EQ(ft::textPixelSize(t, *kMono, 2.0f), 20);  // 8 glyphs in 101.25 - 2 * 9.84 px
  t.minFontSize = 60;                                       // above the wanted size: no shrinking
  EXPECT_FLOAT_EQ(ft::textPixelSize(t, *kMono, 2.0f), 28 * 0.5625f * 2);
  // A scaled parent scales the text and its box.
  t.minFontSize = 12;
  t.gameObject().transform().parent()->setLocalScale({2, 2, 1});
  EXPECT_FLOAT_EQ(ft::textPixelSize(t, *kMono, 2.0f), 40);  // in 202.5 - 2 * 19.7 px
}

TEST(FontMetrics, ReadsTheGameFontAndRefusesWhatIsNotAFont) {
  auto file = ft::FontMetrics::defaultFile();
  if (file.empty()) GTEST_SKIP() << "no font installed (fonts-dejavu-core)";
  auto m = ft::FontMetrics::load(file);
  EXPECT_NEAR(m->ascent - m->descent, 1.0f, 1e-4f);  // the size spans ascender to descender
  EXPECT_GT(m->advance(U'M', 20), m->advance(U'i', 20));
  EXPECT_FLOAT_EQ(m->advance(U'M', 40), 2 * m->advance(U'M', 20));
  EXPECT_FLOAT_EQ(m->advance(U'\u4e00', 20), m->advance(U'?', 20));  // not drawn: measured as '?'
  EXPECT_GT(m->advance(U'\u2026', 20), 0.0f);                        // the ellipsis is drawn

  // Plain text, and the real font cut short (its tables lie past the end): refused, not read.
  std::ifstream in(file, std::ios::binary);
  std::string whole{std::istreambuf_iterator<char>(in), {}};
  auto bad = std::filesystem::temp_directory_path() / "fieldtown-not-a-font.ttf";
  for (const std::string& content : {std::string("plain text"), whole.substr(0, 400)}) {
    std::ofstream(bad, std::ios::binary | std::ios::trunc) << content;
    try {
      ft::FontMetrics::load(bad);
      ADD_FAILURE() << "read as a font: " << content.size() << " bytes";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("fieldtown-not-a-font.ttf: not a TrueType font"),
                std::string::npos)
          << e.what();
    }
  }
  std::filesystem::remove(bad);
  EXPECT_THROW(ft::FontMetrics::load("/nonexistent/font.ttf"), std::runtime_error);
}

}  // namespace
}  // namespace fttest
