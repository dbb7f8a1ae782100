// Meshes made in code: the primitives and the graybox models built from them.
#include <algorithm>
#include <cmath>
#include <map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render.h"

namespace ft {

namespace {

constexpr float kPi = 3.14159265358979f;

uint32_t addVertex(Mesh& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
  m.colors.push_back(glm::vec4(1));
  return uint32_t(m.positions.size() - 1);
}

// A quad from four corners in counter-clockwise order seen from the front.
void addQuad(Mesh& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
  uint32_t i0 = addVertex(m, a, n, {0, 0});
  uint32_t i1 = addVertex(m, b, n, {1, 0});
  uint32_t i2 = addVertex(m, c, n, {1, 1});
  uint32_t i3 = addVertex(m, d, n, {0, 1});
  m.indices.insert(m.indices.end(), {i0, i1, i2, i0, i2, i3});
}

// A surface of revolution around Y from a profile of (radius, y) points, bottom to top.
void addLathe(Mesh& m, const std::vector<glm::vec2>& profile, const std::vector<glm::vec2>& normals,
              int segments) {
  uint32_t base = uint32_t(m.positions.size());
  int rows = int(profile.size());
  for (int r = 0; r < rows; ++r) {
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * float(s) / float(segments);
      float ca = std::cos(a), sa = std::sin(a);
      glm::vec3 p(profile[r].x * ca, profile[r].y, profile[r].x * sa);
      glm::vec3 n =
          glm::normalize(glm::vec3(normals[r].x * ca, normals[r].y, normals[r].x * sa) + glm::vec3(1e-9f));
      addVertex(m, p, n, {float(s) / float(segments), float(r) / float(std::max(1, rows - 1))});
    }
  }
  uint32_t stride = uint32_t(segments + 1);
  for (int r = 0; r + 1 < rows; ++r)
    for (int s = 0; s < segments; ++s) {
      uint32_t a = base + uint32_t(r) * stride + uint32_t(s), b = a + 1, c = a + stride, d = c + 1;
      // Counter-clockwise seen from outside.
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
}

void addDisc(Mesh& m, float radius, float y, bool up, int segments) {
  glm::vec3 n(0, up ? 1.0f : -1.0f, 0);
  uint32_t centre = addVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * kPi * float(s) / float(segments);
    addVertex(m, {radius * std::cos(a), y, radius * std::sin(a)}, n,
              {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  for (int s = 0; s < segments; ++s) {
    uint32_t a = centre + 1 + uint32_t(s), b = a + 1;
    if (up)
      m.indices.insert(m.indices.end(), {centre, b, a});
    else
      m.indices.insert(m.indices.end(), {centre, a, b});
  }
}

glm::mat4 place(glm::vec3 pos, glm::vec3 scale = glm::vec3(1), glm::vec3 eulerDeg = glm::vec3(0)) {
  glm::mat4 m = glm::translate(glm::mat4(1), pos);
  m = m * glm::mat4_cast(quatFromEuler(eulerDeg));
  return glm::scale(m, scale);
}

const glm::vec4 kTyre{0.12f, 0.12f, 0.13f, 1};
const glm::vec4 kGlass{0.55f, 0.75f, 0.90f, 1};
const glm::vec4 kLamp{1.0f, 0.95f, 0.7f, 1};

void wheels(Mesh& m, float halfTrack, float y, float front, float rear, float radius, float width) {
  Mesh w = Mesh::cylinder(radius, width, 16);
  for (float z : {front, rear})
    for (float x : {-halfTrack, halfTrack}) m.append(w, place({x, y, z}, glm::vec3(1), {0, 0, 90}), kTyre);
}

Mesh car(glm::vec4 body, bool taxiSign) {
  Mesh m;
  m.append(Mesh::box({1.8f, 0.6f, 4.0f}), place({0, 0.65f, 0}), body);
  m.append(Mesh::box({1.6f, 0.55f, 2.0f}), place({0, 1.22f, -0.2f}),
           body * glm::vec4(0.92f, 0.92f, 0.92f, 1));
  m.append(Mesh::box({1.62f, 0.4f, 1.6f}), place({0, 1.24f, -0.2f}), kGlass);
  m.append(Mesh::box({0.3f, 0.15f, 0.05f}), place({-0.6f, 0.7f, 2.0f}), kLamp);
  m.append(Mesh::box({0.3f, 0.15f, 0.05f}), place({0.6f, 0.7f, 2.0f}), kLamp);
  if (taxiSign) m.append(Mesh::box({0.6f, 0.2f, 0.3f}), place({0, 1.6f, -0.2f}), {1, 0.85f, 0.1f, 1});
  wheels(m, 0.85f, 0.38f, 1.3f, -1.3f, 0.38f, 0.3f);
  return m;
}

Mesh buildModel(std::string_view name, bool& known) {
  known = true;
  Mesh m;
  if (name == "car") return car({0.85f, 0.15f, 0.12f, 1}, false);
  if (name == "taxi") return car({1.0f, 0.78f, 0.1f, 1}, true);
  if (name == "truck") {
    m.append(Mesh::box({2.2f, 1.6f, 2.0f}), place({0, 1.4f, 2.2f}), {0.2f, 0.4f, 0.8f, 1});
    m.append(Mesh::box({2.1f, 0.6f, 1.2f}), place({0, 1.7f, 3.0f}), kGlass);
    m.append(Mesh::box({2.4f, 2.2f, 4.4f}), place({0, 1.8f, -1.2f}), {0.85f, 0.85f, 0.82f, 1});
    m.append(Mesh::box({1.8f, 0.4f, 7.0f}), place({0, 0.6f, 0}), {0.2f, 0.2f, 0.22f, 1});
    wheels(m, 1.0f, 0.5f, 2.4f, -2.4f, 0.5f, 0.4f);
    return m;
  }
  if (name == "bus") {
    m.append(Mesh::box({2.5f, 2.6f, 10.0f}), place({0, 1.9f, 0}), {0.95f, 0.6f, 0.1f, 1});
    m.append(Mesh::box({2.55f, 0.8f, 9.0f}), place({0, 2.4f, 0}), kGlass);
    wheels(m, 1.15f, 0.55f, 3.5f, -3.5f, 0.55f, 0.4f);
    return m;
  }
  if (name == "tractor") {
    const glm::vec4 green{0.2f, 0.6f, 0.2f, 1};
    m.append(Mesh::box({1.2f, 0.9f, 2.4f}), place({0, 1.1f, 0.6f}), green);
    m.append(Mesh::box({1.5f, 1.6f, 1.3f}), place({0, 1.8f, -0.6f}), green * glm::vec4(0.9f, 0.9f, 0.9f, 1));
    m.append(Mesh::box({1.52f, 0.9f, 1.1f}), place({0, 2.1f, -0.6f}), kGlass);
    m.append(Mesh::cylinder(0.08f, 0.8f, 8), place({0.4f, 2.0f, 1.3f}), {0.2f, 0.2f, 0.2f, 1});
    Mesh big = Mesh::cylinder(0.85f, 0.5f, 20), small = Mesh::cylinder(0.5f, 0.35f, 16);
    for (float x : {-0.95f, 0.95f}) {
      m.append(big, place({x, 0.85f, -0.8f}, glm::vec3(1), {0, 0, 90}), kTyre);
      m.append(small, place({x, 0.5f, 1.4f}, glm::vec3(1), {0, 0, 90}), kTyre);
    }
    return m;
  }
  if (name == "trailer") {
    m.append(Mesh::box({2.0f, 0.8f, 3.6f}), place({0, 1.1f, 0}), {0.7f, 0.35f, 0.15f, 1});
    m.append(Mesh::box({0.15f, 0.15f, 1.4f}), place({0, 0.8f, 2.4f}), {0.3f, 0.3f, 0.3f, 1});
    wheels(m, 1.05f, 0.45f, 0.0f, 0.0f, 0.45f, 0.3f);
    return m;
  }
  if (name == "tank") {
    const glm::vec4 olive{0.35f, 0.42f, 0.22f, 1};
    m.append(Mesh::box({3.0f, 0.9f, 5.5f}), place({0, 0.9f, 0}), olive);
    m.append(Mesh::box({0.7f, 1.0f, 5.8f}), place({-1.5f, 0.5f, 0}), kTyre);
    m.append(Mesh::box({0.7f, 1.0f, 5.8f}), place({1.5f, 0.5f, 0}), kTyre);
    m.append(Mesh::cylinder(1.0f, 0.7f, 20), place({0, 1.7f, -0.3f}), olive * glm::vec4(0.9f, 0.9f, 0.9f, 1));
    m.append(Mesh::cylinder(0.15f, 3.0f, 10), place({0, 1.75f, 1.8f}, glm::vec3(1), {90, 0, 0}), olive);
    return m;
  }
  if (name == "bike") {
    m.append(Mesh::box({0.3f, 0.4f, 1.3f}), place({0, 0.75f, 0}), {0.1f, 0.3f, 0.85f, 1});
    m.append(Mesh::box({0.32f, 0.15f, 0.6f}), place({0, 1.0f, -0.25f}), {0.1f, 0.1f, 0.1f, 1});
    m.append(Mesh::box({0.7f, 0.06f, 0.06f}), place({0, 1.15f, 0.55f}), {0.6f, 0.6f, 0.6f, 1});
    Mesh w = Mesh::cylinder(0.35f, 0.12f, 16);
    for (float z : {0.75f, -0.75f}) m.append(w, place({0, 0.35f, z}, glm::vec3(1), {0, 0, 90}), kTyre);
    return m;
  }
  if (name == "character") {
    const glm::vec4 skin{0.95f, 0.78f, 0.62f, 1}, shirt{0.2f, 0.45f, 0.8f, 1},
        trousers{0.25f, 0.25f, 0.35f, 1};
    m.append(Mesh::box({0.22f, 0.8f, 0.25f}), place({-0.14f, 0.4f, 0}), trousers);
    m.append(Mesh::box({0.22f, 0.8f, 0.25f}), place({0.14f, 0.4f, 0}), trousers);
    m.append(Mesh::box({0.55f, 0.7f, 0.3f}), place({0, 1.15f, 0}), shirt);
    m.append(Mesh::box({0.16f, 0.65f, 0.18f}), place({-0.37f, 1.15f, 0}), shirt);
    m.append(Mesh::box({0.16f, 0.65f, 0.18f}), place({0.37f, 1.15f, 0}), shirt);
    m.append(Mesh::sphere(0.2f, 14, 10), place({0, 1.72f, 0}), skin);
    return m;
  }
  if (name == "dog") {
    const glm::vec4 fur{0.55f, 0.38f, 0.2f, 1};
    m.append(Mesh::box({0.35f, 0.35f, 0.9f}), place({0, 0.55f, 0}), fur);
    m.append(Mesh::box({0.3f, 0.3f, 0.35f}), place({0, 0.8f, 0.55f}), fur);
    for (float x : {-0.12f, 0.12f})
      for (float z : {0.35f, -0.35f}) m.append(Mesh::box({0.1f, 0.4f, 0.1f}), place({x, 0.2f, z}), fur);
    m.append(Mesh::box({0.06f, 0.06f, 0.35f}), place({0, 0.7f, -0.6f}, glm::vec3(1), {-30, 0, 0}), fur);
    return m;
  }
  if (name == "tree") {
    m.append(Mesh::cylinder(0.2f, 2.0f, 10), place({0, 1.0f, 0}), {0.45f, 0.3f, 0.15f, 1});
    m.append(Mesh::sphere(1.2f, 14, 10), place({0, 2.8f, 0}), {0.2f, 0.55f, 0.2f, 1});
    return m;
  }
  if (name == "house") {
    m.append(Mesh::box({6, 3.5f, 5}), place({0, 1.75f, 0}), {0.92f, 0.88f, 0.78f, 1});
    m.append(Mesh::box({6.4f, 0.3f, 3.6f}), place({0, 4.3f, -1.2f}, glm::vec3(1), {-35, 0, 0}),
             {0.7f, 0.25f, 0.2f, 1});
    m.append(Mesh::box({6.4f, 0.3f, 3.6f}), place({0, 4.3f, 1.2f}, glm::vec3(1), {35, 0, 0}),
             {0.7f, 0.25f, 0.2f, 1});
    m.append(Mesh::box({1.0f, 2.0f, 0.1f}), place({0, 1.0f, 2.5f}), {0.45f, 0.3f, 0.15f, 1});
    return m;
  }
  if (name == "coin") {
    m.append(Mesh::cylinder(0.5f, 0.1f, 24), place({0, 0, 0}, glm::vec3(1), {90, 0, 0}),
             {1.0f, 0.8f, 0.1f, 1});
    return m;
  }
  known = false;
  return Mesh::box();
}

}  // namespace

std::pair<glm::vec3, glm::vec3> Mesh::bounds() const {
  if (positions.empty()) return {glm::vec3(0), glm::vec3(0)};
  glm::vec3 lo = positions[0], hi = positions[0];
  for (auto& p : positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo, hi};
}

void Mesh::append(const Mesh& other, const glm::mat4& m, glm::vec4 tint) {
  uint32_t base = uint32_t(positions.size());
  glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  for (std::size_t i = 0; i < other.positions.size(); ++i) {
    positions.push_back(glm::vec3(m * glm::vec4(other.positions[i], 1)));
    normals.push_back(glm::normalize(nm * other.normals[i]));
    uvs.push_back(i < other.uvs.size() ? other.uvs[i] : glm::vec2(0));
    colors.push_back((i < other.colors.size() ? other.colors[i] : glm::vec4(1)) * tint);
  }
  for (uint32_t idx : other.indices) indices.push_back(base + idx);
  ++revision;
}

Mesh Mesh::box(glm::vec3 size) {
  Mesh m;
  m.name = "box";
  glm::vec3 h = size * 0.5f;
  // +X, -X, +Y, -Y, +Z, -Z
  addQuad(m, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {1, 0, 0});
  addQuad(m, {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-1, 0, 0});
  addQuad(m, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, {0, 1, 0});
  addQuad(m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {0, -1, 0});
  addQuad(m, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {0, 0, 1});
  addQuad(m, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {0, 0, -1});
  return m;
}

Mesh Mesh::sphere(float radius, int segments, int rings) {
  Mesh m;
  m.name = "sphere";
  std::vector<glm::vec2> profile, normals;
  rings = std::max(rings, 2);
  for (int r = 0; r <= rings; ++r) {
    float a = -kPi / 2 + kPi * float(r) / float(rings);
    profile.push_back({radius * std::cos(a), radius * std::sin(a)});
    normals.push_back({std::cos(a), std::sin(a)});
  }
  addLathe(m, profile, normals, std::max(segments, 3));
  return m;
}

Mesh Mesh::cylinder(float radius, float height, int segments) {
  Mesh m;
  m.name = "cylinder";
  segments = std::max(segments, 3);
  float h = height * 0.5f;
  addLathe(m, {{radius, -h}, {radius, h}}, {{1, 0}, {1, 0}}, segments);
  addDisc(m, radius, h, true, segments);
  addDisc(m, radius, -h, false, segments);
  return m;
}

Mesh Mesh::capsule(float radius, float height, int segments) {
  Mesh m;
  m.name = "capsule";
  float half = std::max(0.0f, height * 0.5f - radius);
  std::vector<glm::vec2> profile, normals;
  const int cap = 8;
  for (int r = 0; r <= cap; ++r) {
    float a = -kPi / 2 + (kPi / 2) * float(r) / float(cap);
    profile.push_back({radius * std::cos(a), -half + radius * std::sin(a)});
    normals.push_back({std::cos(a), std::sin(a)});
  }
  for (int r = 0; r <= cap; ++r) {
    float a = (kPi / 2) * float(r) / float(cap);
    profile.push_back({radius * std::cos(a), half + radius * std::sin(a)});
    normals.push_back({std::cos(a), std::sin(a)});
  }
  addLathe(m, profile, normals, std::max(segments, 3));
  return m;
}

Mesh Mesh::plane(float size, int divisions) {
  Mesh m;
  m.name = "plane";
  divisions = std::max(divisions, 1);
  float h = size * 0.5f;
  for (int z = 0; z <= divisions; ++z)
    for (int x = 0; x <= divisions; ++x) {
      float u = float(x) / float(divisions), v = float(z) / float(divisions);
      addVertex(m, {-h + size * u, 0, h - size * v}, {0, 1, 0}, {u, v});
    }
  uint32_t stride = uint32_t(divisions + 1);
  for (int z = 0; z < divisions; ++z)
    for (int x = 0; x < divisions; ++x) {
      uint32_t a = uint32_t(z) * stride + uint32_t(x), b = a + 1, c = a + stride, d = c + 1;
      m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
    }
  return m;
}

Mesh Mesh::model(std::string_view name, bool* known) {
  bool k = false;
  Mesh m = buildModel(name, k);
  m.name = std::string(name);
  if (known) *known = k;
  return m;
}

const std::vector<std::string>& Mesh::modelNames() {
  static const std::vector<std::string> names{"car",     "taxi",  "truck", "bus",       "tractor",
                                              "trailer", "tank",  "bike",  "character", "dog",
                                              "tree",    "house", "coin"};
  return names;
}

}  // namespace ft
