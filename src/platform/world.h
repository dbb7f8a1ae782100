// The world: scenes, the frame loop, time, timed sequences, delayed calls and look-ups.
//
// One World runs at a time (World::current()). The phases of a frame, the per-frame hook lists and
// the order of the engine's systems are listed in platform/frame_order.h; docs/architecture.md
// ("The frame") has the rules in full.
#pragma once

#include <any>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/frame_order.h"
#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/sequence.h"

namespace ft {

class Store;
class Device;
struct Pack;
class Prefab;

// The clocks. Game time is scaled by timeScale; real time is not.
struct TimeState {
  float timeScale = 1.0f;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;  // a longer frame is clamped to this before scaling
  int targetFrameRate = -1;              // what the game asks for; the window caps it

  // Read-only for the game:
  float deltaTime = 0;  // scaled frame time (the fixed step length inside a fixed step)
  float unscaledDeltaTime = 0;
  float smoothDeltaTime = 0;  // an exponential average of the scaled frame time
  double time = 0;            // scaled seconds since the world began
  double unscaledTime = 0;    // real seconds since the world began
  double fixedTime = 0;       // game time at the last fixed step
  uint64_t frameCount = 0;
  uint64_t fixedStepCount = 0;
  bool inFixedTimeStep = false;
};

// Static accessors for game code (they read World::current()).
struct Time {
  static float deltaTime();
  static float unscaledDeltaTime();
  static float smoothDeltaTime();
  static float fixedDeltaTime();
  static void setFixedDeltaTime(float s);
  static float timeScale();
  static void setTimeScale(float s);
  static double time();
  static double realtimeSinceStartup();
  static uint64_t frameCount();
  static int targetFrameRate();
  static void setTargetFrameRate(int fps);
};

// A subsystem of the engine hooked into the frame (input, physics, navigation, audio, rendering).
class System {
 public:
  virtual ~System() = default;
  // The place within each hook: lower runs first (the engine's systems: SystemOrder).
  virtual int order() const { return SystemOrder::Default; }
  virtual void beginFrame(World&) {}
  virtual void fixedStep(World&, float /*dt*/) {}
  virtual void lateFrame(World&) {}
  virtual void render(World&) {}
  virtual void sceneUnloading(World&) {}  // before the objects of a scene are destroyed
  virtual void sceneLoaded(World&) {}     // after a scene's objects woke
};

struct Scene {
  std::string name;
  int buildIndex = -1;
  std::vector<std::unique_ptr<GameObject>> roots;
};

struct SceneEntry {
  std::string name;
  std::filesystem::path file;
};

// A pack's project settings: tags, layers, the layer collision matrix and the scene list.
struct ProjectSettings {
  std::string pack;
  std::filesystem::path root;  // the pack's folder
  std::vector<std::string> tags{"Untagged"};
  std::array<std::string, 32> layers{};  // empty: unnamed
  std::array<uint32_t, 32> collides{};   // bit j of collides[i]: layers i and j collide
  std::vector<SceneEntry> scenes;        // by build index
  json values = json::object();          // free settings of the pack (links, endpoints, ...)

  ProjectSettings();
  int layerByName(std::string_view name) const;  // -1 if none
  bool hasTag(std::string_view tag) const;
  int sceneIndex(std::string_view name) const;  // -1 if none
  bool layersCollide(int a, int b) const { return (collides[a] >> b) & 1u; }
  std::string value(std::string_view key, std::string_view fallback = {}) const;
};

class World {
 public:
  explicit World(std::shared_ptr<const Pack> pack = nullptr);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& current();
  static World* currentOrNull();

  // ---- content
  const Pack& pack() const { return *pack_; }
  const ProjectSettings& settings() const;

  // ---- objects
  // A new empty active object (a root of the active scene when parent is null).
  GameObject& createObject(std::string name, Transform* parent = nullptr);
  // Queues the object (with its children) or the component for removal at the end of the frame.
  void destroy(GameObject& o);
  void destroy(Component& c);
  void destroy(GameObject& o, float delaySeconds);
  // A deep copy; references inside the copy point into the copy.
  GameObject& instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject& instantiate(const Prefab& prefab, Transform* parent = nullptr);
  GameObject& instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation,
                          Transform* parent = nullptr);
  // Moves a root object into the persistent scene, which outlives scene loads.
  void dontDestroyOnLoad(GameObject& o);

