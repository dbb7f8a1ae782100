/*
 * Draws the world's meshes, sky, debug lines and billboards for the cameras of a frame. draw first
 * has collect turn the mesh renderers into items_, uploading new or changed meshes on the way;
 * then drawShadows fills the sun's depth map, and drawCamera culls, sorts and draws the same items
 * for one camera after another. Both passes go through batch, which packs neighbouring items with
 * equal state into instanced draws, so the sort before it decides how many calls are needed.
 * shadowsDrawn_ tells drawCamera whether the map and its matrices are valid this frame.
 */
#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/SceneShaders.h"

namespace ft::render {

namespace {

// The vertex of lines and billboards. The constructor describes these fields to flatVao_, so a
// change here needs one there.
struct FlatVertex {
  glm::vec3 pos;
  glm::vec2 uv;
  glm::vec4 col;
};

// Points with dot(n, x) + d >= 0 are on the inner side; n has unit length, so the value is a
// distance.
struct Plane {
  glm::vec3 n;
  float d;
};

// Reads the clip conditions -w <= x, y, z <= w off the matrix rows (glm indexes by column first):
// the left plane is row 3 plus row 0, the right one row 3 minus row 0. The order is left, right,
// bottom, top, near, far, and drawShadows relies on the last two places. Dividing by the normal's
// length makes d a world distance that radii can be compared with.
std::array<Plane, 6> frustumPlanes(const glm::mat4& m) {
  std::array<Plane, 6> p;
  glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
      r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  glm::vec4 v[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (int i = 0; i < 6; ++i) {
    float len = glm::length(glm::vec3(v[i]));
    p[i] = {glm::vec3(v[i]) / len, v[i].w / len};
  }
  return p;
}

// Errs towards drawing: a sphere near a corner of the frustum can pass though it lies outside,
// because the planes are tested one at a time.
bool inside(const std::array<Plane, 6>& planes, glm::vec3 centre, float radius) {
  for (auto& p : planes)
    if (glm::dot(p.n, centre) + p.d < -radius) return false;
  return true;
}

// Whether a caster's shadow can fall inside `slice`, the part of the camera's view that one cascade
// covers: its bounding sphere, swept along the sun's rays (`sunDir`, travelling) down to `floorY`, the
// lowest point of anything drawn, reaches inside every plane. The cascade's square of the map holds
// far more than the slice: casters behind the camera or off to its sides are left out.
bool shadowReaches(const std::array<Plane, 6>& slice, glm::vec3 centre, float radius, glm::vec3 sunDir,
                   float floorY) {
  constexpr float kLongest = 500.0f;  // a sun at the horizon: shadows without end, bounded
  const float down = -sunDir.y;
  // The distance along the ray until the top of the sphere is down at floorY: centre height 3,
  // radius 1, floor 0 and down 0.8 give 4 / 0.8 = 5.
  const float length = down > 0.0f ? std::min((centre.y + radius - floorY) / down, kLongest) : kLongest;
  const glm::vec3 end = centre + sunDir * std::max(length, 0.0f);
  // The distance to a plane changes evenly along the sweep, so its largest value is at one of the
  // two ends.
  for (auto& p : slice)
    if (std::max(glm::dot(p.n, centre), glm::dot(p.n, end)) + p.d < -radius) return false;
  return true;
}

// Colours are written as the screen shows them; light adds up in linear values.
glm::vec3 toLinear(glm::vec3 c) {
  // Negative input is raised to 0 first, as pow is undefined for it; 0.5 becomes about 0.218.
  return glm::pow(glm::max(c, glm::vec3(0.0f)), glm::vec3(2.2f));
}
glm::vec4 toLinear(glm::vec4 c) {
  return glm::vec4(toLinear(glm::vec3(c)), c.w);
}

constexpr GLuint kInstanceAttrib = 4;  // locations 4..10: matrix columns, colour, tiling, normal scale

// A pass handed to the driver in a few parts of about equal triangle counts. The software renderer
// rasterises on its worker threads only what has been flushed, while the drawing thread transforms
// and sets up the triangles that follow: flushed in parts, the two overlap instead of taking turns.
// (A GPU driver takes the flushes as earlier submissions of the same work.)
class PassInParts {
 public:
  PassInParts(long triangles, int parts) : total_(triangles), parts_(std::max(parts, 1)) {}
  // Called after a batch with its triangle count. For 32000 triangles in 4 parts it flushes at
  // 8000, 16000 and 24000; the last part gets no flush here. One big batch can pass several marks,
  // hence the loop, and comparing products avoids rounding the marks.
  void drew(long triangles) {
    done_ += triangles;
    while (next_ < parts_ && done_ * parts_ >= total_ * next_) {
      glFlush();
      ++next_;
    }
  }

 private:
  long total_, done_ = 0;
  int parts_, next_ = 1;
};
// Up to four parts, none under this many triangles (a flush has a cost of its own).
constexpr int kMainPassParts = 4;
constexpr long kTrianglesPerPart = 8000;

}  // namespace

SceneRenderer::SceneRenderer(gl::TextureCache& textures) : textures_(textures) {
  // The first index is the shadow kind (none, 1 sample, 4 samples), the second whether there is a
  // texture; drawCamera picks by the same indices.
  for (int i = 0; i < 3; ++i) {
    int samples = i == 2 ? 4 : i;
    for (int t = 0; t < 2; ++t)
      lit_[i][t] = std::make_unique<gl::Program>(shaders::litVertex(t), shaders::litFragment(samples, t),
                                                 "lit" + std::to_string(samples) + (t ? "t" : ""));
  }
  depth_ = std::make_unique<gl::Program>(shaders::kDepthVs, shaders::kDepthFs, "depth");
  sky_ = std::make_unique<gl::Program>(shaders::kSkyVs, shaders::kSkyFs, "sky");
  flat_ = std::make_unique<gl::Program>(shaders::kFlatVs, shaders::kFlatFs, "flat");
  glGenVertexArrays(1, &emptyVao_);
  glGenVertexArrays(1, &flatVao_);
  glGenBuffers(1, &flatVbo_);
  glGenBuffers(1, &instanceVbo_);
  glGenBuffers(1, &shadowInstanceVbo_);
  glBindVertexArray(flatVao_);
  glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), (void*)offsetof(FlatVertex, pos));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), (void*)offsetof(FlatVertex, uv));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), (void*)offsetof(FlatVertex, col));
  glBindVertexArray(0);
}

