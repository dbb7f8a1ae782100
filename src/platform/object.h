// Objects, components and the transform hierarchy.
//
// A GameObject has a name, a tag, a layer (0..31), its own active flag and an ordered list of children.
// Its first component is always its Transform. Components are owned by their object; objects are owned
// by their parent or, for roots, by their scene. Everything is single-threaded: it runs on the main loop.
//
// References between objects are Ref<T>: a pointer checked against the object registry on every access,
// so a reference to a destroyed object reads as empty instead of dangling.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/frame_order.h"
#include "platform/sequence.h"

namespace ft {

class World;
class GameObject;
class Component;
class Transform;
class Collider;
struct Collision;
struct ComponentType;
struct Arg;
class ComponentPool;

// One hook pass over a stretch of components that are all of one type (see detail::runHook).
using HookRun = void (*)(Component* const* items, std::size_t count);
class TransformObserver;

// ---- identity --------------------------------------------------------------------------------

// A checked identity: the slot in the registry and the slot's generation when the object was made.
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a live object
  bool operator==(const ObjectId&) const = default;
};

// Every object and component registers here for its lifetime.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }
  static bool alive(ObjectId id);

 private:
  ObjectId id_;
};

// A reference that reads as empty once its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), id_(p ? static_cast<const Object*>(p)->id() : ObjectId{}) {}
  Ref(T& p) : Ref(&p) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

  T* get() const { return (ptr_ && Object::alive(id_)) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { *this = Ref(); }

 private:
  T* ptr_ = nullptr;
  ObjectId id_;
};

// ---- components ------------------------------------------------------------------------------

// The base of every behaviour. Override the hooks you need; the engine calls only the hooks a type
// overrides (found when the type is registered), so an empty hook costs nothing per frame.
class Component : public Object {
 public:
  ~Component() override;
  // Components of a type come from that type's own pool (new (pool) T()), so that components of one
  // type lie next to each other in memory and a per-frame pass over them walks memory in order.
  // The plain form serves the few made outside the factories (the transform), pooled by size.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, ComponentPool& pool);
  static void operator delete(void* p, std::size_t size) noexcept;
  static void operator delete(void* p, ComponentPool& pool) noexcept;  // when a constructor throws

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  const std::string& name() const;
  World& world() const;
  const ComponentType& type() const { return *type_; }

  // The component's own switch (a disabled component gets no updates; its sequences keep running).
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const { return enabledCalled_; }
  // True once start() ran.
  bool started() const { return started_; }

  // Lifecycle hooks. See docs/architecture.md for the order.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  // Contacts, reported on the fixed step by the physics engine.
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onCollisionStay(const Collision&) {}
  virtual void onCollisionExit(const Collision&) {}
  virtual void onParticleCollision(GameObject&) {}
  // Application events.
  virtual void onApplicationPause(bool) {}
  virtual void onApplicationFocus(bool) {}
  virtual void onApplicationQuit() {}

  // Timed sequences owned by this component (see sequence.h) and delayed calls of registered
  // methods by name, in game seconds.
  SequenceHandle startSequence(Sequence s);
  void stopSequence(SequenceHandle h);
  void stopAllSequences();
  void invoke(std::string_view method, float delay);
  void invokeRepeating(std::string_view method, float delay, float rate);
  void cancelInvoke(std::string_view method = {});
  bool isInvoking(std::string_view method = {}) const;

  // Look-ups on the own object (see GameObject for the variants).
  template <class T>
  T* getComponent() const;
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const;

 private:
  friend class GameObject;
  friend class World;
  friend class WorldImpl;
  GameObject* object_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable ran and onDisable has not
  bool destroyQueued_ = false;
  bool startQueued_ = false;
  // Places on the per-frame hook lists (by HookList): -1 none, -2 joining after the current pass.
  int32_t slot_[kHookListCount] = {-1, -1, -1};
};

