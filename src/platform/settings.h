// The player's settings: one JSON file that the game reads at start and writes back when the player
// changes something, $XDG_CONFIG_HOME/fieldtown/settings.json (default ~/.config/fieldtown/...).
//
//   {
//     "frameRateCap": 60, "pauseOnFocusLoss": true, "fullscreen": false,       (the window)
//     "showFrameStats": false, "quality": "medium",
//     "controls": {"scheme": "buttons", "touchSize": "medium", "hand": "right"},
//     "textScale": 1.0,
//     "keys": {"buttons": {"Jump": ["Space"]},
//              "axes": {"Horizontal": {"negative": ["A"], "positive": ["D"]}}},
//     "pad": {"a": ["Jump", "Submit"], "x": ["Fire1"]}
//   }
//
// Every key is optional. "quality" is how much the renderer draws (shadows, resolution, smoothing,
// draw distance; platform/render.h RenderQuality). "scheme" is the control set the player chose on the first
// run: "buttons" (touch steering buttons), "wheel" (the on-screen steering wheel), "keyboard" or "gamepad";
// missing means not chosen yet. "touchSize" is "small", "medium" or "large"; "hand" is "right" (the steering
// on the left, the pedals on the right) or "left" (mirrored). "textScale" multiplies every UI text,
// 0.75 to 2. "keys" has the form of the pack's "input" setting (input.h) and replaces the pack's
// mapping of each button or axis it names. "pad" maps gamepad buttons by their SDL names (a, b, x, y,
// leftshoulder, rightshoulder, leftstick, rightstick) to virtual buttons; a named pad button replaces
// its default.
//
// A missing file gives the defaults. A malformed one (broken JSON, a wrong type, a value out of range,
// an unknown key) gives the defaults and one error line naming the file, the line and the key
// (the LoadError form). The malformed file is never overwritten: the first save after such a load
// first renames it to settings.json.broken. Saves write a temporary file beside it and rename it over
// the old one, so a crash mid-write leaves the old file or the new one, never half of one.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"

namespace ft {

struct PlayerSettings {
  // the window
  int frameRateCap = 60;  // 1..1000
  bool pauseOnFocusLoss = true;
  bool fullscreen = false;
  bool showFrameStats = false;     // the fps and frame-time read-out from the start
  std::string quality = "medium";  // the render quality: "low", "medium", "high" (RenderQuality)
  // controls
  std::string scheme;                // "", "buttons", "wheel", "keyboard", "gamepad"
  std::string touchSize = "medium";  // "small", "medium", "large"
  bool leftHanded = false;
  float textScale = 1.0f;  // 0.75..2
  // Player bindings on top of the pack's: key mappings by button or axis name, gamepad buttons.
  InputMap keys;
  GamepadMap::Buttons pad;

  static constexpr float kMinTextScale = 0.75f, kMaxTextScale = 2.0f;
  static bool validScheme(std::string_view s);
  static bool validTouchSize(std::string_view s);
  bool operator==(const PlayerSettings&) const = default;
};

// The settings file of one run.
class SettingsFile {
 public:
  // `file` empty: the settings live in memory only (headless runs, tests), saves write nothing.
  explicit SettingsFile(std::filesystem::path file = {}) : file_(std::move(file)) {}

  // $XDG_CONFIG_HOME/fieldtown/settings.json (an absolute XDG_CONFIG_HOME), else
  // $HOME/.config/fieldtown/settings.json; empty when neither is known.
  static std::filesystem::path defaultFile();

  // Reads the file. On a problem the values are the defaults and the returned text is the one error
  // line (empty when all went well, or when there is no file yet).
  std::string load();
  // Writes the values (atomically, see the top of the file). Returns false and sets `error` when the
  // folder or the file cannot be written; the values stay as they are.
  bool save(std::string* error = nullptr);

  PlayerSettings& values() { return values_; }
  const PlayerSettings& values() const { return values_; }
  const std::filesystem::path& file() const { return file_; }
  // The first run: a settings file of the player's (not memory only) where no control scheme was
  // chosen yet. The main menu then opens the control chooser.
  bool firstRun() const { return !file_.empty() && values_.scheme.empty(); }
  // True when the last load found a malformed file (kept until the next save moves it aside).
  bool loadFailed() const { return loadFailed_; }

  // The text form and back. parse throws LoadError (origin, line, key, message).
  static PlayerSettings parse(std::string_view text, const std::string& origin);
  static std::string write(const PlayerSettings& s);

 private:
  std::filesystem::path file_;
  PlayerSettings values_;
  bool loadFailed_ = false;
};

// The settings of World::current(): the world's SettingsFile service (a memory-only one is installed
// when missing, so code that reads settings works in every world).
struct Settings {
  static SettingsFile& file();
  static PlayerSettings& get() { return file().values(); }
  // Saves the current world's settings; a failure is one error line in the log and the game goes on.
  static bool save();
  // Puts the player's key and pad bindings over the pack's mapping in the world's ControlsSystem.
  static void applyBindings(World& w);
};

}  // namespace ft
