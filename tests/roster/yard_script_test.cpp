// Plays the yard scenario of the small "roster" pack headless (tests/roster/yard.ft): the farmer
// walked into the tractor by the joystick, then the roster called by name.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(RosterYardScript, PassesHeadless) {
  const fs::path here = fs::path(FT_TEST_FIXTURES).parent_path() / "roster";
  const fs::path data = fs::temp_directory_path() / ("ft_roster_" + std::to_string(::getpid()));
  fs::remove_all(data);
  const std::string cmd = "FT_CONTENT_DIR='" + (here / "pack").string() + "' '" + std::string(FT_BINARY) +
                          "' --headless --pack roster --data-dir '" + data.string() + "' --script '" +
                          (here / "yard.ft").string() + "' 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  const int status = pclose(p);
  fs::remove_all(data);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
}

}  // namespace