namespace detail {

// The pool of one component type, made on first use.
ComponentPool& newComponentPool(std::size_t blockSize);
template <class T>
ComponentPool& componentPool() {
  static_assert(alignof(T) <= 16, "components are made in 16-byte aligned blocks");
  static ComponentPool& pool = newComponentPool(sizeof(T));
  return pool;
}

// The pass of hook L over `count` components whose type is exactly T (removed ones are null): direct
// calls of T's hook, which the compiler can inline, in place of one virtual call per component. A
// component added or enabled during the pass is not among them; one removed during the pass is
// null from then on and skipped.
template <class T, HookList L>
void runHook(Component* const* items, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = items[i];
    if (!c || !c->started()) continue;
    // A run is chosen by the component's registered type, which is the type its factory made.
    assert(typeid(*c) == typeid(T) && "a component's registered type is not its own type");
    T* t = static_cast<T*>(c);
    if constexpr (L == HookList::Update)
      t->T::update();
    else if constexpr (L == HookList::FixedUpdate)
      t->T::fixedUpdate();
    else
      t->T::lateUpdate();
  }
}

// The runs of T's overridden per-frame hooks (the others stay null).
template <class T>
void fillHookRuns(HookRun (&runs)[kHookListCount]) {
  if constexpr (!std::is_same_v<decltype(&T::update), decltype(&Component::update)>)
    runs[int(HookList::Update)] = &runHook<T, HookList::Update>;
  if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), decltype(&Component::fixedUpdate)>)
    runs[int(HookList::FixedUpdate)] = &runHook<T, HookList::FixedUpdate>;
  if constexpr (!std::is_same_v<decltype(&T::lateUpdate), decltype(&Component::lateUpdate)>)
    runs[int(HookList::LateUpdate)] = &runHook<T, HookList::LateUpdate>;
}

}  // namespace detail

// Position, rotation and scale relative to the parent. Rotations are quaternions; Euler angles are
// degrees applied Z, then X, then Y. Forward is +Z, up is +Y, right is +X.
//
// The world pose is cached: a setter (or a re-parenting) marks the transform and its descendants
// stale, and the next read recomputes it from the parent's cached pose. An observer (see below) is
// told when the world pose of a clean transform goes stale.
class Transform final : public Component {
 public:
  Transform* parent() const;
  // Re-parents the object (nullptr: a root of its scene). With keepWorld the world pose is kept.
  void setParent(Transform* parent, bool keepWorld = true);
  std::size_t childCount() const;
  Transform* child(std::size_t i) const;
  int siblingIndex() const;
  void setSiblingIndex(int index);
  // The descendant at a relative path such as "Body/Wheel", or nullptr.
  Transform* find(std::string_view relativePath) const;
  Transform* root() const;
  bool isChildOf(const Transform& other) const;

  glm::vec3 localPosition() const { return localPosition_; }
  glm::quat localRotation() const { return localRotation_; }
  glm::vec3 localScale() const { return localScale_; }
  void setLocalPosition(glm::vec3 p) {
    localPosition_ = p;
    changed();
  }
  void setLocalRotation(glm::quat q) {
    localRotation_ = glm::normalize(q);
    changed();
  }
  void setLocalScale(glm::vec3 s) {
    localScale_ = s;
    changed();
  }
  glm::vec3 localEulerAngles() const;
  void setLocalEulerAngles(glm::vec3 degrees);

  glm::vec3 position() const { return pose().position; }
  glm::quat rotation() const { return pose().rotation; }
  glm::vec3 lossyScale() const { return pose().scale; }
  void setPosition(glm::vec3 p);
  void setRotation(glm::quat q);
  glm::vec3 eulerAngles() const;
  void setEulerAngles(glm::vec3 degrees);

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
  glm::mat4 localToWorldMatrix() const { return matrix(); }
  glm::vec3 transformPoint(glm::vec3 p) const;
  glm::vec3 inverseTransformPoint(glm::vec3 p) const;
  glm::vec3 transformDirection(glm::vec3 d) const { return rotation() * d; }
  glm::vec3 inverseTransformDirection(glm::vec3 d) const { return glm::inverse(rotation()) * d; }

  void translate(glm::vec3 delta, bool worldSpace = false);
  void rotate(glm::vec3 eulerDegrees, bool worldSpace = false);
  void lookAt(glm::vec3 worldPoint, glm::vec3 worldUp = {0, 1, 0});

