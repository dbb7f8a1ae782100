// The program's window mode end to end: --screenshot FILE --frames N saves the last frame as a PNG
// on a machine without a display, and refuses what cannot work.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "gl_fixture.h"

namespace fttest {
namespace {

struct Outcome {
  int code = -1;
  std::string output;
};

Outcome runProgram(const std::string& args) {
  renderTestEnvironment();
  setenv("FT_CONTENT_DIR", (std::string(FT_TEST_FIXTURES) + "/packs").c_str(), 1);
  std::string data = (std::filesystem::temp_directory_path() / "ft_render_program").string();
  std::string cmd = std::string("'") + FT_BINARY + "' --data-dir '" + data + "' " + args + " 2>&1";
  Outcome o;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return o;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) o.output += buf;
  int status = pclose(p);
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

TEST(Program, ScreenshotOfTheLastFrameWithoutADisplay) {
  FT_REQUIRE_GL();
  std::filesystem::path shot = std::filesystem::temp_directory_path() / "ft_render_program" / "shot.png";
  std::filesystem::remove(shot);
  Outcome o = runProgram("--pack render --windowed --screenshot '" + shot.string() + "' --frames 2");
  ASSERT_EQ(o.code, 0) << o.output;
  auto picture = ft::Texture::load(shot);
  EXPECT_EQ(picture->width, 1280);
  EXPECT_EQ(picture->height, 720);
  // The fixture's first scene: sky at the top middle, between the horizon and the overhead colour.
  std::size_t i = (std::size_t(100) * 1280 + 640) * 4;
  EXPECT_GT(picture->pixels[i + 2], picture->pixels[i]) << "blue sky";
}

TEST(Program, AFramesRunShowsEveryFrameItDraws) {
  FT_REQUIRE_GL();
  Outcome o = runProgram("--pack render --windowed --frames 3");
  ASSERT_EQ(o.code, 0) << o.output;
  EXPECT_NE(o.output.find("3 frames drawn, 3 shown"), std::string::npos) << o.output;
}

TEST(Program, RefusesScreenshotsItCannotTake) {
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"--pack render --headless --screenshot /tmp/x.png --frames 1", "leave out --headless"},
      {"--pack render --screenshot /tmp/x.png", "--frames"},
      {"--pack render --screenshot /proc/none/x.png --frames 1", "/proc/none/x.png"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args);
    if (std::string(c.args).find("/proc") != std::string::npos && !testWindow()) continue;
    Outcome o = runProgram(c.args);
    EXPECT_EQ(o.code, 2) << o.output;
    EXPECT_NE(o.output.find(c.message), std::string::npos) << o.output;
  }
}

}  // namespace
}  // namespace fttest
