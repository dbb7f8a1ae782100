// A pack's scenes build into the same object trees as the committed record of them.
//
// Every scene of the pack is built without running any hook; each object is written on one line
// (its path, then the object without its children, references as scene paths) and compared with
// tests/fixtures/packs/<pack>_built/<scene>.txt. Moving content between scene files and prefabs must
// not change a single built object. With FT_RECORD_BUILT_TREES set the trees are recorded instead,
// for a deliberate change of content.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/scene_build.h"
#include "engine/core/world_impl.h"
#include "platform/pack.h"

namespace fttest {

namespace builtdetail {
inline void flatten(const ft::json& o, const std::string& parent, std::vector<std::string>& out) {
  std::string path = parent + "/" + o["name"].get<std::string>();
  ft::json self = o;
  self.erase("children");
  out.push_back(path + "\t" + self.dump());
  if (auto ch = o.find("children"); ch != o.end())
    for (auto& c : *ch) flatten(c, path, out);
}

inline std::vector<std::string> builtTree(const std::shared_ptr<const ft::Pack>& pack,
                                          const ft::SceneEntry& entry) {
  ft::World scratch(pack);
  scratch.internals().loading = true;
  ft::ParsedJson src = ft::parseJsonFile(pack->settings.root / entry.file);
  ft::Scene s;
  ft::buildScene(scratch, s, src);
  std::vector<std::string> lines;
  for (auto& root : s.roots) flatten(ft::writeObject(*root), "", lines);
  return lines;  // the scratch objects are dropped without any hook
}

inline std::vector<std::string> readLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}
}  // namespace builtdetail

inline void expectRecordedTrees(const std::string& packName) {
  namespace fs = std::filesystem;
  const fs::path record = fs::path(FT_TEST_FIXTURES) / "packs" / (packName + "_built");
  auto pack = ft::Pack::load(ft::contentRoot() / packName);
  ASSERT_FALSE(pack->settings.scenes.empty());
  const bool recording = std::getenv("FT_RECORD_BUILT_TREES") != nullptr;
  for (const ft::SceneEntry& entry : pack->settings.scenes) {
    SCOPED_TRACE(entry.name);
    std::vector<std::string> built = builtdetail::builtTree(pack, entry);
    const fs::path file = record / (entry.name + ".txt");
    if (recording) {
      fs::create_directories(record);
      std::ofstream out(file);
      for (auto& l : built) out << l << '\n';
      continue;
    }
    std::vector<std::string> recorded = builtdetail::readLines(file);
    ASSERT_FALSE(recorded.empty()) << "no record " << file;
    // The first few objects that differ, by path, rather than one huge comparison.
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

}  // namespace fttest
