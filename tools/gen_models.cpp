// Writes the game's models as glTF 2.0 binary files (.glb) with tinygltf:
//   gen_models OUTPUT_FOLDER [NAME...]     the named models (all of them without names)
// Models: car taxi truck bus tractor trailer tank bike character dog tree house coin, and "cart",
// a small test model with a node tree, a textured part and vertex colours.
//
// Each model is built from the engine's primitives; every placed piece becomes one primitive with
// the material of its colour (materials are shared by colour). Positions are written in glTF's
// axes, which mirror the engine's X axis, so that a loaded model is exactly the mesh built here.
// The output is the same on every run: re-run it after changing a model and commit the files
// (cmake --build --preset release --target gen_models writes the pack's and the fixtures' copies).
#include <algorithm>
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

#include "platform/object.h"
#include "platform/render.h"

namespace {

using ft::Mesh;
using ft::quatFromEuler;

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

glm::mat4 place(glm::vec3 pos, glm::vec3 scale = glm::vec3(1), glm::vec3 eulerDeg = glm::vec3(0)) {
  glm::mat4 m = glm::translate(glm::mat4(1), pos);
  m = m * glm::mat4_cast(quatFromEuler(eulerDeg));
  return glm::scale(m, scale);
}

const glm::vec4 kTyre{0.12f, 0.12f, 0.13f, 1};
const glm::vec4 kGlass{0.55f, 0.75f, 0.90f, 1};
const glm::vec4 kLamp{1.0f, 0.95f, 0.7f, 1};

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
  if (taxiSign) m.append(Mesh::box({0.6f, 0.2f, 0.3f}), place({0, 1.6f, -0.2f}), {1, 0.85f, 0.1f, 1});
  wheels(m, 0.85f, 0.38f, 1.3f, -1.3f, 0.38f, 0.3f);
  return m;
}

Model buildModel(std::string_view name, bool& known) {
  known = true;
  Model m;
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
  return m;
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
        col.insert(col.end(), {m.colors[v].x, m.colors[v].y, m.colors[v].z, m.colors[v].w});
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
  int material(glm::vec4 c, int texture) {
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

const std::vector<std::string> kModels = {"car",  "taxi",      "truck", "bus",  "tractor", "trailer", "tank",
                                          "bike", "character", "dog",   "tree", "house",   "coin",    "cart"};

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

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: gen_models OUTPUT_FOLDER [NAME...]\n";
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::vector<std::string> names(argv + 2, argv + argc);
  if (names.empty()) names.assign(kModels.begin(), kModels.end() - 1);  // the game's models
  for (auto& n : names)
    if (!writeModel(n, dir / (n + ".glb"))) return 1;
  return 0;
}
