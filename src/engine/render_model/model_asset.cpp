// The "model" asset kind: glTF 2.0 binary files (.glb) read with tinygltf into a Mesh with parts.
//
// The file's node tree is flattened into one mesh: every primitive becomes a part, in the order the
// nodes are met (depth first, children in order) and the primitives are listed, and neighbouring
// parts with the same material are merged. Only CPU-side data is made, so headless runs load models
// as the window build does.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

#include <tiny_gltf.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/pack.h"
#include "platform/render.h"

namespace ft {

namespace {

// Turns one parsed file into one Mesh: read() picks the starting nodes, node() walks the tree and
// multiplies the transforms, meshOf() and primitive() append vertices, indices and parts to out_.
// Any error throws with the file's name, and the half-built mesh goes with the reader. An instance
// serves one read(), since out_ and visited_ are not reset.
class GlbReader {
 public:
  GlbReader(const tinygltf::Model& m, std::string file, std::string name) : m_(m), file_(std::move(file)) {
    out_ = std::make_shared<Mesh>();
    out_->name = std::move(name);
  }

  // With a name, reads the first node that bears it and what hangs below it; without one, reads
  // the whole scene. Either way a result without triangles is an error.
  std::shared_ptr<Mesh> read(const std::string& only) {
    if (!only.empty()) {
      for (std::size_t i = 0; i < m_.nodes.size(); ++i)
        if (m_.nodes[i].name == only) {
          // The node's children placed in its own axes; its own mesh at the origin.
          const tinygltf::Node& n = m_.nodes[i];
          // The starting node is marked here because it does not pass through node(); a child list
          // that leads back to it is then caught.
          visited_.assign(m_.nodes.size(), false);
          visited_[i] = true;
          meshOf(n, glm::dmat4(1.0));
          for (int c : n.children) node(c, glm::dmat4(1.0), 1);
          if (out_->indices.empty()) fail("no triangles under the node '" + only + "'");
          return out_;
        }
      // The error lists the names that do exist, so that a misspelt one can be put right from the
      // message.
      std::string names;
      for (auto& n : m_.nodes)
        if (!n.name.empty()) names += (names.empty() ? "" : ", ") + n.name;
      fail("no node named '" + only + "' (the nodes are: " + (names.empty() ? "none named" : names) + ")");
    }
    std::vector<int> roots;
    if (!m_.scenes.empty()) {
      // A negative defaultScene means the file names none, and the first scene is taken.
      int s = m_.defaultScene >= 0 ? m_.defaultScene : 0;
      if (s >= int(m_.scenes.size())) fail("the default scene " + std::to_string(s) + " does not exist");
      roots = m_.scenes[std::size_t(s)].nodes;
    } else {
      // No scene: every node that is nobody's child.
      std::vector<bool> child(m_.nodes.size(), false);
      // Child indices out of range are passed over here; node() reports them when it visits the
      // parent.
      for (auto& n : m_.nodes)
        for (int c : n.children)
          if (c >= 0 && c < int(child.size())) child[std::size_t(c)] = true;
      for (std::size_t i = 0; i < m_.nodes.size(); ++i)
        if (!child[i]) roots.push_back(int(i));
    }
    for (int r : roots) node(r, glm::dmat4(1.0), 0);
    if (out_->indices.empty()) fail("no triangles in the model's scene");
    return out_;
  }

 private:
  [[noreturn]] void fail(const std::string& why) const { throw std::runtime_error(file_ + ": " + why); }

