// libFuzzer target: arbitrary bytes as a scene of the farm pack, with every game component, played for
// a few frames. A malformed scene must be refused with one LoadError line naming it.
//   build/fuzz/tools/fuzz/fuzz_gameplay -max_total_time=60 tools/fuzz/corpus_gameplay
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/log.h"
#include "platform/pack.h"
#include "platform/world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::shared_ptr<ft::Pack> farm = [] {
    ft::log::setQuiet(true);
    return ft::Pack::load(ft::contentRoot() / "farm");
  }();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ft::World w(farm);
  try {
    w.loadSceneFromText(text, "gameplay.json");
    for (int i = 0; i < 3; ++i) w.frame(1.0 / 60);
  } catch (const ft::LoadError& e) {
    std::string_view msg = e.what();
    if (msg.find('\n') != std::string_view::npos || msg.rfind("gameplay.json", 0) != 0) __builtin_trap();
  }
  return 0;
}
