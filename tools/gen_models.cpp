// Writes the game's models as glTF 2.0 binary files (.glb) with tinygltf:
//   gen_models OUTPUT_FOLDER [NAME...]     the named models (all of them without names)
//   gen_models --counts [NAME...]          their triangles, part by part
// The city pack's models are made in gen_models_city.cpp, on the kit of model_kit.h.
// Models: the vehicles (car taxi truck bus tractor heavytractor vintagetractor trailer tank bike),
// the farmer (character), the farm's tools (cultivator seeddrill watertanker sprayer harvester
// rotavator), buildings (house barn silo shop), trees (tree pine), props (fence haybale roundbale
// crate sign barrel coin) and the dog, and "cart", a small test model with a node tree, a textured
// part and vertex colours.
//
// All colours come from one palette (`pal`, listed in docs/art.md). The tractors are a root node
// with the parts "Body", "WheelFL", "WheelFR", "WheelRL", "WheelRR", the character one with
// "Body", "Head", "LeftArm", "RightArm", "LeftLeg", "RightLeg", each part placed at its pivot, so
// that a pack's model entry with "node" draws a wheel or a limb on an object of its own.
//
// Each model is built from the engine's primitives; every placed piece becomes one primitive with
// the material of its colour (materials are shared by colour). Positions are written in glTF's
// axes, which mirror the engine's X axis, so that a loaded model is exactly the mesh built here.
// The output is the same on every run: re-run it after changing a model and commit the files
// (cmake --build --preset release --target gen_models writes the pack's and the fixtures' copies).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>
#include <tiny_gltf.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "model_kit.h"
#include "platform/object.h"
#include "platform/render.h"

