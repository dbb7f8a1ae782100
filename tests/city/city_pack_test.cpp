// The city pack as shipped: its scenes build into the recorded object trees, and every scenario
// script of tests/scripts/city/ plays through on the program, each on a fresh data folder.
//
// The city is built from the shared prefabs (content/common), its own prefabs (the town, the
// pedestrians, the traffic and the levels, written by tools/gen_city.py) and its scene files. A
// deliberate change of the city's content records the trees again:
//   FT_RECORD_BUILT_TREES=1 build/release/tests/test_city --gtest_filter='CityPack.*'
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "platform/render.h"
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

// Every model the town names is one of the pack's (an unknown name would draw a plain box with only
// a log line), and each building, the shed and the skips keep their box collider, stand on their
// plot (the unit cube their object's scale sizes: only awnings, balconies and canopies stand out of
// its walls, and the roof's stair house over it) and stay inside the software rasteriser's budget
// of 1,500 triangles a building.
TEST(CityPack, TownModelsAreThePacksAndInBudget) {
  auto pack = ft::Pack::load(ft::contentRoot() / "city");
  std::ifstream in(ft::contentRoot() / "city/prefabs/town/Town.json");
  ASSERT_TRUE(in) << "no town prefab";
  const nlohmann::json town = nlohmann::json::parse(in);
  int buildings = 0;
  std::function<void(const nlohmann::json&, const std::string&)> visit = [&](const nlohmann::json& o,
                                                                             const std::string& at) {
    const std::string path = at + "/" + o.value("name", std::string());
    std::string model;
    bool collider = false;
    for (const auto& c : o.value("components", nlohmann::json::array())) {
      if (c.value("type", "") == "MeshFilter" && c.value("shape", "") == "Model")
        model = c.value("model", "");
      if (c.value("type", "") == "BoxCollider") collider = true;
    }
    if (!model.empty()) {
      const ft::Mesh* mesh = pack->asset<ft::Mesh>(model);
      EXPECT_NE(mesh, nullptr) << path << ": the pack has no model '" << model << "'";
      if (mesh && o.value("layer", "") == "building") {
        ++buildings;
        EXPECT_TRUE(collider) << path << " lost its box collider";
        EXPECT_LE(mesh->indices.size() / 3, 1500u) << path << ": '" << model << "' is over the budget";
        const auto [lo, hi] = mesh->bounds();
        EXPECT_NEAR(lo.y, -0.5f, 0.01f) << path << ": '" << model << "' stands on the ground";
        EXPECT_LE(hi.y, 0.6f) << path;
        for (int axis : {0, 2}) {
          EXPECT_GE(lo[axis], -0.56f) << path << ": '" << model << "' reaches out of its plot";
          EXPECT_LE(hi[axis], 0.56f) << path << ": '" << model << "' reaches out of its plot";
        }
      }
    }
    for (const auto& child : o.value("children", nlohmann::json::array())) visit(child, path);
  };
  visit(town, "");
  // Six blocks of three, the hospital's two, the bus station, the depot's shed and its two skips.
  EXPECT_EQ(buildings, 24);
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
