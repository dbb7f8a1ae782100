#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <array>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace ft::render {

namespace {

const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNrm;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aCol;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform vec4 uTexST;
out vec3 vNrm;
out vec2 vUv;
out vec4 vCol;
out vec3 vWorld;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNrm = uNormalMat * aNrm;
  vUv = aUv * uTexST.xy + uTexST.zw;
  vCol = aCol;
  gl_Position = uViewProj * w;
}
)";

const char* kLitFs = R"(
in vec3 vNrm;
in vec2 vUv;
in vec4 vCol;
in vec3 vWorld;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec3 uFog;
uniform float uUnlit;
uniform vec3 uEmission;
out vec4 fragColor;
void main() {
  vec4 albedo = texture(uTex, vUv) * uColor * vCol;
  vec3 n = normalize(vNrm);
  float d = max(dot(n, -uLightDir), 0.0);
  // A soft sky term keeps faces turned away from the sun readable.
  float sky = 0.5 + 0.5 * n.y;
  vec3 lit = albedo.rgb * (uAmbient * (0.6 + 0.4 * sky) + uLightColor * d);
  vec3 c = mix(lit, albedo.rgb, uUnlit) + uEmission;
  float f = 0.0;
  if (uFog.z > 0.5) f = clamp((length(vWorld - uCamPos) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  fragColor = vec4(mix(c, uFogColor, f), albedo.a);
}
)";

const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uSky;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(a.xyz / a.w - uCamPos);
  vec3 c = dir.y >= 0.0 ? mix(uHorizon, uSky, pow(clamp(dir.y, 0.0, 1.0), 0.6))
                        : mix(uHorizon, uGround, clamp(-dir.y * 6.0, 0.0, 1.0));
  fragColor = vec4(c, 1.0);
}
)";

const char* kFlatVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aCol;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vCol;
void main() {
  vUv = aUv;
  vCol = aCol;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kFlatFs = R"(
in vec2 vUv;
in vec4 vCol;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTex, vUv) * vCol;
  if (c.a < 0.01) discard;
  fragColor = c;
}
)";

struct FlatVertex {
  glm::vec3 pos;
  glm::vec2 uv;
  glm::vec4 col;
};

struct Plane {
  glm::vec3 n;
  float d;
};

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

glm::mat4 modelMatrix(const Transform& t) {
  return glm::scale(glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation()),
                    t.lossyScale());
}

}  // namespace

SceneRenderer::SceneRenderer(gl::TextureCache& textures) : textures_(textures) {
  lit_ = std::make_unique<gl::Program>(kLitVs, kLitFs, "lit");
  sky_ = std::make_unique<gl::Program>(kSkyVs, kSkyFs, "sky");
  flat_ = std::make_unique<gl::Program>(kFlatVs, kFlatFs, "flat");
  glGenVertexArrays(1, &emptyVao_);
  glGenVertexArrays(1, &flatVao_);
  glGenBuffers(1, &flatVbo_);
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
}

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
  // The parts' colours go into the vertex colours when every vertex belongs to one colour.
  std::vector<glm::vec4> partColor(n, glm::vec4(1));
  std::vector<bool> seen(n, false);
  bool bake = true;
  for (const MeshPart& p : m->parts)
    for (uint64_t k = p.firstIndex; k < uint64_t(p.firstIndex) + p.indexCount && k < m->indices.size(); ++k) {
      uint32_t v = m->indices[k];
      if (v >= n) continue;
      if (seen[v] && partColor[v] != p.color) bake = false;
      seen[v] = true;
      partColor[v] = p.color;
    }
  g.ranges.clear();
  for (const MeshPart& p : m->parts) {
    if (uint64_t(p.firstIndex) + p.indexCount > m->indices.size()) continue;
    DrawRange r{p.firstIndex, p.indexCount, bake ? glm::vec4(1) : p.color, p.texture.get()};
    DrawRange* last = g.ranges.empty() ? nullptr : &g.ranges.back();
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
  glBindVertexArray(0);
  // Drop any index validity assumptions: a bad index would read past the buffer.
  g.count = 0;
  for (uint32_t idx : m->indices)
    if (idx >= n) return g;  // not drawn (count 0)
  g.count = GLsizei(m->indices.size());
  return g;
}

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