SceneRenderer::~SceneRenderer() {
  for (auto& [_, g] : meshes_) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ebo);
  }
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteVertexArrays(1, &flatVao_);
  glDeleteBuffers(1, &flatVbo_);
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteBuffers(1, &shadowInstanceVbo_);
}

// Returns the GPU copy of a mesh, refilled when its revision has changed. Entries are keyed by
// address, which a new mesh can take over from a freed one, so the owner is compared as well.
// Items keep pointers to these entries, so the container must not move them when another mesh is
// added.
SceneRenderer::GpuMesh& SceneRenderer::upload(const std::shared_ptr<const Mesh>& m) {
  GpuMesh& g = meshes_[m.get()];
  bool stale = g.owner.expired() || g.owner.lock() != m;
  if (g.vao && !stale && g.revision == m->revision) return g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
  }
  g.owner = m;
  g.revision = m->revision;
  std::size_t n = m->positions.size();
  auto [lo, hi] = m->bounds();
  g.centre = (lo + hi) * 0.5f;
  g.halfExtent = (hi - lo) * 0.5f;
  g.radius = glm::length(hi - lo) * 0.5f;
  // The parts' colours go into the vertex colours when every vertex belongs to one colour.
  std::vector<glm::vec4> partColor(n, glm::vec4(1));
  std::vector<bool> seen(n, false);
  // Baking lets parts of different colours share one draw call. It is given up when one vertex is
  // used by parts of different colours, as a vertex can hold one colour; the colours then go to
  // the ranges.
  bool bake = true;
  g.translucentPart = false;
  g.closed = m->closed();
  for (const MeshPart& p : m->parts) {
    g.translucentPart |= p.color.w < 0.999f;
    for (uint64_t k = p.firstIndex; k < uint64_t(p.firstIndex) + p.indexCount && k < m->indices.size(); ++k) {
      uint32_t v = m->indices[k];
      if (v >= n) continue;
      if (seen[v] && partColor[v] != p.color) bake = false;
      seen[v] = true;
      partColor[v] = p.color;
    }
  }
  g.ranges.clear();
  for (const MeshPart& p : m->parts) {
    if (uint64_t(p.firstIndex) + p.indexCount > m->indices.size()) continue;
    DrawRange r{p.firstIndex, p.indexCount, bake ? glm::vec4(1) : p.color, p.texture.get()};
    DrawRange* last = g.ranges.empty() ? nullptr : &g.ranges.back();
    // Parts that follow on in the index list and look alike merge: 300 indices from 0 and 60 from
    // 300 become 360 from 0. After baking the ranges are all white, so among such neighbours the
    // texture alone decides.
    if (last && last->first + last->count == r.first && last->color == r.color && last->texture == r.texture)
      last->count += r.count;
    else
      g.ranges.push_back(r);
  }
  if (m->parts.empty()) g.ranges.push_back({0, uint32_t(m->indices.size()), glm::vec4(1), nullptr});
  std::vector<float> data;
  data.reserve(n * 12);
  for (std::size_t i = 0; i < n; ++i) {
    glm::vec3 nr = i < m->normals.size() ? m->normals[i] : glm::vec3(0, 1, 0);
    glm::vec2 uv = i < m->uvs.size() ? m->uvs[i] : glm::vec2(0);
    glm::vec4 c = (i < m->colors.size() ? m->colors[i] : glm::vec4(1)) * (bake ? partColor[i] : glm::vec4(1));
    data.insert(data.end(), {m->positions[i].x, m->positions[i].y, m->positions[i].z, nr.x, nr.y, nr.z, uv.x,
                             uv.y, c.x, c.y, c.z, c.w});
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m->indices.size() * sizeof(uint32_t)), m->indices.data(),
               GL_STATIC_DRAW);
  const GLsizei stride = 12 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)0);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)(6 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, (void*)(8 * sizeof(float)));
  // Locations 4 to 10 advance once per instance. Their pointers are left to bindInstances, since
  // they differ from batch to batch.
  for (GLuint a = kInstanceAttrib; a < kInstanceAttrib + 7; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  // Drop any index validity assumptions: a bad index would read past the buffer.
  g.count = 0;
  // One index out of range rejects the whole mesh until its revision changes; collect leaves out a
  // mesh with count 0.
  for (uint32_t idx : m->indices)
    if (idx >= n) return g;  // not drawn (count 0)
  g.count = GLsizei(m->indices.size());
  return g;
}

