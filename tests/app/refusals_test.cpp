// What the program and its script harness cannot do is refused with one line, never ignored.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/program.h"

namespace {

namespace fs = std::filesystem;
using fttest::shellQuoted;

// Runs the program on requests that it must turn down and checks the exit code and the printed
// text. ScriptFile writes a script to a temporary file and removes it when it goes out of scope;
// the name depends only on the process id, so two must not be alive at once in one process.
// Arguments pass through a shell, which is why shellQuoted wraps paths and odd characters.
struct ScriptFile {
  fs::path path = fs::temp_directory_path() / ("ft-refusal-" + std::to_string(::getpid()) + ".ft");
  explicit ScriptFile(const std::string& text) { std::ofstream(path) << text; }
  ~ScriptFile() { fs::remove(path); }
};

std::string packs() {
  return std::string(FT_TEST_FIXTURES) + "/packs";
}

TEST(Refusals, CommandLinesThatCannotBeDoneAreRefusedOnOneLine) {
  ScriptFile script("frames 1\n");
  // The expected text shows control characters in escaped form: a real newline in the scene name
  // comes back as a backslash and an n, so the argument cannot spread the message over two lines.
  struct Case {
    std::string args;
    const char* says;
  } cases[] = {
      {"--pack ok --script " + shellQuoted(script.path.string()), "--script runs without a window"},
      {"--pack ok --headless --frames 1 --data-dir ''", "--data-dir is empty"},
      {"--pack ok --headless --frames 1 --scene " + shellQuoted("x\nthe pack is valid"),
       "--scene 'x\\nthe pack is valid' is not a scene of the pack"},
      {"--pack " + shellQuoted("a\x1b[2Jb") + " --headless --frames 1", "--pack 'a\\x1b[2Jb' is not a plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // The data folder is given here, not by the helper, so that an empty one can be tried.
    fttest::ProgramRun r = fttest::runCommand("FT_CONTENT_DIR=" + shellQuoted(packs()) + " " +
                                              shellQuoted(FT_BINARY) + " " + c.args);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    // The first newline must also be the last character, which allows exactly one line.
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line: " << r.output;
  }
  EXPECT_FALSE(fs::exists("ok/store.sqlite")) << "nothing written into the working folder";
}

TEST(Refusals, ScriptTimesPastWhatCanBeSteppedFail) {
  // One finite but huge number, one that is not a number, and one past the largest double, which
  // is about 1.8e308.
  for (const char* line : {"seconds 40000000", "seconds nan", "seconds 1e309"}) {
    SCOPED_TRACE(line);
    ScriptFile script(std::string(line) + "\n");
    fttest::ProgramRun r =
        fttest::runFieldtown("--pack ok --headless --script " + shellQuoted(script.path.string()), packs());
    EXPECT_NE(r.exitCode, 0) << r.output;
    // A script cut short must not claim success either, whatever its exit code.
    EXPECT_EQ(r.output.find("passed"), std::string::npos) << r.output;
  }
}

}  // namespace
