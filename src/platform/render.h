// What the game sets for drawing: meshes, materials, cameras, the light, the look of the world
// (ambient light, sky, fog) and a per-frame draw list for debug lines, billboards and HUD marks.
//
// These are data only: nothing here talks to a graphics device, so headless runs load and step
// scenes that use them. The window build's renderer reads them once a frame, in the render pass.
//
// Scene use:
//   {"type": "MeshFilter", "shape": "Box"}                    a unit box (sizes come from the scale)
//   {"type": "MeshFilter", "shape": "Model", "model": "car"}  the pack's model asset "car"
//   {"type": "MeshRenderer", "material": {"color": [0.2, 0.6, 0.2, 1], "texture": "grass",
//                                         "tiling": [8, 8], "offset": [0, 0]}}
//   {"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 1000}
//   {"type": "Light", "color": [1, 0.96, 0.9, 1], "intensity": 1}
//   {"type": "RenderSettings", "ambientColor": [...], "skyColor": [...], "fog": true, ...}
// Assets (assets.json):
//   "texture": {"grass": {"pattern": "checker", "size": 64, "colors": [[0.3,0.6,0.2,1], [0.25,0.55,0.2,1]]},
//               "logo": {"file": "textures/logo.png"}}
//   "model":   {"car": {"file": "models/car.glb"}}        a glTF 2.0 binary file (see Mesh::loadGlb)
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ft {

// ---- textures ----------------------------------------------------------------------------------

// An RGBA8 picture, rows from the top. Made in code, from a pattern or from a PNG inside the pack.
struct Texture {
  static constexpr const char* assetKind = "texture";
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes
  bool repeat = true;           // wraps (tiling) rather than clamping at the edges
  bool smooth = true;           // linear filtering (false: nearest, for pixel patterns)
  // Grows whenever the pixels change in code (a renderer uploads them again).
  uint64_t revision = 0;

  // Throws std::invalid_argument for a size that is not positive or pixels of the wrong length.
  static std::shared_ptr<Texture> make(std::string name, int width, int height, std::vector<uint8_t> rgba);
  // A two-colour checker board of `size` pixels with `cells` squares a side.
  static std::shared_ptr<Texture> checker(std::string name, int size, int cells, glm::vec4 a, glm::vec4 b);
  // Horizontal stripes (road markings, fields), `stripes` pairs over the height.
  static std::shared_ptr<Texture> stripes(std::string name, int size, int stripes, glm::vec4 a, glm::vec4 b);
  // Decodes a PNG (or JPEG) file. Throws std::runtime_error naming the file.
  static std::shared_ptr<Texture> load(const std::filesystem::path& file, std::string name = {});
  // Builds a texture from its assets.json entry; throws DecodeError naming the field.
  static std::shared_ptr<Texture> fromJson(const std::string& name, const json& entry,
                                           const std::filesystem::path& packRoot);
};

// ---- meshes ------------------------------------------------------------------------------------

// A range of a mesh's triangles drawn with one material of the model: its colour multiplies the
// renderer's material colour and the vertex colours, its texture (when set) replaces the renderer's.
struct MeshPart {
  uint32_t firstIndex = 0;  // into Mesh::indices
  uint32_t indexCount = 0;
  glm::vec4 color{1.0f};
  std::shared_ptr<const Texture> texture;
};

// Triangles with a normal, a texture coordinate and a colour per vertex. Counter-clockwise front
// faces. A mesh without parts is drawn whole with the renderer's material; a model's mesh lists the
// parts of its materials, which together cover every index.
struct Mesh {
  static constexpr const char* assetKind = "model";
  std::string name;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<glm::vec4> colors;
  std::vector<uint32_t> indices;
  std::vector<MeshPart> parts;
  uint64_t revision = 0;  // grows when changed in code

  std::size_t triangleCount() const { return indices.size() / 3; }
  // The smallest box holding every vertex (min, max); zero for an empty mesh.
  std::pair<glm::vec3, glm::vec3> bounds() const;
  // True when the triangles close around their inside with every face turned outward: each edge
  // (vertices at the same place count as one) is run once each way, and the enclosed volume is
  // positive. A closed mesh seen from outside shows only its front faces, so the renderer skips
  // its back faces. Degenerate triangles are left out.
  bool closed() const;
  // Appends `other` moved by `m`, its vertex colours multiplied by `tint`; its parts come along.
  void append(const Mesh& other, const glm::mat4& m, glm::vec4 tint = glm::vec4(1));

  // Primitives for debugging and simple props, centred on the origin; sizes match a unit cube
  // (side 1, radius 0.5, height 1 or 2).
  static Mesh box(glm::vec3 size = glm::vec3(1));
  static Mesh sphere(float radius = 0.5f, int segments = 24, int rings = 16);
  static Mesh cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
  static Mesh capsule(float radius = 0.5f, float height = 2.0f, int segments = 24);
  // A flat square on the XZ plane facing +Y, `size` a side, uvs 0..1 (10 x 10 by default).
  static Mesh plane(float size = 10.0f, int divisions = 1);

  // Reads a glTF 2.0 binary file (.glb) into one mesh: the default scene's node tree is flattened
  // (every node's mesh moved by its world matrix), each triangle primitive becomes a part with its
  // material's base colour factor and base colour texture, COLOR_0 gives the vertex colours (white
  // without it) and missing normals are computed. glTF's right-handed axes (+Z front, +Y up, the
  // model's right at -X) are turned into the engine's (+X right) by mirroring X. Neighbouring parts
  // with the same material are merged. Throws std::runtime_error naming the file and what is wrong.
  // With `node`, only the subtree of the first node of that name is read, in that node's own axes
  // (its own placement left out): a wheel, a limb or a tool arm drawn by an object of its own that
  // stands at the node's pivot.
  static std::shared_ptr<Mesh> loadGlb(const std::filesystem::path& file, std::string name = {},
                                       const std::string& node = {});
  // Builds a model from its assets.json entry {"file": "models/x.glb"} or
  // {"file": "models/x.glb", "node": "WheelFL"}; throws DecodeError naming the file.
  static std::shared_ptr<Mesh> fromJson(const std::string& name, const json& entry,
                                        const std::filesystem::path& packRoot);
};

enum class MeshShape { Box, Sphere, Cylinder, Capsule, Plane, Model, Custom };

// Which mesh an object shows. Built-in shapes are shared between all filters; a model is the pack's
// "model" asset of that name (an unknown name draws a box, with one error line).
class MeshFilter final : public Component {
 public:
  MeshShape shape = MeshShape::Box;
  std::string model;  // for MeshShape::Model: the name of a model asset of the world's pack

  // The mesh drawn: the custom one set in code, else the shared shape or the model (never null).
  std::shared_ptr<const Mesh> mesh() const;
  // A mesh made in code; the shape becomes Custom (null: back to a box).
  void setMesh(std::shared_ptr<const Mesh> m);

 private:
  std::shared_ptr<const Mesh> custom_;
};

// The look of a surface: colour times vertex colour times texture, lit by the scene's light.
struct Material {
  glm::vec4 color{1.0f};
  const Texture* texture = nullptr;
  glm::vec2 tiling{1.0f, 1.0f};
  glm::vec2 offset{0.0f, 0.0f};  // in texture repeats; moved each frame for scrolling textures
  bool unlit = false;            // ignores the light (signs, markers, glowing things)
  glm::vec4 emission{0.0f};      // added after lighting
};

// Draws its object's MeshFilter mesh with a material. Off (or on an inactive object): not drawn.
class MeshRenderer final : public Component {
 public:
  Material material;
  // Drawn by cameras whose cullingMask has this object's layer.
  void setTexture(const Texture* t) { material.texture = t; }
};

// ---- cameras and light -------------------------------------------------------------------------

enum class CameraClear { Sky, SolidColor, DepthOnly, Nothing };

// A view of the world. Every enabled camera on an active object draws, in order of `depth` (lower
// first), into its viewport rectangle (fractions of the screen, origin at the bottom-left).
class Camera final : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;
  CameraClear clearFlags = CameraClear::Sky;
  glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};  // for SolidColor
  glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};            // x, y, width, height
  uint32_t cullingMask = 0xFFFFFFFFu;                    // layers drawn (bit per layer)
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view's height in world units

  // The camera tagged "MainCamera" (when the pack has that tag), else the enabled camera with the
  // lowest depth; nullptr when no camera is enabled. On the current world.
  static Camera* main();
  static Camera* mainOf(const World& w);
  // The enabled cameras of a world in draw order.
  static std::vector<Camera*> allCameras(const World& w);

  // Aspect = viewport width / height in pixels.
  glm::mat4 projection(float aspect) const;
  glm::mat4 view() const;
  // A world point to screen pixels (y down, origin top-left) of a screen `screenSize` large; z is
  // the distance in front of the camera (negative: behind).
  glm::vec3 worldToScreenPoint(glm::vec3 p, glm::vec2 screenSize) const;
  // A ray from the camera through a screen pixel (y down): origin and unit direction.
  std::pair<glm::vec3, glm::vec3> screenPointToRay(glm::vec2 pixel, glm::vec2 screenSize) const;
};

