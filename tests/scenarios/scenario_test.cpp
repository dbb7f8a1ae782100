// Plays every headless scenario script of the farm pack (tests/scripts/farm/*.ft) against the
// program, each on a fresh data folder (a new install), and expects it to pass. The screens' own
// scripts (tests/scripts/ui/*.ft) play normal paths only, so they must also log no error line.
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/program.h"
#include "support/scenario_scripts.h"

namespace {

namespace fs = std::filesystem;
using fttest::scenarioScripts;

class Scenario : public ::testing::TestWithParam<fs::path> {};

TEST_P(Scenario, Passes) {
  fttest::ProgramRun r = fttest::runScript("farm", GetParam());
  EXPECT_EQ(r.exitCode, 0) << GetParam().filename().string() << " failed:\n" << r.output;
}

class ScreenScript : public ::testing::TestWithParam<fs::path> {};

// The ad manager writes the steps of the play-time interstitial loop as error-level debug lines
// on every level; they say nothing went wrong.
std::string withoutPlayTimeLines(std::string output) {
  for (const char* line : {"[error] ZepAds: PlayTime Ad started\n", "[error] ZepAds: PlayTime Ad Played\n",
                           "[error] ZepAds: Gameplay Ads Stoped\n"})
    for (std::size_t at; (at = output.find(line)) != std::string::npos;) output.erase(at, std::strlen(line));
  return output;
}

TEST_P(ScreenScript, PassesWithoutAnErrorLine) {
  fttest::ProgramRun r = fttest::runScript("farm", GetParam());
  EXPECT_EQ(r.exitCode, 0) << GetParam().filename().string() << " failed:\n" << r.output;
  EXPECT_EQ(withoutPlayTimeLines(r.output).find("[error]"), std::string::npos)
      << GetParam().filename().string() << " logged an error on a normal path:\n"
      << r.output;
}

TEST(ScenarioScripts, ThereAreScriptsToRun) {
  EXPECT_FALSE(scenarioScripts("farm").empty()) << "none in " << fttest::scriptsDir("farm");
  EXPECT_FALSE(scenarioScripts("ui").empty()) << "none in " << fttest::scriptsDir("ui");
}

INSTANTIATE_TEST_SUITE_P(Farm, Scenario, ::testing::ValuesIn(scenarioScripts("farm")),
                         fttest::scriptTestName);
INSTANTIATE_TEST_SUITE_P(Ui, ScreenScript, ::testing::ValuesIn(scenarioScripts("ui")),
                         fttest::scriptTestName);

}  // namespace
