// Plays every headless scenario script of the farm pack (tests/scripts/farm/*.ft) against the
// program, each on a fresh data folder (a new install), and expects it to pass. The screens' own
// scripts (tests/scripts/ui/*.ft) play normal paths only, so they must also log no error line.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/program.h"

namespace {

namespace fs = std::filesystem;

fs::path scriptsDir(const char* kind = "farm") {
  return fs::path(FT_TEST_FIXTURES).parent_path() / "scripts" / kind;
}

std::vector<fs::path> scripts(const char* kind = "farm") {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(scriptsDir(kind), ec))
    if (e.is_regular_file() && e.path().extension() == ".ft") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

class Scenario : public ::testing::TestWithParam<fs::path> {};

TEST_P(Scenario, Passes) {
  fttest::ProgramRun r = fttest::runScript("farm", GetParam());
  EXPECT_EQ(r.exitCode, 0) << GetParam().filename().string() << " failed:\n" << r.output;
}

class ScreenScript : public ::testing::TestWithParam<fs::path> {};

TEST_P(ScreenScript, PassesWithoutAnErrorLine) {
  fttest::ProgramRun r = fttest::runScript("farm", GetParam());
  EXPECT_EQ(r.exitCode, 0) << GetParam().filename().string() << " failed:\n" << r.output;
  EXPECT_EQ(r.output.find("[error]"), std::string::npos)
      << GetParam().filename().string() << " logged an error on a normal path:\n"
      << r.output;
}

TEST(ScenarioScripts, ThereAreScriptsToRun) {
  EXPECT_FALSE(scripts().empty()) << "none in " << scriptsDir();
  EXPECT_FALSE(scripts("ui").empty()) << "none in " << scriptsDir("ui");
}

std::string nameOf(const ::testing::TestParamInfo<fs::path>& info) {
  std::string s = info.param.stem().string();
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

INSTANTIATE_TEST_SUITE_P(Farm, Scenario, ::testing::ValuesIn(scripts()), nameOf);
INSTANTIATE_TEST_SUITE_P(Ui, ScreenScript, ::testing::ValuesIn(scripts("ui")), nameOf);

}  // namespace