enum class LightType { Directional };

// The sun: shines along its object's forward (+Z) axis. The first enabled one lights the scene.
class Light final : public Component {
 public:
  LightType type = LightType::Directional;
  glm::vec4 color{1.0f, 0.96f, 0.90f, 1.0f};
  float intensity = 1.0f;

  static Light* sunOf(const World& w);
};

// The look of the world: ambient light, sky and distance fog. Set by a RenderSettings component in
// the scene (the first enabled one wins), else by the pack's "render" setting in project.json
// ("settings": {"render": {"skyColor": [..], "fog": true, ...}}), else these defaults.
//
// Light: the sun (a Light) plus a hemisphere ambient that goes from `ambientColor` on faces turned
// up to `ambientGroundColor` on faces turned down. Colours are written as they look on screen; the
// renderer lights in linear light, then maps the result to the screen with a filmic curve scaled
// by `exposure`. `shadowStrength` is how much of the sun a shadow takes away (0: no shadows).
struct RenderEnvironment {
  glm::vec4 ambientColor{0.45f, 0.47f, 0.52f, 1.0f};        // from the sky (faces turned up)
  glm::vec4 ambientGroundColor{0.30f, 0.29f, 0.26f, 1.0f};  // bounced from the ground (turned down)
  glm::vec4 skyColor{0.42f, 0.66f, 0.92f, 1.0f};            // overhead
  glm::vec4 horizonColor{0.78f, 0.87f, 0.95f, 1.0f};        // at the horizon (and the default fog)
  glm::vec4 groundColor{0.36f, 0.40f, 0.36f, 1.0f};         // below the horizon
  bool fog = true;
  glm::vec4 fogColor{0.78f, 0.87f, 0.95f, 1.0f};
  float fogStart = 60.0f;
  float fogEnd = 400.0f;
  float exposure = 1.0f;
  float shadowStrength = 0.75f;

