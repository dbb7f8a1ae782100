// The script harness: runs a test script against a World, one command per line, stepping frames of
// exactly 1/60 s. The language is described in docs/scripting.md.
//
//   ft::World world(pack);
//   world.loadSceneImmediately(0);
//   ft::ScriptRunner runner(world);
//   if (!runner.runFile("smoke.txt")) std::cerr << runner.error() << "\n";
//
// A failed expectation or a bad line stops the script; error() then holds one line
// "file:line: COMMAND: what was expected, what was found".
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace ft {

class World;

class ScriptRunner {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;
  static constexpr int kFramesPerSecond = 60;

  // Writes `print` output to `out` (std::cout when null).
  explicit ScriptRunner(World& world, std::ostream* out = nullptr);

  // Runs after every frame the script steps (the program uses it to pace a run to real time).
  void setFrameHook(std::function<void()> hook) { frameHook_ = std::move(hook); }

  // Runs script text; `origin` names it in error lines. True when every line passed.
  bool runText(std::string_view text, std::string origin = "<script>");
  // Reads and runs a file (an unreadable file is an error naming it).
  bool runFile(const std::filesystem::path& file);

  // The failure of the last run (empty after a run that passed), and its line (0: none).
  const std::string& error() const { return error_; }
  int errorLine() const { return errorLine_; }
  // Frames stepped by this runner so far.
  uint64_t framesRun() const { return frames_; }

  // Steps `n` frames of kFrameSeconds.
  void step(int n = 1);

 private:
  void runLine(std::string_view line);
  World& world_;
  std::ostream* out_;
  std::function<void()> frameHook_;
  std::string error_;
  int errorLine_ = 0;
  uint64_t frames_ = 0;
};

}  // namespace ft