  // Adds a node and its subtree, with parent as the product of all transforms above it. Each node
  // may be visited once, which also ends a cycle; the depth limit bounds the recursion on a very
  // long chain.
  void node(int index, const glm::dmat4& parent, int depth) {
    if (index < 0 || index >= int(m_.nodes.size())) fail("node " + std::to_string(index) + " does not exist");
    // Sizes the marks on the first visit of a whole-scene read; after a named start they already
    // have their full size.
    if (visited_.size() < m_.nodes.size()) visited_.resize(m_.nodes.size(), false);
    if (visited_[std::size_t(index)] || depth > 256)
      fail("node " + std::to_string(index) + " is reached twice (glTF nodes form trees)");
    visited_[std::size_t(index)] = true;
    const tinygltf::Node& n = m_.nodes[std::size_t(index)];
    glm::dmat4 local(1.0);
    if (n.matrix.size() == 16) {
      local = glm::make_mat4(n.matrix.data());  // column-major, as glTF stores it
    } else {
      // Built as translation * rotation * scale, so a point is scaled first, then turned, then
      // moved. A field that is absent leaves its step out.
      if (n.translation.size() == 3) local = glm::translate(local, glm::make_vec3(n.translation.data()));
      if (n.rotation.size() == 4)
        local *= glm::mat4_cast(glm::dquat(n.rotation[3], n.rotation[0], n.rotation[1], n.rotation[2]));
      if (n.scale.size() == 3) local = glm::scale(local, glm::make_vec3(n.scale.data()));
    }
    // Matrices stay in double precision down the tree; only the finished positions and normals are
    // rounded to float.
    glm::dmat4 world = parent * local;
    meshOf(n, world);
    for (int c : n.children) node(c, world, depth + 1);
  }

  // A node without a mesh only carries a transform. A mesh named by two nodes is added twice, once
  // in each place.
  void meshOf(const tinygltf::Node& n, const glm::dmat4& world) {
    if (n.mesh >= 0) {
      if (n.mesh >= int(m_.meshes.size()))
        fail("node '" + n.name + "' names the missing mesh " + std::to_string(n.mesh));
      const tinygltf::Mesh& mesh = m_.meshes[std::size_t(n.mesh)];
      for (std::size_t p = 0; p < mesh.primitives.size(); ++p)
        primitive(mesh.primitives[p], world, "mesh '" + mesh.name + "' primitive " + std::to_string(p));
    }
  }

  // The bytes of one element of an accessor, checked against the buffer's end.
  struct View {
    // Points into the model's own buffer, so a View must not outlive the model.
    const unsigned char* data = nullptr;
    // Bytes from one element to the next, which may be more than the element's size: positions
    // interleaved with normals, both as three floats, have a stride of 24 for elements of 12.
    std::size_t stride = 0;
    std::size_t count = 0;
    int componentType = 0;
    int components = 0;
    bool normalized = false;
  };

  // Follows accessor, buffer view and buffer, checking each index before it is used, and returns
  // only if every element lies inside the buffer. component() and the index loop rely on this and
  // check no bounds themselves.
  View view(int accessorIndex, const std::string& what) const {
    if (accessorIndex < 0 || accessorIndex >= int(m_.accessors.size()))
      fail(what + ": accessor " + std::to_string(accessorIndex) + " does not exist");
    const tinygltf::Accessor& a = m_.accessors[std::size_t(accessorIndex)];
    if (a.sparse.isSparse) fail(what + ": sparse accessors are not supported");
    if (a.bufferView < 0 || a.bufferView >= int(m_.bufferViews.size()))
      fail(what + ": the accessor has no data");
    const tinygltf::BufferView& bv = m_.bufferViews[std::size_t(a.bufferView)];
    if (bv.buffer < 0 || bv.buffer >= int(m_.buffers.size()))
      fail(what + ": the buffer view names no buffer");
    const tinygltf::Buffer& buf = m_.buffers[std::size_t(bv.buffer)];
    View v;
    v.componentType = a.componentType;
    v.components = tinygltf::GetNumComponentsInType(uint32_t(a.type));
    int componentSize = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
    if (v.components <= 0 || componentSize <= 0) fail(what + ": unknown accessor type");
    std::size_t elementSize = std::size_t(v.components) * std::size_t(componentSize);
    // A byteStride of 0 means the elements are packed with no gap.
    v.stride = bv.byteStride ? bv.byteStride : elementSize;
    v.count = a.count;
    v.normalized = a.normalized;
    // Each bound first on its own, so that the sums below cannot wrap around.
    if (v.count > buf.data.size() || v.stride > 4096 || bv.byteOffset > buf.data.size() ||
        a.byteOffset > buf.data.size() || bv.byteLength > buf.data.size())
      fail(what + ": the data runs past the end of its buffer");
    std::size_t start = bv.byteOffset + a.byteOffset;
    // The last element needs its own size, not a full stride: 3 elements of 12 bytes with stride
    // 24 from byte 100 need 100 + 48 + 12 = 160 bytes. With no elements only the start must lie
    // inside.
    std::size_t need = v.count ? start + v.stride * (v.count - 1) + elementSize : start;
    if (v.stride < elementSize || need > bv.byteOffset + bv.byteLength || need > buf.data.size())
      fail(what + ": the data runs past the end of its buffer");
    v.data = buf.data.data() + start;
    return v;
  }

