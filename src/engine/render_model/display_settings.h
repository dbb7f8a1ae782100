// The player's display settings of the window build, the window's part of the player's settings file
// (platform/settings.h, $XDG_CONFIG_HOME/fieldtown/settings.json, default ~/.config):
//   {"frameRateCap": 60, "pauseOnFocusLoss": true, "fullscreen": false, ...}
// Every key is optional. A missing file gives the defaults; a malformed one gives the defaults and an
// error naming the file and the key.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/render.h"

namespace ft {

struct PlayerSettings;

struct DisplaySettings {
  int frameRateCap = 60;         // 1..1000: the most frames per second the window draws
  bool pauseOnFocusLoss = true;  // stop the game while the window is in the background
  bool fullscreen = false;
  bool showFrameStats = false;  // the fps and frame-time read-out from the start (F3 switches it)
  QualityLevel quality = QualityLevel::Medium;  // the render quality (see RenderQuality)

  // The frame rate the window holds to: the game's target (Time::targetFrameRate, <= 0: none)
  // bounded by the cap.
  int frameRateFor(int targetFrameRate) const;

  // $XDG_CONFIG_HOME/fieldtown/settings.json, else ~/.config/...; empty when neither is known.
  static std::filesystem::path defaultFile();
  static DisplaySettings from(const PlayerSettings& p);
  // Reads `file`; on a problem returns the defaults and sets `error` to one line naming it.
  static DisplaySettings load(const std::filesystem::path& file, std::string* error);
};

}  // namespace ft
