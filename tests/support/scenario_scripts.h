// The scenario scripts of a folder of tests/scripts/, for tests that play each on the program.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace fttest {

inline std::filesystem::path scriptsDir(const std::string& folder) {
  return std::filesystem::path(FT_TEST_FIXTURES).parent_path() / "scripts" / folder;
}

// The folder's *.ft files, by name.
inline std::vector<std::filesystem::path> scenarioScripts(const std::string& folder) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(scriptsDir(folder), ec))
    if (e.is_regular_file() && e.path().extension() == ".ft") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// A test name from the script's file name.
inline std::string scriptTestName(const ::testing::TestParamInfo<std::filesystem::path>& info) {
  std::string s = info.param.stem().string();
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

}  // namespace fttest
