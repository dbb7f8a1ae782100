// The script harness (see ScriptRunner.h and docs/scripting.md). The verbs live in a table
// (ScriptVerbs.h); the runner reads lines and hands each to its command.
#include "engine/harness/ScriptRunner.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/harness/ScriptVerbs.h"
#include "platform/world.h"

namespace ft {

// ---- the runner -------------------------------------------------------------------------------

ScriptRunner::ScriptRunner(World& world, std::ostream* out) : world_(world), out_(out ? out : &std::cout) {}

void ScriptRunner::step(int n) {
  for (int i = 0; i < n; ++i) {
    world_.frame(kFrameSeconds);
    ++frames_;
    if (frameHook_) frameHook_();
  }
}

bool ScriptRunner::runFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error_ = file.string() + ": cannot read the script";
    errorLine_ = 0;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return runText(ss.str(), file.string());
}

bool ScriptRunner::runText(std::string_view text, std::string origin) {
  error_.clear();
  errorLine_ = 0;
  std::size_t pos = 0;
  for (int number = 1;; ++number) {
    auto nl = text.find('\n', pos);
    std::string_view line =
        script::stripComment(text.substr(pos, nl == std::string_view::npos ? nl : nl - pos));
    if (!line.empty()) {
      try {
        runLine(line);
      } catch (const script::Failure& f) {
        error_ = f.message;
      } catch (const std::exception& e) {
        error_ = std::string("the game threw: ") + e.what();
      }
      if (!error_.empty()) {
        error_ = origin + ":" + std::to_string(number) + ": " + std::string(line) + ": " + error_;
        errorLine_ = number;
        return false;
      }
    }
    if (nl == std::string_view::npos) return true;
    pos = nl + 1;
  }
}

void ScriptRunner::runLine(std::string_view line) {
  script::Words words(line);
  const std::string cmd = words.plain("the command");
  script::Handler handler = script::findCommand(cmd);
  if (!handler) script::fail("unknown command '" + cmd + "'");
  script::Context context{world_, words, *out_, *this};
  handler(context);
}

}  // namespace ft
