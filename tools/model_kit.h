// The model kit shared by the model writers (gen_models.cpp and gen_models_city.cpp): the palette,
// a model under construction, models of named parts, placing and faceting pieces, and the shapes
// the engine's primitives do not have (cones, gables, wheels).
#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/object.h"
#include "platform/render.h"

namespace ftgen {

using ft::Mesh;
using ft::quatFromEuler;
// ---- the palette: every model takes its colours from this one list (docs/art.md shows it) ------
// The values are colours as they show on screen (sRGB); glTF keeps colours in linear light, so the
// writer converts them (toLinear) and the renderer shows them as written here.

namespace pal {
inline const glm::vec4 tyre{0.13f, 0.13f, 0.14f, 1};
inline const glm::vec4 rim{0.96f, 0.78f, 0.16f, 1};
inline const glm::vec4 steel{0.62f, 0.64f, 0.67f, 1};
inline const glm::vec4 iron{0.27f, 0.28f, 0.30f, 1};
inline const glm::vec4 glass{0.55f, 0.76f, 0.90f, 1};
inline const glm::vec4 lamp{1.0f, 0.95f, 0.70f, 1};
inline const glm::vec4 tractorRed{0.82f, 0.18f, 0.13f, 1};
inline const glm::vec4 heavyGreen{0.22f, 0.56f, 0.22f, 1};
inline const glm::vec4 vintageOrange{0.93f, 0.52f, 0.14f, 1};
inline const glm::vec4 cream{0.95f, 0.90f, 0.76f, 1};
inline const glm::vec4 toolBlue{0.20f, 0.42f, 0.78f, 1};
inline const glm::vec4 toolOrange{0.90f, 0.42f, 0.12f, 1};
inline const glm::vec4 water{0.35f, 0.62f, 0.88f, 1};
inline const glm::vec4 wood{0.58f, 0.39f, 0.22f, 1};
inline const glm::vec4 woodDark{0.40f, 0.26f, 0.15f, 1};
inline const glm::vec4 hay{0.93f, 0.80f, 0.40f, 1};
inline const glm::vec4 leaf{0.33f, 0.62f, 0.24f, 1};
inline const glm::vec4 leafDark{0.19f, 0.45f, 0.22f, 1};
inline const glm::vec4 bark{0.45f, 0.30f, 0.16f, 1};
inline const glm::vec4 wall{0.94f, 0.89f, 0.77f, 1};
inline const glm::vec4 roof{0.72f, 0.24f, 0.18f, 1};
inline const glm::vec4 barnRed{0.70f, 0.19f, 0.14f, 1};
inline const glm::vec4 trim{0.96f, 0.96f, 0.93f, 1};
inline const glm::vec4 skin{0.96f, 0.78f, 0.62f, 1};
inline const glm::vec4 shirt{0.84f, 0.26f, 0.22f, 1};
inline const glm::vec4 denim{0.22f, 0.34f, 0.62f, 1};
inline const glm::vec4 straw{0.95f, 0.84f, 0.50f, 1};
inline const glm::vec4 boot{0.36f, 0.23f, 0.13f, 1};
inline const glm::vec4 ink{0.10f, 0.10f, 0.12f, 1};
inline const glm::vec4 gold{1.0f, 0.80f, 0.10f, 1};
inline const glm::vec4 olive{0.35f, 0.42f, 0.22f, 1};
inline const glm::vec4 fur{0.55f, 0.38f, 0.20f, 1};
// the city
inline const glm::vec4 mint{0.36f, 0.72f, 0.56f, 1};
inline const glm::vec4 skyTeal{0.10f, 0.62f, 0.70f, 1};
inline const glm::vec4 glow{0.55f, 0.90f, 1.0f, 1};
inline const glm::vec4 signal{0.10f, 0.80f, 1.0f, 1};
inline const glm::vec4 binGreen{0.15f, 0.45f, 0.20f, 1};
inline const glm::vec4 brick{0.66f, 0.34f, 0.26f, 1};
inline const glm::vec4 stone{0.72f, 0.70f, 0.66f, 1};
inline const glm::vec4 sweater{0.30f, 0.55f, 0.35f, 1};
inline const glm::vec4 plum{0.58f, 0.36f, 0.66f, 1};
inline const glm::vec4 slate{0.36f, 0.38f, 0.42f, 1};
inline const glm::vec4 hairBrown{0.32f, 0.21f, 0.12f, 1};
inline const glm::vec4 skinDark{0.64f, 0.45f, 0.32f, 1};
inline const glm::vec4 ochre{0.86f, 0.68f, 0.44f, 1};
inline const glm::vec4 blueGrey{0.62f, 0.68f, 0.76f, 1};
inline const glm::vec4 sage{0.60f, 0.68f, 0.56f, 1};
}  // namespace pal

// An on-screen (sRGB) colour in the linear light glTF stores; alpha stays.
inline glm::vec4 toLinear(glm::vec4 c) {
  auto channel = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return {channel(c.x), channel(c.y), channel(c.z), c.w};
}

// A model under construction: one mesh, one part per placed piece, vertex colours white.
struct Model {
  Mesh mesh;
  // Places `other` (moved by `m`) in the colour `tint`.
  void append(const Mesh& other, const glm::mat4& m, glm::vec4 tint) {
    uint32_t first = uint32_t(mesh.indices.size());
    mesh.append(other, m);
    mesh.parts.push_back({first, uint32_t(mesh.indices.size()) - first, tint, nullptr});
  }
};

// A model of several named parts: a root node (the model's name) whose children are the parts,
// each placed at its pivot (a wheel's centre, a shoulder, a hinge) with its mesh around it.
struct NodePart {
  std::string name;
  glm::vec3 at{0.0f};
  Model model;
};
using Parts = std::vector<NodePart>;

inline glm::mat4 place(glm::vec3 pos, glm::vec3 scale = glm::vec3(1), glm::vec3 eulerDeg = glm::vec3(0)) {
  glm::mat4 m = glm::translate(glm::mat4(1), pos);
  m = m * glm::mat4_cast(quatFromEuler(eulerDeg));
  return glm::scale(m, scale);
}

// The same triangles with a vertex of their own each and the face's normal: the faceted look of
// low-poly art, for round shapes.
inline Mesh faceted(const Mesh& in) {
  Mesh out;
  for (std::size_t i = 0; i + 2 < in.indices.size(); i += 3) {
    glm::vec3 a = in.positions[in.indices[i]], b = in.positions[in.indices[i + 1]],
              c = in.positions[in.indices[i + 2]];
    glm::vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    n = len > 0 ? n / len : glm::vec3(0, 1, 0);
    for (std::size_t k = 0; k < 3; ++k) {
      uint32_t v = in.indices[i + k];
      out.positions.push_back(in.positions[v]);
      out.normals.push_back(n);
      out.uvs.push_back(in.uvs[v]);
      out.colors.push_back(glm::vec4(1));
      out.indices.push_back(uint32_t(out.positions.size() - 1));
    }
  }
  return out;
}

// Triangles added one by one with their face normal (counter-clockwise seen from outside).
struct Tris {
  Mesh m;
  void tri(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    for (glm::vec3 p : {a, b, c}) {
      m.positions.push_back(p);
      m.normals.push_back(n);
      m.uvs.push_back({0, 0});
      m.colors.push_back(glm::vec4(1));
      m.indices.push_back(uint32_t(m.positions.size() - 1));
    }
  }
  void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    tri(a, b, c);
    tri(a, c, d);
  }
};

