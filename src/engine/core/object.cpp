// Objects, components and transforms.
#include "platform/object.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/world_impl.h"
#include "platform/log.h"
#include "platform/world.h"

namespace ft {

// ---- the registry of live objects ------------------------------------------------------------

namespace {
// Hands out slots and counts a generation for each. Construction and destruction both raise the
// count, so an id kept from an earlier occupant no longer matches. Nothing here locks, so objects
// must not be made, destroyed or checked on several threads at once.
struct Registry {
  std::vector<uint32_t> generations{0};  // slot 0 is never used
  std::vector<uint32_t> freeSlots;
};
// Built on first use, so it is ready even for an object constructed during static initialization.
Registry& registry() {
  static Registry r;
  return r;
}
}  // namespace

// Reuses the slot freed last, or adds a new one. If slot 5 held generation 1, its destruction made
// that 2 and the next object there gets 3, so the old id {5, 1} stays dead.
Object::Object() {
  Registry& r = registry();
  if (!r.freeSlots.empty()) {
    id_.index = r.freeSlots.back();
    r.freeSlots.pop_back();
  } else {
    id_.index = uint32_t(r.generations.size());
    r.generations.push_back(0);
  }
  id_.generation = ++r.generations[id_.index];
  if (id_.generation == 0) id_.generation = ++r.generations[id_.index];
}

Object::~Object() {
  Registry& r = registry();
  // This runs after the derived destructors, so the object still counts as alive while they
  // execute.
  ++r.generations[id_.index];  // every Ref to this object now reads as empty
  r.freeSlots.push_back(id_.index);
}

bool Object::alive(ObjectId id) {
  const Registry& r = registry();
  // Generation 0 marks an id that was never assigned, so it is turned down before the slot is
  // looked at.
  return id.generation != 0 && id.index < r.generations.size() && r.generations[id.index] == id.generation;
}

// ---- components ------------------------------------------------------------------------------

Component::~Component() = default;

// Goes through object_, which is set only after construction; a component's constructor must not
// call this, name() or world().
Transform& Component::transform() const {
  return object_->transform();
}
const std::string& Component::name() const {
  return object_->name();
}
World& Component::world() const {
  return object_->world();
}

// The flag is stored first because activateComponent reads it. On an inactive object only the flag
// changes, and activateTree picks it up later. Disabling does not call stopOwnedBy, unlike
// deactivateTree, which ends the component's sequences.
void Component::setEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (!object_ || object_->world().impl_->loading) return;
  WorldImpl& wi = *object_->world().impl_;
  if (on) {
    if (object_->activeInHierarchy()) wi.activateComponent(*this);
  } else {
    wi.deactivateComponent(*this);
  }
}

SequenceHandle Component::startSequence(Sequence s) {
  return world().startSequence(*this, std::move(s));
}
void Component::stopSequence(SequenceHandle h) {
  world().stopSequence(h);
}
void Component::stopAllSequences() {
  world().stopAllSequences(*this);
}
void Component::invoke(std::string_view method, float delay) {
  world().invoke(*this, method, delay);
}
void Component::invokeRepeating(std::string_view method, float delay, float rate) {
  world().invoke(*this, method, delay, rate);
}
void Component::cancelInvoke(std::string_view method) {
  world().cancelInvoke(*this, method);
}
bool Component::isInvoking(std::string_view method) const {
  return world().isInvoking(const_cast<Component&>(*this), method);
}

// ---- objects -----------------------------------------------------------------------------------

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
  // The transform is wired by hand instead of through addComponent. Being marked awoken and
  // started, it gets no awake() or start() call from the lifecycle code.
  auto t = std::unique_ptr<Transform>(new Transform());
  t->object_ = this;
  t->type_ = &componentType<Transform>();
  t->awoken_ = true;
  t->started_ = true;
  // A plain pointer to the first entry of components_, which owns it. It stays good because
  // queueDestroy refuses to remove a transform.
  transform_ = t.get();
  components_.push_back(std::move(t));
}

void GameObject::setTag(std::string t) {
  tag_ = std::move(t);
}

void GameObject::setLayer(int layer) {
  // Out of range values are pulled in, so 40 becomes 31 and -1 becomes 0.
  layer = std::clamp(layer, 0, 31);
  if (layer == layer_) return;
  layer_ = layer;
  // The physics world watches transforms; a layer change is news to it too.
  if (transform_ && transform_->observer()) transform_->observer()->transformChanged(*transform_);
}

