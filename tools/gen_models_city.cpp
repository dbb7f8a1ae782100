// The city pack's models, written by gen_models: the taxi, the flying car, the collection truck,
// the traffic cars, the pedestrians, the town's walls and road blocks, the dustbin and the
// navigation arrow. Every vehicle is a root node with the parts "Body" (and its other moving
// parts) and "WheelFL", "WheelFR", "WheelRL", "WheelRR" at the wheel centres the vehicle prefabs
// give, so that the prefabs' wheel objects draw the wheels the physics turns and steers. The
// pedestrians have the farmer's parts at the farmer's pivots, so they take the same walk cycle.
//
// Triangle budgets (the software rasteriser draws dozens of these at once): a traffic car under
// 600, a pedestrian under 500, a building under 1,500; `gen_models --counts` prints every model's count.
#include <algorithm>
#include <array>
#include <functional>

#include "model_kit.h"

namespace ftgen {

namespace {

// A light road wheel around its centre, the axle along X, the same seen from either side: a
// ten-sided tyre and an eight-sided rim (72 triangles).
Model roadWheel(float radius, float width, int sides = 10) {
  Model m;
  m.append(roundX(radius, width, sides), glm::mat4(1), pal::tyre);
  m.append(roundX(radius * 0.6f, width * 1.06f, 8), glm::mat4(1), pal::rim * glm::vec4(0.7f, 0.7f, 0.7f, 1));
  return m;
}

void addWheels(Parts& p, glm::vec3 front, glm::vec3 rear, float radius, float width, int sides = 10) {
  const Model w = roadWheel(radius, width, sides);
  p.push_back({"WheelFL", {-front.x, front.y, front.z}, w});
  p.push_back({"WheelFR", {front.x, front.y, front.z}, w});
  p.push_back({"WheelRL", {-rear.x, rear.y, rear.z}, w});
  p.push_back({"WheelRR", {rear.x, rear.y, rear.z}, w});
}

// A flat shape of thickness `t` (along Y) from a convex outline in X/Z (points as (x, z), either
// way round), its faces outward.
Mesh slab(std::vector<glm::vec2> outline, float t) {
  float area = 0;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const glm::vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
    area += a.x * b.y - b.x * a.y;
  }
  if (area > 0) std::reverse(outline.begin(), outline.end());
  Tris s;
  const float h = t * 0.5f;
  const std::size_t n = outline.size();
  auto top = [&](std::size_t i) { return glm::vec3(outline[i].x, h, outline[i].y); };
  auto bottom = [&](std::size_t i) { return glm::vec3(outline[i].x, -h, outline[i].y); };
  for (std::size_t i = 1; i + 1 < n; ++i) {
    s.tri(top(0), top(i + 1), top(i));
    s.tri(bottom(0), bottom(i), bottom(i + 1));
  }
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t j = (i + 1) % n;
    s.quad(bottom(j), top(j), top(i), bottom(i));
  }
  return s.m;
}

// ---- cars: a body on four wheels -----------------------------------------------------------------

struct CarShape {
  glm::vec4 paint;
  float length = 4.1f, width = 1.78f;
  float sill = 0.42f, beltline = 1.0f;  // the body from sill to beltline
  float cabinFront = 0.75f, cabinRear = -1.3f, roofY = 1.55f;
  float wheelX = 0.78f, wheelY = 0.33f, wheelZ = 1.3f, wheelR = 0.33f;
};

// The body of a car: the lower body, its cabin with windows all round, lamps, bumpers and grille.
Model carBody(const CarShape& c) {
  Model m;
  const float midY = (c.sill + c.beltline) * 0.5f, h = c.beltline - c.sill, zf = c.length * 0.5f;
  m.append(Mesh::box({c.width, h, c.length}), place({0, midY, 0}), c.paint);
  // The cabin: painted pillars and roof, glass set a little into each face.
  const float cabLen = c.cabinFront - c.cabinRear, cabZ = (c.cabinFront + c.cabinRear) * 0.5f;
  const float cabH = c.roofY - c.beltline, cabW = c.width - 0.2f;
  m.append(Mesh::box({cabW, cabH, cabLen}), place({0, c.beltline + cabH * 0.5f, cabZ}), c.paint);
  m.append(Mesh::box({cabW + 0.02f, cabH * 0.7f, cabLen - 0.3f}), place({0, c.beltline + cabH * 0.45f, cabZ}),
           pal::glass);
  m.append(Mesh::box({cabW - 0.16f, cabH * 0.7f, cabLen + 0.02f}),
           place({0, c.beltline + cabH * 0.45f, cabZ}), pal::glass);
  // Bumpers, grille, head and tail lamps.
  for (float z : {zf, -zf})
    m.append(Mesh::box({c.width + 0.04f, 0.16f, 0.12f}), place({0, c.sill + 0.06f, z}), pal::iron);
  m.append(Mesh::box({c.width * 0.4f, 0.14f, 0.04f}), place({0, midY + 0.05f, zf + 0.01f}), pal::iron);
  for (float x : {-1.0f, 1.0f}) {
    m.append(Mesh::box({0.3f, 0.12f, 0.04f}), place({x * (c.width * 0.5f - 0.22f), midY + 0.08f, zf + 0.01f}),
             pal::lamp);
    m.append(Mesh::box({0.26f, 0.12f, 0.04f}),
             place({x * (c.width * 0.5f - 0.2f), midY + 0.08f, -zf - 0.01f}), pal::tractorRed);
  }
  // The dark underside between the wheels, so the body does not float.
  m.append(Mesh::box({c.width - 0.5f, 0.16f, c.length - 0.4f}), place({0, c.sill - 0.06f, 0}), pal::iron);
  return m;
}

Parts carParts(const CarShape& c, Model body) {
  Parts p;
  p.push_back({"Body", {0, 0, 0}, std::move(body)});
  addWheels(p, {c.wheelX, c.wheelY, c.wheelZ}, {c.wheelX, c.wheelY, -c.wheelZ}, c.wheelR, 0.24f);
  return p;
}