// Frees the GPU copies of meshes that are gone. draw calls it after clearing items_, whose gpu
// pointers lead into meshes_.
void SceneRenderer::sweep() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.owner.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ebo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

// Points the bound vertex array at a batch's first instance. OpenGL 3.3 and ES 3.0 have no draw
// call with a base instance, so the start goes into the pointer offsets. The mesh's vertex array
// must be bound before the call.
void SceneRenderer::bindInstances(GLuint buffer, uint32_t firstInstance) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const GLsizei stride = sizeof(Instance);
  const std::size_t base = std::size_t(firstInstance) * sizeof(Instance);
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(
        kInstanceAttrib + c, 4, GL_FLOAT, GL_FALSE, stride,
        reinterpret_cast<const void*>(base + offsetof(Instance, model) + c * sizeof(glm::vec4)));
  glVertexAttribPointer(kInstanceAttrib + 4, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(base + offsetof(Instance, color)));
  glVertexAttribPointer(kInstanceAttrib + 5, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(base + offsetof(Instance, texST)));
  glVertexAttribPointer(kInstanceAttrib + 6, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(base + offsetof(Instance, nrmScale)));
}

// Hides the back faces of closed meshes; an open one would show holes from behind. A mirrored
// model and a mirrored view each turn the winding round, so the two cancel out: front faces are
// clockwise when exactly one holds.
void SceneRenderer::setCulling(const Batch& b, bool allowed, bool mirroredView) {
  if (allowed && b.gpu->closed) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(b.mirrored != mirroredView ? GL_CW : GL_CCW);
  } else {
    glDisable(GL_CULL_FACE);
  }
}

void SceneRenderer::collect(World& w) {
  items_.clear();
  for (MeshRenderer* r : w.findObjectsOfType<MeshRenderer>()) {
    if (!r->isActiveAndEnabled()) continue;
    MeshFilter* f = r->getComponent<MeshFilter>();
    if (!f) continue;
    auto mesh = f->mesh();
    if (!mesh || mesh->indices.empty()) continue;
    GpuMesh& g = upload(mesh);
    if (!g.count) continue;
    const Transform& t = r->transform();
    glm::vec3 s = t.lossyScale();
    glm::mat4 model =
        glm::scale(glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation()), s);
    // For the normals: the model matrix times (normal * inv2) is the rotation times normal /
    // scale, the right direction under uneven scale. A scale of 2 gives 0.25, which the matrix
    // turns into 0.5. An axis scaled to nothing gives 0 instead of a division by zero.
    glm::vec3 inv2(0.0f);
    for (int k = 0; k < 3; ++k) inv2[k] = std::abs(s[k]) > 1e-12f ? 1.0f / (s[k] * s[k]) : 0.0f;
    glm::vec3 as = glm::abs(s);
    float height = 0;  // of the world box around it
    // Each local axis adds its vertical share, whichever way it points: unrotated half extents of
    // (1, 2, 3) give 4, and turned a quarter about z they give 2.
    for (int k = 0; k < 3; ++k) height += 2.0f * std::abs(model[k][1]) * g.halfExtent[k];
    // The radius grows with the largest axis scale, so the sphere still encloses a stretched mesh.
    // Anything under 0.05 high counts as flat and casts no shadow. A negative determinant, as from
    // scale (-1, 1, 1), marks a mirrored model. The last field, the distance, is filled in per
    // camera.
    Item it{r,
            std::move(mesh),
            &g,
            model,
            inv2,
            glm::vec3(model * glm::vec4(g.centre, 1)),
            g.radius * std::max({as.x, as.y, as.z}),
            uint32_t(r->gameObject().layer()),
            r->material.color.w < 0.999f || g.translucentPart,
            height < 0.05f,
            glm::determinant(glm::mat3(model)) < 0.0f,
            0.0f};
    it.bottom = it.centre.y - height * 0.5f;
    items_.push_back(std::move(it));
  }
}