// One inactive ancestor is enough to make the object inactive. Nothing is cached, so the cost
// grows with depth.
bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void GameObject::setActive(bool on) {
  if (on == activeSelf_) return;
  bool parentActive = !parent_ || parent_->activeInHierarchy();
  // Set before the tree is walked, because activateTree skips objects whose own flag is off. Under
  // an inactive parent the effective state does not change, so no hooks run.
  activeSelf_ = on;
  if (!parentActive || world_->impl_->loading || destroyQueued_) return;
  if (on)
    world_->impl_->activateTree(*this);
  else
    world_->impl_->deactivateTree(*this);
}

std::string GameObject::path() const {
  std::string p;
  // Climbs from the object to its root and prepends each name: "/B" first, then "/A/B".
  for (const GameObject* o = this; o; o = o->parent_) p = "/" + o->name_ + p;
  return p;
}

// Makes a component, attaches it and wakes it at once if the object is active and the world is not
// loading. The component keeps a pointer to `type`, which must outlive it.
Component& GameObject::addComponent(const ComponentType& type) {
  if (!type.create) throw DecodeError("component type '" + type.name + "' cannot be created");
  if (type.singlePerObject && getComponent(type))
    throw DecodeError("an object can hold only one " + type.name);
  auto c = type.create();
  c->object_ = this;
  c->type_ = &type;
  Component& ref = *c;
  // Both pointers are set and the list entry made before activation, so awake() can already reach
  // its object and be found by getComponent.
  components_.push_back(std::move(c));
  if (!world_->impl_->loading && activeInHierarchy() && !destroyQueued_)
    world_->impl_->activateComponent(ref);
  return ref;
}

// Returns the first match in the order of adding; isA lets a component of a derived type answer
// for its base.
Component* GameObject::getComponent(const ComponentType& type) const {
  for (auto& c : components_)
    if (!c->destroyQueued_ && c->type_->isA(type)) return c.get();
  return nullptr;
}

void GameObject::sendMessage(std::string_view method) {
  sendMessageArgs(method, {}, false);
}
void GameObject::broadcastMessage(std::string_view method) {
  sendMessageArgs(method, {}, true);
}

// Calls the named method on each component that has one, then goes down to the children if
// broadcasting. Components without the method are skipped silently, and an inactive object
// receives nothing.
void GameObject::sendMessageArgs(std::string_view method, std::span<const Arg> args, bool broadcast) {
  if (!activeInHierarchy()) return;
  // A handler may destroy this very object, so the Ref is tested before children_ is touched.
  Ref<GameObject> self(this);
  // Copy the list: a handler may add or remove components.
  std::vector<Ref<Component>> targets;
  for (auto& c : components_) targets.emplace_back(c.get());
  for (auto& r : targets) {
    Component* c = r.get();
    if (!c || c->destroyQueued_) continue;
    if (const MethodDesc* m = c->type().findMethod(method)) {
      try {
        // Surplus arguments are dropped: three arguments for a method with one parameter pass only
        // the first. Missing ones are not filled in here.
        m->call(*c, args.first(std::min(args.size(), m->params.size())));
      } catch (const DecodeError& e) {
        // A DecodeError costs only this component its message; the remaining ones still get
        // theirs. Other exceptions pass through.
        log::error("message '{}' to {}: {}", method, path(), e.what());
      }
    }
  }
  if (broadcast && self) {
    std::vector<Ref<GameObject>> kids;
    for (auto& ch : children_) kids.emplace_back(ch.get());
    for (auto& k : kids)
      if (k && k->activeSelf_) k->sendMessageArgs(method, args, true);
  }
}

// ---- transforms --------------------------------------------------------------------------------

Transform* Transform::parent() const {
  // The hierarchy is stored in the objects alone; transforms derive their parent from it and keep
  // no link of their own.
  GameObject* p = gameObject().parent_;
  return p ? &p->transform() : nullptr;
}

