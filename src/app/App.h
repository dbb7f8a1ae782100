// The program: command line, wiring of the backends, the frame loop.
//
//   fieldtown [--pack P] [--data-dir D] [--headless] [--script F | --frames N] [--windowed | --fullscreen]
//             [--scene S | --level N] [--screenshot FILE --frames N] [--validate] [--help] [--version]
//
// Exit codes: 0 success; 1 a script failed or the game stopped with an error while running;
// 2 a bad command line or a pack that cannot start (a malformed file is named by one line on stderr).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

namespace ft {
class World;
}

namespace ft::app {

// What the command line asks of the window.
struct WindowRequest {
  std::optional<bool> fullscreen;  // --fullscreen / --windowed; unset: the player's setting
  std::optional<int> frames;
  int width = 0, height = 0;  // --size (0: the default window)
  std::optional<std::filesystem::path> screenshot;
  std::filesystem::path screenshotDir;  // where F12 pictures go
};
// Runs a world that is set up (first scene loaded) in a window; returns the exit code. Programs
// built without a window system pass none, and the game then runs without a window.
using WindowRunner = std::function<int(World&, const WindowRequest&)>;

// Runs fieldtown with the given command line; returns the process exit code.
int run(int argc, char** argv, const WindowRunner& window = {});

}  // namespace ft::app
