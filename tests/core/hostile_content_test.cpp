// Content made to hurt: nesting past the limit, files too large, numbers out of range, and names that
// would start a line of their own. Each is refused with one LoadError line that says where.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/log.h"
#include "platform/pack.h"
#include "platform/render.h"
#include "test_components.h"

using namespace ft;

namespace {

std::string nested(int depth, const std::string& open, const std::string& inner, const std::string& close) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

// Parses the text; returns the refusal's line ("" when it was accepted).
std::string parseRefusal(const std::string& text) {
  try {
    (void)parseJson(text, "scenes/x.json");
  } catch (const LoadError& e) {
    return e.what();
  }
  return "";
}

// A scratch pack in the temporary folder: one scene, files written by the test.
struct ScratchPack {
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("ft-hostile-" + std::to_string(::getpid())) / "p";
  ScratchPack() {
    std::filesystem::remove_all(root.parent_path());
    std::filesystem::create_directories(root / "scenes");
    write("project.json", R"({"name": "p", "scenes": ["scenes/main.json"]})");
    write("scenes/main.json", R"({"objects": [{"name": "A"}]})");
  }
  ~ScratchPack() { std::filesystem::remove_all(root.parent_path()); }
  void write(const std::string& file, const std::string& text) const {
    std::ofstream(root / file, std::ios::binary) << text;
  }
  std::string refusal() const {
    try {
      Pack::validate(Pack::load(root));
    } catch (const LoadError& e) {
      return e.what();
    }
    return "";
  }
};

}  // namespace

