// The player's settings file: parse, write, atomic save (see platform/settings.h).
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/log.h"
#include "platform/pack.h"
#include "platform/render.h"
#include "platform/settings.h"

namespace ft {

// The match is exact, case included. An empty text is not valid, which is why write leaves out an
// unset scheme.
bool PlayerSettings::validScheme(std::string_view s) {
  return s == "buttons" || s == "wheel" || s == "keyboard" || s == "gamepad";
}

bool PlayerSettings::validTouchSize(std::string_view s) {
  return s == "small" || s == "medium" || s == "large";
}

// XDG_CONFIG_HOME counts only when it is an absolute path; otherwise HOME is used. With neither,
// the path is empty, and a SettingsFile with an empty path neither reads nor writes the disk.
std::filesystem::path SettingsFile::defaultFile() {
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && std::filesystem::path(x).is_absolute())
    return std::filesystem::path(x) / "fieldtown" / "settings.json";
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::filesystem::path(h) / ".config" / "fieldtown" / "settings.json";
  return {};
}

namespace {

// Reads one document; every complaint names the JSON pointer of the value, turned into its line.
class Reader {
 public:
  Reader(const ParsedJson& src) : src_(src) {}

  [[noreturn]] void fail(const std::string& pointer, const std::string& message) const {
    // Drops the leading slash: "/controls/hand" becomes "controls/hand". The root's pointer is
    // empty and needs its own case, as substr(1) would throw on it.
    std::string key = pointer.empty() ? "" : pointer.substr(1);
    throw LoadError(src_.origin, src_.lineOf(pointer), "", key, message);
  }

  // Hands back its argument so that a check can stand directly inside a loop header or a call.
  const json& object(const json& j, const std::string& at) const {
    if (!j.is_object()) fail(at, "expected an object, got " + j.dump());
    return j;
  }

  // One unknown name refuses the whole list, and with it the file. An empty list is accepted and
  // gives no keys.
  std::vector<KeyCode> keys(const json& j, const std::string& at) const {
    if (!j.is_array()) fail(at, "expected a list of key names, got " + j.dump());
    std::vector<KeyCode> out;
    for (std::size_t i = 0; i < j.size(); ++i) {
      const std::string p = at + "/" + std::to_string(i);
      if (!j[i].is_string()) fail(p, "expected a key name, got " + j[i].dump());
      KeyCode k = keyFromName(j[i].get<std::string>());
      if (k == KeyCode::None) fail(p, "unknown key '" + j[i].get<std::string>() + "'");
      out.push_back(k);
    }
    return out;
  }