// The traffic cars: four shapes in four paints.
Parts trafficCar(std::string_view name) {
  CarShape c;
  if (name == "sedan") {
    c.paint = pal::tractorRed;
    return carParts(c, carBody(c));
  }
  if (name == "hatchback") {
    c.paint = pal::toolBlue;
    c.length = 3.7f;
    c.cabinFront = 0.55f;
    c.cabinRear = -1.6f;
    c.roofY = 1.6f;
    c.wheelZ = 1.15f;
    return carParts(c, carBody(c));
  }
  if (name == "van") {
    c.paint = pal::trim;
    c.cabinFront = 1.1f;
    c.cabinRear = -1.95f;
    c.roofY = 1.95f;
    c.beltline = 1.05f;
    Model m = carBody(c);
    // A blue band down each side and a roof rack.
    m.append(Mesh::box({c.width + 0.02f, 0.12f, c.length - 0.3f}), place({0, 0.8f, 0}), pal::toolBlue);
    m.append(Mesh::box({1.2f, 0.06f, 2.2f}), place({0, c.roofY + 0.06f, -0.4f}), pal::iron);
    return carParts(c, std::move(m));
  }
  if (name == "pickup") {
    c.paint = pal::mint;
    c.cabinFront = 0.7f;
    c.cabinRear = -0.3f;
    c.roofY = 1.65f;
    c.length = 4.3f;
    c.wheelZ = 1.4f;
    Model m = carBody(c);
    // The open bed: a dark floor inside low walls behind the cab.
    m.append(Mesh::box({c.width - 0.2f, 0.04f, 1.6f}), place({0, c.beltline + 0.01f, -1.2f}), pal::iron);
    for (float x : {-1.0f, 1.0f})
      m.append(Mesh::box({0.08f, 0.22f, 1.7f}),
               place({x * (c.width * 0.5f - 0.04f), c.beltline + 0.11f, -1.2f}), c.paint);
    m.append(Mesh::box({c.width, 0.22f, 0.08f}), place({0, c.beltline + 0.11f, -2.1f}), c.paint);
    return carParts(c, std::move(m));
  }
  return {};
}

// The taxi: a yellow car with a black band down its sides and the lit sign on its roof.
Parts taxi() {
  CarShape c;
  c.paint = pal::gold;
  c.length = 4.2f;
  c.width = 1.8f;
  c.sill = 0.45f;
  c.beltline = 1.02f;
  c.roofY = 1.58f;
  c.wheelX = 0.8f;
  c.wheelY = 0.36f;
  c.wheelR = 0.36f;
  Model m = carBody(c);
  m.append(Mesh::box({c.width + 0.02f, 0.08f, c.length - 0.5f}), place({0, 0.78f, 0}), pal::ink);
  m.append(Mesh::box({0.72f, 0.22f, 0.3f}), place({0, c.roofY + 0.11f, -0.25f}), pal::trim);
  m.append(Mesh::box({0.74f, 0.07f, 0.32f}), place({0, c.roofY + 0.15f, -0.25f}), pal::ink);
  return carParts(c, std::move(m));
}

// The flying car: a white car with a teal canopy band, its wings folded flat against its flanks
// on the road. "WingL" and "WingR" are the spread wings (the prefab's Wings object squeezes them
// into the body on the road) and "Thruster" the jet pod that rises over the tail in the air.
Parts flyingCar() {
  CarShape c;
  c.paint = pal::trim;
  c.length = 4.2f;
  c.width = 1.8f;
  c.sill = 0.45f;
  c.beltline = 1.0f;
  c.roofY = 1.5f;
  c.cabinFront = 0.6f;
  c.cabinRear = -1.1f;
  c.wheelX = 0.8f;
  c.wheelY = 0.36f;
  c.wheelR = 0.36f;
  Model body = carBody(c);
  // A pointed nose and the teal band.
  body.append(slab({{-0.9f, 0}, {0.9f, 0}, {0.6f, 0.35f}, {-0.6f, 0.35f}}, 0.3f), place({0, 0.78f, 2.1f}),
              c.paint);
  body.append(Mesh::box({c.width + 0.02f, 0.1f, c.length - 0.4f}), place({0, 0.95f, 0}), pal::skyTeal);
  // The folded wings along the flanks.
  for (float x : {-1.0f, 1.0f})
    body.append(Mesh::box({0.06f, 0.26f, 1.7f}), place({x * 0.93f, 0.7f, -0.3f}), pal::skyTeal);

  // A spread wing, root at the body's side (1.0 m inboard of the node), swept back to the tip.
  auto wing = [](float side) {
    Model w;
    const float root = 1.0f * -side, tip = -1.1f * -side;
    std::vector<glm::vec2> outline = {{root, 0.65f}, {root, -0.65f}, {tip, -0.75f}, {tip, -0.15f}};
    w.append(slab(outline, 0.08f), glm::mat4(1), pal::skyTeal);
    w.append(Mesh::box({0.08f, 0.3f, 0.55f}), place({tip, 0.14f, -0.45f}), pal::trim);  // winglet
    w.append(Mesh::box({0.1f, 0.06f, 0.12f}), place({tip, 0.0f, -0.12f}), pal::lamp);
    return w;
  };
  // The jet pod: two round nozzles on a beam, their glow at the back.
  Model thruster;
  thruster.append(Mesh::box({1.1f, 0.16f, 0.3f}), glm::mat4(1), pal::iron);
  for (float x : {-0.42f, 0.42f}) {
    thruster.append(faceted(Mesh::cylinder(0.16f, 0.5f, 8)), place({x, 0, -0.05f}, glm::vec3(1), {90, 0, 0}),
                    pal::steel);
    thruster.append(faceted(Mesh::cylinder(0.12f, 0.04f, 8)), place({x, 0, -0.31f}, glm::vec3(1), {90, 0, 0}),
                    pal::glow);
  }
  Parts p;
  p.push_back({"Body", {0, 0, 0}, std::move(body)});
  p.push_back({"WingL", {-1.9f, 1.0f, -0.2f}, wing(-1)});
  p.push_back({"WingR", {1.9f, 1.0f, -0.2f}, wing(1)});
  p.push_back({"Thruster", {0, 0.4f, -1.9f}, std::move(thruster)});
  addWheels(p, {c.wheelX, c.wheelY, c.wheelZ}, {c.wheelX, c.wheelY, -c.wheelZ}, c.wheelR, 0.24f);
  return p;
}