void Transform::setParent(Transform* parent, bool keepWorld) {
  GameObject& self = gameObject();
  GameObject* newParent = parent ? &parent->gameObject() : nullptr;
  if (newParent == self.parent_) return;
  // Climbs from the new parent to its root. Meeting this object on the way would close a loop; the
  // check also catches an object made its own parent.
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == &self) {
      log::error("cannot make {} a child of its own descendant", self.path());
      return;
    }
  // The world pose has to be read before the move, while it still comes from the old parent.
  glm::vec3 wp = position();
  glm::quat wr = rotation();
  glm::vec3 ws = lossyScale();
  bool wasActive = self.activeInHierarchy();
  WorldImpl& wi = *self.world().impl_;
  Scene* scene = self.scene_;
  // Without a new parent the object becomes a root of the scene it is already in.
  if (newParent) scene = newParent->scene_;
  // Only the owning pointer travels from list to list; the object itself stays put, so `self`
  // remains valid.
  auto owned = wi.detach(self);
  wi.attach(std::move(owned), newParent, scene);
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
    // Local scale is world scale divided by the parent's, axis by axis: 6 under a parent of 2
    // gives 3. Where the parent's axis is 0 the world value is taken as it is, to avoid dividing
    // by zero.
    glm::vec3 ps = parent ? parent->lossyScale() : glm::vec3(1.0f);
    setLocalScale(glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                            ps.z != 0 ? ws.z / ps.z : ws.z));
  }
  // Compared last, so hooks run only when the move changed the effective state, and then see the
  // final place and pose.
  bool nowActive = self.activeInHierarchy();
  if (!wi.loading && !self.destroyQueued_ && wasActive != nowActive) {
    if (nowActive)
      wi.activateTree(self);
    else
      wi.deactivateTree(self);
  }
}

std::size_t Transform::childCount() const {
  return gameObject().children_.size();
}

Transform* Transform::child(std::size_t i) const {
  auto& ch = gameObject().children_;
  return i < ch.size() ? &ch[i]->transform() : nullptr;
}

// Searches the parent's children, or the scene's roots for an object without a parent.
int Transform::siblingIndex() const {
  const GameObject& self = gameObject();
  const auto& list = self.parent_ ? self.parent_->children_ : self.scene_->roots;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &self) return int(i);
  return -1;
}

void Transform::setSiblingIndex(int index) {
  GameObject& self = gameObject();
  auto& list = self.parent_ ? self.parent_->children_ : self.scene_->roots;
  int from = siblingIndex();
  if (from < 0) return;
  // The index is the position after the move. Moving A to 2 in [A, B, C] erases it, leaving [B,
  // C], and inserts at 2, giving [B, C, A]; the clamp keeps that insert in bounds.
  index = std::clamp(index, 0, int(list.size()) - 1);
  auto owned = std::move(list[from]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + index, std::move(owned));
}

// Follows child names separated by slashes, and the first child with a matching name wins. Empty
// parts are skipped, so "a//b" equals "a/b" and an empty path returns this transform.
Transform* Transform::find(std::string_view relativePath) const {
  const GameObject* o = &gameObject();
  while (!relativePath.empty()) {
    auto slash = relativePath.find('/');
    std::string_view part = relativePath.substr(0, slash);
    relativePath = slash == std::string_view::npos ? std::string_view{} : relativePath.substr(slash + 1);
    if (part.empty()) continue;
    const GameObject* next = nullptr;
    for (auto& ch : o->children_)
      if (ch->name_ == part) {
        next = ch.get();
        break;
      }
    if (!next) return nullptr;
    o = next;
  }
  return &o->transform();
}

Transform* Transform::root() const {
  const GameObject* o = &gameObject();
  while (o->parent_) o = o->parent_;
  return &o->transform();
}

// An object counts as a child of itself here.
bool Transform::isChildOf(const Transform& other) const {
  for (const GameObject* o = &gameObject(); o; o = o->parent_)
    if (o == &other.gameObject()) return true;
  return false;
}

// Recomputes the cached world pose. Position goes through the parent's full matrix, while rotation
// and scale are combined separately, so shear from a turned child under an unevenly scaled parent
// does not show in `scale`.
void Transform::refresh() const {
  if (Transform* p = parent()) {
    const WorldPose& up = p->pose();
    pose_.position = glm::vec3(p->matrix() * glm::vec4(localPosition_, 1.0f));
    pose_.rotation = up.rotation * localRotation_;
    pose_.scale = up.scale * localScale_;
  } else {
    pose_.position = localPosition_;
    pose_.rotation = localRotation_;
    pose_.scale = localScale_;
  }
  // Clearing this also lets changed() report the next move; until then it returns early.
  stale_ = false;
  matrixStale_ = true;
  inverseStale_ = true;
}

const glm::mat4& Transform::matrix() const {
  pose();  // a stale pose marks the matrix stale
  if (matrixStale_) {
    // Applied from right to left: scale, then rotation, then translation.
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::toMat4(localRotation_) *
                            glm::scale(glm::mat4(1.0f), localScale_);
    Transform* p = parent();
    matrix_ = p ? p->matrix() * local : local;
    matrixStale_ = false;
  }
  return matrix_;
}