  // Reads component `c` of element `i` as a float (normalised integers scaled to 0..1).
  static float component(const View& v, std::size_t i, int c) {
    const unsigned char* p = v.data + v.stride * i;
    switch (v.componentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        // Copied with memcpy because the offsets may leave p at an address not aligned for a
        // float; the shorts below are read the same way.
        float f;
        std::memcpy(&f, p + 4 * c, 4);
        return f;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        // A byte of 255 reads as 1.0 when normalised and as 255.0 when not.
        return float(p[c]) / (v.normalized ? 255.0f : 1.0f);
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t u;
        std::memcpy(&u, p + 2 * c, 2);
        return float(u) / (v.normalized ? 65535.0f : 1.0f);
      }
      default:
        // Not reached for vertex data, since requireFloat() has refused other component types
        // before any element is read.
        return 0.0f;
    }
  }

  // Floats always pass the type check. With integersToo, normalised unsigned bytes and shorts pass
  // as well, and three components are accepted where four are asked for, which lets colours come
  // without alpha.
  void requireFloat(const View& v, int components, const std::string& what, bool integersToo = false) const {
    bool ok = v.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
              (integersToo && v.normalized &&
               (v.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                v.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT));
    if (!ok || (v.components != components && !(components == 4 && v.components == 3 && integersToo)))
      fail(what + ": unsupported component type or size");
  }

  // Returns the accessor's index, or -1 for an attribute the primitive does not have.
  int attribute(const tinygltf::Primitive& p, const char* name) const {
    auto it = p.attributes.find(name);
    return it == p.attributes.end() ? -1 : it->second;
  }

  // Appends one primitive, moved into the engine's axes. Each vertex array must grow by exactly n
  // entries, given or filled in, because a single index addresses them all; the indices and the
  // part come after the vertices.
  void primitive(const tinygltf::Primitive& p, const glm::dmat4& world, const std::string& what) {
    // A mode of -1 is one left unset and is read as triangles, glTF's default.
    if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES)
      fail(what + ": only triangle lists are supported (mode " + std::to_string(p.mode) + ")");
    int posIndex = attribute(p, "POSITION");
    if (posIndex < 0) fail(what + ": no POSITION attribute");
    View pos = view(posIndex, what + " POSITION");
    requireFloat(pos, 3, what + " POSITION");
    const std::size_t n = pos.count;
    // Taken before any vertex is added: the file's indices count from 0 within each primitive and
    // are moved up by this much.
    const uint32_t base = uint32_t(out_->positions.size());

    // glTF's right-handed axes to the engine's: mirror X (which also turns the winding around).
    const glm::dmat4 mirror = glm::scale(glm::dmat4(1.0), glm::dvec3(-1, 1, 1));
    const glm::dmat4 toEngine = mirror * world;
    // Made from the mirrored matrix, so normals end up in the same axes as the positions.
    const glm::dmat3 normalMat = glm::transpose(glm::inverse(glm::dmat3(toEngine)));
    // The mirror alone has determinant -1, so an ordinary node flips. A node that itself mirrors,
    // say with scale (-1, 1, 1), brings it back to positive, and its triangles keep their order.
    const bool flip = glm::determinant(glm::dmat3(toEngine)) < 0;