  // The engine's change tracking: one observer per transform (nullptr: none). The observer must
  // read the world pose (any getter) after each notice, or it is not told of the next change.
  void setObserver(TransformObserver* o) { observer_ = o; }
  TransformObserver* observer() const { return observer_; }

 private:
  friend class WorldImpl;
  struct WorldPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
  };
  const WorldPose& pose() const {
    if (stale_) refresh();
    return pose_;
  }
  void refresh() const;
  const glm::mat4& matrix() const;  // made when asked for: most readers want the pose only
  // Marks the world pose of this transform and its descendants stale.
  void changed();

  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  mutable WorldPose pose_;
  mutable glm::mat4 matrix_{1.0f};
  mutable glm::mat4 inverse_{1.0f};
  // Stale implies every descendant is stale too, so marking stops at a stale transform.
  mutable bool stale_ = true;
  mutable bool matrixStale_ = true;
  mutable bool inverseStale_ = true;
  TransformObserver* observer_ = nullptr;
};

// Told when a transform's world pose goes stale (a setter of it or of an ancestor ran, or it was
// re-parented). Called inside the setter: record the change, do not read poses there.
class TransformObserver {
 public:
  virtual void transformChanged(Transform& t) = 0;

 protected:
  ~TransformObserver() = default;
};

// Quaternion from Euler degrees in the engine's convention (Z, then X, then Y) and back (0..360).
glm::quat quatFromEuler(glm::vec3 degrees);
glm::vec3 eulerFromQuat(glm::quat q);

// ---- objects ---------------------------------------------------------------------------------

class GameObject final : public Object {
 public:
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t);
  bool compareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void setActive(bool on);

  Transform& transform() const { return *transform_; }
  World& world() const { return *world_; }
  // The object's path from its scene root, e.g. "/Canvas/Panels/Pause".
  std::string path() const;
  // True once destroy() was asked for it (it is removed at the end of the frame).
  bool destroyQueued() const { return destroyQueued_; }

  template <class T, class... Args>
  T& addComponent(Args&&... args);
  Component& addComponent(const ComponentType& type);

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* getComponent(const ComponentType& type) const;
  template <class T>
  T* getComponent() const;
  template <class T>
  std::vector<T*> getComponents() const;
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const;

  // Runs every handler named `method` on this object's components (registered methods of that
  // name); none is no error. Delivered only while the object is active in the hierarchy. A handler
  // gets as many of the arguments as it takes.
  void sendMessage(std::string_view method);
  template <class A, class... More>
  void sendMessage(std::string_view method, A&& arg, More&&... more);
  // The same for the object and all its active descendants.
  void broadcastMessage(std::string_view method);

  // Children (ordered); owned by this object.
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }

 private:
  friend class World;
  friend class WorldImpl;
  friend class Transform;
  GameObject(World& world, std::string name);
  void sendMessageArgs(std::string_view method, std::span<const Arg> args, bool broadcast);
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool destroyQueued_ = false;
  GameObject* parent_ = nullptr;
  struct Scene* scene_ = nullptr;  // the scene that owns the root of this object's tree
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<GameObject>> children_;
};

// ---- templates ---------------------------------------------------------------------------------

template <class T>
T* GameObject::getComponent() const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyQueued_) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyQueued_) out.push_back(t);
  return out;
}

template <class T>
void GameObject::collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
  if (!includeInactive && !activeInHierarchy()) return;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyQueued_) {
      out.push_back(t);
      if (firstOnly) return;
    }
  for (auto& ch : children_) {
    if (!includeInactive && !ch->activeSelf_) continue;
    ch->collectInChildren(out, includeInactive, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  collectInChildren(out, includeInactive, true);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  collectInChildren(out, includeInactive, false);
  return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (auto* t = o->getComponent<T>()) return t;
  return nullptr;
}

template <class T>
T* Component::getComponent() const {
  return object_->getComponent<T>();
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
  return object_->getComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::getComponentInParent() const {
  return object_->getComponentInParent<T>();
}

}  // namespace ft