// Marks this transform and those below it stale. Because it stops at a stale one, the observer
// hears of several moves in a row only once, until the pose is refreshed.
void Transform::changed() {
  if (stale_) return;  // and so is everything below
  stale_ = true;
  if (observer_) observer_->transformChanged(*this);
  for (auto& ch : gameObject().children_) ch->transform().changed();
}

// Under a parent at the origin with scale 2, world (4, 0, 0) is stored as local (2, 0, 0).
void Transform::setPosition(glm::vec3 p) {
  if (Transform* par = parent())
    localPosition_ = par->inverseTransformPoint(p);
  else
    localPosition_ = p;
  changed();
}

void Transform::setRotation(glm::quat q) {
  q = glm::normalize(q);
  if (Transform* par = parent())
    localRotation_ = glm::normalize(glm::inverse(par->rotation()) * q);
  else
    localRotation_ = q;
  changed();
}

glm::vec3 Transform::transformPoint(glm::vec3 p) const {
  return glm::vec3(matrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(glm::vec3 p) const {
  // Must come before the test of inverseStale_, because refreshing a stale pose here is what sets
  // that flag.
  const glm::mat4& m = matrix();
  if (inverseStale_) {
    inverse_ = glm::inverse(m);
    inverseStale_ = false;
  }
  return glm::vec3(inverse_ * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::localEulerAngles() const {
  return eulerFromQuat(localRotation_);
}
void Transform::setLocalEulerAngles(glm::vec3 d) {
  localRotation_ = quatFromEuler(d);
  changed();
}
glm::vec3 Transform::eulerAngles() const {
  return eulerFromQuat(rotation());
}
void Transform::setEulerAngles(glm::vec3 d) {
  setRotation(quatFromEuler(d));
}

// In local space the delta is turned by the rotation but not scaled, so its length stays in world
// units.
void Transform::translate(glm::vec3 delta, bool worldSpace) {
  if (worldSpace)
    setPosition(position() + delta);
  else
    setPosition(position() + rotation() * delta);
}

// Multiplying on the left turns about the world's axes, on the right about the object's own.
void Transform::rotate(glm::vec3 eulerDegrees, bool worldSpace) {
  glm::quat q = quatFromEuler(eulerDegrees);
  if (worldSpace)
    setRotation(q * rotation());
  else
    setLocalRotation(localRotation_ * q);
}

void Transform::lookAt(glm::vec3 target, glm::vec3 worldUp) {
  glm::vec3 dir = target - position();
  // With the target practically at this position there is no direction to face, so the rotation is
  // kept.
  if (glm::length(dir) < 1e-6f) return;
  dir = glm::normalize(dir);
  // With up (0, 1, 0) and a target straight overhead, the cross product below would be close to
  // zero and could not be normalized, so +Z takes over as up.
  if (std::abs(glm::dot(dir, glm::normalize(worldUp))) > 0.9999f) worldUp = {0, 0, 1};
  // A rotation whose +Z is `dir` and whose +Y leans to worldUp.
  glm::vec3 right = glm::normalize(glm::cross(worldUp, dir));
  glm::vec3 up = glm::cross(dir, right);
  // glm::mat3 takes columns, so these are the images of the X, Y and Z axes.
  glm::mat3 m(right, up, dir);
  setRotation(glm::quat_cast(m));
}

glm::quat quatFromEuler(glm::vec3 d) {
  glm::vec3 r = glm::radians(d);
  glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);  // Z first, then X, then Y
}

glm::vec3 eulerFromQuat(glm::quat q) {
  // Inverse of R = Ry * Rx * Rz: m[2][1] (row 1, col 2) = -sin(x).
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  float sx = -m[2][1];
  // Rounding can push the value just past 1, where asin would return NaN.
  sx = std::clamp(sx, -1.0f, 1.0f);
  // asin yields only -90 to 90 degrees, so angles may come back in another form for the same
  // rotation: (100, 0, 0) returns as about (80, 180, 180).
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put all of the remaining turn on Y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  // Brings an angle into 0 up to 360: -90 becomes 270. Values within rounding distance of a full
  // turn, such as 359.9996, become 0.
  auto wrap = [](float deg) {
    deg = std::fmod(deg, 360.0f);
    if (deg < 0) deg += 360.0f;
    if (deg >= 359.9995f) deg = 0;
    return deg;
  };
  return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

}  // namespace ft
