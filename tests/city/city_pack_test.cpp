// The city pack as shipped: its scenes build into the recorded object trees, and every scenario
// script of tests/scripts/city/ plays through on the program, each on a fresh data folder.
//
// The city is built from the shared prefabs (content/common), its own prefabs (the town, the
// pedestrians, the traffic and the levels, written by tools/gen_city.py) and its scene files. A
// deliberate change of the city's content records the trees again:
//   FT_RECORD_BUILT_TREES=1 build/release/tests/test_city --gtest_filter='CityPack.*'
#include <gtest/gtest.h>

#include <filesystem>

#include "support/built_trees.h"
#include "support/program.h"
#include "support/scenario_scripts.h"

namespace {

namespace fs = std::filesystem;
using fttest::scenarioScripts;

TEST(CityPack, ScenesBuildTheRecordedTrees) {
  auto pack = ft::Pack::load(ft::contentRoot() / "city");
  ASSERT_EQ(pack->settings.scenes.size(), 4u);
  fttest::expectRecordedTrees("city");
}

class CityScenario : public ::testing::TestWithParam<fs::path> {};

TEST_P(CityScenario, Passes) {
  fttest::ProgramRun r = fttest::runScript("city", GetParam());
  EXPECT_EQ(r.exitCode, 0) << GetParam().filename().string() << " failed:\n" << r.output;
}

TEST(CityScenarioScripts, ThereAreScriptsToRun) {
  EXPECT_FALSE(scenarioScripts("city").empty()) << "none in " << fttest::scriptsDir("city");
}

INSTANTIATE_TEST_SUITE_P(City, CityScenario, ::testing::ValuesIn(scenarioScripts("city")),
                         fttest::scriptTestName);

}  // namespace