  // The settings in force for a world (see above). Throws nothing: a malformed pack setting is
  // reported once with an error line and the defaults are used.
  static RenderEnvironment of(const World& w);
  // Reads the pack form; throws DecodeError naming the bad key.
  static RenderEnvironment fromJson(const json& j);
};

class RenderSettings final : public Component {
 public:
  RenderEnvironment environment;
};

// How much the renderer draws: the player's display setting ("quality" in the settings file), which
// the game may lower on weak devices (never raise past the player's choice).
enum class QualityLevel { Low, Medium, High };

struct RenderQuality {
  QualityLevel level = QualityLevel::Medium;
  int shadowMapSize = 1024;      // pixels a side; 0: no shadows
  int shadowSamples = 4;         // filtered shadow lookups per pixel (1 or 4)
  float shadowDistance = 35.0f;  // metres from the camera that get shadows
  // Metres from the camera where a second shadow map (as big) takes over; the first covers only
  // the near part of the view, so near shadows get finer texels. 0: one map over the distance.
  float shadowSplit = 0.0f;
  float resolutionScale = 1.0f;  // of the window's pixels the world is drawn at (UI stays sharp)
  float drawDistance = 350.0f;   // objects farther than this are not drawn (fog hides the cut)
  bool antialias = false;        // smooths edges after drawing (FXAA)

