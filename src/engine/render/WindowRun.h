// The frame loop of the window build: opens the window, the renderer and the sound device for a
// world that is set up (pack, store, device, UI and audio installed, first scene loaded) and runs it.
//   - frames advance by the measured real time, held to the display settings' frame-rate cap (or
//     the game's lower target frame rate);
//   - while the window is in the background and pauseOnFocusLoss is on, the game does not advance
//     and its sound is paused;
//   - Escape reaches the game as the back key; F12 saves a timestamped PNG and shows a toast;
//   - F3 shows the frame-rate read-out (debug/FrameStats.h; the display setting showFrameStats shows
//     it from the start); in a build with FT_INSPECTOR, F1 opens the debug inspector
//     (debug/DebugView.h; FT_INSPECTOR_OPEN=1 opens it at the start);
//   - with `frames`, exactly that many frames of 1/60 s are drawn (no pacing) and shown, the last
//     one too; with `screenshot` the last one is saved: this works with SDL's offscreen driver and
//     under Xvfb.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/world.h"

namespace ft::render {

struct WindowRunOptions {
  std::optional<bool> fullscreen;  // unset: the display settings decide
  std::optional<int> frames;
  std::optional<std::filesystem::path> screenshot;
  std::filesystem::path screenshotDir;  // where F12 pictures go
  std::filesystem::path settingsFile;   // the display settings (empty: DisplaySettings::defaultFile())
  int width = 0, height = 0;            // the window's size (0: the default landscape 1280 x 720)
};

// Returns the process exit code: 0, 1 when the game stopped with an error, 2 when no window could
// be opened or the picture could not be written (one line on stderr says why).
int runWindow(World& world, const WindowRunOptions& opt);

// A file name for a screenshot taken now: fieldtown-YYYYMMDD-HHMMSS-mmm.png.
std::filesystem::path screenshotName();

}  // namespace ft::render