namespace {

using namespace ftgen;

const glm::vec4 kTyre = pal::tyre;
const glm::vec4 kGlass = pal::glass;
const glm::vec4 kLamp = pal::lamp;

void wheels(Model& m, float halfTrack, float y, float front, float rear, float radius, float width) {
  Mesh w = Mesh::cylinder(radius, width, 16);
  for (float z : {front, rear})
    for (float x : {-halfTrack, halfTrack}) m.append(w, place({x, y, z}, glm::vec3(1), {0, 0, 90}), kTyre);
}

Model car(glm::vec4 body, bool taxiSign) {
  Model m;
  m.append(Mesh::box({1.8f, 0.6f, 4.0f}), place({0, 0.65f, 0}), body);
  m.append(Mesh::box({1.6f, 0.55f, 2.0f}), place({0, 1.22f, -0.2f}),
           body * glm::vec4(0.92f, 0.92f, 0.92f, 1));
  m.append(Mesh::box({1.62f, 0.4f, 1.6f}), place({0, 1.24f, -0.2f}), kGlass);
  m.append(Mesh::box({0.3f, 0.15f, 0.05f}), place({-0.6f, 0.7f, 2.0f}), kLamp);
  m.append(Mesh::box({0.3f, 0.15f, 0.05f}), place({0.6f, 0.7f, 2.0f}), kLamp);
  if (taxiSign) m.append(Mesh::box({0.6f, 0.2f, 0.3f}), place({0, 1.6f, -0.2f}), pal::trim);
  wheels(m, 0.85f, 0.38f, 1.3f, -1.3f, 0.38f, 0.3f);
  return m;
}

// ---- tractors: a body and four wheel nodes (WheelFL, WheelFR, WheelRL, WheelRR) -----------------

struct Axles {
  float frontX, frontY, frontZ, frontR;
  float rearX, rearY, rearZ, rearR;
};

enum class TractorKind { Farm, Heavy, Vintage };

Parts tractor(TractorKind kind, Axles a) {
  Model body;
  const glm::vec4 paint = kind == TractorKind::Farm    ? pal::tractorRed
                          : kind == TractorKind::Heavy ? pal::heavyGreen
                                                       : pal::vintageOrange;
  const float s = kind == TractorKind::Heavy ? 1.15f : kind == TractorKind::Vintage ? 0.95f : 1.0f;
  // Frame and engine hood from the rear axle forward.
  body.append(Mesh::box(glm::vec3(0.7f, 0.4f, 3.0f) * s), place(glm::vec3(0, 0.65f, 0.35f) * s), pal::iron);
  if (kind == TractorKind::Vintage) {
    body.append(faceted(Mesh::cylinder(0.42f, 1.9f, 10)), place({0, 1.05f, 0.75f}, glm::vec3(1), {90, 0, 0}),
                paint);
    body.append(Mesh::box({0.7f, 0.7f, 0.12f}), place({0, 1.0f, 1.72f}), pal::iron);
  } else {
    body.append(Mesh::box(glm::vec3(0.95f, 0.8f, 2.0f) * s), place(glm::vec3(0, 1.1f, 0.85f) * s), paint);
    body.append(Mesh::box(glm::vec3(0.85f, 0.55f, 0.06f) * s), place(glm::vec3(0, 1.05f, 1.86f) * s),
                pal::iron);
    for (float x : {-0.3f, 0.3f})
      body.append(Mesh::box(glm::vec3(0.2f, 0.14f, 0.05f) * s), place(glm::vec3(x, 1.3f, 1.88f) * s),
                  pal::lamp);
  }
  if (kind == TractorKind::Heavy)  // a front weight block
    body.append(Mesh::box({0.9f, 0.45f, 0.4f}), place({0, 0.75f, 2.35f}), pal::iron);
  // Exhaust pipes.
  for (float x : kind == TractorKind::Heavy ? std::vector<float>{-0.3f, 0.3f} : std::vector<float>{0.3f})
    body.append(faceted(Mesh::cylinder(0.06f, 1.0f, 8)), place(glm::vec3(x, 1.8f, 1.3f) * s), pal::iron);
  // Mudguards over the rear wheels.
  const float guardY = a.rearY + a.rearR + 0.08f;
  for (float x : {-a.rearX, a.rearX}) {
    body.append(Mesh::box({0.6f * s, 0.1f, a.rearR * 1.7f}), place({x, guardY, a.rearZ}), paint);
    body.append(Mesh::box({0.6f * s, a.rearR * 0.9f, 0.1f}),
                place({x, guardY - a.rearR * 0.45f, a.rearZ - a.rearR * 0.85f}), paint);
  }
  // Seat, steering wheel and footplate.
  const float cabZ = a.rearZ + 0.15f;
  body.append(Mesh::box({1.5f * s, 0.08f, 1.3f * s}), place({0, a.rearY + 0.35f, cabZ}), pal::iron);
  body.append(Mesh::box({0.5f, 0.12f, 0.45f}), place({0, a.rearY + 0.75f, cabZ - 0.1f}), pal::ink);
  body.append(Mesh::box({0.5f, 0.5f, 0.1f}), place({0, a.rearY + 1.0f, cabZ - 0.35f}), pal::ink);
  body.append(faceted(Mesh::cylinder(0.2f, 0.04f, 10)),
              place({0, a.rearY + 1.25f, cabZ + 0.45f}, glm::vec3(1), {60, 0, 0}), pal::ink);
  if (kind == TractorKind::Vintage) {
    // An open seat under a sunshade on two posts.
    for (float x : {-0.55f, 0.55f})
      body.append(Mesh::box({0.06f, 1.6f, 0.06f}), place({x, a.rearY + 1.2f, cabZ - 0.45f}), pal::iron);
    body.append(Mesh::box({1.4f, 0.06f, 1.2f}), place({0, a.rearY + 2.0f, cabZ - 0.1f}), pal::cream);
  } else {
    // A cab: four posts, a roof and glass all round.
    const float w = 0.72f * s, d = 0.62f * s, y0 = a.rearY + 0.4f, h = 1.55f * s;
    for (float x : {-w, w})
      for (float z : {-d, d})
        body.append(Mesh::box({0.08f, h, 0.08f}), place({x, y0 + h * 0.5f, cabZ + z}), paint);
    body.append(Mesh::box({w * 2 + 0.2f, 0.12f, d * 2 + 0.25f}), place({0, y0 + h + 0.06f, cabZ}),
                kind == TractorKind::Farm ? pal::trim : paint);
    body.append(Mesh::box({w * 2 - 0.04f, h * 0.55f, d * 2 - 0.04f}), place({0, y0 + h * 0.68f, cabZ}),
                pal::glass);
    body.append(Mesh::box({0.25f, 0.1f, 0.08f}), place({-w + 0.2f, y0 + h - 0.02f, cabZ + d + 0.1f}),
                pal::lamp);
    body.append(Mesh::box({0.25f, 0.1f, 0.08f}), place({w - 0.2f, y0 + h - 0.02f, cabZ + d + 0.1f}),
                pal::lamp);
  }
  // Hitch at the back.
  body.append(Mesh::box({0.3f, 0.15f, 0.5f}), place({0, 0.6f, a.rearZ - 0.9f}), pal::iron);

  Parts parts;
  parts.push_back({"Body", {0, 0, 0}, body});
  const float fw = kind == TractorKind::Vintage ? 0.25f : 0.35f * s;
  const float rw = 0.5f * s;
  parts.push_back({"WheelFL", {-a.frontX, a.frontY, a.frontZ}, wheel(a.frontR, fw, 10)});
  parts.push_back({"WheelFR", {a.frontX, a.frontY, a.frontZ}, wheel(a.frontR, fw, 10)});
  parts.push_back({"WheelRL", {-a.rearX, a.rearY, a.rearZ}, wheel(a.rearR, rw, 14)});
  parts.push_back({"WheelRR", {a.rearX, a.rearY, a.rearZ}, wheel(a.rearR, rw, 14)});
  return parts;
}

// ---- the farmer: limbs as nodes at their joints, as the animation moves them ---------------------
// Body at the hips (0.95 m), Head at the neck, the arms at the shoulders, the legs at the hips.

Parts farmer() {
  Parts p;
  Model body, head, arm, leg;
  body.append(Mesh::box({0.5f, 0.62f, 0.3f}), place({0, 0.31f, 0}), pal::shirt);
  body.append(Mesh::box({0.46f, 0.34f, 0.32f}), place({0, 0.12f, 0}), pal::denim);  // overall bib
  for (float x : {-0.15f, 0.15f})
    body.append(Mesh::box({0.07f, 0.4f, 0.33f}), place({x, 0.42f, 0}), pal::denim);
  body.append(Mesh::box({0.5f, 0.14f, 0.3f}), place({0, 0.0f, 0}), pal::denim);
  head.append(Mesh::box({0.14f, 0.1f, 0.14f}), place({0, 0.03f, 0}), pal::skin);
  head.append(Mesh::box({0.32f, 0.32f, 0.3f}), place({0, 0.22f, 0}), pal::skin);
  head.append(Mesh::box({0.06f, 0.08f, 0.06f}), place({0, 0.2f, 0.17f}), pal::skin);
  for (float x : {-0.08f, 0.08f})
    head.append(Mesh::box({0.05f, 0.05f, 0.02f}), place({x, 0.27f, 0.155f}), pal::ink);
  head.append(faceted(Mesh::cylinder(0.3f, 0.04f, 12)), place({0, 0.39f, 0}), pal::straw);
  head.append(faceted(Mesh::cylinder(0.18f, 0.16f, 12)), place({0, 0.48f, 0}), pal::straw);
  arm.append(Mesh::box({0.15f, 0.34f, 0.17f}), place({0, -0.15f, 0}), pal::shirt);
  arm.append(Mesh::box({0.12f, 0.24f, 0.14f}), place({0, -0.43f, 0}), pal::skin);
  arm.append(Mesh::box({0.13f, 0.1f, 0.15f}), place({0, -0.58f, 0}), pal::skin);
  leg.append(Mesh::box({0.19f, 0.8f, 0.22f}), place({0, -0.4f, 0}), pal::denim);
  leg.append(Mesh::box({0.21f, 0.14f, 0.32f}), place({0, -0.88f, 0.04f}), pal::boot);
  p.push_back({"Body", {0, 0.95f, 0}, body});
  p.push_back({"Head", {0, 1.57f, 0}, head});
  p.push_back({"LeftArm", {-0.33f, 1.52f, 0}, arm});
  p.push_back({"RightArm", {0.33f, 1.52f, 0}, arm});
  p.push_back({"LeftLeg", {-0.13f, 0.95f, 0}, leg});
  p.push_back({"RightLeg", {0.13f, 0.95f, 0}, leg});
  return p;
}

// ---- tools: what hangs at the back of a tractor, 12 m wide, the working part as node "Frame" ----

Model toolModel(std::string_view name) {
  Model m;
  const float w = 11.9f;
  auto beam = [&](glm::vec4 c) {
    m.append(Mesh::box({w, 0.25f, 0.3f}), place({0, 0.55f, 0}), c);
    m.append(Mesh::box({0.3f, 0.2f, 1.2f}), place({0, 0.6f, 0.75f}), pal::iron);  // drawbar
  };
  if (name == "cultivator" || name == "rotavator") {
    const glm::vec4 c = name == "cultivator" ? pal::toolOrange : pal::tractorRed;
    beam(c);
    Mesh tines;
    for (int i = 0; i < 24; ++i)
      tines.append(
          Mesh::box({0.08f, 0.5f, 0.08f}),
          place({-w / 2 + 0.25f + float(i) * (w - 0.5f) / 23, 0.3f, -0.1f}, glm::vec3(1), {20, 0, 0}));
    if (name == "rotavator") {
      m.append(Mesh::box({w, 0.45f, 0.7f}), place({0, 0.5f, -0.35f}), c);
      m.append(roundX(0.25f, w - 0.2f, 8), place({0, 0.25f, -0.35f}), pal::steel);
    } else {
      m.append(tines, glm::mat4(1), pal::steel);
    }
  } else if (name == "seeddrill") {
    beam(pal::toolBlue);
    m.append(Mesh::box({w - 0.6f, 0.6f, 0.7f}), place({0, 1.0f, -0.2f}), pal::toolBlue);
    m.append(Mesh::box({w - 0.5f, 0.08f, 0.75f}), place({0, 1.34f, -0.2f}), pal::trim);
    Mesh discs;
    for (int i = 0; i < 20; ++i)
      discs.append(roundX(0.2f, 0.04f, 8), place({-w / 2 + 0.3f + float(i) * (w - 0.6f) / 19, 0.22f, -0.2f}));
    m.append(discs, glm::mat4(1), pal::steel);
  } else if (name == "watertanker" || name == "sprayer") {
    const bool spray = name == "sprayer";
    m.append(Mesh::box({0.3f, 0.2f, 1.6f}), place({0, 0.6f, 0.6f}), pal::iron);
    m.append(roundX(0.7f, 2.2f, 12), place({0, 1.3f, -0.2f}, glm::vec3(1), {0, 90, 0}),
             spray ? pal::rim : pal::water);
    m.append(Mesh::box({1.6f, 0.15f, 2.4f}), place({0, 0.55f, -0.2f}), pal::iron);
    m.append(Mesh::box({w, 0.1f, 0.1f}), place({0, 0.6f, -1.3f}), spray ? pal::iron : pal::steel);
    Mesh nozzles;
    for (int i = 0; i < 16; ++i)
      nozzles.append(Mesh::box({0.06f, 0.25f, 0.06f}),
                     place({-w / 2 + 0.3f + float(i) * (w - 0.6f) / 15, 0.45f, -1.3f}));
    m.append(nozzles, glm::mat4(1), pal::iron);
  } else if (name == "harvester") {
    m.append(Mesh::box({w, 0.5f, 1.0f}), place({0, 0.45f, 0}), pal::heavyGreen);
    m.append(Mesh::box({w, 0.06f, 0.9f}), place({0, 0.22f, 0.1f}), pal::steel);
    m.append(roundX(0.35f, w - 0.3f, 8), place({0, 0.9f, 0.3f}), pal::rim);
    m.append(Mesh::box({1.0f, 0.8f, 1.2f}), place({0, 0.9f, 0.9f}), pal::heavyGreen);
  }
  return m;
}

// The trailer: a tipping body on one axle, its wheels as nodes "WheelL" and "WheelR" (the yard's
// folded tools stand on the same wheel).
Parts trailer() {
  Model m;
  m.append(Mesh::box({2.0f, 0.15f, 3.6f}), place({0, 0.8f, 0}), pal::iron);
  m.append(Mesh::box({2.0f, 0.6f, 3.6f}), place({0, 1.18f, 0}), pal::tractorRed);
  m.append(Mesh::box({1.84f, 0.05f, 3.44f}), place({0, 1.5f, 0}), pal::woodDark);
  for (float z : {-1.2f, 0.0f, 1.2f})
    for (float x : {-1.01f, 1.01f})
      m.append(Mesh::box({0.04f, 0.62f, 0.08f}), place({x, 1.18f, z}), pal::trim);
  m.append(Mesh::box({0.15f, 0.15f, 1.4f}), place({0, 0.8f, 2.4f}), pal::iron);
  return {{"Body", {0, 0, 0}, m},
          {"WheelL", {-1.05f, 0.45f, 0}, wheel(0.45f, 0.3f, 10)},
          {"WheelR", {1.05f, 0.45f, 0}, wheel(0.45f, 0.3f, 10)}};
}

// A motorbike, its parts where the bike's physics puts them (wheel base 1.3 m, wheels of 0.33 m):
// "Body" (the frame and engine between the wheels, the tank, the seat, the swinging arm to the
// rear axle, the exhaust along the right), "Fork" (the front fork with its bars, lamp and
// mudguard, round the front axle, so that turning it about its up axis steers it as the front
// wheel steers), "WheelFront" and "WheelRear".
Parts bike() {
  constexpr float axleY = 0.33f, axleZ = 0.65f, radius = 0.33f;
  Model body, fork, wheel;
  body.append(Mesh::box({0.22f, 0.3f, 0.62f}), place({0, 0.5f, -0.05f}), pal::iron);      // engine
  body.append(Mesh::box({0.34f, 0.22f, 0.5f}), place({0, 0.86f, 0.18f}), pal::toolBlue);  // tank
  body.append(Mesh::box({0.3f, 0.22f, 0.36f}), place({0, 0.7f, -0.38f}), pal::toolBlue);  // side panel
  body.append(Mesh::box({0.3f, 0.12f, 0.6f}), place({0, 0.88f, -0.36f}), pal::ink);       // seat
  body.append(Mesh::box({0.08f, 0.08f, 0.42f}), place({0, 0.86f, 0.5f}, glm::vec3(1), {28, 0, 0}),
              pal::iron);  // the frame's spine up to the steering head
  body.append(Mesh::box({0.2f, 0.06f, 0.48f}), place({0, 0.74f, -0.78f}, glm::vec3(1), {-14, 0, 0}),
              pal::toolBlue);                                                                // rear mudguard
  body.append(Mesh::box({0.14f, 0.08f, 0.06f}), place({0, 0.74f, -1.0f}), pal::tractorRed);  // tail lamp
  for (float x : {-0.08f, 0.08f})  // the swinging arm from under the seat to the rear axle
    body.append(Mesh::box({0.04f, 0.06f, 0.56f}), place({x, 0.4f, -0.4f}, glm::vec3(1), {-8, 0, 0}),
                pal::steel);
  body.append(faceted(Mesh::cylinder(0.05f, 0.8f, 6)),
              place({0.17f, 0.42f, -0.45f}, glm::vec3(1), {80, 0, 0}),
              pal::steel);  // exhaust
  // The fork, raked back from the axle up to the steering head, its bars and lamp at the top.
  for (float x : {-0.08f, 0.08f})
    fork.append(Mesh::box({0.05f, 0.7f, 0.05f}), place({x, 0.33f, -0.1f}, glm::vec3(1), {-17, 0, 0}),
                pal::steel);
  fork.append(Mesh::box({0.22f, 0.06f, 0.08f}), place({0, 0.62f, -0.19f}), pal::iron);  // top yoke
  fork.append(Mesh::box({0.7f, 0.04f, 0.04f}), place({0, 0.76f, -0.26f}), pal::steel);  // bars
  for (float x : {-0.33f, 0.33f})
    fork.append(Mesh::box({0.08f, 0.05f, 0.05f}), place({x, 0.76f, -0.26f}), pal::ink);  // grips
  fork.append(Mesh::box({0.16f, 0.14f, 0.08f}), place({0, 0.62f, -0.1f}), pal::lamp);
  fork.append(Mesh::box({0.16f, 0.04f, 0.42f}), place({0, radius + 0.05f, 0}), pal::toolBlue);  // mudguard
  wheel.append(roundX(radius, 0.12f, 12), glm::mat4(1), pal::tyre);
  wheel.append(roundX(radius * 0.6f, 0.13f, 8), glm::mat4(1), pal::steel);
  return {{"Body", {0, 0, 0}, body},
          {"Fork", {0, axleY, axleZ}, fork},
          {"WheelFront", {0, axleY, axleZ}, wheel},
          {"WheelRear", {0, axleY, -axleZ}, wheel}};
}

Model buildModel(std::string_view name, bool& known) {
  known = true;
  Model m;
  if (name == "car") return car(pal::tractorRed, false);
  if (name == "taxi") return car(pal::gold, true);
  if (name == "truck") {
    m.append(Mesh::box({2.2f, 1.6f, 2.0f}), place({0, 1.4f, 2.2f}), pal::toolBlue);
    m.append(Mesh::box({2.1f, 0.6f, 1.2f}), place({0, 1.7f, 3.0f}), kGlass);
    m.append(Mesh::box({2.4f, 2.2f, 4.4f}), place({0, 1.8f, -1.2f}), pal::trim);
    m.append(Mesh::box({1.8f, 0.4f, 7.0f}), place({0, 0.6f, 0}), pal::iron);
    wheels(m, 1.0f, 0.5f, 2.4f, -2.4f, 0.5f, 0.4f);
    return m;
  }
  if (name == "bus") {
    // A town bus 10 m long: orange below the windows, a white roof with two hatches and an
    // air-conditioning box (what a following camera sees of it), windscreen, door and lamps.
    m.append(Mesh::box({2.5f, 2.2f, 10.0f}), place({0, 1.7f, 0}), pal::vintageOrange);
    m.append(Mesh::box({2.55f, 0.8f, 9.0f}), place({0, 2.3f, 0}), kGlass);
    m.append(Mesh::box({2.45f, 0.4f, 9.9f}), place({0, 3.0f, 0}), pal::trim);
    m.append(Mesh::box({1.4f, 0.3f, 2.2f}), place({0, 3.3f, -2.5f}), pal::steel);
    for (float z : {1.0f, 3.4f}) m.append(Mesh::box({0.9f, 0.1f, 0.9f}), place({0, 3.24f, z}), pal::iron);
    m.append(Mesh::box({2.2f, 1.2f, 0.06f}), place({0, 2.1f, 5.0f}), kGlass);
    m.append(Mesh::box({0.06f, 1.9f, 1.1f}), place({1.26f, 1.55f, 3.9f}), kGlass);
    for (float x : {-0.9f, 0.9f}) m.append(Mesh::box({0.35f, 0.2f, 0.06f}), place({x, 1.0f, 5.01f}), kLamp);
    m.append(Mesh::box({2.6f, 0.3f, 10.1f}), place({0, 0.75f, 0}), pal::iron);
    wheels(m, 1.15f, 0.55f, 3.5f, -3.5f, 0.55f, 0.4f);
    return m;
  }
  if (name == "tank") {
    const glm::vec4 olive = pal::olive;
    m.append(Mesh::box({3.0f, 0.9f, 5.5f}), place({0, 0.9f, 0}), olive);
    m.append(Mesh::box({0.7f, 1.0f, 5.8f}), place({-1.5f, 0.5f, 0}), kTyre);
    m.append(Mesh::box({0.7f, 1.0f, 5.8f}), place({1.5f, 0.5f, 0}), kTyre);
    m.append(Mesh::cylinder(1.0f, 0.7f, 20), place({0, 1.7f, -0.3f}), olive * glm::vec4(0.9f, 0.9f, 0.9f, 1));
    m.append(Mesh::cylinder(0.15f, 3.0f, 10), place({0, 1.75f, 1.8f}, glm::vec3(1), {90, 0, 0}), olive);
    return m;
  }
  if (name == "dog") {
    const glm::vec4 fur = pal::fur;
    m.append(Mesh::box({0.35f, 0.35f, 0.9f}), place({0, 0.55f, 0}), fur);
    m.append(Mesh::box({0.3f, 0.3f, 0.35f}), place({0, 0.8f, 0.55f}), fur);
    for (float x : {-0.12f, 0.12f})
      for (float z : {0.35f, -0.35f}) m.append(Mesh::box({0.1f, 0.4f, 0.1f}), place({x, 0.2f, z}), fur);
    m.append(Mesh::box({0.06f, 0.06f, 0.35f}), place({0, 0.7f, -0.6f}, glm::vec3(1), {-30, 0, 0}), fur);
    return m;
  }
  if (name == "tree") {
    m.append(faceted(cone(0.28f, 0.18f, 2.2f, 7)), place({0, 1.1f, 0}), pal::bark);
    m.append(faceted(Mesh::sphere(1.35f, 7, 5)), place({0, 2.9f, 0}), pal::leaf);
    m.append(faceted(Mesh::sphere(0.9f, 6, 4)), place({0.55f, 3.7f, 0.3f}), pal::leafDark);
    return m;
  }
  if (name == "pine") {
    m.append(faceted(cone(0.22f, 0.15f, 1.6f, 6)), place({0, 0.8f, 0}), pal::bark);
    m.append(cone(1.6f, 0, 2.4f, 7), place({0, 2.4f, 0}), pal::leafDark);
    m.append(cone(1.2f, 0, 2.0f, 7), place({0, 3.5f, 0}), pal::leafDark);
    m.append(cone(0.8f, 0, 1.6f, 7), place({0, 4.5f, 0}), pal::leaf);
    return m;
  }
  if (name == "house") {
    m.append(Mesh::box({6, 3.5f, 5}), place({0, 1.75f, 0}), pal::wall);
    m.append(gable(6.6f, 1.9f, 5.6f), place({0, 3.5f, 0}, glm::vec3(1), {0, 90, 0}), pal::roof);
    m.append(Mesh::box({1.0f, 2.0f, 0.1f}), place({0, 1.0f, 2.5f}), pal::woodDark);
    for (float x : {-1.9f, 1.9f}) {
      m.append(Mesh::box({1.0f, 0.9f, 0.08f}), place({x, 1.9f, 2.5f}), pal::glass);
      m.append(Mesh::box({1.2f, 0.12f, 0.1f}), place({x, 1.4f, 2.52f}), pal::trim);
    }
    m.append(Mesh::box({0.5f, 1.4f, 0.5f}), place({1.6f, 4.6f, -1.0f}),
             pal::roof * glm::vec4(0.8f, 0.8f, 0.8f, 1));
    return m;
  }
  if (name == "barn") {
    // 12 x 10 m, doors at -Z (the yard side), 7 m to the eaves.
    m.append(Mesh::box({12, 7, 10}), place({0, 3.5f, 0}), pal::barnRed);
    m.append(gable(12.8f, 3.2f, 10.8f), place({0, 7, 0}, glm::vec3(1), {0, 90, 0}), pal::iron);
    m.append(Mesh::box({5.0f, 5.0f, 0.1f}), place({0, 2.5f, -5.02f}), pal::trim);
    m.append(Mesh::box({4.4f, 4.6f, 0.1f}), place({0, 2.3f, -5.06f}),
             pal::barnRed * glm::vec4(0.85f, 0.85f, 0.85f, 1));
    m.append(Mesh::box({6.2f, 0.3f, 0.1f}), place({0, 2.3f, -5.1f}, glm::vec3(1), {0, 0, 43}), pal::trim);
    m.append(Mesh::box({6.2f, 0.3f, 0.1f}), place({0, 2.3f, -5.1f}, glm::vec3(1), {0, 0, -43}), pal::trim);
    m.append(Mesh::box({1.6f, 1.4f, 0.1f}), place({0, 8.4f, -5.05f}), pal::trim);
    for (float x : {-6.02f, 6.02f})
      m.append(Mesh::box({0.1f, 7.0f, 0.25f}), place({x, 3.5f, -4.9f}), pal::trim);
    return m;
  }
  if (name == "silo") {
    m.append(faceted(Mesh::cylinder(2.5f, 10.0f, 12)), place({0, 5, 0}), pal::steel);
    for (float y : {2.5f, 5.0f, 7.5f})
      m.append(faceted(Mesh::cylinder(2.56f, 0.15f, 12)), place({0, y, 0}), pal::iron);
    m.append(faceted(cone(2.6f, 0.3f, 1.6f, 12)), place({0, 10.8f, 0}), pal::roof);
    return m;
  }
  if (name == "roof") {
    // A gable roof of one unit each way around its middle, the ridge along Z: the object's scale
    // fits it on a building's walls (the town's roofs).
    m.append(gable(1.0f, 1.0f, 1.0f), place({0, -0.5f, 0}), pal::roof);
    m.append(Mesh::box({1.0f, 0.04f, 1.0f}), place({0, -0.5f, 0}), pal::trim);
    return m;
  }
  if (name == "shop") {
    // A town shop, 8 x 6 m, the front at +Z with a striped awning.
    m.append(Mesh::box({8, 4.5f, 6}), place({0, 2.25f, 0}), pal::wall);
    m.append(Mesh::box({8.4f, 0.5f, 6.4f}), place({0, 4.75f, 0}), pal::woodDark);
    m.append(Mesh::box({1.4f, 2.4f, 0.1f}), place({0, 1.2f, 3.0f}), pal::woodDark);
    for (float x : {-2.6f, 2.6f})
      m.append(Mesh::box({2.0f, 1.5f, 0.08f}), place({x, 1.8f, 3.0f}), pal::glass);
    for (int i = 0; i < 8; ++i)
      m.append(Mesh::box({1.0f, 0.08f, 1.6f}),
               place({-3.5f + float(i), 3.3f, 3.7f}, glm::vec3(1), {20, 0, 0}),
               i % 2 ? pal::trim : pal::tractorRed);
    return m;
  }
  if (name == "fence") {
    // One 3 m section along X: two posts and two rails.
    for (float x : {-1.5f, 1.5f})
      m.append(Mesh::box({0.14f, 1.2f, 0.14f}), place({x, 0.6f, 0}), pal::woodDark);
    for (float y : {0.45f, 0.9f}) m.append(Mesh::box({3.1f, 0.12f, 0.06f}), place({0, y, 0}), pal::wood);
    return m;
  }
  if (name == "haybale") {
    // A square bale of one unit each way around its middle, with two strings: the object's scale
    // gives its size, as the unit box it stands in for (1.6 x 1.2 x 1.2 m in the farm yard).
    m.append(Mesh::box({1.0f, 1.0f, 1.0f}), place({0, 0, 0}), pal::hay);
    for (float x : {-0.25f, 0.25f}) m.append(Mesh::box({0.03f, 1.02f, 1.02f}), place({x, 0, 0}), pal::wood);
    return m;
  }
  if (name == "roundbale") {
    m.append(roundX(0.75f, 1.2f, 12), place({0, 0.75f, 0}), pal::hay);
    return m;
  }
  if (name == "crate") {
    m.append(Mesh::box({0.9f, 0.9f, 0.9f}), place({0, 0.45f, 0}), pal::wood);
    for (float y : {0.06f, 0.84f})
      for (float z : {-0.46f, 0.46f})
        m.append(Mesh::box({0.94f, 0.1f, 0.04f}), place({0, y, z}), pal::woodDark);
    m.append(Mesh::box({0.94f, 0.1f, 0.04f}), place({0, 0.45f, 0.46f}, glm::vec3(1), {0, 0, 45}),
             pal::woodDark);
    return m;
  }
  if (name == "sign") {
    m.append(Mesh::box({0.12f, 2.0f, 0.12f}), place({0, 1.0f, 0}), pal::woodDark);
    m.append(Mesh::box({1.6f, 0.8f, 0.08f}), place({0, 1.9f, 0.08f}), pal::trim);
    m.append(Mesh::box({1.7f, 0.9f, 0.06f}), place({0, 1.9f, 0.04f}), pal::wood);
    return m;
  }
  if (name == "barrel") {
    m.append(faceted(Mesh::cylinder(0.35f, 0.95f, 10)), place({0, 0.475f, 0}), pal::toolBlue);
    for (float y : {0.2f, 0.75f})
      m.append(faceted(Mesh::cylinder(0.36f, 0.05f, 10)), place({0, y, 0}), pal::iron);
    return m;
  }
  if (name == "coin") {
    m.append(Mesh::cylinder(0.5f, 0.1f, 24), place({0, 0, 0}, glm::vec3(1), {90, 0, 0}), pal::gold);
    return m;
  }
  for (const char* tool : {"cultivator", "seeddrill", "watertanker", "sprayer", "harvester", "rotavator"})
    if (name == tool) return toolModel(name);
  return cityModel(name, known);
}

// The models made of named parts; empty for a one-piece model.
Parts buildParts(std::string_view name) {
  if (name == "tractor")
    return tractor(TractorKind::Farm, {0.95f, 0.4f, 1.4f, 0.5f, 0.95f, 0.75f, -0.8f, 0.85f});
  if (name == "heavytractor")
    return tractor(TractorKind::Heavy, {1.0925f, 0.46f, 1.61f, 0.575f, 1.0925f, 0.8625f, -0.92f, 0.9775f});
  if (name == "vintagetractor")
    return tractor(TractorKind::Vintage, {0.9025f, 0.38f, 1.33f, 0.475f, 0.9025f, 0.7125f, -0.76f, 0.8075f});
  if (name == "character") return farmer();
  if (name == "trailer") return trailer();
  if (name == "bike") return bike();
  return cityParts(name);
}

// The test model: a root node moved up, a child node turned a quarter about Y holding a textured
// square, and a box whose vertex colours run from red to blue.
struct Cart {
  Mesh deck, box;
  std::vector<uint8_t> picture;  // 2 x 2 RGBA
};

Cart cart() {
  Cart c;
  c.deck = Mesh::plane(2.0f, 1);
  c.deck.parts.push_back({0, uint32_t(c.deck.indices.size()), {1, 1, 1, 1}, nullptr});
  c.box = Mesh::box({0.5f, 0.5f, 0.5f});
  for (std::size_t i = 0; i < c.box.colors.size(); ++i)
    c.box.colors[i] = c.box.positions[i].x > 0 ? glm::vec4(1, 0, 0, 1) : glm::vec4(0, 0, 1, 1);
  c.box.parts.push_back({0, uint32_t(c.box.indices.size()), {0.5f, 0.5f, 0.5f, 1}, nullptr});
  c.picture = {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255};
  return c;
}

// ---- writing ------------------------------------------------------------------------------------

class Writer {
 public:
  tinygltf::Model model;