  static RenderQuality preset(QualityLevel level);
  // The quality in force for a world (the default, Medium, until set).
  static RenderQuality of(const World& w);
  static void set(World& w, QualityLevel level);
  // Lowers the world's quality to `level` when it is higher; a lower one stays.
  static void lowerTo(World& w, QualityLevel level);
  // "low", "medium", "high"; nullopt for another name.
  static std::optional<QualityLevel> parse(std::string_view name);
  static const char* name(QualityLevel level);
};

// ---- the per-frame draw list -------------------------------------------------------------------

// Marks that engine parts and game code add during a frame (physics debug lines, particles, minimap
// markers, labels) and the renderer draws at the end of that frame. A list left from an earlier
// frame is emptied by the first addition of a new one, so nothing lingers and nobody must clear it.
class DrawList {
 public:
  struct Line {
    glm::vec3 a, b;
    glm::vec4 color;
  };
  // A camera-facing square of `size` world units at `position`, optionally textured.
  struct Billboard {
    glm::vec3 position;
    glm::vec2 size;
    glm::vec4 color;
    const Texture* texture = nullptr;
    const Sprite* sprite = nullptr;
  };
  // A screen rectangle (pixels, y down) drawn over the UI.
  struct HudQuad {
    Rect rect;
    glm::vec4 color;
    const Texture* texture = nullptr;
    const Sprite* sprite = nullptr;
    float cornerRadius = 0;  // pixels
  };
  struct HudText {
    glm::vec2 position;  // pixels, y down: the anchor point
    std::string text;
    float size;  // pixels
    glm::vec4 color;
    TextAnchor alignment = TextAnchor::UpperLeft;
  };

  explicit DrawList(const World& w) : world_(&w) {}

  void line(glm::vec3 a, glm::vec3 b, glm::vec4 color = {0, 1, 0, 1});
  // The twelve edges of a box (centre, size, rotation).
  void box(glm::vec3 center, glm::vec3 size, glm::quat rotation = glm::quat(1, 0, 0, 0),
           glm::vec4 color = {0, 1, 0, 1});
  void billboard(const Billboard& b);
  void hudQuad(const HudQuad& q);
  void hudText(HudText t);

  // What was added during the current frame of the world (empty when nothing was).
  const std::vector<Line>& lines() const;
  const std::vector<Billboard>& billboards() const;
  const std::vector<HudQuad>& hudQuads() const;
  const std::vector<HudText>& hudTexts() const;

  // The draw list of a world (made on first use).
  static DrawList& of(World& w);

 private:
  void touch();
  bool current() const;
  const World* world_;
  uint64_t frame_ = ~0ull;
  std::vector<Line> lines_;
  std::vector<Billboard> billboards_;
  std::vector<HudQuad> quads_;
  std::vector<HudText> texts_;
};

// ---- sprites made in code ----------------------------------------------------------------------

// The picture of a sprite without a file: drawn from its name. Names that start with "circle",
// "disc", "ring", "lock", "star", "pause", "play", "arrow_left", "arrow_right", "arrow_up",
// "arrow_down", "gear", "home", "restart", "coin", "check", "cross" get that symbol (white on
// transparent, so the image colour tints it); any other name gets a rounded panel whose corner
// radius is the sprite's border. Pixels are cached per sprite.
const Texture& spritePicture(const Sprite& s);
// The same symbols at a given pixel size, for tools and tests. False for a name without a symbol.
bool drawSymbol(std::string_view name, int width, int height, std::vector<uint8_t>& rgba);
// True when a sprite of this name (without a file) is drawn as a symbol rather than a panel.
bool hasSymbol(std::string_view name);

}  // namespace ft
