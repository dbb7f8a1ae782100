// Shared by the pack fuzz targets: a scratch pack folder of this process (under $TMPDIR, which
// tools/dev.sh fuzz points at a folder it removes), and the check that a refusal is one LoadError line
// naming a file of that pack.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/log.h"
#include "platform/pack.h"

namespace ft::fuzz {

inline const std::filesystem::path& scratchPack() {
  static const std::filesystem::path root = [] {
    auto r = std::filesystem::temp_directory_path() / ("ft-fuzz-" + std::to_string(::getpid())) / "p";
    std::filesystem::create_directories(r / "scenes");
    std::ofstream(r / "scenes" / "main.json") << R"({"objects": [{"name": "A"}]})";
    std::ofstream(r / "project.json") << R"({"name": "p", "scenes": ["scenes/main.json"]})";
    ft::log::setQuiet(true);
    return r;
  }();
  return root;
}

inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// Loads and checks the scratch pack; anything but a pack or one LoadError line is a finding.
inline void loadScratchPack() {
  try {
    Pack::validate(Pack::load(scratchPack()));
  } catch (const LoadError& e) {
    std::string_view msg = e.what();
    if (msg.find('\n') != std::string_view::npos || msg.rfind(scratchPack().string(), 0) != 0) __builtin_trap();
  }
}

}  // namespace ft::fuzz