  Writer() {
    model.asset.version = "2.0";
    model.asset.generator = "fieldtown gen_models";
    model.buffers.emplace_back();
    model.scenes.emplace_back();
    model.defaultScene = 0;
  }

  // Adds a glTF mesh holding every part of `m` as a primitive; returns its index.
  int mesh(const Mesh& m, const std::string& name, bool vertexColours, int texture = -1) {
    tinygltf::Mesh out;
    out.name = name;
    for (const ft::MeshPart& part : m.parts) {
      uint32_t lo = UINT32_MAX, hi = 0;
      for (uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; ++i) {
        lo = std::min(lo, m.indices[i]);
        hi = std::max(hi, m.indices[i]);
      }
      tinygltf::Primitive p;
      p.mode = TINYGLTF_MODE_TRIANGLES;
      std::vector<float> pos, nrm, uv, col;
      glm::vec3 mn(1e30f), mx(-1e30f);
      for (uint32_t v = lo; v <= hi; ++v) {
        // The engine's +X is glTF's -X.
        glm::vec3 q = m.positions[v] * glm::vec3(-1, 1, 1), n = m.normals[v] * glm::vec3(-1, 1, 1);
        pos.insert(pos.end(), {q.x, q.y, q.z});
        nrm.insert(nrm.end(), {n.x, n.y, n.z});
        uv.insert(uv.end(), {m.uvs[v].x, m.uvs[v].y});
        const glm::vec4 c = toLinear(m.colors[v]);
        col.insert(col.end(), {c.x, c.y, c.z, c.w});
        mn = glm::min(mn, q);
        mx = glm::max(mx, q);
      }
      p.attributes["POSITION"] = floats(pos, TINYGLTF_TYPE_VEC3, {mn.x, mn.y, mn.z}, {mx.x, mx.y, mx.z});
      p.attributes["NORMAL"] = floats(nrm, TINYGLTF_TYPE_VEC3);
      p.attributes["TEXCOORD_0"] = floats(uv, TINYGLTF_TYPE_VEC2);
      if (vertexColours) p.attributes["COLOR_0"] = floats(col, TINYGLTF_TYPE_VEC4);
      // Mirroring turns the winding around: swap two corners of every triangle back.
      std::vector<uint32_t> idx;
      for (uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; i += 3)
        idx.insert(idx.end(), {m.indices[i] - lo, m.indices[i + 2] - lo, m.indices[i + 1] - lo});
      p.indices = indices(idx);
      p.material = material(part.color, texture);
      out.primitives.push_back(std::move(p));
    }
    model.meshes.push_back(std::move(out));
    return int(model.meshes.size()) - 1;
  }

