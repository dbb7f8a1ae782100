// Pictures for sprites that have no file: symbols drawn from the sprite's name and rounded panels.
// They are white on transparent so an image's colour tints them, and antialiased by supersampling.
#include <cmath>
#include <functional>
#include <map>
#include <mutex>

#include "platform/render.h"

namespace ft {

namespace {

constexpr float kPi = 3.14159265358979f;

using Shape = std::function<bool(glm::vec2)>;  // point in -1..1 (y up) -> inside

bool inCircle(glm::vec2 p, glm::vec2 c, float r) {
  return glm::length(p - c) <= r;
}
bool inBox(glm::vec2 p, glm::vec2 lo, glm::vec2 hi) {
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}
// Finds the nearest point of the segment by projecting p on the line and clamping t to 0..1, which
// gives a stroke with round ends. The ends a and b must differ, or the division is by zero.
bool nearSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r) {
  glm::vec2 ab = b - a;
  float t = glm::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
  return glm::length(p - (a + ab * t)) <= r;
}
// Even-odd rule: every edge crossed by a ray from p towards +x flips the answer. The test on y
// comes first and also keeps horizontal edges away from the division. j trails i and starts at the
// last point, so the closing edge is counted too.
bool inPolygon(glm::vec2 p, const std::vector<glm::vec2>& poly) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  return in;
}
float angleOf(glm::vec2 p) {
  return std::atan2(p.y, p.x);
}