    for (std::size_t i = 0; i < n; ++i) {
      glm::dvec4 v(component(pos, i, 0), component(pos, i, 1), component(pos, i, 2), 1.0);
      out_->positions.push_back(glm::vec3(toEngine * v));
    }
    bool haveNormals = false;
    if (int ni = attribute(p, "NORMAL"); ni >= 0) {
      View nv = view(ni, what + " NORMAL");
      requireFloat(nv, 3, what + " NORMAL");
      if (nv.count != n)
        fail(what + ": NORMAL has " + std::to_string(nv.count) + " entries for " + std::to_string(n) +
             " positions");
      for (std::size_t i = 0; i < n; ++i) {
        glm::dvec3 d = normalMat * glm::dvec3(component(nv, i, 0), component(nv, i, 1), component(nv, i, 2));
        // Unit normals moved by a rigid transform stay as they are (no rounding from renormalising).
        double len = glm::length(d);
        // A normal of no length has no direction to keep and becomes straight up.
        if (std::abs(len - 1.0) > 1e-6) d = len > 0 ? d / len : glm::dvec3(0, 1, 0);
        out_->normals.push_back(glm::vec3(d));
      }
      haveNormals = true;
    } else {
      // The zeros are the start of the sums made in the triangle loop. resize leaves the normals
      // of earlier primitives alone and fills only the new ones.
      out_->normals.resize(out_->positions.size(), glm::vec3(0));
    }
    if (int ti = attribute(p, "TEXCOORD_0"); ti >= 0) {
      View tv = view(ti, what + " TEXCOORD_0");
      requireFloat(tv, 2, what + " TEXCOORD_0", true);
      if (tv.count != n)
        fail(what + ": TEXCOORD_0 has " + std::to_string(tv.count) + " entries for " + std::to_string(n) +
             " positions");
      for (std::size_t i = 0; i < n; ++i) out_->uvs.push_back({component(tv, i, 0), component(tv, i, 1)});
    } else {
      out_->uvs.resize(out_->positions.size(), glm::vec2(0));
    }
    if (int ci = attribute(p, "COLOR_0"); ci >= 0) {
      View cv = view(ci, what + " COLOR_0");
      requireFloat(cv, 4, what + " COLOR_0", true);
      if (cv.components != 3 && cv.components != 4)
        fail(what + " COLOR_0: expected three or four components");
      if (cv.count != n)
        fail(what + ": COLOR_0 has " + std::to_string(cv.count) + " entries for " + std::to_string(n) +
             " positions");
      for (std::size_t i = 0; i < n; ++i)
        out_->colors.push_back({component(cv, i, 0), component(cv, i, 1), component(cv, i, 2),
                                cv.components == 4 ? component(cv, i, 3) : 1.0f});
    } else {
      // Without colours the vertices are white.
      out_->colors.resize(out_->positions.size(), glm::vec4(1));
    }

