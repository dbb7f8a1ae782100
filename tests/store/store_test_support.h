// Helpers shared by the store tests: a temporary folder per test and the error lines logged.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log.h"

namespace ft::test {

// A fresh folder under the system temp folder, removed with everything in it when destroyed.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "ft-store-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    if (info) name += std::string("-") + info->name();
    for (char& ch : name) {
      if (ch == '/') ch = '_';
    }
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The error-level lines captured since the last ft::log::clearCapture().
inline std::vector<std::string> errorLines() {
  std::vector<std::string> lines;
  for (const LogLine& line : log::captured()) {
    if (line.level == LogLevel::Error) lines.push_back(line.text);
  }
  return lines;
}

}  // namespace ft::test