// Writes one Instance per item, in order, and joins an item to the batch before it when mesh,
// mirroring and (with byMaterial) material match. Only neighbours join, so callers sort first. A
// translucent item starts a new batch, so that all its parts are drawn before the next item's.
std::vector<SceneRenderer::Batch> SceneRenderer::batch(const std::vector<const Item*>& items, bool byMaterial,
                                                       GLuint buffer) {
  std::vector<Batch> out;
  instances_.clear();
  instances_.reserve(items.size());
  // Colour, tiling and offset are not compared because they travel per instance.
  auto sameMaterial = [](const Material& a, const Material& b) {
    return a.texture == b.texture && a.unlit == b.unlit && a.emission == b.emission;
  };
  for (const Item* it : items) {
    const Material& m = it->renderer->material;
    Batch* last = out.empty() ? nullptr : &out.back();
    if (!last || last->gpu != it->gpu || it->translucent || last->mirrored != it->mirrored ||
        (byMaterial && !sameMaterial(last->first->material, m)))
      out.push_back({it->gpu, it->renderer, uint32_t(instances_.size()), 0, it->mirrored});
    ++out.back().instances;
    instances_.push_back(
        {it->model, toLinear(m.color), glm::vec4(m.tiling, m.offset), glm::vec4(it->nrmScale, 0)});
  }
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // Giving the buffer new storage first lets draws still waiting on the old contents finish
  // without a stall; drawShadows refills the same buffer for each cascade.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(instances_.size() * sizeof(Instance)), instances_.data());
  return out;
}