    // Indices (a primitive without them lists its vertices in order).
    std::vector<uint32_t> idx;
    // Index values are widened to 32 bits whatever their stored size.
    if (p.indices >= 0) {
      View iv = view(p.indices, what + " indices");
      if (iv.components != 1) fail(what + " indices: expected scalars");
      idx.resize(iv.count);
      for (std::size_t i = 0; i < iv.count; ++i) {
        const unsigned char* q = iv.data + iv.stride * i;
        switch (iv.componentType) {
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            idx[i] = q[0];
            break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t u;
            std::memcpy(&u, q, 2);
            idx[i] = u;
            break;
          }
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            std::memcpy(&idx[i], q, 4);
            break;
          default:
            fail(what + " indices: expected unsigned integers");
        }
        // Checked before base is added. Afterwards a bad index could fall on a vertex of another
        // primitive and go unnoticed.
        if (idx[i] >= n)
          fail(what + ": index " + std::to_string(idx[i]) + " is past its " + std::to_string(n) +
               " vertices");
      }
    } else {
      idx.resize(n);
      for (std::size_t i = 0; i < n; ++i) idx[i] = uint32_t(i);
    }
    if (idx.size() % 3) fail(what + ": the index count is not a multiple of three");
    const uint32_t first = uint32_t(out_->indices.size());
    for (std::size_t t = 0; t < idx.size(); t += 3) {
      uint32_t a = base + idx[t], b = base + idx[t + 1], c = base + idx[t + 2];
      // With base 24, the triangle 0, 1, 2 becomes 24, 26, 25 when flipped.
      if (flip) std::swap(b, c);
      out_->indices.insert(out_->indices.end(), {a, b, c});
      if (!haveNormals) {
        // Area-weighted face normals, summed at the vertices and normalised below.
        glm::vec3 face =
            glm::cross(out_->positions[b] - out_->positions[a], out_->positions[c] - out_->positions[a]);
        // The cross product is taken after the swap and from positions already in the engine's
        // axes, so the normal agrees with the final winding and needs no normalMat. Its length is
        // twice the triangle's area, which gives the weighting.
        for (uint32_t k : {a, b, c}) out_->normals[k] += face;
      }
    }
    if (!haveNormals)
      for (std::size_t i = base; i < out_->normals.size(); ++i) {
        float len = glm::length(out_->normals[i]);
        // A vertex that no triangle uses, or whose faces cancel out, has a zero sum and gets an
        // upward normal.
        out_->normals[i] = len > 0 ? out_->normals[i] / len : glm::vec3(0, 1, 0);
      }

    MeshPart part;
    part.firstIndex = first;
    part.indexCount = uint32_t(idx.size());
    material(p.material, part, what);
    // Compared only with the part just before, so the order of the triangles never changes: 36
    // indices followed by 24 of the same look become one part of 60.
    if (!out_->parts.empty()) {
      MeshPart& last = out_->parts.back();
      // Textures are compared by pointer. This works because texture() hands out the same object
      // each time for the same index.
      if (last.firstIndex + last.indexCount == first && last.color == part.color &&
          last.texture == part.texture) {
        last.indexCount += part.indexCount;
        return;
      }
    }
    // A primitive without triangles leaves no empty part behind.
    if (part.indexCount) out_->parts.push_back(std::move(part));
  }

  // Sets the part's colour and texture from the base colour; whatever the material does not give
  // keeps the part's initial value.
  void material(int index, MeshPart& part, const std::string& what) {
    if (index < 0) return;  // glTF's default material: white
    if (index >= int(m_.materials.size()))
      fail(what + ": material " + std::to_string(index) + " does not exist");
    const tinygltf::Material& mat = m_.materials[std::size_t(index)];
    const auto& pbr = mat.pbrMetallicRoughness;
    if (pbr.baseColorFactor.size() == 4)
      part.color = glm::vec4(float(pbr.baseColorFactor[0]), float(pbr.baseColorFactor[1]),
                             float(pbr.baseColorFactor[2]), float(pbr.baseColorFactor[3]));
    if (pbr.baseColorTexture.index >= 0) part.texture = texture(pbr.baseColorTexture.index, mat.name);
  }

  // Makes the engine's texture for a glTF texture, always as 8-bit RGBA. The result is kept by
  // index, so materials that share a texture convert it once and their parts can be merged.
  std::shared_ptr<const Texture> texture(int index, const std::string& materialName) {
    if (auto it = textures_.find(index); it != textures_.end()) return it->second;
    if (index >= int(m_.textures.size()))
      fail("material '" + materialName + "': texture " + std::to_string(index) + " does not exist");
    const tinygltf::Texture& t = m_.textures[std::size_t(index)];
    if (t.source < 0 || t.source >= int(m_.images.size()))
      fail("material '" + materialName + "': texture " + std::to_string(index) + " has no picture");
    const tinygltf::Image& img = m_.images[std::size_t(t.source)];
    // The pixel loop indexes the image without further checks, so the byte count must match width,
    // height, channels and depth exactly.
    if (img.width <= 0 || img.height <= 0 || img.component < 1 || img.component > 4 ||
        (img.bits != 8 && img.bits != 16) ||
        img.image.size() != std::size_t(img.width) * std::size_t(img.height) * std::size_t(img.component) *
                                std::size_t(img.bits / 8))
      fail("picture '" + img.name + "' could not be decoded");
    std::vector<uint8_t> rgba(std::size_t(img.width) * std::size_t(img.height) * 4);
    const std::size_t bytes = std::size_t(img.bits / 8);
    for (std::size_t px = 0; px < std::size_t(img.width) * std::size_t(img.height); ++px) {
      // Channels the picture lacks keep these values: an RGB picture comes out opaque.
      uint8_t c[4] = {0, 0, 0, 255};
      // For pixel 2, channel 1 of a 16-bit RGB picture the byte is (2 * 3 + 1) * 2 + 1 = 15; with
      // 8 bits it is 7.
      for (int k = 0; k < img.component; ++k)
        // 16-bit samples are stored little-endian by stb: keep the high byte.
        c[k] = img.image[(px * std::size_t(img.component) + std::size_t(k)) * bytes + bytes - 1];
      if (img.component <= 2) {  // grey (and alpha)
        // For grey with alpha the second channel holds the alpha, so it must be moved to c[3]
        // before the next line overwrites c[1] with the grey.
        c[3] = img.component == 2 ? c[1] : 255;
        c[1] = c[2] = c[0];
      }
      std::copy(c, c + 4, rgba.begin() + std::ptrdiff_t(px * 4));
    }
    // An unnamed picture goes by its index in the file, so that two of them in one model get
    // different names.
    auto tex = Texture::make(out_->name + "/" + (img.name.empty() ? std::to_string(t.source) : img.name),
                             img.width, img.height, std::move(rgba));
    // Without a valid sampler the texture keeps its own defaults.
    if (t.sampler >= 0 && t.sampler < int(m_.samplers.size())) {
      const tinygltf::Sampler& s = m_.samplers[std::size_t(t.sampler)];
      // Mirrored repeat counts as repeat, and on the next line a filter left unset counts as
      // smooth.
      tex->repeat = s.wrapS != TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
      tex->smooth = s.magFilter != TINYGLTF_TEXTURE_FILTER_NEAREST;
    }
    textures_[index] = tex;
    return tex;
  }

  // Borrowed: the model must live as long as the reader.
  const tinygltf::Model& m_;
  std::string file_;
  std::shared_ptr<Mesh> out_;
  std::map<int, std::shared_ptr<const Texture>> textures_;
  // Marks the nodes already reached, by node index.
  std::vector<bool> visited_;
};

}  // namespace