// Ten corners, 36 degrees apart from the top, alternating between the outer radius 0.95 and the
// inner 0.4.
std::vector<glm::vec2> starPoints() {
  std::vector<glm::vec2> pts;
  for (int i = 0; i < 10; ++i) {
    float a = kPi / 2 + float(i) * kPi / 5;
    float r = (i % 2) ? 0.4f : 0.95f;
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return pts;
}

// Matches by prefix and case, so "coin_big" is a coin and "star2" a star. No prefix here begins
// another one, so the order of the tests does not matter; a new prefix that is the start of a
// longer one would have to be tested after it.
std::optional<Shape> shapeFor(std::string_view name) {
  // substr stops at the end of a short name, which then simply compares unequal.
  auto starts = [&](std::string_view p) { return name.substr(0, p.size()) == p; };
  if (starts("circle") || starts("disc") || starts("knob") || starts("dot"))
    return Shape([](glm::vec2 p) { return inCircle(p, {0, 0}, 0.98f); });
  if (starts("ring"))
    return Shape([](glm::vec2 p) {
      float l = glm::length(p);
      return l <= 0.98f && l >= 0.78f;
    });
  if (starts("coin"))
    return Shape([](glm::vec2 p) {
      float l = glm::length(p);
      // A rim, a gap between 0.68 and 0.8, then a disc with an upright slot cut out of it.
      return (l <= 0.98f && l >= 0.8f) || (l <= 0.68f && !inBox(p, {-0.12f, -0.45f}, {0.12f, 0.45f}));
    });
  if (starts("lock"))
    return Shape([](glm::vec2 p) {
      bool body = inBox(p, {-0.7f, -0.9f}, {0.7f, 0.15f});
      // The keyhole is a circle with a slot below it, and is cut from the body alone.
      bool hole = inCircle(p, {0, -0.3f}, 0.16f) || inBox(p, {-0.06f, -0.65f}, {0.06f, -0.3f});
      float l = glm::length(p - glm::vec2(0, 0.15f));
      bool shackle = p.y >= 0.15f && l <= 0.55f && l >= 0.35f;
      // The legs carry on the two ends of the half ring, whose radii 0.35 and 0.55 are also their
      // x limits. They reach below 0.15, the top of the body, so no seam shows.
      bool legs = (inBox(p, {-0.55f, 0.0f}, {-0.35f, 0.2f}) || inBox(p, {0.35f, 0.0f}, {0.55f, 0.2f}));
      return ((body && !hole) || shackle || legs);
    });
  if (starts("star")) {
    auto pts = starPoints();
    // The points are captured by value: the shape outlives this call, and they are worked out once
    // instead of for every sample.
    return Shape([pts](glm::vec2 p) { return inPolygon(p, pts); });
  }
  if (starts("pause"))
    return Shape([](glm::vec2 p) {
      return inBox(p, {-0.6f, -0.75f}, {-0.15f, 0.75f}) || inBox(p, {0.15f, -0.75f}, {0.6f, 0.75f});
    });
  if (starts("play"))
    return Shape([](glm::vec2 p) { return inPolygon(p, {{-0.55f, -0.8f}, {0.8f, 0}, {-0.55f, 0.8f}}); });
  auto arrow = [](float rot) {
    return Shape([rot](glm::vec2 q) {
      float c = std::cos(rot), s = std::sin(rot);
      // Turning the sample back by rot turns the arrow forward. For arrow_up the sample (0, 0.9)
      // becomes (0.9, 0), which is the tip.
      glm::vec2 p(c * q.x + s * q.y, -s * q.x + c * q.y);  // rotate into the right-pointing frame
      return inPolygon(p, {{0.9f, 0},
                           {0.1f, 0.8f},
                           {0.1f, 0.3f},
                           {-0.85f, 0.3f},
                           {-0.85f, -0.3f},
                           {0.1f, -0.3f},
                           {0.1f, -0.8f}});
    });
  };
  if (starts("arrow_right")) return arrow(0);
  if (starts("arrow_up")) return arrow(kPi / 2);
  if (starts("arrow_left")) return arrow(kPi);
  if (starts("arrow_down")) return arrow(-kPi / 2);
  if (starts("gear"))
    return Shape([](glm::vec2 p) {
      float l = glm::length(p);
      float a = angleOf(p);
      // Eight teeth, each filling half of a 45 degree step, for example from -22.5 to 0 degrees.
      // fmod keeps the sign of its first argument and atan2 goes down to -pi, so 2 pi is added to
      // keep the remainder positive.
      float tooth = std::fmod(a + 2 * kPi + kPi / 8, kPi / 4) < kPi / 8 ? 0.95f : 0.72f;
      return l <= tooth && l >= 0.28f;
    });
  if (starts("home"))
    return Shape([](glm::vec2 p) {
      bool roof = inPolygon(p, {{-0.95f, 0.05f}, {0, 0.9f}, {0.95f, 0.05f}});
      bool walls = inBox(p, {-0.65f, -0.85f}, {0.65f, 0.1f}) && !inBox(p, {-0.18f, -0.85f}, {0.18f, -0.25f});
      return roof || walls;
    });
  if (starts("restart") || starts("retry"))
    return Shape([](glm::vec2 p) {
      float l = glm::length(p);
      float a = angleOf(p);
      // The ring is left open from 0.2 to 1.3 radians, about 11 to 74 degrees, to make room for
      // the arrow head.
      bool arc = l <= 0.8f && l >= 0.55f && !(a > 0.2f && a < 1.3f);
      bool head = inPolygon(p, {{0.35f, 0.95f}, {0.95f, 0.55f}, {0.3f, 0.25f}});
      return arc || head;
    });
  if (starts("check") || starts("tick"))
    return Shape([](glm::vec2 p) {
      // Both strokes share the point (-0.25, -0.55), so the elbow comes out round.
      return nearSegment(p, {-0.75f, 0.0f}, {-0.25f, -0.55f}, 0.15f) ||
             nearSegment(p, {-0.25f, -0.55f}, {0.8f, 0.6f}, 0.15f);
    });
  if (starts("cross") || starts("close"))
    return Shape([](glm::vec2 p) {
      return nearSegment(p, {-0.7f, -0.7f}, {0.7f, 0.7f}, 0.16f) ||
             nearSegment(p, {-0.7f, 0.7f}, {0.7f, -0.7f}, 0.16f);
    });
  return std::nullopt;
}

// Tests the shape at 4x4 points in each pixel and stores the share of hits as alpha. Both sizes
// must be positive, which drawSymbol checks.
void raster(const Shape& shape, int w, int h, std::vector<uint8_t>& rgba) {
  rgba.assign(std::size_t(w) * std::size_t(h) * 4, 0);
  const int ss = 4;
  // Scaling both axes by the shorter side keeps symbols undistorted: at 64x32 x runs from -2 to 2
  // and y from -1 to 1, so the symbol sits in the middle with empty space beside it.
  float side = float(std::min(w, h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int hits = 0;
      for (int sy = 0; sy < ss; ++sy)
        for (int sx = 0; sx < ss; ++sx) {
          float px = float(x) + (float(sx) + 0.5f) / ss, py = float(y) + (float(sy) + 0.5f) / ss;
          // Square symbol space centred in the picture, y up.
          glm::vec2 p((px - w * 0.5f) / (side * 0.5f), (h * 0.5f - py) / (side * 0.5f));
          hits += shape(p) ? 1 : 0;
        }
      std::size_t i = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
      // Transparent pixels are white as well, so filtering at an edge does not blend in a dark
      // fringe.
      rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
      // Of 16 samples, 8 hits give 127 and 16 give 255.
      rgba[i + 3] = uint8_t(hits * 255 / (ss * ss));
    }
}

// A rounded panel: white, with a slightly darker rim at the bottom so buttons read as raised.
void panel(int w, int h, float radius, std::vector<uint8_t>& rgba) {
  rgba.assign(std::size_t(w) * std::size_t(h) * 4, 0);
  // Half the shorter side is the limit, at which the ends become half circles. It also keeps the
  // lower bound of the clamps below from passing the upper one, which std::clamp does not allow.
  radius = std::clamp(radius, 0.0f, std::min(w, h) * 0.5f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float px = float(x) + 0.5f, py = float(y) + 0.5f;
      // (cx, cy) is the nearest point of the rectangle left after shrinking the panel by the
      // radius. Along a straight side only one coordinate differs from the pixel's, so the same
      // distance serves sides and corners.
      float cx = std::clamp(px, radius, float(w) - radius), cy = std::clamp(py, radius, float(h) - radius);
      float d = glm::length(glm::vec2(px - cx, py - cy)) - radius;  // < 0 inside the corner arc
      // A ramp one pixel wide: d = -0.5 is opaque, 0 is half and 0.5 is clear.
      float a = std::clamp(0.5f - d, 0.0f, 1.0f);
      // Rows run downwards, so large py is the bottom. The rim is 8 % of the height but at least 2
      // pixels: at h = 100 it is the last 8 rows.
      float shade = py > h - std::max(2.0f, h * 0.08f) ? 0.82f : 1.0f;
      std::size_t i = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
      rgba[i] = rgba[i + 1] = rgba[i + 2] = uint8_t(255 * shade);
      rgba[i + 3] = uint8_t(a * 255);
    }
}

}  // namespace

bool hasSymbol(std::string_view name) {
  return shapeFor(name).has_value();
}

// Returns false for an unknown name or an empty size and then leaves rgba untouched, which lets
// spritePicture draw a panel instead.
bool drawSymbol(std::string_view name, int width, int height, std::vector<uint8_t>& rgba) {
  auto shape = shapeFor(name);
  if (!shape || width <= 0 || height <= 0) return false;
  raster(*shape, width, height, rgba);
  return true;
}

// Draws a picture on first request and then serves it from the cache. Entries are never removed,
// so the returned reference stays valid after the lock is released. The lock is held while
// drawing, so two threads cannot draw the same picture twice.
const Texture& spritePicture(const Sprite& s) {
  static std::mutex mutex;
  static std::map<std::tuple<std::string, int, int, float>, std::shared_ptr<Texture>> cache;
  std::lock_guard lock(mutex);
  // Symbols are drawn at a comfortable resolution whatever the sprite's nominal size.
  int w = std::clamp(s.width, 8, 256), h = std::clamp(s.height, 8, 256);
  float radius = std::max({s.border.x, s.border.y, s.border.z, s.border.w});
  // The key holds the clamped size, so sprites 300 and 400 wide share one picture if the rest is
  // equal.
  auto key = std::make_tuple(s.name, w, h, radius);
  if (auto it = cache.find(key); it != cache.end()) return *it->second;
  std::vector<uint8_t> px;
  // Without a border the corner radius is a fifth of the shorter side: 6.4 for 64x32. panel needs
  // a radius above 0, as its edge ramp is measured from the arc.
  if (!drawSymbol(s.name, w, h, px)) panel(w, h, radius > 0 ? radius : std::min(w, h) * 0.2f, px);
  auto t = Texture::make(s.name, w, h, std::move(px));
  t->repeat = false;
  return *cache.emplace(key, std::move(t)).first->second;
}

}  // namespace ft