FrameStats SceneRenderer::draw(World& w, glm::ivec2 size) {
  FrameStats stats;
  RenderEnvironment env = RenderEnvironment::of(w);
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(env.horizonColor.x, env.horizonColor.y, env.horizonColor.z, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (Camera* cam : Camera::allCameras(w)) {
    drawCamera(w, *cam, size, env, stats);
    ++stats.cameras;
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  if (++frames_ % 120 == 0) sweep();
  return stats;
}

void SceneRenderer::drawCamera(World& w, Camera& cam, glm::ivec2 size, const RenderEnvironment& env,
                               FrameStats& stats) {
  glm::ivec4 vp(int(cam.viewport.x * float(size.x)), int(cam.viewport.y * float(size.y)),
                int(cam.viewport.z * float(size.x)), int(cam.viewport.w * float(size.y)));
  vp.z = std::min(vp.z, size.x - vp.x);
  vp.w = std::min(vp.w, size.y - vp.y);
  if (vp.z <= 0 || vp.w <= 0) return;
  glViewport(vp.x, vp.y, vp.z, vp.w);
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
    case CameraClear::Sky: {
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_BLEND);
      sky_->use();
      glUniformMatrix4fv(sky_->uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProj)));
      glUniform3fv(sky_->uniform("uCamPos"), 1, glm::value_ptr(camPos));
      glUniform3fv(sky_->uniform("uSky"), 1, glm::value_ptr(glm::vec3(env.skyColor)));
      glUniform3fv(sky_->uniform("uHorizon"), 1, glm::value_ptr(glm::vec3(env.horizonColor)));
      glUniform3fv(sky_->uniform("uGround"), 1, glm::value_ptr(glm::vec3(env.groundColor)));
      glBindVertexArray(emptyVao_);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++stats.drawCalls;
      break;
    }
    case CameraClear::DepthOnly:
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClear::Nothing:
      break;
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);

  lit_->use();
  glUniformMatrix4fv(lit_->uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(lit_->uniform("uCamPos"), 1, glm::value_ptr(camPos));
  glm::vec3 lightDir(0.3f, -0.8f, 0.5f), lightColor(0);
  if (Light* sun = Light::sunOf(w)) {
    lightDir = sun->transform().forward();
    lightColor = glm::vec3(sun->color) * sun->intensity;
  }
  lightDir = glm::normalize(lightDir);
  glUniform3fv(lit_->uniform("uLightDir"), 1, glm::value_ptr(lightDir));
  glUniform3fv(lit_->uniform("uLightColor"), 1, glm::value_ptr(lightColor));
  glUniform3fv(lit_->uniform("uAmbient"), 1, glm::value_ptr(glm::vec3(env.ambientColor)));
  glUniform3fv(lit_->uniform("uFogColor"), 1, glm::value_ptr(glm::vec3(env.fogColor)));
  glUniform3f(lit_->uniform("uFog"), env.fogStart, env.fogEnd, env.fog ? 1.0f : 0.0f);
  glUniform1i(lit_->uniform("uTex"), 0);
  glActiveTexture(GL_TEXTURE0);

  auto planes = frustumPlanes(viewProj);
  struct Item {
    MeshRenderer* r;
    std::shared_ptr<const Mesh> mesh;
    glm::mat4 model;
    float dist;
  };
  std::vector<Item> opaque, transparent;
  for (MeshRenderer* r : w.findObjectsOfType<MeshRenderer>()) {
    if (!r->isActiveAndEnabled()) continue;
    if (!((cam.cullingMask >> r->gameObject().layer()) & 1u)) continue;
    MeshFilter* f = r->getComponent<MeshFilter>();
    if (!f) continue;
    auto mesh = f->mesh();
    if (!mesh || mesh->indices.empty()) continue;
    glm::mat4 model = modelMatrix(r->transform());
    auto [lo, hi] = mesh->bounds();
    glm::vec3 centre = glm::vec3(model * glm::vec4((lo + hi) * 0.5f, 1));
    glm::vec3 s = glm::abs(r->transform().lossyScale());
    float radius = glm::length((hi - lo) * 0.5f) * std::max({s.x, s.y, s.z});
    bool visible = true;
    for (auto& p : planes)
      if (glm::dot(p.n, centre) + p.d < -radius) {
        visible = false;
        break;
      }
    if (!visible) {
      ++stats.culled;
      continue;
    }
    float dist = glm::length(centre - camPos);
    bool clear = r->material.color.w < 0.999f;
    for (const MeshPart& p : mesh->parts) clear |= p.color.w < 0.999f;
    (clear ? transparent : opaque).push_back({r, std::move(mesh), model, dist});
  }
  std::sort(transparent.begin(), transparent.end(),
            [](const Item& a, const Item& b) { return a.dist > b.dist; });

  auto drawItem = [&](const Item& it) {
    GpuMesh& g = upload(it.mesh);
    if (!g.count) return;
    const Material& m = it.r->material;
    glUniformMatrix4fv(lit_->uniform("uModel"), 1, GL_FALSE, glm::value_ptr(it.model));
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
    glUniformMatrix3fv(lit_->uniform("uNormalMat"), 1, GL_FALSE, glm::value_ptr(nm));
    glUniform4f(lit_->uniform("uTexST"), m.tiling.x, m.tiling.y, m.offset.x, m.offset.y);
    glUniform1f(lit_->uniform("uUnlit"), m.unlit ? 1.0f : 0.0f);
    glUniform3fv(lit_->uniform("uEmission"), 1, glm::value_ptr(glm::vec3(m.emission)));
    glBindVertexArray(g.vao);
    auto drawRange = [&](uint32_t first, uint32_t count, glm::vec4 color, const Texture* texture) {
      glUniform4fv(lit_->uniform("uColor"), 1, glm::value_ptr(color));
      glBindTexture(GL_TEXTURE_2D, texture ? textures_.get(*texture) : textures_.white());
      glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(std::size_t(first) * sizeof(uint32_t)));
      ++stats.drawCalls;
      stats.triangles += int(count / 3);
    };
    // A model's parts: their colours (times the renderer's) and their own textures, if any.
    for (const DrawRange& r : g.ranges)
      drawRange(r.first, r.count, m.color * r.color, r.texture ? r.texture : m.texture);
  };
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (auto& it : opaque) drawItem(it);
  if (!transparent.empty()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (auto& it : transparent) drawItem(it);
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
      glm::vec3 rx = right * b.size.x * 0.5f, uy = up * b.size.y * 0.5f;
      FlatVertex v[6] = {{b.position - rx - uy, {0, 1}, b.color}, {b.position + rx - uy, {1, 1}, b.color},
                         {b.position + rx + uy, {1, 0}, b.color}, {b.position - rx - uy, {0, 1}, b.color},
                         {b.position + rx + uy, {1, 0}, b.color}, {b.position - rx + uy, {0, 0}, b.color}};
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
