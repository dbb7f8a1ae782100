// The drawing components (meshes, renderers, cameras, the light, render settings), their
// registrations and the "texture" asset kind.
#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/log.h"
#include "platform/pack.h"
#include "platform/render.h"

namespace ft {

// ---- meshes ------------------------------------------------------------------------------------

namespace {

// Makes each built-in shape at its first use and keeps it for the life of the process, so all
// filters of one shape share a mesh. The lock covers the building too, so two threads cannot make
// the same shape twice.
std::shared_ptr<const Mesh> sharedMesh(MeshShape shape) {
  static std::mutex mutex;
  static std::map<int, std::shared_ptr<const Mesh>> cache;
  std::lock_guard lock(mutex);
  if (auto it = cache.find(int(shape)); it != cache.end()) return it->second;
  Mesh m;
  switch (shape) {
    case MeshShape::Sphere:
      m = Mesh::sphere();
      break;
    case MeshShape::Cylinder:
      m = Mesh::cylinder(0.5f, 2.0f);
      break;
    case MeshShape::Capsule:
      m = Mesh::capsule(0.5f, 2.0f);
      break;
    case MeshShape::Plane:
      m = Mesh::plane(10.0f, 1);
      break;
    default:
      m = Mesh::box();
      break;
  }
  auto p = std::make_shared<const Mesh>(std::move(m));
  cache.emplace(int(shape), p);
  return p;
}

// A model asset of the pack, kept alive by the pack; an unknown name is reported once per pack.
std::shared_ptr<const Mesh> packModel(const World& w, const std::string& name) {
  const Pack& pack = w.pack();
  if (auto kind = pack.assets.find(Mesh::assetKind); kind != pack.assets.end())
    if (auto it = kind->second.find(name); it != kind->second.end())
      return std::static_pointer_cast<const Mesh>(it->second);
  static std::mutex mutex;
  static std::set<std::pair<std::string, std::string>> reported;
  std::lock_guard lock(mutex);
  // insert() tells whether the pair is new. MeshFilter::mesh() comes here on each call, so without
  // this check a wrong name would fill the log.
  if (reported.insert({pack.settings.pack, name}).second)
    log::error("MeshFilter: the pack '{}' has no model '{}' (assets.json \"model\"), drawing a box",
               pack.settings.pack, name);
  return nullptr;
}

// Decodes records outside a scene: references and assets are not allowed there.
class PlainDecode final : public DecodeContext {
 public:
  // No scene is being loaded whose objects could later be passed to the callback, so this throws
  // at once.
  void deferObject(const std::string&, std::function<void(GameObject*)>) override {
    throw DecodeError("object references are not allowed here");
  }
  void deferComponent(const std::string&, const ComponentType&, std::function<void(Component*)>) override {
    throw DecodeError("component references are not allowed here");
  }
  const void* findAsset(std::string_view, std::string_view) override { return nullptr; }
};

}  // namespace

// Does not return null: a custom shape with no mesh set and a model the pack lacks both come out
// as the shared box.
std::shared_ptr<const Mesh> MeshFilter::mesh() const {
  if (shape == MeshShape::Custom && custom_) return custom_;
  if (shape == MeshShape::Model) {
    if (auto m = packModel(world(), model)) return m;
    return sharedMesh(MeshShape::Box);
  }
  return sharedMesh(shape == MeshShape::Custom ? MeshShape::Box : shape);
}

// Keeps `shape` in step with the pointer; passing null goes back to the box.
void MeshFilter::setMesh(std::shared_ptr<const Mesh> m) {
  custom_ = std::move(m);
  shape = custom_ ? MeshShape::Custom : MeshShape::Box;
}

// ---- cameras -----------------------------------------------------------------------------------

std::vector<Camera*> Camera::allCameras(const World& w) {
  std::vector<Camera*> out;
  for (auto* c : w.findObjectsOfType<Camera>())
    if (c->isActiveAndEnabled()) out.push_back(c);
  // Lowest depth first. The sort is stable, so cameras of equal depth stay in the order the world
  // listed them.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

// Prefers the first enabled camera with the tag, in depth order, then the enabled camera of lowest
// depth. Null when no camera is enabled.
Camera* Camera::mainOf(const World& w) {
  auto all = allCameras(w);
  if (w.settings().hasTag("MainCamera"))
    for (auto* c : all)
      if (c->gameObject().compareTag("MainCamera")) return c;
  return all.empty() ? nullptr : all.front();
}

Camera* Camera::main() {
  World* w = World::currentOrNull();
  return w ? mainOf(*w) : nullptr;
}

// Bends unusable settings into a valid matrix instead of dividing by zero: the near plane is at
// least 0.0001 and the far plane lies just beyond it, so near 0.3 with far 0.1 gives a far plane
// of 0.3003. The field of view is the vertical angle in degrees. `orthographicSize` is half the
// height: 5 at aspect 2 shows an area 20 wide and 10 high.
glm::mat4 Camera::projection(float aspect) const {
  aspect = aspect > 0 ? aspect : 1.0f;
  float n = std::max(nearClipPlane, 1e-4f);
  float f = std::max(farClipPlane, n * 1.001f);
  if (orthographic) {
    float h = orthographicSize;
    return glm::ortho(-h * aspect, h * aspect, -h, h, n, f);
  }
  return glm::perspective(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), aspect, n, f);
}

// Built from position and rotation only, so a scale on the camera's object does not distort the
// picture. A point 5 units ahead ends up at z = -5. Flipping one axis also mirrors the space,
// which reverses the winding of triangles as GL sees them.
glm::mat4 Camera::view() const {
  const Transform& t = transform();
  glm::mat4 world = glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  // The engine looks along +Z; GL cameras look along -Z.
  return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(world);
}

// Returns pixels with y counted down from the top, while `viewport` holds fractions of the screen
// counted up from the bottom. On a 1280 x 720 screen with a full viewport, the normalised point
// (0, 0.5) lies 540 above the bottom and comes out as (640, 180). The third value is the distance
// along the view direction; it is negative behind the camera, where x and y alone do not show
// that.
glm::vec3 Camera::worldToScreenPoint(glm::vec3 p, glm::vec2 screenSize) const {
  glm::vec2 vpPos = glm::vec2(viewport.x, viewport.y) * screenSize;
  glm::vec2 vpSize = glm::vec2(viewport.z, viewport.w) * screenSize;
  glm::vec4 clip = projection(vpSize.x / std::max(vpSize.y, 1.0f)) * view() * glm::vec4(p, 1);
  float dist = glm::dot(p - transform().position(), transform().forward());
  // In perspective, a point level with the camera has no place on the screen; the division would
  // blow up.
  if (std::abs(clip.w) < 1e-6f) return {0, 0, dist};
  glm::vec3 ndc = glm::vec3(clip) / clip.w;
  float x = vpPos.x + (ndc.x * 0.5f + 0.5f) * vpSize.x;
  float yUp = vpPos.y + (ndc.y * 0.5f + 0.5f) * vpSize.y;
  return {x, screenSize.y - yUp, dist};
}

// The way back from worldToScreenPoint(): pixel (640, 180) on a full 1280 x 720 viewport becomes
// (0, 0.5) again. The pixel is unprojected at depths -1 and 1, GL's near and far planes, and the
// ray runs from the first point to the second. It therefore starts on the near plane, not at the
// camera, which also makes it right for orthographic cameras.
std::pair<glm::vec3, glm::vec3> Camera::screenPointToRay(glm::vec2 pixel, glm::vec2 screenSize) const {
  glm::vec2 vpPos = glm::vec2(viewport.x, viewport.y) * screenSize;
  glm::vec2 vpSize = glm::vec2(viewport.z, viewport.w) * screenSize;
  // The lower limit of 1 keeps an empty viewport from dividing by zero.
  glm::vec2 ndc((pixel.x - vpPos.x) / std::max(vpSize.x, 1.0f) * 2 - 1,
                ((screenSize.y - pixel.y) - vpPos.y) / std::max(vpSize.y, 1.0f) * 2 - 1);
  glm::mat4 inv = glm::inverse(projection(vpSize.x / std::max(vpSize.y, 1.0f)) * view());
  glm::vec4 a = inv * glm::vec4(ndc, -1, 1), b = inv * glm::vec4(ndc, 1, 1);
  glm::vec3 pa = glm::vec3(a) / a.w, pb = glm::vec3(b) / b.w;
  return {pa, glm::normalize(pb - pa)};
}

// Takes the first enabled light in the world's order, or null. The type is not checked;
// Directional is the only one registered below.
Light* Light::sunOf(const World& w) {
  for (auto* l : w.findObjectsOfType<Light>())
    if (l->isActiveAndEnabled()) return l;
  return nullptr;
}

// ---- render settings ---------------------------------------------------------------------------

RenderEnvironment RenderEnvironment::fromJson(const json& j) {
  if (!j.is_object()) throw DecodeError("expected an object of render settings");
  RenderEnvironment env;
  PlainDecode ctx;
  // Reads through the field table registered further down, so a field added there is understood
  // here without a change.
  detail::decodeFields(typeOf<RenderEnvironment>().fields, &env, j, ctx, "render");
  return env;
}

// Looks in three places and takes the first that answers: an enabled RenderSettings component, the
// "render" entry of the project settings, the built-in defaults. The sources are not merged; a
// component's environment is returned whole.
RenderEnvironment RenderEnvironment::of(const World& w) {
  for (auto* s : w.findObjectsOfType<RenderSettings>())
    if (s->isActiveAndEnabled()) return s->environment;
  const json& values = w.settings().values;
  if (values.is_object() && values.contains("render")) {
    try {
      return fromJson(values["render"]);
    } catch (const DecodeError& e) {
      static std::mutex mutex;
      static std::set<std::string> reported;
      std::lock_guard lock(mutex);
      // The entry is decoded anew on each call, so a broken one would otherwise be logged each
      // time.
      if (reported.insert(w.settings().pack).second)
        log::error("{}: settings.render: {} (using the default look)",
                   (w.settings().root / "project.json").string(), e.what());
    }
  }
  return {};
}

// ---- registrations -----------------------------------------------------------------------------

[[maybe_unused]] static const bool renderEnumsRegistered = [] {
  // This block runs during static initialisation, and the bool exists only to make it run.
  registerEnum<MeshShape>({{"Box", 0},
                           {"Sphere", 1},
                           {"Cylinder", 2},
                           {"Capsule", 3},
                           {"Plane", 4},
                           {"Model", 5},
                           {"Custom", 6}});
  registerEnum<CameraClear>({{"Sky", 0}, {"SolidColor", 1}, {"DepthOnly", 2}, {"Nothing", 3}});
  registerEnum<LightType>({{"Directional", 0}});
  registerAssetKind("texture", [](const std::string& name, const json& entry, const Pack& pack) {
    // Converting to a pointer to void keeps the Texture's own deleter, so the asset table can hold
    // any kind of asset.
    return std::shared_ptr<const void>(Texture::fromJson(name, entry, pack.settings.root));
  });
  return true;
}();

// The quoted names are the keys used in data files. A member can be renamed freely, but changing
// its string stops existing files from matching.
FT_RECORD(Material) {
  t.field("color", &Material::color);
  t.field("texture", &Material::texture);
  t.field("tiling", &Material::tiling);
  t.field("offset", &Material::offset);
  t.field("unlit", &Material::unlit);
  t.field("emission", &Material::emission);
}

// Serves twice: RenderEnvironment::fromJson() decodes with this table, and RenderSettings copies
// it below.
FT_RECORD(RenderEnvironment) {
  t.field("ambientColor", &RenderEnvironment::ambientColor);
  t.field("ambientGroundColor", &RenderEnvironment::ambientGroundColor);
  t.field("skyColor", &RenderEnvironment::skyColor);
  t.field("horizonColor", &RenderEnvironment::horizonColor);
  t.field("groundColor", &RenderEnvironment::groundColor);
  t.field("fog", &RenderEnvironment::fog);
  t.field("fogColor", &RenderEnvironment::fogColor);
  t.field("fogStart", &RenderEnvironment::fogStart);
  t.field("fogEnd", &RenderEnvironment::fogEnd);
  t.field("exposure", &RenderEnvironment::exposure);
  t.field("shadowStrength", &RenderEnvironment::shadowStrength);
}

// A mesh given to setMesh() is not a field, so data can describe only the shape and the model
// name.
FT_COMPONENT(MeshFilter) {
  t.field("shape", &MeshFilter::shape);
  t.field("model", &MeshFilter::model);
  t.onePerObject();
}

FT_COMPONENT(MeshRenderer) {
  t.field("material", &MeshRenderer::material);
  t.onePerObject();
}

FT_COMPONENT(Camera) {
  t.field("fieldOfView", &Camera::fieldOfView);
  t.field("nearClipPlane", &Camera::nearClipPlane);
  t.field("farClipPlane", &Camera::farClipPlane);
  t.field("depth", &Camera::depth);
  t.field("clearFlags", &Camera::clearFlags);
  t.field("backgroundColor", &Camera::backgroundColor);
  t.field("viewport", &Camera::viewport);
  // The mask is unsigned in memory but passes through int here, so a mask with all 32 bits set
  // reads as -1 and turns back into the same bits when written.
  t.property<int>(
      "cullingMask", [](const Camera& c) { return int(c.cullingMask); },
      [](Camera& c, const int& m) { c.cullingMask = uint32_t(m); });
  t.field("orthographic", &Camera::orthographic);
  t.field("orthographicSize", &Camera::orthographicSize);
  t.onePerObject();
}

// Unlike the other components here, this one is not limited to one per object.
FT_COMPONENT(Light) {
  t.field("type", &Light::type);
  t.field("color", &Light::color);
  t.field("intensity", &Light::intensity);
}

FT_COMPONENT(RenderSettings) {
  // The environment's fields sit directly on the component in scene files.
  for (const FieldDesc& f : typeOf<RenderEnvironment>().fields) {
    // The copy keeps everything about the field but its address. The original function expects a
    // RenderEnvironment, so the wrapper first steps from the component to its `environment`
    // member. The cast relies on `o` pointing at a RenderSettings.
    FieldDesc copy = f;
    copy.address = [inner = f.address](void* o) -> void* {
      return inner(&static_cast<RenderSettings*>(o)->environment);
    };
    componentType<RenderSettings>().fields.push_back(std::move(copy));
  }
  t.onePerObject();
}

}  // namespace ft
