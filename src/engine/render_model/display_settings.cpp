/*
 * Fills the window's display settings from the player's settings file and bounds the game's frame
 * rate by the cap.
 */
#include "engine/render_model/display_settings.h"

#include <algorithm>

#include "platform/settings.h"

namespace ft {

// With a cap of 60, a target of 30 gives 30, 144 gives 60, and 0 gives 60.
int DisplaySettings::frameRateFor(int target) const {
  return target > 0 ? std::min(target, frameRateCap) : frameRateCap;
}

std::filesystem::path DisplaySettings::defaultFile() {
  return SettingsFile::defaultFile();
}

DisplaySettings DisplaySettings::from(const PlayerSettings& p) {
  DisplaySettings s;
  s.frameRateCap = p.frameRateCap;
  s.pauseOnFocusLoss = p.pauseOnFocusLoss;
  s.fullscreen = p.fullscreen;
  s.showFrameStats = p.showFrameStats;
  return s;
}

DisplaySettings DisplaySettings::load(const std::filesystem::path& file, std::string* error) {
  SettingsFile f(file);
  std::string e = f.load();
  if (error) *error = e;
  return from(f.values());
}

}  // namespace ft