TEST(ContentLimits, NestingPastTheLimitIsOneErrorHoweverDeep) {
  // Up to the limit is fine; one more, or a hundred thousand more, is the same one refusal.
  EXPECT_EQ(parseRefusal(nested(kMaxJsonDepth, "[", "1", "]")), "");
  EXPECT_EQ(parseRefusal(nested(kMaxJsonDepth - 1, "{\"a\":", "[]", "}")), "");
  for (int depth : {kMaxJsonDepth + 1, 100'000}) {
    for (auto [open, close] : {std::pair{"[", "]"}, std::pair{"{\"k\":", "}"}}) {
      std::string why = parseRefusal(nested(depth, open, "1", close));
      SCOPED_TRACE(std::to_string(depth) + open);
      EXPECT_NE(why.find("scenes/x.json:1: broken JSON: arrays and objects nest more than 64 deep"),
                std::string::npos)
          << why;
    }
  }
  // An unclosed deep file stops at the limit too, not at the end of the text.
  EXPECT_NE(parseRefusal(std::string(1'000'000, '[')).find("nest more than"), std::string::npos);
}

TEST(ContentLimits, DeeplyNestedSceneChildrenAreRefusedNotRecursedInto) {
  // 2,000 levels of children once overflowed the stack of the scene builder.
  std::string scene = "{\"objects\": [" +
                      nested(2000, "{\"name\": \"n\", \"children\": [", "{\"name\": \"leaf\"}", "]}") + "]}";
  World w;
  try {
    w.loadSceneFromText(scene, "scenes/deep.json");
    ADD_FAILURE() << "was accepted";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("nest more than"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(w.activeScene().roots.empty());
}

TEST(ContentLimits, LinesAreFoundForMembersItemsAndScalarsOfAnArray) {
  ParsedJson p = parseJson(
      "{\"a/b\": [1, 2,\n"
      "  3,\n"
      "  {\"x\": [\n"
      "    5]}, 6],\n"
      " \"c\": {\"d~e\":\n"
      "true}}",
      "t.json");
  struct Case {
    const char* pointer;
    int line;
  } cases[] = {
      {"", 1},          {"/a~1b", 1},       {"/a~1b/1", 1},  {"/a~1b/2", 2}, {"/a~1b/3", 3},
      {"/a~1b/3/x", 3}, {"/a~1b/3/x/0", 4}, {"/a~1b/4", 4},  {"/c/d~0e", 6}, {"/c/d~0e/deeper", 6},
      {"/c", 5},        {"/missing/3", 1},  {"/a~1b/99", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(p.lineOf(c.pointer), c.line) << c.pointer;
}

TEST(ContentLimits, FilesLargerThanTheirKindHoldAreRefusedBeforeTheyAreRead) {
  struct Case {
    const char* file;
    std::size_t limit;
    std::string head, tail;
  } cases[] = {
      {"project.json", kMaxProjectFileBytes, R"({"name": "p", "scenes": ["scenes/main.json"], "x": ")",
       "\"}"},
      {"assets.json", kMaxAssetsFileBytes, "{\"x\": \"", "\"}"},
      {"scenes/main.json", kMaxSceneFileBytes, "{\"objects\": [", "]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchPack pack;
    // Just inside the limit (padding the file with spaces) loads as far as its content allows.
    std::string inside = c.head + std::string(c.limit - c.head.size() - c.tail.size() - 100, ' ') + c.tail;
    pack.write(c.file, inside);
    EXPECT_EQ(pack.refusal().find("bytes"), std::string::npos) << pack.refusal();
    pack.write(c.file, inside + std::string(101, ' '));
    std::string why = pack.refusal();
    EXPECT_NE(why.find(c.file), std::string::npos) << why;
    EXPECT_NE(why.find("holds at most " + std::to_string(c.limit)), std::string::npos) << why;
  }
}

TEST(ContentNumbers, OutOfRangeAndNotFiniteAreRefusedWhereTheyAreRead) {
  struct Case {
    const char* name;
    std::string object;
    const char* says;
  } cases[] = {
      {"layer past 32 bits", R"("layer": 4294967296)", "unknown layer 4294967296"},
      {"layer past 64 bits", R"("layer": 18446744073709551615)", "unknown layer"},
      {"position past float", R"("position": [1e39, 0, 0])", "number out of range: 1e+39"},
      {"position past double", R"("position": [1e400, 0, 0])",
       "broken JSON: number overflow parsing '1e400'"},
      {"whole number past 64 bits", R"("components": [{"type": "Recorder", "hits": 18446744073709551615}])",
       "number out of range"},
      {"whole number past 32 bits", R"("components": [{"type": "Recorder", "hits": 4294967296}])",
       "number out of range"},
      {"float field past float", R"("components": [{"type": "Recorder", "speed": -3.5e38}])",
       "number out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    try {
      w.loadSceneFromText("{\"objects\": [{\"name\": \"A\",\n" + c.object + "}]}", "scenes/n.json");
      ADD_FAILURE() << "was accepted";
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_EQ(e.line(), 2) << e.what();
    }
  }
}

TEST(ContentNumbers, AssetSizesAreCheckedBeforeAnythingIsMade) {
  struct Case {
    const char* name;
    std::string assets;
    const char* says;
  } cases[] = {
      {"texture size narrowed to 64", R"({"texture": {"t": {"pattern": "checker", "size": 4294967360}}})",
       "size: expected a whole number of pixels, 1..4096"},
      {"checker cells that overflow", R"({"texture": {"t": {"pattern": "checker", "cells": 2147483647}}})",
       "cells: expected a whole number, 1..4096"},
      {"texture file too large", R"({"texture": {"t": {"file": "big.png"}}})",
       "the picture is 16384x16384 pixels; a texture is at most 4096 a side"},
      {"clip length past float", R"({"clip": {"c": {"length": 1e300}}})",
       "length: expected a number of seconds above 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchPack pack;
    // A PNG header that claims 16384x16384: only its header is ever read.
    const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0,    13,
                                 'I',  'H', 'D', 'R', 0,    0,    0x40, 0,    0, 0, 0x40, 0,
                                 8,    6,   0,   0,   0,    0,    0,    0,    0, 0};
    pack.write("big.png", std::string(reinterpret_cast<const char*>(png), sizeof png));
    pack.write("assets.json", "{\n" + c.assets.substr(1));
    std::string why = pack.refusal();
    EXPECT_NE(why.find("assets.json:2"), std::string::npos) << why;
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
  }
}

// Memory that runs out while an asset is made is a refusal of that asset, named where it is, not a
// crash: a loader that cannot get its memory (here one made to fail) stops the load with one line.
TEST(ContentLimits, AnAssetThatRunsOutOfMemoryIsRefusedByName) {
  registerAssetKind("hungry",
                    [](const std::string&, const json&, const Pack&) -> std::shared_ptr<const void> {
                      throw std::bad_alloc();
                    });
  ScratchPack pack;
  pack.write("assets.json", "{\n\"hungry\": {\"big\": {}}}");
  std::string why = pack.refusal();
  EXPECT_NE(why.find("assets.json:2"), std::string::npos) << why;
  EXPECT_NE(why.find("hungry big"), std::string::npos) << why;
  EXPECT_NE(why.find("out of memory while the asset was built"), std::string::npos) << why;
}

TEST(OneLineErrors, ControlBytesFromContentAreEscapedInErrorsAndLogLines) {
  // A key holding a line break once forged a second line "the pack is valid".
  World w;
  try {
    w.loadSceneFromText("{\"objects\": [{\"name\": \"A\\nthe pack is valid\\u001b[2J\", \"bogus\\r\": 1}]}",
                        "scenes/line\nbreak.json");
    ADD_FAILURE() << "was accepted";
  } catch (const LoadError& e) {
    EXPECT_STREQ(e.what(),
                 "scenes/line\\nbreak.json:1: /A\\nthe pack is valid\\x1b[2J: unknown key 'bogus\\r' of an "
                 "object");
  }
  log::clearCapture();
  log::write(LogLevel::Error, "a\tb\x7f\x01 \xc3\xa9");
  ASSERT_EQ(log::captured().size(), 1u);
  EXPECT_EQ(log::captured()[0].text, "a\\tb\\x7f\\x01 \xc3\xa9") << "UTF-8 letters stay as they are";
}
