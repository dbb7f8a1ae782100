// Meshes made in code: the primitives (models are assets, see model_asset.cpp).
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render.h"

namespace ft {

namespace {

constexpr float kPi = 3.14159265358979f;

// Grows all four vertex arrays together, so one index fits them all. The colour starts white, so
// that a tint multiplied in by append() comes out unchanged.
uint32_t addVertex(Mesh& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
  m.colors.push_back(glm::vec4(1));
  return uint32_t(m.positions.size() - 1);
}

// A quad from four corners in counter-clockwise order seen from the front.
void addQuad(Mesh& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
  // Each quad has four vertices of its own, which keeps its normal flat up to the edge. The two
  // triangles share the diagonal from a to c.
  uint32_t i0 = addVertex(m, a, n, {0, 0});
  uint32_t i1 = addVertex(m, b, n, {1, 0});
  uint32_t i2 = addVertex(m, c, n, {1, 1});
  uint32_t i3 = addVertex(m, d, n, {0, 1});
  m.indices.insert(m.indices.end(), {i0, i1, i2, i0, i2, i3});
}

// A surface of revolution around Y from a profile of (radius, y) points, bottom to top.
void addLathe(Mesh& m, const std::vector<glm::vec2>& profile, const std::vector<glm::vec2>& normals,
              int segments) {
  // Indices count from the vertices already in the mesh, so the surface can be added to one that
  // is not empty.
  uint32_t base = uint32_t(m.positions.size());
  int rows = int(profile.size());
  for (int r = 0; r < rows; ++r) {
    // One vertex more than there are segments: the last repeats the place of the first with u = 1
    // instead of 0, so the texture does not run backwards across the last segment.
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * float(s) / float(segments);
      float ca = std::cos(a), sa = std::sin(a);
      glm::vec3 p(profile[r].x * ca, profile[r].y, profile[r].x * sa);
      // The tiny offset keeps normalize from dividing by zero when a profile normal has no length.
      glm::vec3 n =
          glm::normalize(glm::vec3(normals[r].x * ca, normals[r].y, normals[r].x * sa) + glm::vec3(1e-9f));
      addVertex(m, p, n, {float(s) / float(segments), float(r) / float(std::max(1, rows - 1))});
    }
  }
  uint32_t stride = uint32_t(segments + 1);
  for (int r = 0; r + 1 < rows; ++r)
    for (int s = 0; s < segments; ++s) {
      // With 8 segments the stride is 9, so in an empty mesh row 1, segment 2 gives a = 11, b =
      // 12, c = 20, d = 21.
      uint32_t a = base + uint32_t(r) * stride + uint32_t(s), b = a + 1, c = a + stride, d = c + 1;
      // Counter-clockwise seen from outside.
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
}

// A fan around a centre vertex. It has its own rim vertices because their normals point along Y,
// not outwards as on a cylinder's side.
void addDisc(Mesh& m, float radius, float y, bool up, int segments) {
  glm::vec3 n(0, up ? 1.0f : -1.0f, 0);
  uint32_t centre = addVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * kPi * float(s) / float(segments);
    addVertex(m, {radius * std::cos(a), y, radius * std::sin(a)}, n,
              {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  // The rim runs from +X towards +Z, which is clockwise seen from above, so the upper disc takes b
  // before a and the lower one a before b.
  for (int s = 0; s < segments; ++s) {
    uint32_t a = centre + 1 + uint32_t(s), b = a + 1;
    if (up)
      m.indices.insert(m.indices.end(), {centre, b, a});
    else
      m.indices.insert(m.indices.end(), {centre, a, b});
  }
}

}  // namespace

// Starts from the first point, not from zero, so that a mesh away from the origin does not get the
// origin in its box. An empty mesh gives two zero corners.
std::pair<glm::vec3, glm::vec3> Mesh::bounds() const {
  if (positions.empty()) return {glm::vec3(0), glm::vec3(0)};
  glm::vec3 lo = positions[0], hi = positions[0];
  for (auto& p : positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo, hi};
}

// True when the triangles enclose a volume and face outwards. Fewer than 12 indices cannot do so:
// the smallest closed solid, a tetrahedron, has four triangles.
bool Mesh::closed() const {
  if (indices.size() < 12 || indices.size() % 3) return false;
  // One id per place: models repeat a corner for each of its flat-shaded faces, and a seam's
  // two copies of a vertex may differ in the last bits (a sine of 2 pi is not quite 0), so places
  // are compared on a grid far finer than any edge.
  auto [lo, hi] = bounds();
  // A cell is 1/100000 of the box's diagonal, so no grid coordinate exceeds 100000 and three of
  // them fit into one 64-bit key. The lower limit avoids a division by zero when all points
  // coincide.
  const float cell = std::max(glm::length(hi - lo), 1e-6f) * 1e-5f;
  std::unordered_map<uint64_t, uint32_t> ids;
  std::vector<uint32_t> id(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    glm::vec3 q = glm::round((positions[i] - lo) / cell);
    uint64_t key = uint64_t(q.x) | uint64_t(q.y) << 21 | uint64_t(q.z) << 42;  // 100000 < 2^21
    // emplace keeps an entry that is already there, so every vertex at one place gets the id of
    // the first.
    id[i] = ids.emplace(key, uint32_t(ids.size())).first->second;
  }
  // Each directed edge counts +1 one way and -1 the other: a closed surface sums to zero on
  // every edge.
  std::unordered_map<uint64_t, int> edges;
  double volume = 0;
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    uint32_t v[3];
    for (int k = 0; k < 3; ++k) {
      if (indices[t + k] >= positions.size()) return false;
      v[k] = id[indices[t + k]];
    }
    // Triangles with two corners in one place, as at a sphere's poles, have no area. Their edge
    // from a place to itself would count -1 with nothing to cancel it.
    if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) continue;
    for (int k = 0; k < 3; ++k) {
      uint32_t a = v[k], b = v[(k + 1) % 3];
      // The smaller id goes into the high half of the key, so both directions share one entry: 3
      // to 7 adds one, 7 to 3 takes it away.
      if (a < b)
        ++edges[uint64_t(a) << 32 | b];
      else
        --edges[uint64_t(b) << 32 | a];
    }
    // Six times the signed volume of the tetrahedron between the origin and the triangle. Over a
    // closed surface the sum is positive only if the winding faces outwards; an inside-out mesh is
    // refused.
    glm::dvec3 a = positions[indices[t]], b = positions[indices[t + 1]], c = positions[indices[t + 2]];
    volume += glm::dot(a, glm::cross(b, c));
  }
  if (edges.empty() || volume <= 0) return false;
  for (auto& [_, n] : edges)
    if (n != 0) return false;
  return true;
}

// Copies the other mesh in, placed by m and tinted. It needs one normal for each position; missing
// uvs become zero and missing colours white.
void Mesh::append(const Mesh& other, const glm::mat4& m, glm::vec4 tint) {
  uint32_t base = uint32_t(positions.size());
  // The inverse transpose keeps normals at right angles to the surface under unequal scaling,
  // which m itself would not.
  glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  for (std::size_t i = 0; i < other.positions.size(); ++i) {
    positions.push_back(glm::vec3(m * glm::vec4(other.positions[i], 1)));
    normals.push_back(glm::normalize(nm * other.normals[i]));
    uvs.push_back(i < other.uvs.size() ? other.uvs[i] : glm::vec2(0));
    colors.push_back((i < other.colors.size() ? other.colors[i] : glm::vec4(1)) * tint);
  }
  uint32_t firstIndex = uint32_t(indices.size());
  for (uint32_t idx : other.indices) indices.push_back(base + idx);
  for (MeshPart p : other.parts) {
    // A part that began at index 6 begins at 42 when 36 indices were here before.
    p.firstIndex += firstIndex;
    parts.push_back(std::move(p));
  }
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

// The profile is a half circle from the south pole to the north pole: 4 rings give rows at -90,
// -45, 0, 45 and 90 degrees. A single ring would have only the two poles and no surface, hence at
// least 2.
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
  // Limited once for all three pieces, so that the rims of the discs fall on the same places as
  // the ends of the side.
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
  // The height includes both caps: height 2 and radius 0.5 give half = 0.5 and ends at -1 and 1. A
  // height below twice the radius gives a plain sphere.
  float half = std::max(0.0f, height * 0.5f - radius);
  std::vector<glm::vec2> profile, normals;
  const int cap = 8;
  for (int r = 0; r <= cap; ++r) {
    float a = -kPi / 2 + (kPi / 2) * float(r) / float(cap);
    profile.push_back({radius * std::cos(a), -half + radius * std::sin(a)});
    normals.push_back({std::cos(a), std::sin(a)});
  }
  // The equator row appears in both loops, at -half and at half, and the straight side is the
  // strip between the two.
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
      // Row z = 0 lies at the +Z edge and v grows towards -Z, so that a, b, d below is
      // counter-clockwise seen from above.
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

}  // namespace ft
