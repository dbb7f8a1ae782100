// The city pack as shipped: its scenes build into the recorded object trees, and every scenario
// script of tests/scripts/city/ plays through on the program, each on a fresh data folder.
//
// The city is built from the shared prefabs (content/common), its own prefabs (the town, the
// pedestrians, the traffic and the levels, written by tools/gen_city.py) and its scene files. A
// deliberate change of the city's content records the trees again:
//   FT_RECORD_BUILT_TREES=1 build/release/tests/test_city --gtest_filter='CityPack.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/scene_build.h"
#include "engine/core/world_impl.h"
#include "platform/pack.h"
#include "support/program.h"

namespace {

namespace fs = std::filesystem;
using ft::json;

const fs::path kRecord = fs::path(FT_TEST_FIXTURES) / "packs" / "city_built";

void flatten(const json& o, const std::string& parent, std::vector<std::string>& out) {
  std::string path = parent + "/" + o["name"].get<std::string>();
  json self = o;
  self.erase("children");
  out.push_back(path + "\t" + self.dump());
  if (auto ch = o.find("children"); ch != o.end())
    for (auto& c : *ch) flatten(c, path, out);
}

std::vector<std::string> builtTree(const std::shared_ptr<const ft::Pack>& pack, const ft::SceneEntry& entry) {
  ft::World scratch(pack);
  scratch.internals().loading = true;
  ft::ParsedJson src = ft::parseJsonFile(pack->settings.root / entry.file);
  ft::Scene s;
  ft::buildScene(scratch, s, src);
  std::vector<std::string> lines;
  for (auto& root : s.roots) flatten(ft::writeObject(*root), "", lines);
  return lines;
}

std::vector<std::string> readLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(CityPack, ScenesBuildTheRecordedTrees) {
  auto pack = ft::Pack::load(ft::contentRoot() / "city");
  ASSERT_EQ(pack->settings.scenes.size(), 4u);
  const bool record = std::getenv("FT_RECORD_BUILT_TREES") != nullptr;
  for (const ft::SceneEntry& entry : pack->settings.scenes) {
    SCOPED_TRACE(entry.name);
    std::vector<std::string> built = builtTree(pack, entry);
    auto file = kRecord / (entry.name + ".txt");
    if (record) {
      fs::create_directories(kRecord);
      std::ofstream out(file);
      for (auto& l : built) out << l << '\n';
      continue;
    }
    std::vector<std::string> recorded = readLines(file);
    ASSERT_FALSE(recorded.empty()) << "no record " << file;
    int reported = 0;
    for (std::size_t i = 0; i < std::max(built.size(), recorded.size()) && reported < 5; ++i) {
      std::string b = i < built.size() ? built[i] : "<missing>";
      std::string r = i < recorded.size() ? recorded[i] : "<missing>";
      if (b != r) {
        ADD_FAILURE() << file.filename() << " line " << i + 1 << "\n built:    " << b << "\n recorded: " << r;
        ++reported;
      }
    }
    EXPECT_EQ(built.size(), recorded.size());
  }
}

fs::path scriptsDir() {
  return fs::path(FT_TEST_FIXTURES).parent_path() / "scripts" / "city";
}

std::vector<fs::path> scripts() {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(scriptsDir(), ec))
    if (e.is_regular_file() && e.path().extension() == ".ft") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

class CityScenario : public ::testing::TestWithParam<fs::path> {};

TEST_P(CityScenario, Passes) {
  fttest::ProgramRun r = fttest::runScript("city", GetParam());
  EXPECT_EQ(r.exitCode, 0) << GetParam().filename().string() << " failed:\n" << r.output;
}

TEST(CityScenarioScripts, ThereAreScriptsToRun) {
  EXPECT_FALSE(scripts().empty()) << "none in " << scriptsDir();
}

std::string nameOf(const ::testing::TestParamInfo<fs::path>& info) {
  std::string s = info.param.stem().string();
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

INSTANTIATE_TEST_SUITE_P(City, CityScenario, ::testing::ValuesIn(scripts()), nameOf);

}  // namespace
