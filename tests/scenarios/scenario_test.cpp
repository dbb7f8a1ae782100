// Plays every headless scenario script of the farm pack (tests/scripts/farm/*.ft) against the
// program, each on a fresh data folder (a new install), and expects it to pass.
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

fs::path scriptsDir() {
  return fs::path(FT_TEST_FIXTURES).parent_path() / "scripts" / "farm";
}

std::vector<fs::path> scripts() {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(scriptsDir(), ec))
    if (e.is_regular_file() && e.path().extension() == ".ft") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

std::string quoted(const fs::path& p) {
  std::string s = "'";
  for (char c : p.string()) {
    if (c == '\'')
      s += "'\\''";
    else
      s += c;
  }
  return s + "'";
}

struct ScriptRun {
  int exitCode = -1;
  std::string output;
};

ScriptRun runScript(const fs::path& script, const fs::path& dataDir) {
  std::string cmd = quoted(FT_BINARY) + " --headless --pack farm --data-dir " + quoted(dataDir) +
                    " --script " + quoted(script) + " 2>&1";
  ScriptRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class Scenario : public ::testing::TestWithParam<fs::path> {};

TEST_P(Scenario, Passes) {
  std::string tmpl = (fs::temp_directory_path() / "fieldtown-scenario-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << "cannot make a data folder";
  const fs::path dataDir = tmpl;
  ScriptRun r = runScript(GetParam(), dataDir);
  EXPECT_EQ(r.exitCode, 0) << GetParam().filename().string() << " failed:\n" << r.output;
  std::error_code ec;
  fs::remove_all(dataDir, ec);
}

TEST(ScenarioScripts, ThereAreScriptsToRun) {
  EXPECT_FALSE(scripts().empty()) << "none in " << scriptsDir();
}

std::string nameOf(const ::testing::TestParamInfo<fs::path>& info) {
  std::string s = info.param.stem().string();
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

INSTANTIATE_TEST_SUITE_P(Farm, Scenario, ::testing::ValuesIn(scripts()), nameOf);

}  // namespace
