// Textures: made in code, from simple patterns or decoded from the pack's PNG files.
#include <algorithm>
#include <stdexcept>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

#include "platform/pack.h"
#include "platform/render.h"

namespace ft {

namespace {

// The largest texture side, from a file or a pattern (4096x4096 RGBA is 64 MiB).
constexpr int kMaxTextureSide = 4096;

// Adding 0.5 rounds to the nearest step, so 0.5 becomes 128. The clamp has to come first:
// converting a float outside the byte's range is undefined.
uint8_t toByte(float f) {
  return uint8_t(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// i counts pixels, not bytes.
void put(std::vector<uint8_t>& px, std::size_t i, glm::vec4 c) {
  px[i * 4 + 0] = toByte(c.x);
  px[i * 4 + 1] = toByte(c.y);
  px[i * 4 + 2] = toByte(c.z);
  px[i * 4 + 3] = toByte(c.w);
}

// Starting from all ones makes a colour of three numbers opaque. Numbers outside 0..1 are accepted
// here and clamped later by toByte.
glm::vec4 colorFrom(const json& j, const std::string& what) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4))
    throw DecodeError(what + ": expected a colour [r, g, b] or [r, g, b, a]");
  glm::vec4 c(1);
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) throw DecodeError(what + ": expected numbers");
    c[int(i)] = j[i].get<float>();
  }
  return c;
}

}  // namespace

// The load and pattern functions all end here, so a texture they return has exactly width * height
// * 4 bytes. The name is moved only after the checks, because their messages use it.
std::shared_ptr<Texture> Texture::make(std::string name, int width, int height, std::vector<uint8_t> rgba) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("texture '" + name + "': size must be positive");
  if (rgba.size() != std::size_t(width) * std::size_t(height) * 4)
    throw std::invalid_argument("texture '" + name + "': expected " + std::to_string(width * height * 4) +
                                " bytes of RGBA, got " + std::to_string(rgba.size()));
  auto t = std::make_shared<Texture>();
  t->name = std::move(name);
  t->width = width;
  t->height = height;
  t->pixels = std::move(rgba);
  return t;
}

// Divides the square into cells by cells fields, with a in the top left corner.
std::shared_ptr<Texture> Texture::checker(std::string name, int size, int cells, glm::vec4 a, glm::vec4 b) {
  if (size <= 0 || cells <= 0) throw std::invalid_argument("texture '" + name + "': size must be positive");
  std::vector<uint8_t> px(std::size_t(size) * std::size_t(size) * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Integer division gives the field's index. With size 64 and cells 8, x = 7 gives 0 and x =
      // 8 gives 1; pixel (8, 0) is then odd and takes b, while (8, 8) sums to 2 and takes a.
      bool odd = ((x * cells / size) + (y * cells / size)) % 2;
      put(px, std::size_t(y) * std::size_t(size) + std::size_t(x), odd ? b : a);
    }
  auto t = make(std::move(name), size, size, std::move(px));
  // Keeps the edges between fields sharp; an entry's "smooth" can still override it in fromJson.
  t->smooth = false;
  return t;
}