  // ---- look-ups (active scene first, then the persistent scene)
  // An active object by name, or by path when the text contains '/'.
  GameObject* find(std::string_view nameOrPath) const;
  // The object at "/Root/Child/..." (inactive ones included).
  GameObject* findByPath(std::string_view path) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
  Component* findObjectOfType(const ComponentType& type, bool includeInactive = false) const;
  std::vector<Component*> findObjectsOfType(const ComponentType& type, bool includeInactive = false) const;
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    return static_cast<T*>(findObjectOfType(componentType<T>(), includeInactive));
  }
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto* c : findObjectsOfType(componentType<T>(), includeInactive)) out.push_back(static_cast<T*>(c));
    return out;
  }
  // Visits every object of the active and the persistent scenes depth-first in scene order.
  void forEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive = true) const;

  // ---- scenes
  // Both ask for a load at the end of the current frame; the last request of a frame wins.
  // Returns false (with an error line) for an index or name not in the scene list.
  bool loadScene(int buildIndex);
  bool loadScene(std::string_view name);
  // Loads now (start-up and tests): destroys the active scene's objects and wakes the new ones.
  // Throws LoadError for a malformed file.
  void loadSceneImmediately(int buildIndex);
  // Builds a scene from JSON text (tests and tools); `origin` names it in error lines.
  void loadSceneFromText(std::string_view text, std::string origin = "<memory>", int buildIndex = -1);
  const Scene& activeScene() const { return *active_; }
  const Scene& persistentScene() const { return *persistent_; }
  int activeSceneIndex() const { return active_->buildIndex; }
  const std::string& activeSceneName() const { return active_->name; }
  // The build index of the load that the next flush will carry out, if any.
  std::optional<int> pendingSceneLoad() const { return pendingLoad_; }
  uint64_t sceneLoadCount() const { return sceneLoads_; }

  // ---- the frame
  void frame(double realDeltaSeconds);
  // The phase of the frame that runs now (FramePhase::Idle outside frame()).
  FramePhase phase() const { return phase_; }
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  // Sends onApplicationPause/Focus/Quit to every active component; a focus change also reaches the
  // ad network service, for one that cannot watch the application by itself.
  void applicationPause(bool paused);
  void applicationFocus(bool focused);
  void applicationQuit();

  // ---- sequences and delayed calls (normally used through Component helpers)
  SequenceHandle startSequence(Component& owner, Sequence seq);
  void stopSequence(SequenceHandle h);
  void stopAllSequences(Component& owner);
  bool sequenceRunning(SequenceHandle h) const;
  std::size_t runningSequenceCount() const;
  // Calls the registered method `method` of `owner` after `delay` game seconds, then every `rate`
  // seconds if rate > 0. Delayed calls survive deactivation and end with their component.
  void invoke(Component& owner, std::string_view method, float delay, float rate = -1.0f);
  void cancelInvoke(Component& owner, std::string_view method = {});
  bool isInvoking(Component& owner, std::string_view method = {}) const;

  // ---- calls by name
  // Calls a registered method on a component; throws DecodeError for an unknown method or a bad argument.
  static json call(Component& target, std::string_view method, const Arg& arg = {});

  // ---- engine systems and services
  // Adds an engine system; one added during a frame joins the frame loop after that frame.
  void addSystem(std::shared_ptr<System> s);
  template <class S>
  S* system() const {
    for (auto& s : systems_)
      if (auto* p = dynamic_cast<S*>(s.get())) return p;
    return nullptr;
  }
  // Services (store, device, analytics, ...) by type.
  template <class S>
  void provide(std::shared_ptr<S> s) {
    services_[std::type_index(typeid(S))] = std::move(s);
  }
  template <class S>
  S* service() const {
    auto it = services_.find(std::type_index(typeid(S)));
    return it == services_.end() ? nullptr : std::any_cast<std::shared_ptr<S>>(it->second).get();
  }
  Store& store() const;
  Device& device() const;

  // True while a pass over components runs (the engine then queues structural changes).
  bool inPass() const { return passDepth_ > 0; }
  // The engine's internals (src/engine only).
  class WorldImpl& internals() const {
    return *impl_;
  }

 private:
  void replaceScene(const struct ParsedJson& src, const std::string& name, int buildIndex);
  friend class WorldImpl;
  friend class GameObject;
  friend class Component;
  friend class Transform;
  std::unique_ptr<class WorldImpl> impl_;
  std::shared_ptr<const Pack> pack_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  TimeState time_;
  std::optional<int> pendingLoad_;
  uint64_t sceneLoads_ = 0;
  int passDepth_ = 0;
  FramePhase phase_ = FramePhase::Idle;
  double fixedAccumulator_ = 0;
  World* previous_ = nullptr;
  std::vector<std::shared_ptr<System>> systems_;
  std::vector<std::shared_ptr<System>> systemsToAdd_;  // added during a frame: they join after it
  bool inFrame_ = false;
  std::unordered_map<std::type_index, std::any> services_;
};

// ---- helpers for game code (on World::current()) -----------------------------------------------

GameObject* find(std::string_view nameOrPath);
GameObject* findWithTag(std::string_view tag);
void destroy(GameObject& o, float delaySeconds = 0);
void destroy(Component& c);
GameObject& instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation,
                        Transform* parent = nullptr);
GameObject& instantiate(const GameObject& original, Transform* parent = nullptr);
void dontDestroyOnLoad(GameObject& o);
template <class T>
T* findObjectOfType(bool includeInactive = false) {
  return World::current().findObjectOfType<T>(includeInactive);
}

struct SceneManager {
  static bool loadScene(int buildIndex) { return World::current().loadScene(buildIndex); }
  static bool loadScene(std::string_view name) { return World::current().loadScene(name); }
  static int activeSceneIndex() { return World::current().activeSceneIndex(); }
  static const std::string& activeSceneName() { return World::current().activeSceneName(); }
};

// Component conveniences for sequences and delayed calls.
namespace detail {}
}  // namespace ft
