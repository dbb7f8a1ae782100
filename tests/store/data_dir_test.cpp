// Where packs keep their data and the game its settings.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/store/DataDir.h"

namespace ft {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Sets or unsets environment variables for one test and puts the old values back afterwards.
class DataDirTest : public testing::Test {
 protected:
  // The old values are copied into strings before set() changes anything, as the pointer from
  // getenv may not stay valid after that. An unset variable is kept as nullopt, apart from an
  // empty one.
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    set("HOME", "/home/player");
    set("XDG_DATA_HOME", std::nullopt);
    set("XDG_CONFIG_HOME", std::nullopt);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) set(name, value);
  }
  // No value removes the variable, while an empty string sets it to empty; the tests need both
  // cases. The final 1 lets setenv replace an existing value.
  static void set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  static constexpr const char* kNames[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(DataDirTest, FollowsTheOverrideThenXdgThenHome) {
  struct Case {
    std::optional<std::string> xdgDataHome;
    std::optional<fs::path> dataDirOverride;
    fs::path expected;
  };
  // An empty or relative XDG_DATA_HOME counts as unset and falls back to HOME. An override wins
  // over both, may be relative, and gets the pack name directly, with no fieldtown folder between.
  const Case table[] = {
      {std::nullopt, std::nullopt, "/home/player/.local/share/fieldtown/city"},
      {"/xdg/data", std::nullopt, "/xdg/data/fieldtown/city"},
      {"", std::nullopt, "/home/player/.local/share/fieldtown/city"},
      {"relative/data", std::nullopt, "/home/player/.local/share/fieldtown/city"},
      {"/xdg/data", fs::path("/games/saves"), "/games/saves/city"},
      {std::nullopt, fs::path("saves"), "saves/city"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.xdgDataHome.value_or("(unset)") + " / " + c.dataDirOverride.value_or("(none)").string());
    set("XDG_DATA_HOME", c.xdgDataHome);
    EXPECT_EQ(packDataDir("city", c.dataDirOverride), c.expected);
    EXPECT_EQ(packStoreFile("city", c.dataDirOverride), c.expected / "store.sqlite");
  }
}

TEST_F(DataDirTest, ConfigDirFollowsXdgThenHome) {
  EXPECT_EQ(configDir(), "/home/player/.config/fieldtown");
  set("XDG_CONFIG_HOME", "/xdg/config");
  EXPECT_EQ(configDir(), "/xdg/config/fieldtown");
  set("XDG_CONFIG_HOME", "config");
  // A relative value is passed over here too, so the result is the one under HOME again.
  EXPECT_EQ(configDir(), "/home/player/.config/fieldtown");
}

TEST_F(DataDirTest, WithoutHomeTheUserDatabaseGivesTheHomeFolder) {
  set("HOME", std::nullopt);
  const fs::path dir = packDataDir("city", std::nullopt);
  // The home folder differs by machine, so only the shape is checked: an absolute path ending in
  // fieldtown/city.
  EXPECT_TRUE(dir.is_absolute()) << dir;
  EXPECT_EQ(dir.filename(), "city");
  EXPECT_EQ(dir.parent_path().filename(), "fieldtown");
}

TEST_F(DataDirTest, OnlyPlainPackNamesAreAccepted) {
  EXPECT_EQ(packDataDir("Night-Run_2", fs::path("/d")), "/d/Night-Run_2");
  // The s suffix keeps all three characters of "a\0b". As a plain literal it would stop at the
  // zero byte and become "a", a name of accepted characters.
  for (const std::string& bad :
       {""s, "../x"s, ".."s, "."s, "a/b"s, "/abs"s, "a b"s, "a\0b"s, "caf\xc3\xa9"s, "x."s}) {
    SCOPED_TRACE(bad);
    // Bad names are refused both with an override and without one.
    EXPECT_THROW(packDataDir(bad, fs::path("/d")), std::invalid_argument);
    EXPECT_THROW(packStoreFile(bad, std::nullopt), std::invalid_argument);
  }
  try {
    packDataDir("../x", std::nullopt);
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    // The message must quote the refused name, so the user can see which one it was.
    EXPECT_NE(std::string(e.what()).find("\"../x\""), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace ft
