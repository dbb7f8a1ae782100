// libFuzzer target: arbitrary bytes as a pack's assets.json (textures, clips, mixers, models, sprites).
//   build/fuzz/tools/fuzz/fuzz_assets -max_total_time=60 tools/fuzz/corpus_assets
#include <cstdint>

#include "fuzz_pack_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& root = ft::fuzz::scratchPack();
  ft::fuzz::writeFile(root / "assets.json", {reinterpret_cast<const char*>(data), size});
  ft::fuzz::loadScratchPack();
  return 0;
}