// The collection truck, 7 m long: "Cab" at the front, "Body" (the chassis and the refuse box)
// and "Lifter", the bin lifter hinged at the back (at 1.0 m up, 3.3 m behind the middle).
Parts garbageTruck() {
  Model cab, body, lifter;
  // Cab: z 1.9 to 3.5, a white box with a big windscreen and the green band.
  cab.append(Mesh::box({2.3f, 1.5f, 1.6f}), place({0, 1.65f, 2.7f}), pal::trim);
  cab.append(Mesh::box({2.32f, 0.28f, 1.62f}), place({0, 1.1f, 2.7f}), pal::binGreen);
  cab.append(Mesh::box({2.0f, 0.7f, 0.04f}), place({0, 2.0f, 3.51f}), pal::glass);
  cab.append(Mesh::box({2.32f, 0.5f, 0.9f}), place({0, 2.05f, 2.85f}), pal::glass);
  cab.append(Mesh::box({2.4f, 0.26f, 0.14f}), place({0, 0.7f, 3.5f}), pal::iron);
  for (float x : {-0.85f, 0.85f})
    cab.append(Mesh::box({0.36f, 0.16f, 0.04f}), place({x, 0.95f, 3.52f}), pal::lamp);
  cab.append(Mesh::box({1.2f, 0.12f, 0.3f}), place({0, 2.48f, 2.9f}), pal::toolOrange);  // beacon bar
  // Chassis and the refuse box, its top rounded off by a second, narrower box.
  body.append(Mesh::box({1.6f, 0.3f, 6.6f}), place({0, 0.75f, -0.1f}), pal::iron);
  body.append(Mesh::box({2.3f, 1.9f, 4.9f}), place({0, 1.85f, -0.75f}), pal::binGreen);
  body.append(Mesh::box({2.0f, 0.2f, 4.7f}), place({0, 2.9f, -0.75f}), pal::binGreen);
  body.append(Mesh::box({2.34f, 0.12f, 4.92f}), place({0, 1.2f, -0.75f}), pal::trim);
  for (float x : {-1.0f, 1.0f}) {
    body.append(Mesh::box({0.3f, 0.35f, 1.0f}), place({x * 1.02f, 1.15f, 2.4f}), pal::iron);  // front guards
    body.append(Mesh::box({0.3f, 0.35f, 1.0f}), place({x * 1.02f, 1.15f, -2.4f}), pal::iron);
  }
  // Lifter: the rear hopper and its arms, round its hinge.
  lifter.append(Mesh::box({2.2f, 1.6f, 0.4f}), place({0, 0.6f, -0.1f}),
                pal::binGreen * glm::vec4(0.8f, 0.8f, 0.8f, 1));
  lifter.append(Mesh::box({1.6f, 0.9f, 0.06f}), place({0, 0.45f, -0.32f}), pal::ink);
  for (float x : {-0.75f, 0.75f})
    lifter.append(Mesh::box({0.12f, 1.0f, 0.12f}), place({x, -0.3f, -0.35f}), pal::steel);
  lifter.append(Mesh::box({1.7f, 0.1f, 0.14f}), place({0, -0.75f, -0.4f}), pal::steel);
  for (float x : {-0.95f, 0.95f})
    lifter.append(Mesh::box({0.12f, 0.18f, 0.08f}), place({x, 1.2f, -0.32f}), pal::toolOrange);
  Parts p;
  p.push_back({"Cab", {0, 0, 0}, std::move(cab)});
  p.push_back({"Body", {0, 0, 0}, std::move(body)});
  p.push_back({"Lifter", {0, 1.0f, -3.3f}, std::move(lifter)});
  addWheels(p, {1.0f, 0.5f, 2.4f}, {1.0f, 0.5f, -2.4f}, 0.5f, 0.36f, 12);
  return p;
}

// ---- pedestrians: the farmer's parts and pivots, in town clothes ------------------------------------

struct Clothes {
  glm::vec4 top, legs, hair, skin, shoes;
  bool dress = false, cap = false;
};

const std::array<Clothes, 4> kClothes = {{
    {pal::sweater, pal::slate, pal::hairBrown, pal::skin, pal::ink},
    {pal::toolBlue, pal::denim, pal::ink, pal::skinDark, pal::trim},
    {pal::plum, pal::skin, pal::straw, pal::skin, pal::boot, true, false},
    {pal::gold, pal::slate, pal::hairBrown, pal::skinDark, pal::ink, false, true},
}};

