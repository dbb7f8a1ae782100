// Graphics (text, images) and sprites.
#include <algorithm>
#include <stdexcept>

#include "platform/ui.h"

namespace ft {

Graphic::~Graphic() = default;

void Text::setText(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  ++revision_;
}

void Image::setFillAmount(float f) {
  fillAmount_ = f >= 0.0f ? std::min(f, 1.0f) : 0.0f;
}

// ---- sprites ----------------------------------------------------------------------------------

static void checkSpriteSize(const std::string& name, int width, int height, glm::vec4 border) {
  if (width <= 0 || height <= 0)
    throw std::invalid_argument("sprite '" + name + "': width and height must be above 0");
  if (border.x < 0 || border.y < 0 || border.z < 0 || border.w < 0 || border.x + border.z > float(width) ||
      border.y + border.w > float(height))
    throw std::invalid_argument("sprite '" + name + "': the border must be at least 0 and fit the sprite");
}

std::shared_ptr<Sprite> Sprite::make(std::string name, int width, int height, glm::vec4 border) {
  checkSpriteSize(name, width, height, border);
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->width = width;
  s->height = height;
  s->border = border;
  return s;
}

namespace {

int pixels(const json& entry, const char* field) {
  auto it = entry.find(field);
  if (it == entry.end()) throw DecodeError(std::string(field) + ": missing");
  if (!it->is_number_integer() || it->get<long long>() <= 0 || it->get<long long>() > (1 << 24))
    throw DecodeError(std::string(field) + ": expected a whole number of pixels above 0, got " + it->dump());
  return it->get<int>();
}

// A file inside the pack folder: relative, and not leaving the folder through "..".
std::filesystem::path packFile(const json& j) {
  if (!j.is_string()) throw DecodeError("file: expected a path inside the pack folder, got " + j.dump());
  std::filesystem::path p(j.get<std::string>());
  if (p.empty()) return p;
  if (p.has_root_path()) throw DecodeError("file: '" + p.string() + "' must be relative to the pack folder");
  p = p.lexically_normal();
  if (!p.empty() && *p.begin() == "..")
    throw DecodeError("file: '" + j.get<std::string>() + "' leaves the pack folder");
  return p;
}

}  // namespace

std::shared_ptr<Sprite> Sprite::fromJson(const std::string& name, const json& entry,
                                         const std::filesystem::path& packRoot) {
  if (!entry.is_object())
    throw DecodeError("expected {\"width\": ..., \"height\": ...}, got " + entry.dump());
  for (auto& [key, value] : entry.items())
    if (key != "width" && key != "height" && key != "file" && key != "border")
      throw DecodeError(key + ": unknown field (a sprite has width, height, file and border)");
  auto s = std::make_shared<Sprite>();
  s->name = name;
  s->width = pixels(entry, "width");
  s->height = pixels(entry, "height");
  if (auto it = entry.find("file"); it != entry.end()) {
    s->file = packFile(*it);
    if (!s->file.empty()) {
      s->path = packRoot / s->file;
      if (!std::filesystem::is_regular_file(s->path))
        throw DecodeError("file: no file " + s->file.string() + " in the pack folder");
    }
  }
  if (auto it = entry.find("border"); it != entry.end()) {
    if (!it->is_array() || it->size() != 4 || !std::all_of(it->begin(), it->end(), [](const json& v) {
          return v.is_number() && v.get<double>() >= 0;
        }))
      throw DecodeError("border: expected [left, bottom, right, top] in pixels, got " + it->dump());
    s->border = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>()};
    if (s->border.x + s->border.z > float(s->width) || s->border.y + s->border.w > float(s->height))
      throw DecodeError("border: " + it->dump() + " does not fit the sprite's " + std::to_string(s->width) +
                        "x" + std::to_string(s->height) + " pixels");
  }
  return s;
}

}  // namespace ft