  // Checks only that the names are non-empty texts, not that such buttons exist.
  std::vector<std::string> names(const json& j, const std::string& at) const {
    if (!j.is_array()) fail(at, "expected a list of button names, got " + j.dump());
    std::vector<std::string> out;
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_string() || j[i].get<std::string>().empty())
        fail(at + "/" + std::to_string(i), "expected a button name, got " + j[i].dump());
      out.push_back(j[i]);
    }
    return out;
  }

  // Starts from the defaults, so a key missing from the file keeps its default. The first bad
  // value or unknown key throws, so the caller gets a complete result or none.
  PlayerSettings read() const {
    PlayerSettings s;
    const json& root = src_.value;
    if (!root.is_object()) fail("", "expected an object, got " + root.dump());
    for (auto& [key, v] : root.items()) {
      std::string at = "/";  // appended, not "/" + token: GCC 12 warns wrongly about the latter
      // JSON pointers write a slash inside a key as "~1", so a raw key could be taken for two
      // levels and lead to the wrong line.
      at += jsonPointerToken(key);
      if (key == "frameRateCap") {
        // The type is tested before get, because get on a text throws the JSON library's own
        // exception, and load catches only LoadError.
        if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > 1000)
          fail(at, "expected a whole number 1..1000, got " + v.dump());
        s.frameRateCap = v;
      } else if (key == "pauseOnFocusLoss" || key == "fullscreen" || key == "showFrameStats") {
        if (!v.is_boolean()) fail(at, "expected true or false, got " + v.dump());
        (key == "fullscreen"       ? s.fullscreen
         : key == "showFrameStats" ? s.showFrameStats
                                   : s.pauseOnFocusLoss) = v;
      } else if (key == "quality") {
        if (!v.is_string() || !RenderQuality::parse(v.get<std::string>()))
          fail(at, "expected \"low\", \"medium\" or \"high\", got " + v.dump());
        s.quality = v;
      } else if (key == "textScale") {
        // The comparisons are negated so that a value which compares false with everything, such
        // as NaN, is refused too. The message spells out the range by hand and has to change
        // together with the constants.
        if (!v.is_number() || !(v.get<double>() >= PlayerSettings::kMinTextScale) ||
            !(v.get<double>() <= PlayerSettings::kMaxTextScale))
          fail(at, "expected a number 0.75..2, got " + v.dump());
        s.textScale = v.get<float>();
      } else if (key == "controls") {
        controls(object(v, at), at, s);
      } else if (key == "keys") {
        keyMap(object(v, at), at, s.keys);
      } else if (key == "pad") {
        // Only the buttons listed here are stored; applyBindings lays them over the default map.
        for (auto& [pad, list] : object(v, at).items()) {
          const std::string p = at + "/" + jsonPointerToken(pad);
          if (!GamepadMap::isButtonName(pad)) fail(p, "unknown gamepad button '" + pad + "'");
          s.pad[pad] = names(list, p);
        }
      } else {
        fail(at, "unknown key '" + key + "'");
      }
    }
    return s;
  }

 private:
  void controls(const json& c, const std::string& at, PlayerSettings& s) const {
    for (auto& [key, v] : c.items()) {
      const std::string p = at + "/" + jsonPointerToken(key);
      if (key == "scheme") {
        if (!v.is_string() || !PlayerSettings::validScheme(v.get<std::string>()))
          fail(p, "expected \"buttons\", \"wheel\", \"keyboard\" or \"gamepad\", got " + v.dump());
        s.scheme = v;
      } else if (key == "touchSize") {
        if (!v.is_string() || !PlayerSettings::validTouchSize(v.get<std::string>()))
          fail(p, "expected \"small\", \"medium\" or \"large\", got " + v.dump());
        s.touchSize = v;
      } else if (key == "hand") {
        // No type check is needed: a value that is not a text is unequal to both words and fails.
        if (v != "left" && v != "right") fail(p, "expected \"left\" or \"right\", got " + v.dump());
        s.leftHanded = v == "left";
      } else {
        fail(p, "unknown key '" + key + "'");
      }
    }
  }

  void keyMap(const json& k, const std::string& at, InputMap& m) const {
    for (auto& [key, v] : k.items()) {
      const std::string p = at + "/" + jsonPointerToken(key);
      if (key == "buttons") {
        // A button with an empty list still gets an entry, which differs from leaving the button
        // out.
        for (auto& [name, list] : object(v, p).items())
          m.buttons[name] = keys(list, p + "/" + jsonPointerToken(name));
      } else if (key == "axes") {
        for (auto& [name, axis] : object(v, p).items()) {
          const std::string a = p + "/" + jsonPointerToken(name);
          // A side that is left out stays an empty list, so {"positive": [...]} alone is valid.
          InputMap::Axis out;
          for (auto& [side, list] : object(axis, a).items()) {
            if (side == "negative")
              out.negative = keys(list, a + "/negative");
            else if (side == "positive")
              out.positive = keys(list, a + "/positive");
            else
              fail(a + "/" + jsonPointerToken(side),
                   "unknown key '" + side + "' (expected negative or positive)");
          }
          m.axes[name] = std::move(out);
        }
      } else {
        fail(p, "unknown key '" + key + "' (expected buttons or axes)");
      }
    }
  }

  // Only a reference, so the parsed document has to outlive the Reader. parse and load keep it in
  // a local beside the Reader.
  const ParsedJson& src_;
};

json keyList(const std::vector<KeyCode>& keys) {
  // Starts as an array so that an empty list is written as [] and not as null, which keys() would
  // refuse.
  json out = json::array();
  for (KeyCode k : keys) out.push_back(std::string(keyName(k)));
  return out;
}

}  // namespace

// Lets LoadError out to the caller, unlike load, which turns it into a message.
PlayerSettings SettingsFile::parse(std::string_view text, const std::string& origin) {
  ParsedJson src = parseJson(text, origin);
  return Reader(src).read();
}