Parts pedestrian(const Clothes& c) {
  Model body, head, arm, leg;
  body.append(Mesh::box({0.46f, 0.6f, 0.28f}), place({0, 0.32f, 0}), c.top);
  if (c.dress)
    body.append(faceted(cone(0.36f, 0.26f, 0.5f, 8)), place({0, -0.1f, 0}), c.top);
  else
    body.append(Mesh::box({0.44f, 0.2f, 0.27f}), place({0, 0.0f, 0}), c.legs);
  body.append(Mesh::box({0.2f, 0.06f, 0.02f}), place({0, 0.5f, 0.145f}),
              c.top * glm::vec4(0.8f, 0.8f, 0.8f, 1));
  head.append(Mesh::box({0.13f, 0.1f, 0.13f}), place({0, 0.03f, 0}), c.skin);
  head.append(Mesh::box({0.3f, 0.32f, 0.28f}), place({0, 0.22f, 0}), c.skin);
  head.append(Mesh::box({0.32f, 0.1f, 0.3f}), place({0, 0.39f, -0.01f}), c.hair);
  head.append(Mesh::box({0.32f, 0.22f, 0.06f}), place({0, 0.28f, -0.14f}), c.hair);
  for (float x : {-0.07f, 0.07f})
    head.append(Mesh::box({0.05f, 0.05f, 0.02f}), place({x, 0.25f, 0.145f}), pal::ink);
  if (c.cap) {
    head.append(Mesh::box({0.33f, 0.1f, 0.32f}), place({0, 0.43f, 0}), pal::tractorRed);
    head.append(Mesh::box({0.26f, 0.03f, 0.14f}), place({0, 0.39f, 0.2f}), pal::tractorRed);
  }
  arm.append(Mesh::box({0.13f, 0.34f, 0.15f}), place({0, -0.15f, 0}), c.top);
  arm.append(Mesh::box({0.11f, 0.26f, 0.13f}), place({0, -0.44f, 0}), c.dress ? c.skin : c.top);
  arm.append(Mesh::box({0.11f, 0.09f, 0.13f}), place({0, -0.6f, 0}), c.skin);
  leg.append(Mesh::box({0.17f, 0.8f, 0.2f}), place({0, -0.42f, 0}), c.legs);
  leg.append(Mesh::box({0.19f, 0.12f, 0.3f}), place({0, -0.88f, 0.04f}), c.shoes);
  Parts p;
  p.push_back({"Body", {0, 0.95f, 0}, body});
  p.push_back({"Head", {0, 1.57f, 0}, head});
  p.push_back({"LeftArm", {-0.31f, 1.52f, 0}, arm});
  p.push_back({"RightArm", {0.31f, 1.52f, 0}, arm});
  p.push_back({"LeftLeg", {-0.12f, 0.95f, 0}, leg});
  p.push_back({"RightLeg", {0.12f, 0.95f, 0}, leg});
  return p;
}

// ---- the town's props -----------------------------------------------------------------------------

// The town's wheelie bin, its parts where the town's bins put them: "Can" (the bin, 1.1 m tall,
// its node at half height) and "Lid" (at 1.12 m).
Parts dustbin() {
  Model can, lid;
  can.append(Mesh::box({0.72f, 1.02f, 0.78f}), place({0, 0.02f, 0}), pal::binGreen);
  can.append(Mesh::box({0.76f, 0.08f, 0.82f}), place({0, 0.5f, 0}),
             pal::binGreen * glm::vec4(0.7f, 0.7f, 0.7f, 1));
  can.append(Mesh::box({0.5f, 0.06f, 0.1f}), place({0, 0.42f, -0.44f}), pal::iron);  // handle
  for (float x : {-0.3f, 0.3f}) can.append(roundX(0.1f, 0.08f, 8), place({x, -0.45f, -0.36f}), pal::tyre);
  lid.append(Mesh::box({0.8f, 0.06f, 0.86f}), glm::mat4(1), pal::binGreen * glm::vec4(0.7f, 0.7f, 0.7f, 1));
  Parts p;
  p.push_back({"Can", {0, 0.55f, 0}, can});
  p.push_back({"Lid", {0, 1.12f, 0}, lid});
  return p;
}

// ---- the town's buildings --------------------------------------------------------------------------
//
// A building is a unit cube round its middle, as the box it stands in for: the object's scale sizes
// it to its plot (the object keeps its box collider and only draws the model). Each of its four
// sides is a façade of its own: the wall (the ground floor in a colour of its own), the bands
// between the storeys, rows of framed windows, doors under little canopies, balconies, and on a
// shop the shop front with its striped awning and its sign, all laid a little proud of the wall.
// Everything of one colour is gathered into one part, so a building draws a handful of parts
// however many windows it has. Depths out of the wall are in the unit cube's measure, so they grow
// with the plot's size across that side.

// Pieces gathered by colour.
struct ByColour {
  std::vector<std::pair<glm::vec4, Mesh>> meshes;
  void add(glm::vec4 c, const Mesh& piece, const glm::mat4& at = glm::mat4(1)) {
    for (auto& [k, m] : meshes)
      if (k == c) {
        m.append(piece, at);
        return;
      }
    meshes.push_back({c, Mesh{}});
    meshes.back().second.append(piece, at);
  }
  Model model() const {
    Model m;
    for (const auto& [c, mesh] : meshes) m.append(mesh, glm::mat4(1), c);
    return m;
  }
};

// One side of the unit cube seen from outside: u runs from its left edge to its right (-0.5 to
// 0.5), v up it (-0.5 to 0.5) and d out of the wall.
struct Side {
  glm::vec3 n, t;  // outward, rightward
  glm::vec3 at(float u, float v, float d = 0) const { return n * (0.5f + d) + t * u + glm::vec3(0, v, 0); }
  // A flat panel facing out, `d` out of the wall.
  Mesh panel(float u0, float u1, float v0, float v1, float d) const {
    Tris q;
    q.quad(at(u0, v0, d), at(u1, v0, d), at(u1, v1, d), at(u0, v1, d));
    return q.m;
  }
  // A block standing `depth` out of the wall.
  Mesh block(float u0, float u1, float v0, float v1, float depth) const {
    const glm::vec3 size = glm::abs(t) * (u1 - u0) + glm::vec3(0, v1 - v0, 0) + glm::abs(n) * depth;
    Mesh out;
    out.append(Mesh::box(size), place(at((u0 + u1) * 0.5f, (v0 + v1) * 0.5f, depth * 0.5f)));
    return out;
  }
  // An awning sloping from the wall at v1 down and out to `depth` at v0, with a valance `drop`
  // deep at its front and cheeks at its ends; seen from above and from below.
  Mesh awning(float u0, float u1, float v0, float v1, float depth, float drop) const {
    Tris q;
    const glm::vec3 a = at(u0, v0, depth), b = at(u1, v0, depth), c = at(u1, v1, 0), d = at(u0, v1, 0);
    q.quad(a, b, c, d);
    q.quad(d, c, b, a);
    q.quad(at(u0, v0 - drop, depth), at(u1, v0 - drop, depth), b, a);
    for (float u : {u0, u1}) {
      const glm::vec3 e = at(u, v1, 0), f = at(u, v0, depth), g = at(u, v0 - drop, depth);
      q.tri(e, f, g);
      q.tri(g, f, e);
    }
    return q.m;
  }
};