FrameStats SceneRenderer::draw(World& w, glm::ivec2 screen) {
  FrameStats stats;
  RenderEnvironment env = RenderEnvironment::of(w);
  RenderQuality q = RenderQuality::of(w);
  std::vector<Camera*> cameras = Camera::allCameras(w);
  // Stays false when drawShadows returns early, and drawCamera then takes the programs without
  // shadows.
  shadowsDrawn_ = false;
  if (!cameras.empty()) {
    collect(w);
    // The shadow pass comes first, as target_.begin binds the framebuffer for the world
    // afterwards. It gets the scaled size just for the camera's aspect ratio.
    drawShadows(w, q, glm::ivec2(glm::vec2(screen) * std::clamp(q.resolutionScale, 0.25f, 1.0f)), stats);
  }
  // Menus without a camera draw straight onto the screen.
  glm::ivec2 size = cameras.empty() ? target_.begin(screen, 1.0f, false)
                                    : target_.begin(screen, q.resolutionScale, q.antialias);
  stats.worldSize = size;
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(env.horizonColor.x, env.horizonColor.y, env.horizonColor.z, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (Camera* cam : cameras) {
    drawCamera(w, *cam, size, env, q, stats);
    ++stats.cameras;
  }
  items_.clear();
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  stats.drawCalls += target_.end(screen);
  glViewport(0, 0, screen.x, screen.y);
  if (++frames_ % 120 == 0) sweep();
  return stats;
}

// Draws the depth of the casters as the sun sees them, in one or two cascades, and fills
// shadowViews_ and shadowLookups_ for drawCamera. The fit follows the main camera, yet the same
// map serves the other cameras. shadowsDrawn_ is set at the very end, so an early return means no
// shadows this frame.
void SceneRenderer::drawShadows(World& w, const RenderQuality& q, glm::ivec2 size, FrameStats& stats) {
  Light* sun = Light::sunOf(w);
  Camera* cam = Camera::mainOf(w);
  RenderEnvironment env = RenderEnvironment::of(w);
  if (!sun || !cam || q.shadowMapSize <= 0 || q.shadowSamples <= 0 || env.shadowStrength <= 0.0f) return;
  const float distance = std::min({q.shadowDistance, q.drawDistance, cam->farClipPlane});
  // Two cascades are used when the split lies past the near plane and under 80% of the distance:
  // at a distance of 100, a split of 20 gives two and one of 85 gives one.
  const bool split = q.shadowSplit > cam->nearClipPlane && q.shadowSplit < distance * 0.8f;
  const int cascades = split ? 2 : 1;
  if (!shadowMap_.resize(q.shadowMapSize, cascades)) return;
  float aspect =
      std::max(cam->viewport.z * float(size.x), 1.0f) / std::max(cam->viewport.w * float(size.y), 1.0f);
  glm::mat4 viewProj = cam->projection(aspect) * cam->view();
  shadowSplit_ = split ? q.shadowSplit : 1e30f;
  shadowMap_.begin();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // Slope-scaled depth offset: surfaces at a grazing angle to the sun do not shadow themselves.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  depth_->use();
  stats.shadowCasters = 0;
  const glm::vec3 sunDir = glm::normalize(sun->transform().forward());
  const glm::vec3 camPos = cam->transform().position(), camForward = cam->transform().forward();
  float floorY = items_.empty() ? 0.0f : items_.front().bottom;
  for (const Item& it : items_) floorY = std::min(floorY, it.bottom);
  const std::array<Plane, 6> cameraPlanes = frustumPlanes(viewProj);
  for (int c = 0; c < cascades; ++c) {
    // With a split of 20 and a distance of 100 the near cascade covers 0 to 20 and is fitted up to
    // 22, and the far one covers 20 to 100.
    const float from = c == 0 ? 0.0f : q.shadowSplit, to = cascades == 2 && c == 0 ? q.shadowSplit : distance;
    // The near cascade reaches a little past the split, so that no pixel next to it falls off it.
    const float reachTo = cascades == 2 && c == 0 ? to * 1.1f : to;
    ShadowView& view = shadowViews_[c];
    view = fitShadowView(viewProj, cam->nearClipPlane, cam->farClipPlane, reachTo, sun->transform().forward(),
                         shadowMap_.size(), 80.0f, from);
    // Into this cascade's square of the map.
    shadowLookups_[c] = glm::translate(glm::mat4(1.0f), glm::vec3(float(c) / float(cascades), 0, 0)) *
                        glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / float(cascades), 1, 1)) * view.lookup;
    auto planes = frustumPlanes(view.viewProj);
    // The camera's view between this cascade's depths (planes 4 and 5 are the near and far ones).
    std::array<Plane, 6> slice = cameraPlanes;
    // These two planes say depth - from >= 0 and reachTo - depth >= 0, with depth measured along
    // the camera's forward from its position.
    slice[4] = {camForward, -(glm::dot(camForward, camPos) + from)};
    slice[5] = {-camForward, glm::dot(camForward, camPos) + reachTo};
    std::vector<const Item*> casters;
    for (const Item& it : items_)
      if (!it.translucent && !it.flat && !it.renderer->material.unlit &&
          inside(planes, it.centre, it.radius) && shadowReaches(slice, it.centre, it.radius, sunDir, floorY))
        casters.push_back(&it);
    std::sort(casters.begin(), casters.end(), [](const Item* a, const Item* b) {
      return std::tie(a->gpu, a->mirrored) < std::tie(b->gpu, b->mirrored);
    });
    std::vector<Batch> batches = batch(casters, false, shadowInstanceVbo_);
    shadowMap_.cascade(c);
    glUniformMatrix4fv(depth_->uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProj));
    // The faces turned away from the sun of a closed caster lie behind its faces turned toward
    // it: the map is the same without them.
    for (const Batch& b : batches) {
      setCulling(b, true, false);
      glBindVertexArray(b.gpu->vao);
      bindInstances(shadowInstanceVbo_, b.firstInstance);
      glDrawElementsInstanced(GL_TRIANGLES, b.gpu->count, GL_UNSIGNED_INT, nullptr, GLsizei(b.instances));
      ++stats.drawCalls;
    }
    stats.shadowCasters += int(casters.size());
    // Each cascade is rasterised while the next one, then the camera's view, is set up.
    glFlush();
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBindVertexArray(0);
  // drawCamera hands over two matrices and two texel sizes whatever the count, so the second slot
  // repeats the first.
  if (cascades == 1) {
    shadowViews_[1] = shadowViews_[0];
    shadowLookups_[1] = shadowLookups_[0];
  }
  shadowsDrawn_ = true;
}