// The keys and value forms written here must stay in step with Reader::read, since an unknown key
// makes the next load refuse the file.
std::string SettingsFile::write(const PlayerSettings& s) {
  json j = json::object();
  j["frameRateCap"] = s.frameRateCap;
  j["pauseOnFocusLoss"] = s.pauseOnFocusLoss;
  j["fullscreen"] = s.fullscreen;
  j["showFrameStats"] = s.showFrameStats;
  j["quality"] = s.quality;
  json controls = json::object();
  if (!s.scheme.empty()) controls["scheme"] = s.scheme;
  controls["touchSize"] = s.touchSize;
  controls["hand"] = s.leftHanded ? "left" : "right";
  j["controls"] = controls;
  // Rounded to two decimals in double, because a float such as 1.1f widens to about 1.10000002;
  // times 100, rounded and divided again, it is written as 1.1.
  j["textScale"] = std::round(double(s.textScale) * 100.0) / 100.0;
  // With no player bindings the key is left out. Inside it, "buttons" and "axes" appear only when
  // they have entries.
  if (!s.keys.buttons.empty() || !s.keys.axes.empty()) {
    json keys = json::object();
    for (auto& [name, list] : s.keys.buttons) keys["buttons"][name] = keyList(list);
    for (auto& [name, axis] : s.keys.axes)
      keys["axes"][name] = {{"negative", keyList(axis.negative)}, {"positive", keyList(axis.positive)}};
    j["keys"] = keys;
  }
  if (!s.pad.empty()) j["pad"] = s.pad;
  return j.dump(2) + "\n";
}

// Returns an empty text on success and also when there is no file, which is normal and leaves the
// defaults. Otherwise the text is a message for the player, and the defaults are in force.
std::string SettingsFile::load() {
  values_ = PlayerSettings{};
  loadFailed_ = false;
  std::error_code ec;
  if (file_.empty() || !std::filesystem::exists(file_, ec)) return {};
  try {
    ParsedJson src = parseJsonFile(file_);
    values_ = Reader(src).read();
    return {};
  } catch (const LoadError& e) {
    values_ = PlayerSettings{};
    // Remembered until save, which then moves the unreadable file aside before writing a new one.
    loadFailed_ = true;
    return std::string(e.what()) + " (using the default settings; the file is kept as " +
           file_.filename().string() + ".broken when settings are next saved)";
  }
}

// Writes to a temporary file beside the target and then renames it over the target, so a write
// that fails halfway leaves the target untouched. Without a path there is nothing to do, and that
// counts as success.
bool SettingsFile::save(std::string* error) {
  if (file_.empty()) return true;
  auto fail = [&](const std::string& what) {
    if (error) *error = file_.string() + ": cannot save the settings: " + what;
    return false;
  };
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  if (ec) return fail(ec.message());
  if (loadFailed_) {
    std::filesystem::path kept = file_;
    kept += ".broken";
    std::filesystem::rename(file_, kept, ec);
    // A failed rename matters only if the file is still there; if it has gone meanwhile, there is
    // nothing to keep.
    if (ec && std::filesystem::exists(file_)) return fail("cannot keep the unreadable file: " + ec.message());
    // Cleared at once, or the next save would move the newly written good file over the ".broken"
    // copy.
    loadFailed_ = false;
  }
  std::filesystem::path tmp = file_;
  tmp += ".tmp";
  {
    // The inner block closes the stream before the rename below.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << write(values_);
    // Flushed before the test, so that errors in writing the buffered text show up while the old
    // file is still in place. A failed open is caught by the same test.
    out.flush();
    if (!out) {
      std::filesystem::remove(tmp, ec);
      return fail("cannot write " + tmp.string());
    }
  }
  std::filesystem::rename(tmp, file_, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return fail(ec.message());
  }
  return true;
}

// Finds the current World's settings file, or creates one on first use. A file created here is not
// loaded by this call.
SettingsFile& Settings::file() {
  World& w = World::current();
  if (auto* s = w.service<SettingsFile>()) return *s;
  auto s = std::make_shared<SettingsFile>();
  w.provide<SettingsFile>(s);
  return *s;
}

bool Settings::save() {
  std::string error;
  if (file().save(&error)) return true;
  log::error("{}", error);
  return false;
}

// Can be called again after a change: the player's keys are replaced and the pad map is built
// afresh from the defaults, so a dropped override goes back to its default.
void Settings::applyBindings(World& w) {
  // Comes first because the ControlsSystem is dereferenced below without a check.
  installInput(w);
  // Asks for the service directly rather than through file(), so a World without settings does not
  // gain any and gets an empty key map and the default pad.
  SettingsFile* f = w.service<SettingsFile>();
  ControlsSystem& c = *w.system<ControlsSystem>();
  c.setPlayerKeys(f ? f->values().keys : InputMap{});
  GamepadMap pad = GamepadMap::defaults();
  // A listed button replaces that button's default actions as a whole; an empty list leaves it
  // with none. Buttons not listed keep their defaults.
  if (f)
    for (auto& [button, actions] : f->values().pad) pad.buttons[button] = actions;
  c.setGamepadMap(std::move(pad));
}

}  // namespace ft