// The front (-Z), the right (+X), the back (+Z) and the left side (-X), as seen from outside each.
const std::array<Side, 4> kSides = {
    {{{0, 0, -1}, {-1, 0, 0}}, {{1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {1, 0, 0}}, {{-1, 0, 0}, {0, 0, 1}}}};

struct SideDesign {
  int windows = 5;               // windows a storey, evenly across the side
  float width = 0.5f;            // of the bay each window fills
  float height = 0.45f;          // of the storey
  float sill = 0.3f;             // of the storey under each window
  float gap = 0;                 // a strip this wide down the middle is left without windows
  std::vector<float> doors{};    // where the ground floor's doors stand (u)
  std::vector<int> balconies{};  // the window columns with a balcony on each upper storey
  bool shopFront = false;        // the ground floor a shop front: big panes, an awning, the sign
};

struct Building {
  glm::vec4 walls, ground, bands, frames, doors, railings{pal::iron};
  glm::vec4 awning{pal::tractorRed}, sign{pal::trim}, lettering{pal::ink};
  int storeys = 3;
  std::array<SideDesign, 4> sides;
  bool roofBoxes = true;  // a stair house and a vent on the flat roof
};

void facadeSide(ByColour& out, const Building& b, const Side& s, const SideDesign& d) {
  const float storey = 1.0f / float(b.storeys), floor0 = -0.5f;
  const float margin = 0.06f, bay = (1.0f - 2 * margin) / float(d.windows);
  const float doorHalf = 0.035f;
  auto column = [&](int i) { return -0.5f + margin + bay * (float(i) + 0.5f); };
  auto nearDoor = [&](float u) {
    for (float door : d.doors)
      if (std::abs(u - door) < bay * 0.5f + doorHalf) return true;
    return false;
  };
  // The wall, the ground floor in its own colour, and the bands at the floors.
  out.add(b.ground, s.panel(-0.5f, 0.5f, -0.47f, floor0 + storey, 0));
  out.add(b.walls, s.panel(-0.5f, 0.5f, floor0 + storey, 0.47f, 0));
  for (int k = 1; k < b.storeys; ++k) {
    const float v = floor0 + storey * float(k);
    out.add(b.bands, s.panel(-0.5f, 0.5f, v - 0.01f * storey * 3, v + 0.01f * storey * 3, 0.001f));
  }
  // Windows in their frames, a storey at a time (the ground floor's where no door or shop is).
  for (int k = d.shopFront ? 1 : 0; k < b.storeys; ++k) {
    const float v0 = floor0 + storey * (float(k) + d.sill), v1 = v0 + storey * d.height;
    for (int i = 0; i < d.windows; ++i) {
      const float u = column(i), half = bay * d.width * 0.5f;
      if (std::abs(u) < d.gap * 0.5f + half) continue;
      if (k == 0 && nearDoor(u)) continue;
      out.add(b.frames, s.panel(u - half - 0.006f, u + half + 0.006f, v0 - storey * 0.06f,
                                v1 + storey * 0.03f, 0.002f));
      out.add(pal::glass, s.panel(u - half, u + half, v0, v1, 0.004f));
      const bool balcony = k > 0 && std::find(d.balconies.begin(), d.balconies.end(), i) != d.balconies.end();
      if (balcony) {  // a slab under the window and a railing round its front
        const float w = bay * 0.42f;
        out.add(b.bands, s.block(u - w, u + w, v0 - storey * 0.32f, v0 - storey * 0.27f, 0.05f));
        out.add(b.railings, s.panel(u - w, u + w, v0 - storey * 0.27f, v0 + storey * 0.05f, 0.05f));
      }
    }
  }
  // Doors: a frame, the door, a little canopy over it.
  for (float u : d.doors) {
    const float top = floor0 + storey * (d.shopFront ? 0.52f : 0.62f);
    out.add(b.frames, s.panel(u - doorHalf - 0.008f, u + doorHalf + 0.008f, floor0 + 0.03f,
                              top + storey * 0.04f, 0.002f));
    out.add(d.shopFront ? pal::glass : b.doors,
            s.panel(u - doorHalf, u + doorHalf, floor0 + 0.03f, top, 0.004f));
    if (!d.shopFront)
      out.add(b.bands, s.block(u - doorHalf - 0.02f, u + doorHalf + 0.02f, top + storey * 0.06f,
                               top + storey * 0.1f, 0.025f));
  }
  if (d.shopFront) {
    // The shop's panes between piers, its sign board with lettering and the striped awning.
    for (int i = 0; i < d.windows; ++i) {
      const float u = column(i);
      if (nearDoor(u)) continue;
      out.add(b.frames,
              s.panel(u - bay * 0.47f, u + bay * 0.47f, floor0 + 0.03f, floor0 + storey * 0.55f, 0.002f));
      out.add(pal::glass, s.panel(u - bay * 0.42f, u + bay * 0.42f, floor0 + storey * 0.08f,
                                  floor0 + storey * 0.52f, 0.004f));
    }
    const float sign0 = floor0 + storey * 0.7f, sign1 = floor0 + storey * 0.9f;
    out.add(b.sign, s.block(-0.46f, 0.46f, sign0, sign1, 0.012f));
    for (int i = 0; i < 7; ++i) {  // the name, a row of letters
      const float u = -0.21f + 0.07f * float(i);
      out.add(b.lettering,
              s.panel(u - 0.025f, u + 0.025f, sign0 + storey * 0.05f, sign1 - storey * 0.05f, 0.0135f));
    }
    const int stripes = 8;
    for (int i = 0; i < stripes; ++i) {
      const float u0 = -0.47f + 0.94f * float(i) / float(stripes), u1 = u0 + 0.94f / float(stripes);
      out.add(i % 2 ? pal::trim : b.awning,
              s.awning(u0, u1, floor0 + storey * 0.56f, sign0 - 0.003f, 0.05f, storey * 0.05f));
    }
  }
}

Model building(const Building& b, const std::function<void(ByColour&)>& extra = {}) {
  ByColour out;
  out.add(pal::stone, Mesh::box({1.01f, 0.03f, 1.01f}), place({0, -0.485f, 0}));  // plinth
  for (std::size_t i = 0; i < kSides.size(); ++i) facadeSide(out, b, kSides[i], b.sides[i]);
  // The roof edge (closing the top) and the flat roof's dark felt inside it.
  out.add(b.bands, Mesh::box({1.02f, 0.04f, 1.02f}), place({0, 0.49f, 0}));
  out.add(pal::iron, Mesh::box({0.97f, 0.005f, 0.97f}), place({0, 0.5125f, 0}));
  if (b.roofBoxes) {
    out.add(b.ground, Mesh::box({0.14f, 0.05f, 0.18f}), place({0.28f, 0.535f, 0.22f}));
    out.add(pal::steel, Mesh::box({0.06f, 0.03f, 0.06f}), place({-0.3f, 0.525f, -0.2f}));
  }
  if (extra) extra(out);
  return out.model();
}

// A square frustum round its middle, `half0` across at the bottom and `half1` at the top (half
// sides), `height` tall: a skip.
Mesh squareFrustum(float half0, float half1, float height) {
  const float root2 = 1.41421356f;
  Mesh out;
  out.append(cone(half0 * root2, half1 * root2, height, 4), place({0, 0, 0}, glm::vec3(1), {0, 45, 0}));
  return out;
}

// The depot's shed (a unit cube like the buildings): green-banded walls under a low iron roof, the
// roller door on its south face (-Z, towards the yard) with the depot's name on the band over it
// and a side door beside it, strip windows high up its ends and a door and windows at the back.
Model depotShed() {
  ByColour m;
  m.add(pal::stone, Mesh::box({1, 0.72f, 1}), place({0, -0.14f, 0}));
  m.add(pal::binGreen, Mesh::box({1.008f, 0.06f, 1.008f}), place({0, 0.18f, 0}));
  m.add(pal::iron, Mesh::box({1.008f, 0.04f, 1.008f}), place({0, -0.48f, 0}));
  m.add(pal::iron, gable(1.06f, 0.28f, 1.06f), place({0, 0.22f, 0}, glm::vec3(1), {0, 90, 0}));
  // The roller door: a steel curtain in a dark frame, its slats picked out, the drum box over it.
  m.add(pal::iron, Mesh::box({0.5f, 0.6f, 0.02f}), place({-0.1f, -0.2f, -0.5f}));
  m.add(pal::steel, Mesh::box({0.46f, 0.56f, 0.03f}), place({-0.1f, -0.22f, -0.5f}));
  for (int i = 0; i < 5; ++i)
    m.add(pal::iron, Mesh::box({0.46f, 0.008f, 0.036f}), place({-0.1f, -0.44f + 0.1f * float(i), -0.5f}));
  m.add(pal::binGreen, Mesh::box({0.52f, 0.06f, 0.06f}), place({-0.1f, 0.1f, -0.5f}));
  m.add(pal::woodDark, Mesh::box({0.07f, 0.3f, 0.03f}), place({0.3f, -0.35f, -0.5f}));
  m.add(pal::glass, Mesh::box({0.1f, 0.08f, 0.03f}), place({0.3f, -0.02f, -0.5f}));
  const Side &front = kSides[0], &back = kSides[2];
  for (int i = 0; i < 5; ++i) {  // the name in white on the green band over the roller door
    const float u = 0.1f - 0.12f + 0.06f * float(i);  // the front's u runs along -X
    m.add(pal::trim, front.panel(u - 0.02f, u + 0.02f, 0.158f, 0.202f, 0.0055f));
  }
  for (const Side* end : {&kSides[1], &kSides[3]})
    for (float u : {-0.3f, 0.0f, 0.3f}) {  // strip windows high up the ends
      m.add(pal::iron, end->panel(u - 0.11f, u + 0.11f, 0.03f, 0.13f, 0.001f));
      m.add(pal::glass, end->panel(u - 0.1f, u + 0.1f, 0.04f, 0.12f, 0.002f));
    }
  m.add(pal::iron, back.panel(-0.34f, -0.26f, -0.47f, -0.15f, 0.001f));
  m.add(pal::woodDark, back.panel(-0.33f, -0.27f, -0.47f, -0.16f, 0.002f));
  for (float u : {0.0f, 0.25f}) {
    m.add(pal::iron, back.panel(u - 0.08f, u + 0.08f, -0.2f, -0.02f, 0.001f));
    m.add(pal::glass, back.panel(u - 0.07f, u + 0.07f, -0.19f, -0.03f, 0.002f));
  }
  return m.model();
}

// A skip (a unit cube like the box it stands in for): a tapering orange bin, open at the top, with
// a lip, lifting lugs at its ends and runners under it.
Model skip() {
  Model m;
  m.append(squareFrustum(0.4f, 0.5f, 0.86f), place({0, -0.04f, 0}), pal::vintageOrange);
  m.append(Mesh::box({1.0f, 0.08f, 1.0f}), place({0, 0.42f, 0}),
           pal::vintageOrange * glm::vec4(0.8f, 0.8f, 0.8f, 1));
  m.append(Mesh::box({0.9f, 0.01f, 0.86f}), place({0, 0.465f, 0}), pal::ink);
  for (float x : {-0.46f, 0.46f}) m.append(Mesh::box({0.06f, 0.14f, 0.3f}), place({x, 0.2f, 0}), pal::iron);
  for (float z : {-0.3f, 0.3f}) m.append(Mesh::box({0.8f, 0.06f, 0.1f}), place({0, -0.47f, z}), pal::iron);
  return m;
}

// The hospital's entrance canopy at its real size round its middle (10 m by 3, 4 m up): a white
// slab on two posts with a red edge, and the sign on its front (the avenue side, -Z), a white board
// with a red cross at each end over a blue band.
Model hospitalCanopy() {
  Model m;
  m.append(Mesh::box({10, 0.3f, 3}), glm::mat4(1), pal::trim);
  m.append(Mesh::box({10.04f, 0.12f, 3.04f}), place({0, -0.06f, 0}), pal::tractorRed);
  for (float x : {-4.5f, 4.5f})
    m.append(faceted(Mesh::cylinder(0.12f, 3.85f, 8)), place({x, -2.075f, -1.2f}), pal::steel);
  m.append(Mesh::box({7, 1.1f, 0.14f}), place({0, 0.7f, -1.3f}), pal::trim);
  m.append(Mesh::box({4.6f, 0.3f, 0.16f}), place({0, 0.7f, -1.3f}), pal::toolBlue);
  for (float x : {-3.0f, 3.0f}) {
    m.append(Mesh::box({0.24f, 0.8f, 0.18f}), place({x, 0.7f, -1.3f}), pal::tractorRed);
    m.append(Mesh::box({0.8f, 0.24f, 0.18f}), place({x, 0.7f, -1.3f}), pal::tractorRed);
  }
  return m;
}

// The bus shelter at its real size round the middle of its roof (6 m by 2.2, 2.8 m up): a blue
// roof on four posts, glass at the back and ends, a wooden bench inside; it opens to the kerb (+Z).
Model busShelter() {
  Model m;
  m.append(Mesh::box({6.2f, 0.15f, 2.3f}), glm::mat4(1), pal::toolBlue);
  m.append(Mesh::box({6.24f, 0.05f, 2.34f}), place({0, 0.06f, 0}), pal::trim);
  for (float x : {-2.95f, 2.95f})
    for (float z : {-1.0f, 0.95f}) m.append(Mesh::box({0.1f, 2.73f, 0.1f}), place({x, -1.43f, z}), pal::iron);
  m.append(Mesh::box({5.8f, 2.1f, 0.04f}), place({0, -1.6f, -1.0f}), pal::glass);
  for (float y : {-2.62f, -0.52f}) m.append(Mesh::box({5.9f, 0.08f, 0.08f}), place({0, y, -1.0f}), pal::iron);
  for (float x : {-2.95f, 2.95f})
    m.append(Mesh::box({0.04f, 2.1f, 1.2f}), place({x, -1.6f, -0.4f}), pal::glass);
  m.append(Mesh::box({4, 0.08f, 0.5f}), place({0, -2.2f, -0.5f}), pal::wood);
  m.append(Mesh::box({4, 0.4f, 0.06f}), place({0, -1.95f, -0.78f}), pal::wood);
  for (float x : {-1.7f, 1.7f})
    m.append(Mesh::box({0.08f, 0.56f, 0.42f}), place({x, -2.52f, -0.5f}), pal::iron);
  return m;
}

// The bus stop's sign at its real size round the middle of its 3.2 m pole: a round blue and yellow
// flag at the top and the timetable case at eye height.
Model busStopSign() {
  Model m;
  m.append(faceted(Mesh::cylinder(0.06f, 3.2f, 8)), glm::mat4(1), pal::steel);
  m.append(faceted(Mesh::cylinder(0.34f, 0.06f, 12)), place({0, 1.25f, 0}, glm::vec3(1), {90, 0, 0}),
           pal::gold);
  m.append(faceted(Mesh::cylinder(0.24f, 0.08f, 12)), place({0, 1.25f, 0}, glm::vec3(1), {90, 0, 0}),
           pal::toolBlue);
  m.append(Mesh::box({0.4f, 0.5f, 0.06f}), place({0, 0.0f, 0.07f}), pal::trim);
  return m;
}

// The town's buildings by name: one model a kind, each side of it a façade of its own.
Model building(std::string_view name, bool& known) {
  known = true;
  Building b;
  using D = SideDesign;
  if (name == "shop1" || name == "shop2") {
    // A shop under a storey of flats: shop fronts on the long sides, a side door at one end.
    const bool one = name == "shop1";
    b.storeys = 2;
    b.walls = one ? pal::wall : pal::ochre;
    b.ground = b.walls;
    b.bands = one ? pal::stone : pal::trim;
    b.frames = one ? pal::woodDark : pal::trim;
    b.doors = pal::woodDark;
    b.awning = one ? pal::tractorRed : pal::toolBlue;
    b.sign = one ? pal::binGreen : pal::trim;
    b.lettering = one ? pal::trim : pal::ink;
    b.sides = {D{.windows = one ? 5 : 8, .width = 0.5f, .doors = {one ? 0.15f : -0.2f}, .shopFront = true},
               D{.windows = 3, .width = 0.45f, .doors = {0.25f}},
               D{.windows = one ? 6 : 7,
                 .width = 0.4f,
                 .height = 0.5f,
                 .doors = {one ? -0.3f : 0.25f},
                 .shopFront = true},
               D{.windows = one ? 3 : 4,
                 .width = 0.4f,
                 .doors = one ? std::vector<float>{} : std::vector<float>{-0.25f}}};
    return building(b);
  }
  if (name == "flats3") {
    // Brick with stone bands and white frames; its doors at the front and back, off the middle.
    b.storeys = 3;
    b.walls = pal::brick;
    b.ground = pal::brick;
    b.bands = pal::stone;
    b.frames = pal::trim;
    b.doors = pal::woodDark;
    b.sides = {D{.windows = 6, .width = 0.5f, .height = 0.5f, .sill = 0.28f, .doors = {-0.28f}},
               D{.windows = 4, .width = 0.4f},
               D{.windows = 6, .width = 0.36f, .height = 0.55f, .sill = 0.25f, .doors = {0.3f}},
               D{.windows = 3, .width = 0.5f, .doors = {0.2f}}};
    return building(b);
  }
  if (name == "flats4") {
    // Blue-grey over a stone ground floor, iron balconies on the long sides.
    b.storeys = 4;
    b.walls = pal::blueGrey;
    b.ground = pal::stone;
    b.bands = pal::trim;
    b.frames = pal::trim;
    b.doors = pal::toolBlue;
    b.railings = pal::iron;
    b.sides = {
        D{.windows = 7,
          .width = 0.55f,
          .height = 0.5f,
          .sill = 0.28f,
          .doors = {0.07f},
          .balconies = {1, 3, 5}},
        D{.windows = 5, .width = 0.45f},
        D{.windows = 7, .width = 0.4f, .height = 0.5f, .sill = 0.28f, .doors = {-0.35f}, .balconies = {0, 6}},
        D{.windows = 5, .width = 0.45f, .doors = {-0.1f}}};
    return building(b);
  }
  if (name == "flats5") {
    // Sage over an ochre ground floor, cream bands, white balconies in pairs.
    b.storeys = 5;
    b.walls = pal::sage;
    b.ground = pal::ochre;
    b.bands = pal::cream;
    b.frames = pal::trim;
    b.doors = pal::woodDark;
    b.railings = pal::trim;
    b.sides = {
        D{.windows = 8,
          .width = 0.6f,
          .height = 0.55f,
          .sill = 0.25f,
          .doors = {0.0f},
          .balconies = {1, 2, 5, 6}},
        D{.windows = 5, .width = 0.5f, .height = 0.5f, .sill = 0.28f},
        D{.windows = 8, .width = 0.5f, .height = 0.5f, .sill = 0.28f, .doors = {0.3f}, .balconies = {0, 7}},
        D{.windows = 5, .width = 0.5f, .height = 0.5f, .sill = 0.28f, .doors = {-0.2f}}};
    return building(b);
  }
  if (name == "hospital" || name == "hospitalwing") {
    // White with wide windows in steel frames over a blue-grey ground floor; on the hospital's front
    // no window down the middle, where the red cross hangs, and its glass doors under the canopy.
    const bool main = name == "hospital";
    b.storeys = main ? 4 : 2;
    b.walls = pal::trim;
    b.ground = pal::blueGrey;
    b.bands = pal::steel;
    b.frames = pal::steel;
    b.doors = pal::glass;
    b.roofBoxes = main;
    const D wide{.windows = main ? 8 : 5, .width = 0.72f, .height = 0.42f, .sill = 0.32f};
    D front = wide, side = wide, back = wide;
    side.windows = main ? 6 : 4;
    if (main) {
      front.gap = 0.2f;
      side.doors = {0.3f};
      back.doors = {-0.3f};
    } else {
      front.doors = {0.0f};
      back.doors = {0.3f};
    }
    b.sides = {front, side, back, side};
    return building(b, [main](ByColour& out) {
      if (!main) return;
      // The glass doors on the front (-Z, towards the avenue), under the entrance canopy.
      out.add(pal::steel, Mesh::box({0.15f, 0.2f, 0.012f}), place({0, -0.4f, -0.5f}));
      out.add(pal::glass, Mesh::box({0.13f, 0.18f, 0.016f}), place({0, -0.41f, -0.5f}));
    });
  }
  if (name == "hospitalcanopy") return hospitalCanopy();
  if (name == "busshelter") return busShelter();
  if (name == "busstopsign") return busStopSign();
  if (name == "depotshed") return depotShed();
  if (name == "skip") return skip();
  known = false;
  return {};
}

}  // namespace

