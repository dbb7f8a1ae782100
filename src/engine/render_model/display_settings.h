// The player's display settings of the window build, kept in $XDG_CONFIG_HOME/fieldtown/settings.json
// (default ~/.config):
//   {"frameRateCap": 60, "pauseOnFocusLoss": true, "fullscreen": false, "quality": "medium"}
// Every key is optional. A missing file gives the defaults; a malformed one gives the defaults and an
// error naming the file and the key.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/render.h"

namespace ft {

struct DisplaySettings {
  int frameRateCap = 60;         // 1..1000: the most frames per second the window draws
  bool pauseOnFocusLoss = true;  // stop the game while the window is in the background
  bool fullscreen = false;
  QualityLevel quality = QualityLevel::Medium;  // "low", "medium" or "high" (see RenderQuality)

  // The frame rate the window holds to: the game's target (Time::targetFrameRate, <= 0: none)
  // bounded by the cap.
  int frameRateFor(int targetFrameRate) const;

  // $XDG_CONFIG_HOME/fieldtown/settings.json, else ~/.config/...; empty when neither is known.
  static std::filesystem::path defaultFile();
  // Reads `file`; on a problem returns the defaults and sets `error` to one line naming it.
  static DisplaySettings load(const std::filesystem::path& file, std::string* error);
};

}  // namespace ft