// Reads the whole file into memory, checks the container's header, has tinygltf parse it and lets
// GlbReader build the mesh. Each failure is thrown as a runtime_error that starts with the file's
// path.
std::shared_ptr<Mesh> Mesh::loadGlb(const std::filesystem::path& file, std::string name,
                                    const std::string& node) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) throw std::runtime_error(file.string() + ": no such file");
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  if (!in.eof() && in.fail()) throw std::runtime_error(file.string() + ": cannot read the file");
  // The container is checked here so that a cut-off file is named as such.
  auto le32 = [&](std::size_t at) {
    // Put together byte by byte, so the result does not depend on the machine's byte order. The
    // caller must first make sure that four bytes exist at this place.
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
  };
  // The header is 12 bytes: the magic word, the version at byte 4 and the total length at byte 8.
  // The size is tested first, so the reads below stay inside.
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "glTF", 4) != 0)
    throw std::runtime_error(file.string() + ": not a glTF binary file (no 'glTF' header)");
  if (le32(4) != 2)
    throw std::runtime_error(file.string() + ": glTF binary version " + std::to_string(le32(4)) +
                             ", expected 2");
  if (le32(8) != bytes.size())
    throw std::runtime_error(file.string() + ": truncated or padded: the header gives " +
                             std::to_string(le32(8)) + " bytes, the file has " +
                             std::to_string(bytes.size()));
  // The JSON chunk's length stands at byte 12 and its data starts at byte 20. The sum is made in
  // 64 bits, since a length near 2^32 would wrap around in 32.
  if (bytes.size() < 20 || uint64_t(le32(12)) + 20 > bytes.size())
    throw std::runtime_error(file.string() + ": the JSON chunk runs past the end of the file");

  // A model is one self-contained file: buffers and pictures it names outside itself are refused,
  // so a file cannot make the game read other files.
  tinygltf::FsCallbacks fs{};
  fs.FileExists = [](const std::string&, void*) { return false; };
  fs.ExpandFilePath = [](const std::string& path, void*) { return path; };
  // The reason goes into err, which ends up in the exception thrown when loading fails.
  fs.ReadWholeFile = [](std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err) *err += "refused to read '" + path + "': a .glb model holds all its data\n";
    return false;
  };
  fs.WriteWholeFile = [](std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
  };
  fs.user_data = nullptr;
  tinygltf::TinyGLTF loader;
  loader.SetFsCallbacks(fs);
  tinygltf::Model model;
  std::string err, warn;
  if (!loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), unsigned(bytes.size()), "")) {
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    throw std::runtime_error(file.string() + ": not a readable glTF binary (" +
                             (err.empty() ? "no reason given" : err) + ")");
  }
  // Without a name the mesh is called after its file: barrel.glb gives "barrel".
  if (name.empty()) name = file.stem().string();
  // The reader borrows model, which lives until this function returns. The mesh holds copies of
  // its vertices and pictures and does not need it afterwards.
  return GlbReader(model, file.string(), std::move(name)).read(node);
}

