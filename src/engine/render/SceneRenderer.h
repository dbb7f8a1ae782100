// Draws the 3D world: the sun's shadow map over the main camera's view, then every enabled camera
// in depth order: the mesh renderers it sees (instanced by mesh and material, lit by the sun and a
// hemisphere ambient, tone-mapped, fogged by distance), its sky, and the frame's debug lines and
// billboards. The world's quality (RenderQuality) sets the shadows, the resolution, the smoothing
// of edges and the draw distance.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/FrameTarget.h"
#include "engine/render/ShadowMap.h"
#include "engine/render/gl.h"
#include "platform/render.h"

namespace ft::render {

struct FrameStats {
  int cameras = 0;
  int drawCalls = 0;
  int triangles = 0;
  int culled = 0;           // renderers outside a camera's view or past the draw distance
  int shadowCasters = 0;    // renderers drawn into the shadow map
  glm::ivec2 worldSize{0};  // pixels the world was drawn at
};

class SceneRenderer {
 public:
  explicit SceneRenderer(gl::TextureCache& textures);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Draws onto the screen of `size` pixels. Without a camera the screen is cleared to the horizon
  // colour (menus draw their UI over it).
  FrameStats draw(World& w, glm::ivec2 size);

  // What one instance of a mesh is drawn with (the layout of the instance buffer).
  struct Instance {
    glm::mat4 model;
    glm::vec4 color;     // linear
    glm::vec4 texST;     // tiling xy, offset zw
    glm::vec4 nrmScale;  // 1 / scale^2 per axis
  };

 private:
  // A run of triangles drawn in one call: a model's parts are folded into as few as their textures
  // allow (their colours are multiplied into the uploaded vertex colours when no vertex is shared
  // by parts of different colours; otherwise each part is drawn with its colour).
  struct DrawRange {
    uint32_t first = 0, count = 0;
    glm::vec4 color{1.0f};             // linear, times the renderer's material colour
    const Texture* texture = nullptr;  // the part's own; null: the renderer's material texture
  };
  struct GpuMesh {
    std::weak_ptr<const Mesh> owner;
    uint64_t revision = 0;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
    std::vector<DrawRange> ranges;
    glm::vec3 centre{0.0f};      // of the mesh's bounds
    glm::vec3 halfExtent{0.0f};  // half the bounds' size
    float radius = 0.0f;         // of the sphere around them
    bool translucentPart = false;
    bool closed = false;  // Mesh::closed: its back faces are never seen, so they are skipped
  };
  // A renderer met this frame, with where it is.
  struct Item {
    const MeshRenderer* renderer;
    std::shared_ptr<const Mesh> mesh;
    GpuMesh* gpu;
    glm::mat4 model;
    glm::vec3 nrmScale;
    glm::vec3 centre;
    float radius;
    uint32_t layer;
    bool translucent;
    bool flat;      // lies flat (ground, roads, fields): casts no shadow worth its drawing
    bool mirrored;  // an odd number of negative scales turns its faces' winding around
    float bottom;   // the height of the lowest point of the box around it in the world
    float dist = 0;
  };
  struct Batch {
    GpuMesh* gpu;
    const MeshRenderer* first;  // the material of the batch (all its instances share it but the colour)
    uint32_t firstInstance, instances;
    bool mirrored;
  };

  GpuMesh& upload(const std::shared_ptr<const Mesh>& m);
  void sweep();
  void collect(World& w);
  void drawShadows(World& w, const RenderQuality& q, glm::ivec2 size, FrameStats& stats);
  void drawCamera(World& w, Camera& cam, glm::ivec2 size, const RenderEnvironment& env,
                  const RenderQuality& q, FrameStats& stats);
  // Groups `items` into instanced batches (in order, so sorted items make few batches) and uploads
  // their instances into `buffer`.
  std::vector<Batch> batch(const std::vector<const Item*>& items, bool byMaterial, GLuint buffer);
  void bindInstances(GLuint buffer, uint32_t firstInstance);
  // Culls the back faces of a closed mesh's batch, or draws both sides. Front faces turn
  // counter-clockwise about their outward side; a camera's view mirrors depth (the engine looks
  // along +Z), so on its screen they turn clockwise.
  void setCulling(const Batch& b, bool allowed, bool mirroredView);

  gl::TextureCache& textures_;
  // Without shadows, one lookup, four lookups; each untextured and textured.
  std::unique_ptr<gl::Program> lit_[3][2];
  std::unique_ptr<gl::Program> depth_, sky_, flat_;
  GLuint emptyVao_ = 0, flatVao_ = 0, flatVbo_ = 0, instanceVbo_ = 0, shadowInstanceVbo_ = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::vector<Item> items_;
  std::vector<Instance> instances_;
  ShadowMap shadowMap_;
  ShadowView shadowViews_[2];  // the near cascade's and the far one's (the same with one)
  glm::mat4 shadowLookups_[2]{glm::mat4(1.0f), glm::mat4(1.0f)};  // into each one's part of the map
  float shadowSplit_ = 0.0f;  // metres from the camera where the far cascade starts
  bool shadowsDrawn_ = false;
  FrameTarget target_;
  uint64_t frames_ = 0;
};

}  // namespace ft::render