// Only y matters, so the bands run along the rows. Each stripe is a pair of bands: size 64 with 8
// stripes gives 16 bands of 4 rows, rows 0 to 3 in a and 4 to 7 in b.
std::shared_ptr<Texture> Texture::stripes(std::string name, int size, int stripes, glm::vec4 a, glm::vec4 b) {
  if (size <= 0 || stripes <= 0) throw std::invalid_argument("texture '" + name + "': size must be positive");
  std::vector<uint8_t> px(std::size_t(size) * std::size_t(size) * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      put(px, std::size_t(y) * std::size_t(size) + std::size_t(x), ((y * stripes * 2 / size) % 2) ? b : a);
  return make(std::move(name), size, size, std::move(px));
}

std::shared_ptr<Texture> Texture::load(const std::filesystem::path& file, std::string name) {
  int w = 0, h = 0, n = 0;
  // The size is read from the header first: a picture too large to keep is refused before it is decoded.
  if (stbi_info(file.string().c_str(), &w, &h, &n) && (w > kMaxTextureSide || h > kMaxTextureSide))
    throw std::runtime_error(file.string() + ": the picture is " + std::to_string(w) + "x" + std::to_string(h) +
                             " pixels; a texture is at most " + std::to_string(kMaxTextureSide) + " a side");
  // The final 4 asks for RGBA whatever the file holds, which the byte count below relies on; n
  // receives the file's own channel count. A file whose header stbi_info cannot read gets past the
  // size test and is refused here with the reason from stb.
  unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  if (!data)
    throw std::runtime_error(file.string() + ": cannot read the picture (" + stbi_failure_reason() + ")");
  // The buffer belongs to stb and must go back through stbi_image_free, so the pixels are copied
  // out first.
  std::vector<uint8_t> px(data, data + std::size_t(w) * std::size_t(h) * 4);
  stbi_image_free(data);
  // Without a name the file's stem is used: "art/brick.png" becomes "brick".
  return make(name.empty() ? file.stem().string() : std::move(name), w, h, std::move(px));
}

// Builds a texture from one entry of a pack. Unknown keys are refused before anything else, so a
// misspelt option is reported instead of silently ignored.
std::shared_ptr<Texture> Texture::fromJson(const std::string& name, const json& entry,
                                           const std::filesystem::path& packRoot) {
  if (!entry.is_object()) throw DecodeError("expected an object with \"file\" or \"pattern\"");
  for (auto& [key, _] : entry.items())
    if (key != "file" && key != "pattern" && key != "size" && key != "cells" && key != "colors" &&
        key != "repeat" && key != "smooth")
      throw DecodeError("unknown key '" + key + "'");
  std::shared_ptr<Texture> t;
  // "file" wins when both are present; "size", "cells" and "colors" are then not read.
  if (entry.contains("file")) {
    if (!entry["file"].is_string()) throw DecodeError("file: expected a path");
    std::filesystem::path rel = entry["file"].get<std::string>();
    // Normalising first exposes steps hidden in the middle: "a/../../b.png" becomes "../b.png" and
    // is refused, while "a/../b.png" is just "b.png".
    if (rel.is_absolute() || rel.lexically_normal().string().starts_with(".."))
      throw DecodeError("file: '" + rel.string() + "' leaves the pack folder");
    std::filesystem::path p = packRoot / rel;
    if (!std::filesystem::is_regular_file(p))
      throw DecodeError("file: '" + rel.string() + "' does not exist");
    try {
      // A failure in load becomes a DecodeError, the type used for the other faults of an entry.
      t = load(p, name);
    } catch (const std::runtime_error& e) {
      throw DecodeError(std::string("file: ") + e.what());
    }
  } else if (entry.contains("pattern")) {
    if (!entry["pattern"].is_string())
      throw DecodeError("pattern: expected \"checker\", \"stripes\" or \"solid\"");
    std::string pattern = entry["pattern"];
    // The defaults give fields of 8 pixels.
    int size = 64, cells = 8;
    if (entry.contains("size")) {
      // With size and cells both at most 4096, the int products in checker and stripes stay below
      // 2^25 and cannot overflow.
      auto v = wholeNumberIn(entry["size"], 1, kMaxTextureSide);
      if (!v) throw DecodeError("size: expected a whole number of pixels, 1..4096");
      size = *v;
    }
    if (entry.contains("cells")) {
      auto v = wholeNumberIn(entry["cells"], 1, kMaxTextureSide);
      if (!v) throw DecodeError("cells: expected a whole number, 1..4096");
      cells = *v;
    }
    glm::vec4 a(1), b(0.8f, 0.8f, 0.8f, 1);
    if (entry.contains("colors")) {
      const json& c = entry["colors"];
      if (!c.is_array() || c.empty() || c.size() > 2)
        throw DecodeError("colors: expected one or two colours");
      a = colorFrom(c[0], "colors[0]");
      // A single colour fills both roles, which makes any pattern plain.
      b = c.size() > 1 ? colorFrom(c[1], "colors[1]") : a;
    }
    // "solid" is a checker of one cell with the same colour twice; it ignores "cells" and the
    // second colour, and inherits checker's smooth = false.
    if (pattern == "checker")
      t = checker(name, size, cells, a, b);
    else if (pattern == "stripes")
      t = stripes(name, size, cells, a, b);
    else if (pattern == "solid")
      t = checker(name, size, 1, a, a);
    else
      throw DecodeError("pattern: unknown pattern '" + pattern + "' (checker, stripes, solid)");
  } else {
    throw DecodeError("expected \"file\" or \"pattern\"");
  }
  // t is set by now, since each branch above assigns it or throws. These two options come last so
  // that they override what the chosen source has set.
  if (entry.contains("repeat")) {
    if (!entry["repeat"].is_boolean()) throw DecodeError("repeat: expected true or false");
    t->repeat = entry["repeat"];
  }
  if (entry.contains("smooth")) {
    if (!entry["smooth"].is_boolean()) throw DecodeError("smooth: expected true or false");
    t->smooth = entry["smooth"];
  }
  return t;
}

}  // namespace ft