// Checks one "model" entry of a pack and loads the file it names. Everything wrong with the entry
// or the file comes out as a DecodeError that begins with the key at fault where there is one.
std::shared_ptr<Mesh> Mesh::fromJson(const std::string& name, const json& entry,
                                     const std::filesystem::path& packRoot) {
  if (!entry.is_object()) throw DecodeError("expected {\"file\": \"models/NAME.glb\"}");
  // Unknown keys are refused, so a slip such as "nodes" is reported instead of silently loading
  // the whole scene.
  for (auto& [key, value] : entry.items()) {
    (void)value;
    if (key != "file" && key != "node")
      throw DecodeError("unknown key '" + key + "' (a model has file and node)");
  }
  std::string node;
  if (entry.contains("node")) {
    if (!entry["node"].is_string() || entry["node"].get<std::string>().empty())
      throw DecodeError("node: expected the name of a node of the file");
    node = entry["node"].get<std::string>();
  }
  if (!entry.contains("file") || !entry["file"].is_string() || entry["file"].get<std::string>().empty())
    throw DecodeError("file: expected the path of a .glb file inside the pack");
  std::string file = entry["file"].get<std::string>();
  // Normalised before the test, so that dots in the middle count: "models/../../a.glb" becomes
  // "../a.glb" and is refused, while "models/../a.glb" becomes "a.glb" and passes.
  std::filesystem::path rel = std::filesystem::path(file).lexically_normal();
  if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory() || rel.empty() ||
      *rel.begin() == "..")
    throw DecodeError("file: '" + file + "' leaves the pack folder");
  if (rel.extension() != ".glb") throw DecodeError("file: '" + file + "' is not a glTF binary (.glb)");
  try {
    // The file is looked up below the pack's root, not in the working directory.
    return loadGlb(packRoot / rel, name, node);
  } catch (const std::runtime_error& e) {
    throw DecodeError(std::string("file: ") + e.what());
  }
}

// The variable exists for its initialiser, which registers the loader when the program's statics
// are set up. The mesh is handed over as a pointer to const void, and shared_ptr still destroys it
// as a Mesh.
[[maybe_unused]] static const bool modelKindRegistered = [] {
  registerAssetKind("model", [](const std::string& name, const json& entry, const Pack& pack) {
    return std::shared_ptr<const void>(
        std::shared_ptr<const Mesh>(Mesh::fromJson(name, entry, pack.settings.root)));
  });
  return true;
}();

}  // namespace ft