const std::vector<std::string> kCityModels = {
    "citytaxi",     "flyingcar",      "garbagetruck", "sedan",       "hatchback", "van",     "pickup",
    "citizen1",     "citizen2",       "citizen3",     "citizen4",    "dustbin",   "barrier", "townwall",
    "arrow",        "shop1",          "shop2",        "flats3",      "flats4",    "flats5",  "hospital",
    "hospitalwing", "hospitalcanopy", "busshelter",   "busstopsign", "depotshed", "skip"};

Parts cityParts(std::string_view name) {
  if (name == "citytaxi") return taxi();
  if (name == "flyingcar") return flyingCar();
  if (name == "garbagetruck") return garbageTruck();
  for (int i = 0; i < int(kClothes.size()); ++i)
    if (name == "citizen" + std::to_string(i + 1)) return pedestrian(kClothes[std::size_t(i)]);
  if (name == "dustbin") return dustbin();
  return trafficCar(name);
}

Model cityModel(std::string_view name, bool& known) {
  known = true;
  Model m;
  if (name == "barrier") {
    // A road block of one unit each way around its middle (the object's scale sizes it): an
    // orange panel with white bands on a dark foot.
    m.append(Mesh::box({1.0f, 0.8f, 1.0f}), place({0, 0.1f, 0}), pal::toolOrange);
    for (float y : {-0.05f, 0.3f}) m.append(Mesh::box({1.02f, 0.1f, 1.02f}), place({0, y, 0}), pal::trim);
    m.append(Mesh::box({1.1f, 0.2f, 1.02f}), place({0, -0.4f, 0}), pal::iron);
    return m;
  }
  if (name == "townwall") {
    // A brick wall of one unit each way around its middle, with a stone foot and coping.
    m.append(Mesh::box({1.0f, 0.84f, 1.0f}), place({0, 0.0f, 0}), pal::brick);
    m.append(Mesh::box({1.08f, 0.08f, 1.01f}), place({0, 0.46f, 0}), pal::stone);
    m.append(Mesh::box({1.06f, 0.1f, 1.01f}), place({0, -0.45f, 0}), pal::stone);
    for (float y : {-0.2f, 0.2f}) m.append(Mesh::box({1.01f, 0.02f, 1.01f}), place({0, y, 0}), pal::stone);
    return m;
  }
  if (Model b = building(name, known); known) return b;
  known = true;
  if (name == "arrow") {
    // The navigation arrow: a flat, thick arrow 1.6 m long pointing along +Z round its middle,
    // with a white rim under it so it reads against the sky and the road.
    const std::vector<glm::vec2> head = {{0, 0.8f}, {-0.55f, 0.15f}, {0.55f, 0.15f}};
    const std::vector<glm::vec2> shaft = {{-0.2f, 0.16f}, {-0.2f, -0.8f}, {0.2f, -0.8f}, {0.2f, 0.16f}};
    m.append(slab(head, 0.22f), glm::mat4(1), pal::signal);
    m.append(slab(shaft, 0.22f), glm::mat4(1), pal::signal);
    m.append(slab({{0, 0.92f}, {-0.68f, 0.1f}, {0.68f, 0.1f}}, 0.1f), place({0, -0.08f, 0}), pal::trim);
    return m;
  }
  known = false;
  return m;
}

}  // namespace ftgen
