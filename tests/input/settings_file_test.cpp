// The player's settings file: the round trip, the atomic save, and the malformed files that give
// the defaults with one error line and are kept, never overwritten.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/pack.h"
#include "platform/settings.h"

namespace fttest {
namespace {

namespace fs = std::filesystem;
using ft::KeyCode;
using ft::PlayerSettings;
using ft::SettingsFile;

// Gives each test its own folder under the temp directory, named after the running test, with the
// settings path two levels below it. SetUp clears the folder but does not create it, so a test
// begins with neither the file nor its parent folder; writeFile makes the folders when a test
// wants a file to load.
class SettingsFileTest : public ::testing::Test {
 protected:
  fs::path dir;
  fs::path file;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("ft_settings_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    file = dir / "fieldtown" / "settings.json";
  }
  void TearDown() override { fs::remove_all(dir); }
  void writeFile(const std::string& text) {
    fs::create_directories(file.parent_path());
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
    // closed before a following load reads it.
    std::ofstream(file) << text;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

// Returns a fresh value at each call, so a loaded copy can be compared with one the test has not
// touched. The text scale 1.5 is exact in binary, so writing it as text and reading it back cannot
// blur the comparison. The pad entry "a" is an empty list, a different case from "x", which names
// one action.
PlayerSettings everythingChanged() {
  PlayerSettings s;
  s.frameRateCap = 144;
  s.pauseOnFocusLoss = false;
  s.fullscreen = true;
  s.scheme = "gamepad";
  s.touchSize = "large";
  s.leftHanded = true;
  s.textScale = 1.5f;
  s.keys.buttons["Jump"] = {KeyCode::J, KeyCode::Space};
  s.keys.axes["Horizontal"] = {{KeyCode::Q}, {KeyCode::E}};
  s.pad["x"] = {"Jump"};
  s.pad["a"] = {};
  return s;
}

TEST_F(SettingsFileTest, WhatIsSavedIsReadBackFromTheSameFile) {
  // No file yet: the defaults, no error, and not a first run without a file of the player's.
  SettingsFile f(file);
  EXPECT_EQ(f.load(), "");
  EXPECT_EQ(f.values(), PlayerSettings{});
  EXPECT_TRUE(f.firstRun());
  EXPECT_FALSE(SettingsFile().firstRun());

  f.values() = everythingChanged();
  std::string error;
  ASSERT_TRUE(f.save(&error)) << error;  // creates the folder
  // The temporary name is the whole file name with ".tmp" added; a successful save must leave
  // nothing there.
  EXPECT_FALSE(fs::exists(fs::path(file.string() + ".tmp")));

  SettingsFile again(file);
  EXPECT_EQ(again.load(), "");
  EXPECT_EQ(again.values(), everythingChanged());
  EXPECT_FALSE(again.firstRun());

  // A second save replaces the file whole.
  again.values().textScale = 0.75f;
  again.values().keys = {};
  ASSERT_TRUE(again.save(&error)) << error;
  SettingsFile third(file);
  EXPECT_EQ(third.load(), "");
  EXPECT_FLOAT_EQ(third.values().textScale, 0.75f);
  EXPECT_TRUE(third.values().keys.buttons.empty());
  // The scheme was not set again after the second load, so it has to come through that load and
  // the second save unchanged.
  EXPECT_EQ(third.values().scheme, "gamepad");

  // The display part reads the same keys a hand-written file of older builds holds.
  PlayerSettings old = SettingsFile::parse(R"({"frameRateCap": 30, "fullscreen": true})", "old");
  EXPECT_EQ(old.frameRateCap, 30);
  EXPECT_TRUE(old.fullscreen);
  EXPECT_EQ(old.touchSize, "medium");
}

TEST_F(SettingsFileTest, MalformedFilesGiveTheDefaultsAndOneLineNamingFileLineAndKey) {
  struct Case {
    const char* text;
    // For the row with line breaks this is ":3:", because the bad scheme stands on the third line
    // of the text, after the opening brace and the controls line.
    const char* names;  // what the error line must hold
  } cases[] = {
      {"{nope", "broken JSON"},
      {"[]", "expected an object"},
      {R"({"frameRateCap": 0})", "frameRateCap"},
      {R"({"frameRateCap": 60.5})", "frameRateCap"},
      {R"({"fullscreen": "yes"})", "fullscreen"},
      {R"({"textScale": 5})", "textScale"},
      {R"({"vsync": true})", "unknown key 'vsync'"},
      {"{\n  \"controls\": {\n    \"scheme\": \"mouse\"\n  }\n}", ":3:"},
      {R"({"controls": {"touchSize": "huge"}})", "controls/touchSize"},
      {R"({"controls": {"hand": 1}})", "controls/hand"},
      {R"({"controls": []})", "controls"},
      {R"({"keys": {"buttons": {"Jump": ["Spcae"]}}})", "unknown key 'Spcae'"},
      {R"({"keys": {"axes": {"Horizontal": {"up": ["W"]}}}})", "keys/axes/Horizontal/up"},
      {R"({"keys": {"mouse": {}}})", "keys/mouse"},
      {R"({"pad": {"z": ["Jump"]}})", "unknown gamepad button 'z'"},
      {R"({"pad": {"a": [""]}})", "pad/a/0"},
      {R"({"frameRateCap": 60, "frameRateCap": 61})", "twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Opening the stream truncates the file, so each row replaces the text of the row before, and
    // a new SettingsFile carries no failure over.
    writeFile(c.text);
    SettingsFile f(file);
    std::string error = f.load();
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.names), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(f.values(), PlayerSettings{});
    EXPECT_TRUE(f.loadFailed());
  }
}

TEST_F(SettingsFileTest, AMalformedFileIsKeptAsideAtTheNextSaveNotOverwritten) {
  // This is well-formed JSON with one good key; the load fails on the type of textScale alone.
  const std::string broken = R"({"frameRateCap": 144, "textScale": "big"})";
  writeFile(broken);
  SettingsFile f(file);
  EXPECT_NE(f.load(), "");
  EXPECT_EQ(read(file), broken);  // loading changes nothing on disk
  f.values().scheme = "wheel";
  std::string error;
  ASSERT_TRUE(f.save(&error)) << error;
  // The old text must survive byte for byte under the full file name with ".broken" added, while
  // the plain name now holds the new settings.
  EXPECT_EQ(read(fs::path(file.string() + ".broken")), broken);
  SettingsFile again(file);
  EXPECT_EQ(again.load(), "");
  EXPECT_EQ(again.values().scheme, "wheel");
  EXPECT_FALSE(again.loadFailed());
}

TEST_F(SettingsFileTest, ASaveThatCannotWriteSaysSoAndKeepsTheValues) {
  // The settings folder's place is taken by a plain file.
  fs::create_directories(dir);
  // A plain file cannot hold settings.json, so the save fails whatever rights the user running the
  // tests has.
  std::ofstream(dir / "fieldtown") << "not a folder";
  SettingsFile f(file);
  f.values().scheme = "keyboard";
  std::string error;
  EXPECT_FALSE(f.save(&error));
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_EQ(f.values().scheme, "keyboard");

  // Memory-only settings save nothing and succeed.
  SettingsFile memory;
  EXPECT_TRUE(memory.save(&error));
}

TEST_F(SettingsFileTest, TheFileLivesInTheXdgConfigFolder) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the pointer that getenv returned; afterwards the pointer
  // serves just to tell set from unset.
  std::string keep = oldXdg ? oldXdg : "";
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  EXPECT_EQ(SettingsFile::defaultFile(), file);
  setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored, as the XDG rules say
  EXPECT_NE(SettingsFile::defaultFile(), fs::path("relative/path/fieldtown/settings.json"));
  // The environment belongs to the whole test process. A variable that was unset is removed again,
  // since an empty one is a different state.
  if (oldXdg)
    setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace fttest
