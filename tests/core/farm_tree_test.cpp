// The farm pack's scenes build into the same object trees as the committed record of them.
//
// The farm pack is built from shared prefabs (content/common), its own prefabs and its scene files.
// Moving content between those files must not change a single built object: this test builds every
// scene of the pack without running any hook, writes each object on one line (its path, then the
// object without its children, references as scene paths) and compares with
// tests/fixtures/packs/farm_built/<scene>.txt.
//
// A deliberate change of the farm's content re-records the trees:
//   FT_RECORD_BUILT_TREES=1 build/release/tests/test_core --gtest_filter='FarmPack.*'
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/scene_build.h"
#include "engine/core/world_impl.h"
#include "platform/pack.h"

using namespace ft;

namespace {

const std::filesystem::path kRecord = std::filesystem::path(FT_TEST_FIXTURES) / "packs" / "farm_built";

void flatten(const json& o, const std::string& parent, std::vector<std::string>& out) {
  std::string path = parent + "/" + o["name"].get<std::string>();
  json self = o;
  self.erase("children");
  out.push_back(path + "\t" + self.dump());
  if (auto ch = o.find("children"); ch != o.end())
    for (auto& c : *ch) flatten(c, path, out);
}

std::vector<std::string> builtTree(const std::shared_ptr<const Pack>& pack, const SceneEntry& entry) {
  World scratch(pack);
  scratch.internals().loading = true;
  ParsedJson src = parseJsonFile(pack->settings.root / entry.file);
  Scene s;
  buildScene(scratch, s, src);
  std::vector<std::string> lines;
  for (auto& root : s.roots) flatten(writeObject(*root), "", lines);
  // The scratch objects are dropped without any hook.
  return lines;
}

std::vector<std::string> readLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

}  // namespace

TEST(FarmPack, ScenesBuildTheRecordedTrees) {
  auto pack = Pack::load(contentRoot() / "farm");
  ASSERT_FALSE(pack->settings.scenes.empty());
  const bool record = std::getenv("FT_RECORD_BUILT_TREES") != nullptr;
  for (const SceneEntry& entry : pack->settings.scenes) {
    SCOPED_TRACE(entry.name);
    std::vector<std::string> built = builtTree(pack, entry);
    auto file = kRecord / (entry.name + ".txt");
    if (record) {
      std::filesystem::create_directories(kRecord);
      std::ofstream out(file);
      for (auto& l : built) out << l << '\n';
      continue;
    }
    std::vector<std::string> recorded = readLines(file);
    ASSERT_FALSE(recorded.empty()) << "no record " << file;
    // Report the first few objects that differ, by path, rather than one huge comparison.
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
