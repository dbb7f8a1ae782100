// Draws the 3D world: every enabled camera in depth order, its sky, the mesh renderers it sees
// (lit by the sun and the ambient light, fogged by distance) and the frame's debug lines and
// billboards.
#pragma once

#include <memory>
#include <unordered_map>

#include "engine/render/gl.h"
#include "platform/render.h"

namespace ft::render {

struct FrameStats {
  int cameras = 0;
  int drawCalls = 0;
  int triangles = 0;
  int culled = 0;
};

class SceneRenderer {
 public:
  explicit SceneRenderer(gl::TextureCache& textures);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Draws into the bound framebuffer of `size` pixels. Without a camera the screen is cleared to
  // the horizon colour (menus draw their UI over it).
  FrameStats draw(World& w, glm::ivec2 size);

 private:
  // A run of triangles drawn in one call: a model's parts are folded into as few as their textures
  // allow (their colours are multiplied into the uploaded vertex colours when no vertex is shared
  // by parts of different colours; otherwise each part is drawn with its colour).
  struct DrawRange {
    uint32_t first = 0, count = 0;
    glm::vec4 color{1.0f};             // times the renderer's material colour
    const Texture* texture = nullptr;  // the part's own; null: the renderer's material texture
  };
  struct GpuMesh {
    std::weak_ptr<const Mesh> owner;
    uint64_t revision = 0;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
    std::vector<DrawRange> ranges;
  };
  GpuMesh& upload(const std::shared_ptr<const Mesh>& m);
  void sweep();
  void drawCamera(World& w, Camera& cam, glm::ivec2 size, const RenderEnvironment& env, FrameStats& stats);

  gl::TextureCache& textures_;
  std::unique_ptr<gl::Program> lit_, sky_, flat_;
  GLuint emptyVao_ = 0, flatVao_ = 0, flatVbo_ = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  uint64_t frames_ = 0;
};

}  // namespace ft::render
