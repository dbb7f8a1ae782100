// The headless game on the "nav" test pack: the mesh is built at scene load, a scripted dog walks
// round the shed to its kennel and a tractor laps its lane.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(NavHeadless, YardScriptPasses) {
  namespace fs = std::filesystem;
  const fs::path data = fs::temp_directory_path() / ("fieldtown-nav-" + std::to_string(::getpid()));
  fs::remove_all(data);
  const std::string cmd = std::string("FT_CONTENT_DIR='") + FT_TEST_FIXTURES + "/packs' '" + FT_BINARY +
                          "' --headless --pack nav --data-dir '" + data.string() + "' --script '" +
                          FT_TEST_FIXTURES + "/scripts/nav_yard.ft' 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  std::array<char, 4096> buf;
  while (std::size_t got = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), got);
  const int status = ::pclose(p);
  fs::remove_all(data);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("nav_yard.ft passed"), std::string::npos) << out;
}

}  // namespace