// Draws in an order that counts: opaque batches, the sky in the gaps they left, translucent things
// over both, then lines and billboards.
void SceneRenderer::drawCamera(World& w, Camera& cam, glm::ivec2 size, const RenderEnvironment& env,
                               const RenderQuality& q, FrameStats& stats) {
  glm::ivec4 vp(int(cam.viewport.x * float(size.x)), int(cam.viewport.y * float(size.y)),
                int(cam.viewport.z * float(size.x)), int(cam.viewport.w * float(size.y)));
  // Cuts the part that would leave the picture: on 800 pixels a viewport from 0.5 with width 0.75
  // starts at 400 and shrinks from 600 to 400. The aspect ratio below uses the cut size.
  vp.z = std::min(vp.z, size.x - vp.x);
  vp.w = std::min(vp.w, size.y - vp.y);
  if (vp.z <= 0 || vp.w <= 0) return;
  glViewport(vp.x, vp.y, vp.z, vp.w);
  // glClear ignores the viewport; the scissor keeps it to this camera's part.
  glScissor(vp.x, vp.y, vp.z, vp.w);
  glEnable(GL_SCISSOR_TEST);

  glm::mat4 viewProj = cam.projection(float(vp.z) / float(vp.w)) * cam.view();
  glm::vec3 camPos = cam.transform().position();

  switch (cam.clearFlags) {
    case CameraClear::SolidColor:
      glClearColor(cam.backgroundColor.x, cam.backgroundColor.y, cam.backgroundColor.z, 1);
      glDepthMask(GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClear::Sky:  // the sky is drawn after the opaque surfaces, only where they left room
    case CameraClear::DepthOnly:
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClear::Nothing:
      break;
  }

  // What this camera sees, nearer than the draw distance.
  auto planes = frustumPlanes(viewProj);
  const float reach = std::min(cam.farClipPlane, q.drawDistance);
  std::vector<const Item*> opaque, translucent;
  for (Item& it : items_) {
    if (!((cam.cullingMask >> it.layer) & 1u)) continue;
    it.dist = glm::length(it.centre - camPos);
    // Measured to the near side of the sphere, so a big thing whose centre is past the reach can
    // still show: distance 120 and radius 30 pass a reach of 100.
    if (it.dist - it.radius > reach || !inside(planes, it.centre, it.radius)) {
      ++stats.culled;
      continue;
    }
    (it.translucent ? translucent : opaque).push_back(&it);
  }
  // State sorting: by mesh, then by material, each batch near to far (the depth test then skips
  // hidden pixels early).
  auto key = [](const Item* i) {
    const Material& m = i->renderer->material;
    // The tuple holds references into the item and its renderer's material, not to locals, so it
    // stays valid after the return.
    return std::tie(i->gpu, m.texture, m.unlit, i->mirrored);
  };
  std::sort(opaque.begin(), opaque.end(), [&](const Item* a, const Item* b) {
    return std::tuple_cat(key(a), std::tie(a->dist)) < std::tuple_cat(key(b), std::tie(b->dist));
  });
  // Then the groups nearest first, and the big ones (the ground, fields) last, so that near
  // things hide what is behind them before it is shaded.
  {
    std::vector<std::pair<std::size_t, std::size_t>> groups;  // [begin, end) of equal keys
    for (std::size_t i = 0; i < opaque.size(); ++i)
      if (i == 0 || key(opaque[i]) != key(opaque[i - 1]))
        groups.push_back({i, i + 1});
      else
        groups.back().second = i + 1;
    // A group's first item is its nearest, as dist was the last sort key. A radius above 25 adds
    // 1e6, so ground 10 away ranks at 1000010, behind a tree at 80.
    auto nearest = [&](const std::pair<std::size_t, std::size_t>& g) {
      const Item* i = opaque[g.first];
      return i->radius > 25.0f ? 1e6f + i->dist : i->dist;
    };
    std::stable_sort(groups.begin(), groups.end(), [&](auto& a, auto& b) { return nearest(a) < nearest(b); });
    std::vector<const Item*> ordered;
    ordered.reserve(opaque.size());
    for (auto& g : groups)
      ordered.insert(ordered.end(), opaque.begin() + std::ptrdiff_t(g.first),
                     opaque.begin() + std::ptrdiff_t(g.second));
    opaque.swap(ordered);
  }
  // Farthest first, because blending lays each surface over what is already there.
  std::sort(translucent.begin(), translucent.end(),
            [](const Item* a, const Item* b) { return a->dist > b->dist; });
  // Opaque items fill the instances from 0, so firstInstance < opaque.size() tells an opaque batch
  // from a translucent one below.
  std::vector<const Item*> all = opaque;
  all.insert(all.end(), translucent.begin(), translucent.end());
  std::vector<Batch> batches = batch(all, true, instanceVbo_);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);

  const bool shadowed = shadowsDrawn_;
  // Index 0 has no shadows, 1 takes one sample and 2 takes four; a quality of 2 or 3 samples falls
  // to one.
  gl::Program* lits[2] = {lit_[shadowed ? (q.shadowSamples >= 4 ? 2 : 1) : 0][0].get(),
                          lit_[shadowed ? (q.shadowSamples >= 4 ? 2 : 1) : 0][1].get()};
  glm::vec3 lightDir(0.3f, -0.8f, 0.5f), lightColor(0);
  if (Light* sun = Light::sunOf(w)) {
    lightDir = sun->transform().forward();
    lightColor = toLinear(glm::vec3(sun->color)) * sun->intensity;
  }
  lightDir = glm::normalize(lightDir);
  // Things past the draw distance are not drawn: the fog is thick by then.
  float fogEnd = std::min(env.fogEnd, reach), fogStart = std::min(env.fogStart, fogEnd * 0.5f);
  // Uniforms belong to a program, and a single batch can use both, so both are filled.
  for (gl::Program* p : lits) {
    gl::Program& lit = *p;
    lit.use();
    glUniformMatrix4fv(lit.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(lit.uniform("uCamPos"), 1, glm::value_ptr(camPos));
    glUniform3fv(lit.uniform("uSunDir"), 1, glm::value_ptr(-lightDir));
    glUniform3fv(lit.uniform("uSunColor"), 1, glm::value_ptr(lightColor));
    glUniform3fv(lit.uniform("uAmbientSky"), 1, glm::value_ptr(toLinear(glm::vec3(env.ambientColor))));
    glUniform3fv(lit.uniform("uAmbientGround"), 1,
                 glm::value_ptr(toLinear(glm::vec3(env.ambientGroundColor))));
    glUniform3fv(lit.uniform("uFogColor"), 1, glm::value_ptr(glm::vec3(env.fogColor)));
    glUniform3f(lit.uniform("uFog"), fogStart, fogEnd, env.fog ? 1.0f : 0.0f);
    glUniform1f(lit.uniform("uExposure"), env.exposure);
    glUniform1i(lit.uniform("uTex"), 0);
    if (shadowed) {
      // The cascades lie side by side in the map: with two, each takes 0.5 of the width and all of
      // the height.
      const float across = 1.0f / float(shadowMap_.cascades());
      glUniformMatrix4fv(lit.uniform("uShadowMat"), 2, GL_FALSE, glm::value_ptr(shadowLookups_[0]));
      glUniform2f(lit.uniform("uShadowNormalOffset"), shadowViews_[0].texelWorld * 1.5f,
                  shadowViews_[1].texelWorld * 1.5f);
      glUniform3f(lit.uniform("uShadowParams"), std::clamp(env.shadowStrength, 0.0f, 1.0f),
                  std::min({q.shadowDistance, reach}), shadowSplit_);
      glUniform2f(lit.uniform("uShadowTexel"), 0.5f * across / float(shadowMap_.size()),
                  0.5f / float(shadowMap_.size()));
      // The left and right edge of either cascade: 0 to 0.5 and 0.5 to 1 with two, 0 to 1 twice
      // with one.
      glUniform4f(lit.uniform("uShadowRange"), 0.0f, across, 1.0f - across, 1.0f);
      glUniform3fv(lit.uniform("uViewDir"), 1, glm::value_ptr(cam.transform().forward()));
      glUniform1i(lit.uniform("uShadowMap"), 1);
    }
  }
  if (shadowed) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_.texture());
  }
  // Unit 0 must be active again, as drawBatch binds textures to the active unit.
  glActiveTexture(GL_TEXTURE0);
  int inUse = -1;  // which of `lits`

  auto drawBatch = [&](const Batch& b, bool cull) {
    // The camera's view counts as mirrored here, unlike the sun's in drawShadows, so an unmirrored
    // closed mesh has clockwise front faces.
    setCulling(b, cull, true);
    const Material& m = b.first->material;
    glBindVertexArray(b.gpu->vao);
    bindInstances(instanceVbo_, b.firstInstance);
    // A model's parts: their colours (times the renderer's) and their own textures, if any.
    for (const DrawRange& r : b.gpu->ranges) {
      // A part's own texture goes before the material's, so one batch can switch programs from
      // range to range.
      const Texture* tex = r.texture ? r.texture : m.texture;
      const int want = tex ? 1 : 0;
      gl::Program& lit = *lits[want];
      if (inUse != want) {
        lit.use();
        inUse = want;
      }
      glUniform1f(lit.uniform("uUnlit"), m.unlit ? 1.0f : 0.0f);
      glUniform3fv(lit.uniform("uEmission"), 1, glm::value_ptr(toLinear(glm::vec3(m.emission))));
      glUniform4fv(lit.uniform("uColor"), 1, glm::value_ptr(r.color));
      if (tex) glBindTexture(GL_TEXTURE_2D, textures_.get(*tex));
      glDrawElementsInstanced(GL_TRIANGLES, GLsizei(r.count), GL_UNSIGNED_INT,
                              reinterpret_cast<const void*>(std::size_t(r.first) * sizeof(uint32_t)),
                              GLsizei(b.instances));
      ++stats.drawCalls;
      stats.triangles += int(r.count / 3 * b.instances);
    }
  };
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  long opaqueTriangles = 0;
  for (const Batch& b : batches)
    if (b.firstInstance < opaque.size()) opaqueTriangles += long(b.gpu->count / 3) * long(b.instances);
  // 20000 triangles give 2 parts, fewer than 8000 still give 1, and 100000 are held to 4.
  PassInParts parts(opaqueTriangles,
                    int(std::clamp(opaqueTriangles / kTrianglesPerPart, 1L, long(kMainPassParts))));
  std::size_t firstTranslucent = 0;
  for (; firstTranslucent < batches.size(); ++firstTranslucent) {
    const Batch& b = batches[firstTranslucent];
    if (b.firstInstance >= opaque.size()) break;
    drawBatch(b, true);
    parts.drew(long(b.gpu->count / 3) * long(b.instances));
  }

  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  if (cam.clearFlags == CameraClear::Sky) {
    // Only where nothing was drawn (the depth is still the cleared far value).
    glDepthMask(GL_FALSE);
    sky_->use();
    glUniformMatrix4fv(sky_->uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProj)));
    glUniform3fv(sky_->uniform("uCamPos"), 1, glm::value_ptr(camPos));
    glUniform3fv(sky_->uniform("uSky"), 1, glm::value_ptr(glm::vec3(env.skyColor)));
    glUniform3fv(sky_->uniform("uHorizon"), 1, glm::value_ptr(glm::vec3(env.horizonColor)));
    glUniform3fv(sky_->uniform("uGround"), 1, glm::value_ptr(glm::vec3(env.groundColor)));
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
    // The sky's program is current now, so the next drawBatch must select its own again.
    inUse = -1;
  }

  if (firstTranslucent < batches.size()) {
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque picture stays opaque: 0.5 drawn over 1 gives 0.5
    // + 1 * 0.5 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Translucent surfaces are hidden by nearer opaque ones but do not write depth, so they do not
    // hide one another.
    glDepthMask(GL_FALSE);
    // Both sides of see-through things show.
    for (std::size_t i = firstTranslucent; i < batches.size(); ++i) drawBatch(batches[i], false);
    glDepthMask(GL_TRUE);
  }

  // The frame's debug lines and billboards.
  DrawList& list = DrawList::of(w);
  if (!list.lines().empty() || !list.billboards().empty()) {
    flat_->use();
    glUniformMatrix4fv(flat_->uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1i(flat_->uniform("uTex"), 0);
    glBindVertexArray(flatVao_);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (!list.lines().empty()) {
      std::vector<FlatVertex> v;
      for (auto& l : list.lines()) {
        v.push_back({l.a, {0, 0}, l.color});
        v.push_back({l.b, {0, 0}, l.color});
      }
      glBindTexture(GL_TEXTURE_2D, textures_.white());
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(FlatVertex)), v.data(), GL_STREAM_DRAW);
      glDrawArrays(GL_LINES, 0, GLsizei(v.size()));
      ++stats.drawCalls;
    }
    glm::vec3 right = cam.transform().right(), up = cam.transform().up();
    for (auto& b : list.billboards()) {
      // Spanned by the camera's right and up, so the quad faces the camera; the half sizes put
      // position in its middle.
      glm::vec3 rx = right * b.size.x * 0.5f, uy = up * b.size.y * 0.5f;
      FlatVertex v[6] = {{b.position - rx - uy, {0, 1}, b.color}, {b.position + rx - uy, {1, 1}, b.color},
                         {b.position + rx + uy, {1, 0}, b.color}, {b.position - rx - uy, {0, 1}, b.color},
                         {b.position + rx + uy, {1, 0}, b.color}, {b.position - rx + uy, {0, 0}, b.color}};
      // A texture wins over a sprite, and with neither the white texture is bound.
      GLuint tex = b.texture  ? textures_.get(*b.texture)
                   : b.sprite ? textures_.sprite(*b.sprite)
                              : textures_.white();
      glBindTexture(GL_TEXTURE_2D, tex);
      glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STREAM_DRAW);
      glDrawArrays(GL_TRIANGLES, 0, 6);
      ++stats.drawCalls;
    }
  }
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace ft::render
