// libFuzzer target: arbitrary bytes as a scene file. A malformed scene must be refused with a
// LoadError (one line naming where); anything else escaping, or a crash, is a finding.
//   cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_scene
//   build/fuzz/tools/fuzz/fuzz_scene -max_total_time=60 tools/fuzz/corpus
#include <cstdint>
#include <string_view>

#include "platform/log.h"
#include "platform/pack.h"
#include "platform/world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    ft::log::setQuiet(true);
    return true;
  }();
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ft::World w;
  try {
    w.loadSceneFromText(text, "fuzz.json");
    for (int i = 0; i < 3; ++i) w.frame(1.0 / 60);
  } catch (const ft::LoadError& e) {
    std::string_view msg = e.what();
    if (msg.find('\n') != std::string_view::npos || msg.rfind("fuzz.json", 0) != 0) __builtin_trap();
  }
  return 0;
}