// A frustum along Y: radius r0 at the bottom, r1 at the top (0: a cone), centred on the origin.
inline Mesh cone(float r0, float r1, float height, int segments) {
  Tris t;
  const float h = height * 0.5f, tau = 6.28318530718f;
  for (int i = 0; i < segments; ++i) {
    float a0 = tau * float(i) / float(segments), a1 = tau * float(i + 1) / float(segments);
    glm::vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
    glm::vec3 b0 = d0 * r0 + glm::vec3(0, -h, 0), b1 = d1 * r0 + glm::vec3(0, -h, 0);
    glm::vec3 t0 = d0 * r1 + glm::vec3(0, h, 0), t1 = d1 * r1 + glm::vec3(0, h, 0);
    if (r1 > 0) {
      t.quad(b0, b1, t1, t0);
      t.tri(glm::vec3(0, h, 0), t0, t1);
    } else {
      t.tri(b0, b1, glm::vec3(0, h, 0));
    }
    t.tri(glm::vec3(0, -h, 0), b1, b0);
  }
  return t.m;
}

// A gable roof: a triangular prism along Z, `width` across the eaves, `height` to the ridge,
// standing on y = 0.
inline Mesh gable(float width, float height, float depth) {
  Tris t;
  const float w = width * 0.5f, d = depth * 0.5f;
  glm::vec3 lf(-w, 0, d), rf(w, 0, d), tf(0, height, d), lb(-w, 0, -d), rb(w, 0, -d), tb(0, height, -d);
  t.tri(lf, rf, tf);
  t.tri(rb, lb, tb);
  t.quad(rf, rb, tb, tf);
  t.quad(lb, lf, tf, tb);
  t.quad(lb, rb, rf, lf);
  return t.m;
}

inline Mesh roundX(float radius, float width, int segments) {
  // A cylinder lying along X (a wheel, a bale, a tank).
  Mesh c = faceted(Mesh::cylinder(radius, width, segments));
  Mesh out;
  out.append(c, place({0, 0, 0}, glm::vec3(1), {0, 0, 90}));
  return out;
}

// A wheel around its centre, the axle along X, the same seen from either side (the vehicle turns
// it whichever way round): tyre with tread blocks, rim and hub.
inline Model wheel(float radius, float width, int lugs) {
  Model m;
  m.append(roundX(radius * 0.9f, width, 16), glm::mat4(1), pal::tyre);
  const float tau = 6.28318530718f;
  Mesh lug = Mesh::box({width * 0.96f, radius * 0.12f, radius * 0.22f});
  Mesh all;
  for (int i = 0; i < lugs; ++i) {
    float a = tau * float(i) / float(lugs);
    all.append(lug, place({0, std::cos(a) * radius * 0.93f, std::sin(a) * radius * 0.93f}, glm::vec3(1),
                          {glm::degrees(a), 0, 0}));
  }
  m.append(all, glm::mat4(1), pal::tyre);
  m.append(roundX(radius * 0.55f, width * 1.04f, 12), glm::mat4(1), pal::rim);
  m.append(roundX(radius * 0.18f, width * 1.12f, 8), glm::mat4(1), pal::steel);
  return m;
}

// The city pack's models (gen_models_city.cpp): its vehicles, pedestrians, walls and props. The
// names it makes, the parts of `name` (empty if it is not a model of parts) and the one-piece
// model of `name` (`known` false if there is none).
extern const std::vector<std::string> kCityModels;
Parts cityParts(std::string_view name);
Model cityModel(std::string_view name, bool& known);

}  // namespace ftgen
