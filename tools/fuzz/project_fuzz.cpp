// libFuzzer target: arbitrary bytes as a pack's project.json (its scene list, tags, layers, settings).
//   build/fuzz/tools/fuzz/fuzz_project -max_total_time=60 tools/fuzz/corpus_project
#include <cstdint>

#include "fuzz_pack_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& root = ft::fuzz::scratchPack();
  ft::fuzz::writeFile(root / "project.json", {reinterpret_cast<const char*>(data), size});
  ft::fuzz::loadScratchPack();
  return 0;
}