  int node(const std::string& name, int mesh, std::vector<double> translation = {},
           std::vector<double> rotation = {}) {
    tinygltf::Node n;
    n.name = name;
    n.mesh = mesh;
    n.translation = std::move(translation);
    n.rotation = std::move(rotation);
    model.nodes.push_back(std::move(n));
    return int(model.nodes.size()) - 1;
  }

  // An RGBA picture stored as a PNG inside the binary buffer; returns the texture index.
  int texture(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<unsigned char> png;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
          auto* out = static_cast<std::vector<unsigned char>*>(ctx);
          out->insert(out->end(), static_cast<unsigned char*>(data),
                      static_cast<unsigned char*>(data) + size);
        },
        &png, width, height, 4, rgba.data(), width * 4);
    tinygltf::Image img;
    img.name = name;
    img.mimeType = "image/png";
    img.bufferView = view(png.data(), png.size(), 0);
    model.images.push_back(std::move(img));
    tinygltf::Sampler s;
    s.magFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
    s.minFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
    model.samplers.push_back(s);
    tinygltf::Texture t;
    t.source = int(model.images.size()) - 1;
    t.sampler = int(model.samplers.size()) - 1;
    model.textures.push_back(t);
    return int(model.textures.size()) - 1;
  }

  bool write(const std::filesystem::path& file) {
    tinygltf::TinyGLTF gltf;
    return gltf.WriteGltfSceneToFile(&model, file.string(), true, true, false, true);
  }

 private:
  int view(const void* data, std::size_t bytes, int target) {
    auto& buf = model.buffers[0].data;
    while (buf.size() % 4) buf.push_back(0);
    tinygltf::BufferView v;
    v.buffer = 0;
    v.byteOffset = buf.size();
    v.byteLength = bytes;
    v.target = target;
    buf.insert(buf.end(), static_cast<const unsigned char*>(data),
               static_cast<const unsigned char*>(data) + bytes);
    model.bufferViews.push_back(v);
    return int(model.bufferViews.size()) - 1;
  }

  int floats(const std::vector<float>& values, int type, std::vector<double> mn = {},
             std::vector<double> mx = {}) {
    tinygltf::Accessor a;
    a.bufferView = view(values.data(), values.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
    a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    a.type = type;
    a.count = values.size() / std::size_t(tinygltf::GetNumComponentsInType(uint32_t(type)));
    a.minValues = std::move(mn);
    a.maxValues = std::move(mx);
    model.accessors.push_back(std::move(a));
    return int(model.accessors.size()) - 1;
  }

  int indices(const std::vector<uint32_t>& idx) {
    uint32_t hi = idx.empty() ? 0 : *std::max_element(idx.begin(), idx.end());
    tinygltf::Accessor a;
    if (hi < 65536) {
      std::vector<uint16_t> small(idx.begin(), idx.end());
      a.bufferView = view(small.data(), small.size() * 2, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
      a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    } else {
      a.bufferView = view(idx.data(), idx.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
      a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    }
    a.type = TINYGLTF_TYPE_SCALAR;
    a.count = idx.size();
    model.accessors.push_back(std::move(a));
    return int(model.accessors.size()) - 1;
  }

  // One material per colour (and texture).
  int material(glm::vec4 shown, int texture) {
    const glm::vec4 c = toLinear(shown);
    auto key = std::make_pair(std::vector<double>{c.x, c.y, c.z, c.w}, texture);
    if (auto it = materials_.find(key); it != materials_.end()) return it->second;
    tinygltf::Material m;
    m.name = "colour" + std::to_string(model.materials.size());
    m.pbrMetallicRoughness.baseColorFactor = key.first;
    m.pbrMetallicRoughness.metallicFactor = 0.0;
    m.pbrMetallicRoughness.roughnessFactor = 1.0;
    if (texture >= 0) m.pbrMetallicRoughness.baseColorTexture.index = texture;
    model.materials.push_back(std::move(m));
    materials_[key] = int(model.materials.size()) - 1;
    return materials_[key];
  }

  std::map<std::pair<std::vector<double>, int>, int> materials_;
};

const std::vector<std::string> kModels = {
    "car",     "taxi",      "truck",     "bus",       "tractor",    "heavytractor", "vintagetractor",
    "trailer", "tank",      "bike",      "character", "dog",        "tree",         "pine",
    "house",   "barn",      "silo",      "shop",      "fence",      "haybale",      "roundbale",
    "crate",   "sign",      "barrel",    "coin",      "cultivator", "seeddrill",    "watertanker",
    "sprayer", "harvester", "rotavator", "cart"};

bool writeModel(const std::string& name, const std::filesystem::path& file) {
  Writer w;
  if (name == "cart") {
    Cart c = cart();
    int deck = w.node("Deck", w.mesh(c.deck, "deck", false, w.texture("boards", 2, 2, c.picture)), {},
                      {0, 0.7071067811865476, 0, 0.7071067811865476});
    int box = w.node("Crate", w.mesh(c.box, "crate", true), {0.5, 0.25, 0});
    int root = w.node("Cart", -1, {0, 1, 0});
    w.model.nodes[std::size_t(root)].children = {deck, box};
    w.model.scenes[0].nodes = {root};
  } else if (Parts parts = buildParts(name); !parts.empty()) {
    std::vector<int> children;
    for (auto& p : parts)
      children.push_back(w.node(p.name, w.mesh(p.model.mesh, name + "_" + p.name, false),
                                {-double(p.at.x), double(p.at.y), double(p.at.z)}));
    int root = w.node(name, -1);
    w.model.nodes[std::size_t(root)].children = children;
    w.model.scenes[0].nodes = {root};
  } else {
    bool known = false;
    Model m = buildModel(name, known);
    if (!known) {
      std::cerr << "gen_models: no model '" << name << "'\n";
      return false;
    }
    w.model.scenes[0].nodes = {w.node(name, w.mesh(m.mesh, name, false))};
  }
  if (!w.write(file)) {
    std::cerr << "gen_models: cannot write " << file.string() << "\n";
    return false;
  }
  return true;
}

}  // namespace

// The triangles of each part of `name` and of the whole, for the render budget.
bool printCounts(const std::string& name) {
  auto tris = [](const Mesh& m) { return m.indices.size() / 3; };
  if (Parts parts = buildParts(name); !parts.empty()) {
    std::size_t total = 0;
    std::cout << name << ":";
    for (auto& p : parts) {
      std::cout << " " << p.name << " " << tris(p.model.mesh);
      total += tris(p.model.mesh);
    }
    std::cout << " = " << total << "\n";
    return true;
  }
  bool known = false;
  Model m = buildModel(name, known);
  if (known) std::cout << name << ": " << tris(m.mesh) << "\n";
  return known;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: gen_models OUTPUT_FOLDER [NAME...]\n       gen_models --counts [NAME...]\n";
    return 2;
  }
  if (std::string(argv[1]) == "--counts") {
    std::vector<std::string> names(argv + 2, argv + argc);
    if (names.empty()) {
      names.assign(kModels.begin(), kModels.end() - 1);
      names.insert(names.end(), kCityModels.begin(), kCityModels.end());
    }
    for (auto& n : names)
      if (!printCounts(n)) {
        std::cerr << "gen_models: no model '" << n << "'\n";
        return 1;
      }
    return 0;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::vector<std::string> names(argv + 2, argv + argc);
  if (names.empty()) {  // the game's models
    names.assign(kModels.begin(), kModels.end() - 1);
    names.insert(names.end(), kCityModels.begin(), kCityModels.end());
  }
  for (auto& n : names)
    if (!writeModel(n, dir / (n + ".glb"))) return 1;
  return 0;
}
