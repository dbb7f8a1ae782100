#include "engine/render_model/display_settings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace ft {

int DisplaySettings::frameRateFor(int target) const {
  return target > 0 ? std::min(target, frameRateCap) : frameRateCap;
}

std::filesystem::path DisplaySettings::defaultFile() {
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && std::filesystem::path(x).is_absolute())
    return std::filesystem::path(x) / "fieldtown" / "settings.json";
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::filesystem::path(h) / ".config" / "fieldtown" / "settings.json";
  return {};
}

DisplaySettings DisplaySettings::load(const std::filesystem::path& file, std::string* error) {
  DisplaySettings s;
  if (file.empty() || !std::filesystem::exists(file)) return s;
  auto fail = [&](const std::string& what) {
    if (error) *error = file.string() + ": " + what + " (using the default display settings)";
    return DisplaySettings{};
  };
  std::ifstream in(file);
  if (!in) return fail("cannot read the file");
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    return fail(std::string("not valid JSON: ") + e.what());
  }
  if (!j.is_object()) return fail("expected an object");
  for (auto& [key, v] : j.items()) {
    if (key == "frameRateCap") {
      if (!v.is_number_integer() || v.get<int>() < 1 || v.get<int>() > 1000)
        return fail("frameRateCap: expected a whole number 1..1000");
      s.frameRateCap = v;
    } else if (key == "pauseOnFocusLoss") {
      if (!v.is_boolean()) return fail("pauseOnFocusLoss: expected true or false");
      s.pauseOnFocusLoss = v;
    } else if (key == "fullscreen") {
      if (!v.is_boolean()) return fail("fullscreen: expected true or false");
      s.fullscreen = v;
    } else if (key == "quality") {
      auto level = v.is_string() ? RenderQuality::parse(v.get<std::string>()) : std::nullopt;
      if (!level) return fail("quality: expected \"low\", \"medium\" or \"high\"");
      s.quality = *level;
    } else {
      return fail("unknown key '" + key + "'");
    }
  }
  return s;
}

}  // namespace ft
