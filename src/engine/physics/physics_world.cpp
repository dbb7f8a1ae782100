// The physics system: keeping Bullet's objects in step with the scene and the fixed step (shapes
// in shapes.cpp, the contact reports in contacts.cpp).
#include "engine/physics/physics_world.h"

#include "engine/physics/broadphase.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <BulletCollision/CollisionDispatch/btBoxBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/render.h"

namespace ft {

// The index fills the high 32 bits and the generation the low ones: index 3, generation 2 gives
// 0x0000000300000002. Sorting by this value therefore goes by index first, and a reused index with
// a new generation makes a different key.
uint64_t packId(ObjectId id) {
  return (uint64_t(id.index) << 32) | id.generation;
}

namespace {

// Pairs the scene rules exclude never reach the narrow phase.
struct SceneFilter final : btOverlapFilterCallback {
  explicit SceneFilter(PhysicsWorld& w) : w(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
    Proxy* pa = proxyOf(a);
    Proxy* pb = proxyOf(b);
    if (!pa || !pb) return true;  // Bullet's own helpers
    // Only rules fixed by how the proxies were built are asked here. Layers and ignored pairs can
    // change while a pair stays in Bullet's cache, so they are left to SceneDispatcher.
    return w.broadphaseAllowed(*pa, *pb);
  }
  PhysicsWorld& w;
};

// Layer and per-pair rules are checked here, so that a change of them takes effect at once.
class SceneDispatcher final : public btCollisionDispatcher {
 public:
  SceneDispatcher(btCollisionConfiguration* c, PhysicsWorld& w) : btCollisionDispatcher(c), w_(w) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    // This override replaces Bullet's own test, so the check for two sleeping sides has to be made
    // here. Without it, a pile at rest would be tested in full on each step.
    if (!a->isActive() && !b->isActive()) return false;
    Proxy* pa = proxyOf(a);
    Proxy* pb = proxyOf(b);
    if (!pa || !pb) return true;
    return w_.narrowphaseAllowed(*pa, *pb);
  }

 private:
  PhysicsWorld& w_;
};

// Exact comparison with no tolerance. It works because pullPoses stores the pose as read back from
// the Transform, so a body that nobody else moved compares equal.
bool samePose(glm::vec3 p, glm::quat q, glm::vec3 lp, glm::quat lq) {
  return p == lp && q == lq;
}

// A mirrored scale of -2 counts as 2, so a change of sign alone does not make a proxy out of date.
glm::vec3 absScale(const Transform& t) {
  return glm::abs(t.lossyScale());
}

GameObject* parentObject(const GameObject& o) {
  Transform* p = o.transform().parent();
  return p ? &p->gameObject() : nullptr;
}

// A box body against a large static box: the large box is kept as triangles for rays and for the
// sweeps and contacts of other shapes, but a box meets it with Bullet's exact box-box test against
// its box, which is cheaper than a box against each triangle and gives a full face of contacts at
// once. Other pairs go to the triangles as before.
class BigBoxCollision final : public btBoxBoxCollisionAlgorithm {
 public:
  using btBoxBoxCollisionAlgorithm::btBoxBoxCollisionAlgorithm;
  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        const btDispatcherInfo& info, btManifoldResult* out) override {
    // The new wrappers differ from the given ones only in their shape; object, transform, part and
    // index are passed through. They live on the stack, which is enough because they are needed
    // only during the base call.
    btCollisionObjectWrapper asBoxA(a->m_parent, boxOf(a), a->getCollisionObject(), a->getWorldTransform(),
                                    a->m_partId, a->m_index);
    btCollisionObjectWrapper asBoxB(b->m_parent, boxOf(b), b->getCollisionObject(), b->getWorldTransform(),
                                    b->m_partId, b->m_index);
    btBoxBoxCollisionAlgorithm::processCollision(&asBoxA, &asBoxB, info, out);
  }
  // The large static box behind a triangle-mesh side (nullptr when the side is not one).
  static const btCollisionShape* bigBoxOf(const btCollisionObjectWrapper* w) {
    if (w->getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return nullptr;
    // Inside a compound the wrapper holds a child's shape, not the object's own. Only a mesh that
    // is the whole shape of its object can be swapped for the box kept in its proxy.
    if (w->getCollisionShape() != w->getCollisionObject()->getCollisionShape()) return nullptr;
    const Proxy* p = proxyOf(w->getCollisionObject());
    return p && p->direct && p->bigBox ? p->bigBox.get() : nullptr;
  }
  static const btCollisionShape* boxOf(const btCollisionObjectWrapper* w) {
    const btCollisionShape* big = bigBoxOf(w);
    return big ? big : w->getCollisionShape();
  }

  struct CreateFunc final : btCollisionAlgorithmCreateFunc {
    CreateFunc(PhysicsWorld& w, btCollisionAlgorithmCreateFunc* fallback) : w(w), fallback(fallback) {}
    // Bullet asks for an algorithm when a pair first needs one and keeps it with the pair, so the
    // choice between box and triangles is made here and not on each step.
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* a,
                                                   const btCollisionObjectWrapper* b) override {
      // Vehicles keep the triangle contact their chassis and tunings were made on.
      if ((!bigBoxOf(a) && !bigBoxOf(b)) || w.carriesAction(a->getCollisionObject()) ||
          w.carriesAction(b->getCollisionObject()))
        return fallback->CreateCollisionAlgorithm(ci, a, b);
      // The memory must come from the dispatcher, which also frees it, hence the placement new.
      // The null manifold makes the base class obtain one of its own.
      void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BigBoxCollision));
      return new (mem) BigBoxCollision(nullptr, ci, a, b);
    }
    PhysicsWorld& w;
    btCollisionAlgorithmCreateFunc* fallback;
  };
};

}  // namespace

// Turns the part and index of a Bullet contact into a collider. In a compound of three, part -1
// with index 2 gives the third child, while part 0 with index 57 is read as a triangle and gives
// the first mesh that is not convex. The result can be null, so callers have to test it.
Collider* Proxy::childAt(int partId, int index) const {
  if (children.empty()) return nullptr;
  // With one child the indices do not matter: whatever they say, the hit belongs to it.
  if (children.size() == 1) return children.front().get();
  if (partId == -1 && index >= 0 && std::size_t(index) < children.size()) return children[index].get();
  // A triangle of a mesh child: the first mesh among the children.
  for (auto& c : children)
    if (auto* m = dynamic_cast<MeshCollider*>(c.get()); m && !m->convex) return m;
  return children.front().get();
}

// ---- the system -----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& w) : world_(w) {
  // The order matters: the dispatcher, broadphase and solver are handed to the dynamics world as
  // bare pointers, so they must exist first, and the members keep them alive.
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<SceneDispatcher>(config_.get(), *this);
  // Bullet looks the function up by the type of the first side and then the second, so box against
  // mesh and mesh against box both need an entry.
  for (auto [x, y] : {std::pair{BOX_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE},
                      std::pair{TRIANGLE_MESH_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE}}) {
    // The fallback is read from the configuration, which registering does not alter, so it is
    // still Bullet's usual function for this pair of types. bigBoxFuncs_ owns the new one, as the
    // dispatcher keeps only a pointer.
    bigBoxFuncs_.push_back(
        std::make_unique<BigBoxCollision::CreateFunc>(*this, config_->getCollisionAlgorithmCreateFunc(x, y)));
    dispatcher_->registerCollisionCreateFunc(x, y, bigBoxFuncs_.back().get());
  }
  broadphase_ = std::make_unique<SceneBroadphase>();
  filter_ = std::make_unique<SceneFilter>(*this);
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                        config_.get());
  // Bullet now refreshes the bounds of active objects only. Code that moves an object by hand, as
  // pushPose does, must call updateSingleAabb itself, or a sleeping object would be looked for at
  // its old place.
  dynamics_->setForceUpdateAllAabbs(false);
  // Split impulse pushes overlapping bodies apart through a separate velocity, so the correction
  // does not stay with them as real speed.
  dynamics_->getSolverInfo().m_splitImpulse = 1;
  collides_ = w.settings().collides;
  // Types are registered before any world is made; without a listening type no stay is built.
  for (const ComponentType* t : allComponentTypes())
    if (t->hooks & HookCollisionStay) anyStayListener_ = true;
}

PhysicsWorld::~PhysicsWorld() {
  // The list is emptied before the callbacks run, so a callback that calls unbindAction finds
  // nothing and cannot disturb this loop. Actions go first, while the bodies they act on are still
  // in the world.
  for (auto& a : std::exchange(actions_, {})) {
    dynamics_->removeAction(a.action);
    if (a.detached) a.detached();
  }
  for (auto& p : proxies_) removeFromWorld(*p);
  proxies_.clear();
  // Transforms can outlive this system. The observer is cleared only where it is still this one,
  // so that another observer set since then is left alone.
  for (auto& [t, w] : watched_)
    if (Transform* tr = w.transform.get(); tr && tr->observer() == this) tr->setObserver(nullptr);
}

// Looks without creating: null means this world has no physics yet. `of` is the call that makes it
// on first use.
PhysicsWorld* PhysicsWorld::find(const World& w) {
  if (auto* s = w.service<PhysicsWorld>()) return s;
  return nullptr;
}

PhysicsWorld& PhysicsWorld::of(World& w) {
  if (auto* s = find(w)) return *s;
  auto s = std::make_shared<PhysicsWorld>(w);
  // The same object is registered twice: as a service so that find returns it from now on, and as
  // a system so that the world runs its steps.
  w.provide<PhysicsWorld>(s);
  w.addSystem(s);
  return *s;
}

PhysicsWorld& PhysicsWorld::current() {
  return of(World::current());
}

PhysicsWorld& installPhysics(World& w) {
  return PhysicsWorld::of(w);
}

// ---- registration ------------------------------------------------------------------------------

void PhysicsWorld::colliderEnabled(Collider& c) {
  // Nothing is built here. The set and the flag only record the change, so many colliders switched
  // on together cost one rebuild.
  colliders_.insert(&c);
  structureDirty_ = true;
}

void PhysicsWorld::colliderDisabled(Collider& c) {
  // The address must leave the set now, because rebuildStructure dereferences what it finds there.
  // The proxy and its Bullet object stay in the simulation until that rebuild.
  colliders_.erase(&c);
  structureDirty_ = true;
}

void PhysicsWorld::bodyEnabled(Rigidbody& b) {
  bodies_.insert(&b);
  structureDirty_ = true;
}

void PhysicsWorld::bodyDisabled(Rigidbody& b) {
  bodies_.erase(&b);
  structureDirty_ = true;
}

// The maps are keyed by address; a component made where a destroyed one was is not its proxy's.
Proxy* PhysicsWorld::proxyOfCollider(const Collider& c) {
  auto it = byCollider_.find(&c);
  if (it == byCollider_.end()) return nullptr;
  for (auto& ch : it->second->given)
    if (ch.get() == &c) return it->second;
  return nullptr;
}

Proxy* PhysicsWorld::proxyOfBody(const Rigidbody& b) {
  auto it = byBody_.find(&b);
  // A match by address is not enough: the proxy's own reference must still lead to this very body.
  if (it == byBody_.end() || it->second->body.get() != &b) return nullptr;
  return it->second;
}

btRigidBody* PhysicsWorld::rigidOf(Rigidbody& b) {
  // A body enabled a moment ago has no proxy yet, so the structure is brought up to date first.
  // The result is still null for a body that is not active and enabled.
  if (structureDirty_ || !proxyOfBody(b)) refresh();
  Proxy* p = proxyOfBody(b);
  return p ? p->rigid() : nullptr;
}

// ---- filtering ---------------------------------------------------------------------------------

void PhysicsWorld::setLayersCollide(int a, int b, bool on) {
  // Both numbers index collides_ and serve as shift counts in a 32-bit mask, so values outside
  // 0..31 must stop here.
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    log::error("Physics: layer pair ({}, {}) is outside 0..31", a, b);
    return;
  }
  uint32_t before = collides_[a];
  // Both rows are written so that the order of the layers does not matter: for 2 and 5, bit 5 of
  // row 2 and bit 2 of row 5 change together.
  if (on) {
    collides_[a] |= 1u << b;
    collides_[b] |= 1u << a;
  } else {
    collides_[a] &= ~(1u << b);
    collides_[b] &= ~(1u << a);
  }
  // Setting a value that was already there leaves the flag alone and spares the next sync the
  // cleaning of all pairs.
  if (collides_[a] != before) filterChanged_ = true;
}

void PhysicsWorld::ignorePair(const Collider& a, const Collider& b, bool ignore) {
  auto ka = packId(a.id()), kb = packId(b.id());
  // With the smaller id first, (a, b) and (b, a) share one entry. std::minmax returns references
  // to its arguments, so ka and kb must be named variables that live as long as key.
  auto key = std::minmax(ka, kb);
  if (ignore)
    ignoredPairs_.insert(key);
  else
    ignoredPairs_.erase(key);
  filterChanged_ = true;
}

bool PhysicsWorld::pairIgnored(const Collider& a, const Collider& b) const {
  if (ignoredPairs_.empty()) return false;
  // The temporaries that std::minmax refers to last until the end of this full expression, which
  // covers the lookup. Storing the result in a variable first would leave it dangling.
  return ignoredPairs_.count(std::minmax(packId(a.id()), packId(b.id()))) > 0;
}

bool PhysicsWorld::broadphaseAllowed(const Proxy& a, const Proxy& b) const {
  // The rules below use a null bodyKey for static colliders and characters, which matches nothing.
  // A trigger carries the key of the body above it, so it does not meet that body's own colliders.
  if (&a == &b) return false;
  if (!a.moves() && !b.moves()) return false;
  // Colliders of one body never touch each other.
  if (a.bodyKey && a.bodyKey == b.bodyKey) return false;
  if (a.kind == Proxy::Character && b.kind == Proxy::Character) return false;
  return true;
}

bool PhysicsWorld::narrowphaseAllowed(const Proxy& a, const Proxy& b) const {
  // The broad rules are asked again because collectContacts also calls this for manifolds left
  // over from earlier steps.
  if (!broadphaseAllowed(a, b)) return false;
  if (!layersCollide(a.layer, b.layer)) return false;
  const bool trigger = a.kind == Proxy::Trigger || b.kind == Proxy::Trigger;
  // A trigger skips the next test, so it can report something that is not dynamic, such as a
  // character walking into it.
  if (!trigger) {
    // A collision needs a dynamic body on one side; a character is touched only by dynamic bodies.
    if (!a.dynamic() && !b.dynamic()) return false;
  }
  // The decision is made for whole objects, so one ignored pair among the children rules out both
  // proxies. The empty test keeps the double loop away from scenes that ignore nothing.
  if (!ignoredPairs_.empty())
    for (auto& ca : a.children)
      for (auto& cb : b.children)
        if (ca && cb && pairIgnored(*ca, *cb)) return false;
  return true;
}

bool PhysicsWorld::queryAccepts(const Collider& c, uint32_t mask, bool hitTriggers) const {
  // Layer and trigger flag are read from the collider and not from its proxy, so a query sees a
  // change of either before the next sync.
  if (!LayerMask(mask).contains(c.gameObject().layer())) return false;
  if (c.isTrigger && !hitTriggers) return false;
  return true;
}

void PhysicsWorld::cleanPairsOf(Proxy& p) {
  // Cleaning leaves the pairs in the cache but frees their algorithms and manifolds, so contacts
  // made under the old rules do not linger. An object outside the world has no broadphase handle
  // and nothing to clean.
  if (p.inWorld && p.object->getBroadphaseHandle())
    broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(p.object->getBroadphaseHandle(),
                                                                dispatcher_.get());
}

// ---- poses ---------------------------------------------------------------------------------------

btTransform PhysicsWorld::colliderPose(const Collider& c) const {
  const Transform& t = c.transform();
  return toBt(t.position(), t.rotation());
}

btTransform PhysicsWorld::bodyFrame(const Rigidbody& b) const {
  // Bullet places a rigid body by its centre of mass, so the frame's origin is moved there. A
  // centre of (0, 1, 0) on a body turned 90 degrees about z gives an offset of (-1, 0, 0).
  // pullPoses undoes the same offset.
  const Transform& t = b.transform();
  glm::quat q = t.rotation();
  return toBt(t.position() + q * b.centerOfMass, q);
}

void PhysicsWorld::addToWorld(Proxy& p) {
  // inWorld makes adding and removing safe to repeat. Flags, mass and pose should be set before
  // this call, since Bullet reads them to sort the object into its lists and to compute its
  // bounds.
  if (p.inWorld) return;
  if (auto* rb = p.rigid())
    dynamics_->addRigidBody(rb);
  else
    dynamics_->addCollisionObject(p.object.get());
  p.inWorld = true;
}

void PhysicsWorld::removeFromWorld(Proxy& p) {
  if (!p.inWorld) return;
  if (auto* rb = p.rigid()) {
    // removeConstraint also takes the entry out of this body's own list, so the walk goes from the
    // end. The constraints only leave the world; they are not deleted here.
    for (int i = rb->getNumConstraintRefs() - 1; i >= 0; --i)
      dynamics_->removeConstraint(rb->getConstraintRef(i));
    dynamics_->removeRigidBody(rb);
  } else {
    dynamics_->removeCollisionObject(p.object.get());
  }
  p.inWorld = false;
}

void PhysicsWorld::bindAction(btRigidBody* rb, btActionInterface* action, std::function<void()> detached) {
  dynamics_->addAction(action);
  // The body must stay awake, because an action's forces would not wake it once asleep. A null rb
  // is accepted and binds the action to no body.
  if (rb && !rb->isStaticOrKinematicObject()) rb->forceActivationState(DISABLE_DEACTIVATION);
  actions_.push_back({rb, action, std::move(detached)});
}

bool PhysicsWorld::carriesAction(const btCollisionObject* o) const {
  return std::any_of(actions_.begin(), actions_.end(), [&](const Bound& a) { return a.rb == o; });
}

void PhysicsWorld::unbindAction(btActionInterface* action) {
  // The detached callback is not called here, unlike in removeProxy, where the body goes away
  // under the action. The erase ends the validity of the iterator, hence the return straight after
  // it.
  for (auto it = actions_.begin(); it != actions_.end(); ++it)
    if (it->action == action) {
      dynamics_->removeAction(action);
      actions_.erase(it);
      return;
    }
}

// Returns the nearest object hit, or null, in which case the three outputs are left untouched. The
// fraction runs from 0 to 1 along the ray: 0.25 on a ray of 2 units means a hit 0.5 units from its
// start.
const btCollisionObject* PhysicsWorld::wheelRay(const Proxy& self, const btVector3& from, const btVector3& to,
                                                btVector3& point, btVector3& normal, btScalar& fraction) {
  struct Cb final : btCollisionWorld::ClosestRayResultCallback {
    Cb(PhysicsWorld& w, const Proxy& self, const btVector3& a, const btVector3& b)
        : ClosestRayResultCallback(a, b), w(w), self(self) {}
    bool needsCollision(btBroadphaseProxy* bp) const override {
      Proxy* p = proxyOf(static_cast<btCollisionObject*>(bp->m_clientObject));
      if (!p || p == &self || p->kind == Proxy::Trigger || p->kind == Proxy::Character) return false;
      // Other proxies tied to the same body are skipped as well. A null body is tested first, or
      // two proxies without one would count as the same.
      if (p->body && p->body == self.body) return false;
      return w.layersCollide(self.layer, p->layer);
    }
    PhysicsWorld& w;
    const Proxy& self;
  } cb(*this, self, from, to);
  dynamics_->rayTest(from, to, cb);
  if (!cb.hasHit()) return nullptr;
  point = cb.m_hitPointWorld;
  normal = cb.m_hitNormalWorld;
  fraction = cb.m_closestHitFraction;
  return cb.m_collisionObject;
}

void PhysicsWorld::removeProxy(Proxy& p) {
  if (btRigidBody* rb = p.rigid()) {
    // The entries are moved out of actions_ before any callback runs, so a callback may bind or
    // unbind actions without breaking the loop. The actions must also go before the rigid body
    // they hold.
    std::vector<Bound> gone;
    for (auto it = actions_.begin(); it != actions_.end();)
      if (it->rb == rb) {
        dynamics_->removeAction(it->action);
        gone.push_back(std::move(*it));
        it = actions_.erase(it);
      } else {
        ++it;
      }
    for (auto& g : gone)
      if (g.detached) g.detached();
  }
  removeFromWorld(p);
  unwatch(p);
  // toPush_ holds bare pointers, so a queued proxy has to be taken out, or pushMoved would use it
  // after its end.
  if (p.queued) std::erase(toPush_, &p);
  for (auto it = byCollider_.begin(); it != byCollider_.end();)
    it = it->second == &p ? byCollider_.erase(it) : std::next(it);
  for (auto it = byBody_.begin(); it != byBody_.end();)
    it = it->second == &p ? byBody_.erase(it) : std::next(it);
  // This destroys p. Callers must not touch the reference or any pointer to it afterwards.
  std::erase_if(proxies_, [&](auto& q) { return q.get() == &p; });
}

void PhysicsWorld::applyBodySettings(Proxy& p, Rigidbody& b) {
  btRigidBody* rb = p.rigid();
  const bool kin = b.isKinematic;
  // Bullet takes a mass of zero to mean a static body, so a mass of 0 or less becomes 0.0001 and
  // the body stays dynamic.
  const float mass = std::max(1e-4f, b.mass);
  if (kin != p.kinematic || mass != p.mass || b.centerOfMass != p.centerOfMass) {
    bool was = p.inWorld;
    const bool released = p.kinematic && !kin;
    // Bullet files a body as static or dynamic when it is added, so mass and flags are changed
    // while it is out of the world and it is added again afterwards.
    removeFromWorld(p);
    p.kinematic = kin;
    p.mass = mass;
    p.centerOfMass = b.centerOfMass;
    if (kin) {
      rb->setMassProps(0, btVector3(0, 0, 0));
      rb->setCollisionFlags((rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                            ~btCollisionObject::CF_STATIC_OBJECT);
      // setActivationState cannot leave DISABLE_DEACTIVATION again, which is why the release below
      // uses forceActivationState.
      rb->setActivationState(DISABLE_DEACTIVATION);
      rb->setLinearVelocity(btVector3(0, 0, 0));
      rb->setAngularVelocity(btVector3(0, 0, 0));
    } else {
      // Without shapes the inertia stays zero, which Bullet takes as no response to torque.
      btVector3 inertia(0, 0, 0);
      if (!p.shapes.empty()) p.shape()->calculateLocalInertia(mass, inertia);
      rb->setMassProps(mass, inertia);
      rb->setCollisionFlags(rb->getCollisionFlags() &
                            ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
      if (released) {
        // A frozen body moves by being placed: the velocity Bullet worked out from its last move (a
        // jump of many metres in one step) is no speed of its own. Released, it starts at rest.
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
        rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
        rb->setInterpolationWorldTransform(rb->getWorldTransform());
        rb->clearForces();
      }
      // A body that carries an action (a vehicle) never sleeps: its wheel forces would not wake it.
      rb->forceActivationState(carriesAction(rb) ? DISABLE_DEACTIVATION : ACTIVE_TAG);
      rb->setDeactivationTime(0);
    }
    // setMassProps changes only the local inertia; the world-space tensor is derived from it and
    // has to be computed again.
    rb->updateInertiaTensor();
    if (was || !p.inWorld) addToWorld(p);
    p.constraints = -1;
  }
  if (p.constraints != b.constraints) {
    // A frozen axis gets factor 0 and a free one 1: FreezePositionY alone gives a linear factor of
    // (1, 0, 1). The block above sets the stored value to -1 so that the factors are applied again
    // after a change of mass or kind.
    p.constraints = b.constraints;
    int c = b.constraints;
    rb->setLinearFactor(btVector3((c & FreezePositionX) ? 0 : 1, (c & FreezePositionY) ? 0 : 1,
                                  (c & FreezePositionZ) ? 0 : 1));
    rb->setAngularFactor(btVector3((c & FreezeRotationX) ? 0 : 1, (c & FreezeRotationY) ? 0 : 1,
                                   (c & FreezeRotationZ) ? 0 : 1));
  }
  // Comparing all settings at once keeps an unchanged body from calling Bullet's setters on each
  // step. Gravity is included so that a new world gravity also gets through. A drag of 1 becomes a
  // damping of about 0.632, which leaves about 0.368 of the speed after one second.
  const Proxy::Settings now{b.drag, b.angularDrag, b.friction, b.bounciness, b.useGravity, gravity};
  if (!(now == p.settings)) {
    p.settings = now;
    // Drag as a rate per second: velocity shrinks by e^(-drag) each second.
    rb->setDamping(1.0f - std::exp(-std::max(0.0f, b.drag)), 1.0f - std::exp(-std::max(0.0f, b.angularDrag)));
    rb->setFriction(b.friction);
    rb->setRestitution(b.bounciness);
    btVector3 g = b.useGravity ? toBt(gravity) : btVector3(0, 0, 0);
    if (!(rb->getGravity() == g)) rb->setGravity(g);
    // Bullet hands the world's gravity to a body when it is added or when that gravity changes.
    // The flag stops it from overwriting the zero set for a body without gravity.
    if (b.useGravity)
      rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else
      rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  }
  // Pending velocities come last, so the zeroing done above for a released body does not wipe them
  // out. Setting a velocity does not wake a sleeping body, hence activate.
  if (b.hasPendingVelocity_) {
    rb->setLinearVelocity(toBt(b.pendingVelocity_));
    b.hasPendingVelocity_ = false;
    rb->activate(true);
  }
  if (b.hasPendingAngular_) {
    rb->setAngularVelocity(toBt(b.pendingAngular_));
    b.hasPendingAngular_ = false;
    rb->activate(true);
  }
}

// ---- keeping the simulation in step with the scene ----------------------------------------------

// Do the shapes, triggers and body kinds still match what was built? (A re-parented collider is
// noticed when something is switched on or off.)
bool PhysicsWorld::proxyCurrent(const Proxy& p) const {
  if (p.stale) return false;
  if (p.kind == Proxy::Body) {
    const Rigidbody* b = p.body.get();
    if (!b || !b->isActiveAndEnabled() || b->isKinematic != p.kinematic) return false;
  } else if (!p.collider || !p.collider->isActiveAndEnabled()) {
    return false;
  } else if (p.kind != Proxy::Character && p.collider->isTrigger != (p.kind == Proxy::Trigger)) {
    // Characters are exempt because rebuildStructure sorts them out before it looks at isTrigger.
    return false;
  }
  // given, keys and scales run in parallel: entry i of each describes the same collider as it was
  // when the shapes were built.
  for (std::size_t i = 0; i < p.given.size(); ++i) {
    const Collider* c = p.given[i].get();
    if (!c || !c->isActiveAndEnabled() || p.keys[i] != c->shapeKey() ||
        p.scales[i] != absScale(c->transform()))
      return false;
    // A collider that has become a trigger must leave the body's shape and get an object of its
    // own.
    if (p.kind == Proxy::Body && c->isTrigger) return false;
  }
  return true;
}

// Once per step, the fields that no notice reports: shapes, trigger flags, centres and body
// settings. False when the structure must be rebuilt.
bool PhysicsWorld::pollProxies() {
  for (auto& up : proxies_) {
    Proxy& p = *up;
    // Stopping halfway loses nothing: the rebuild that follows applies the settings of the live
    // bodies and queues all proxies.
    if (!proxyCurrent(p)) return false;
    for (std::size_t i = 0; !p.queued && i < p.children.size(); ++i)
      if (p.children[i] && p.children[i]->center != p.centers[i]) queue(p);
    if (p.kind == Proxy::Body) applyBodySettings(p, *p.body);
  }
  return true;
}

// ---- change tracking -----------------------------------------------------------------------------

void PhysicsWorld::watch(Proxy& p) {
  unwatch(p);
  auto add = [&](Transform& t) {
    // A body and its collider often share one Transform, which should appear once in both lists.
    if (std::find(p.watching.begin(), p.watching.end(), &t) != p.watching.end()) return;
    Watch& w = watched_[&t];
    // An entry can be left under the address of a destroyed Transform. If a new one now lives
    // there, the old proxies and queued flag are dropped.
    if (w.transform.get() != &t) w = Watch{Ref<Transform>(&t), {}, false};
    w.proxies.push_back(&p);
    t.setObserver(this);
    p.watching.push_back(&t);
    (void)t.position();  // read, so that the next change is told
  };
  if (p.kind == Proxy::Body && p.body) add(p.body->transform());
  if (p.collider) add(p.collider->transform());
  for (auto& c : p.given)
    if (c) add(c->transform());
}

void PhysicsWorld::unwatch(Proxy& p) {
  // The addresses in watching serve only as keys. The Transform itself is reached through the
  // reference in its Watch, because it may already be gone.
  for (Transform* t : p.watching) {
    auto it = watched_.find(t);
    if (it == watched_.end()) continue;
    std::erase(it->second.proxies, &p);
    // Several proxies may watch one Transform, so the observer is released only when the last of
    // them leaves.
    if (it->second.proxies.empty()) {
      if (Transform* tr = it->second.transform.get(); tr && tr->observer() == this) tr->setObserver(nullptr);
      watched_.erase(it);
    }
  }
  p.watching.clear();
}

void PhysicsWorld::transformChanged(Transform& t) {
  // Without this test pullPoses would queue each body it moves, and the next sync would go through
  // poses that the simulation itself had produced.
  if (&t == pulling_) return;
  auto it = watched_.find(&t);
  if (it == watched_.end() || it->second.queued) return;
  // The flag keeps a Transform that moves many times between two syncs to one place in moved_.
  it->second.queued = true;
  moved_.push_back(&t);
}

void PhysicsWorld::queue(Proxy& p) {
  // The flag must agree with membership of toPush_, since removeProxy searches that list only when
  // it is set.
  if (p.queued) return;
  p.queued = true;
  toPush_.push_back(&p);
}

// Pushes the poses of the proxies whose transforms changed since the last sync.
void PhysicsWorld::pushMoved() {
  // Looping by index stays valid if moved_ grows during the loop.
  for (std::size_t i = 0; i < moved_.size(); ++i) {
    auto it = watched_.find(moved_[i]);
    if (it == watched_.end()) continue;
    // Cleared before the read below, so that a later change is recorded again.
    it->second.queued = false;
    Transform* t = it->second.transform.get();
    if (!t) continue;
    (void)t->position();  // read, so that the next change is told
    for (Proxy* p : it->second.proxies) queue(*p);
  }
  moved_.clear();
  // pushPose queues nothing and removes no proxy, so the list does not change under this loop.
  // What it cannot repair in place it marks as stale, and sync rebuilds that afterwards.
  for (Proxy* p : toPush_) {
    p->queued = false;
    pushPose(*p);
  }
  toPush_.clear();
}

// Sorts the live colliders by owner, then compares what is wanted with the proxies that exist.
// Those that still fit are kept, so their contacts and sleep state survive; the others are
// rebuilt, added or removed. Callers must run pushMoved afterwards, since all proxies end up
// queued.
void PhysicsWorld::rebuildStructure() {
  // Which colliders each body gathers, and which colliders stand alone.
  std::unordered_map<Rigidbody*, std::vector<Collider*>> gathered;
  std::vector<std::pair<Collider*, Proxy::Kind>> alone;
  std::vector<Rigidbody*> aloneBody;
  std::vector<Rigidbody*> liveBodies;
  for (Rigidbody* b : bodies_)
    if (b->isActiveAndEnabled()) {
      liveBodies.push_back(b);
      gathered[b];
    }
  std::sort(liveBodies.begin(), liveBodies.end(),
            [](auto* a, auto* b) { return a->id().index < b->id().index; });
  std::vector<Collider*> live(colliders_.begin(), colliders_.end());
  // Sorting gives the same order however the set stores its addresses. The body check below
  // compares given and list place by place, so an unstable order would cause needless rebuilds.
  std::sort(live.begin(), live.end(), [](auto* a, auto* b) { return a->id().index < b->id().index; });
  for (Collider* c : live) {
    if (!c->isActiveAndEnabled()) continue;
    // The search starts at the collider's own object and climbs to the nearest enabled body. A
    // disabled one is passed over: with enabled bodies on the root and disabled ones between, the
    // collider belongs to the root.
    Rigidbody* body = nullptr;
    for (GameObject* o = &c->gameObject(); o && !body; o = parentObject(*o))
      if (auto* rb = o->getComponent<Rigidbody>(); rb && bodies_.count(rb) && rb->isActiveAndEnabled())
        body = rb;
    // Tested first, so a character stands alone whatever its trigger flag or the bodies above it.
    if (dynamic_cast<CharacterController*>(c)) {
      alone.emplace_back(c, Proxy::Character);
      aloneBody.push_back(nullptr);
    } else if (c->isTrigger) {
      // A trigger under a body still gets its own object, but remembers the body so that the two
      // do not touch and events can reach it.
      alone.emplace_back(c, Proxy::Trigger);
      aloneBody.push_back(body);
    } else if (body) {
      gathered[body].push_back(c);
    } else {
      alone.emplace_back(c, Proxy::Static);
      aloneBody.push_back(nullptr);
    }
  }

  std::unordered_set<Proxy*> keep;
  // Stand-alone colliders.
  for (std::size_t i = 0; i < alone.size(); ++i) {
    auto [c, kind] = alone[i];
    Rigidbody* body = aloneBody[i];
    Proxy* p = proxyOfCollider(*c);
    glm::vec3 s = absScale(c->transform());
    if (p &&
        (p->stale || p->kind != kind || p->body.get() != body || p->bodyKey != body || p->given.size() != 1 ||
         p->given[0].get() != c || p->keys[0] != c->shapeKey() || p->scales[0] != s)) {
      // removeProxy destroys *p, so the pointer is cleared and a new proxy is built below.
      removeProxy(*p);
      p = nullptr;
    }
    if (!p) {
      auto np = std::make_unique<Proxy>();
      p = np.get();
      p->kind = kind;
      p->collider = c;
      p->body = body;
      p->bodyKey = body;
      buildShapes(*p, {c});
      auto obj = std::make_unique<btCollisionObject>();
      obj->setCollisionShape(p->shape());
      obj->setUserPointer(p);
      int flags = obj->getCollisionFlags();
      if (kind == Proxy::Static)
        flags |= btCollisionObject::CF_STATIC_OBJECT;
      else
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      if (kind == Proxy::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      obj->setCollisionFlags(flags);
      // A static collider sleeps, as Bullet's static bodies do: a body asleep on it then costs
      // nothing (a pair is tested only while one side is awake).
      obj->setActivationState(kind == Proxy::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
      btTransform pose = colliderPose(*c);
      obj->setWorldTransform(pose);
      // Both transforms start at the same pose, so the jump from the origin is not taken for
      // motion.
      obj->setInterpolationWorldTransform(pose);
      // This is the pose pushPose compares with, so an object that has not moved since is not
      // pushed again.
      p->lastPos = c->transform().position();
      p->lastRot = c->transform().rotation();
      p->object = std::move(obj);
      p->layer = c->gameObject().layer();
      if (p->children.empty())
        p->object->setCollisionFlags(flags | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      byCollider_[c] = p;
      proxies_.push_back(std::move(np));
      addToWorld(*p);
      watch(*p);
    }
    keep.insert(p);
  }
  // Bodies.
  for (Rigidbody* b : liveBodies) {
    auto& list = gathered[b];
    Proxy* p = proxyOfBody(*b);
    bool rebuild = !p;
    if (p) {
      bool kinematicChange = p->kinematic != b->isKinematic;
      if (p->stale || p->given.size() != list.size() || kinematicChange) rebuild = true;
      for (std::size_t i = 0; !rebuild && i < list.size(); ++i)
        if (p->given[i].get() != list[i] || p->keys[i] != list[i]->shapeKey() ||
            p->scales[i] != absScale(list[i]->transform()))
          rebuild = true;
    }
    if (!p) {
      auto np = std::make_unique<Proxy>();
      p = np.get();
      p->kind = Proxy::Body;
      p->body = b;
      p->bodyKey = b;
      p->kinematic = b->isKinematic;
      buildShapes(*p, list);
      btVector3 inertia(0, 0, 0);
      // Bullet wants a mass of zero for a kinematic body, and its inertia then stays zero too.
      float mass = b->isKinematic ? 0.0f : std::max(1e-4f, b->mass);
      if (mass > 0 && !p->shapes.empty()) p->shape()->calculateLocalInertia(mass, inertia);
      // No motion state is given, so Bullet starts from m_startWorldTransform, and pullPoses later
      // reads the pose straight from the body.
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, p->shape(), inertia);
      info.m_startWorldTransform = bodyFrame(*b);
      auto rb = std::make_unique<btRigidBody>(info);
      rb->setUserPointer(p);
      rb->setSleepingThresholds(0.05f, 0.05f);
      if (b->isKinematic) {
        rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb->setActivationState(DISABLE_DEACTIVATION);
      }
      // For a kinematic body, -1 can equal no clamped mass, so applyBodySettings is sure to run
      // its full set-up at the first call.
      p->mass = b->isKinematic ? -1 : std::max(1e-4f, b->mass);
      p->centerOfMass = b->centerOfMass;
      p->lastPos = toGlm(info.m_startWorldTransform.getOrigin());
      p->lastRot = toGlm(info.m_startWorldTransform.getRotation());
      p->object = std::move(rb);
      p->layer = b->gameObject().layer();
      byBody_[b] = p;
      proxies_.push_back(std::move(np));
      addToWorld(*p);
      watch(*p);
      rebuild = false;
    } else if (rebuild) {
      // New colliders or shapes: a fresh compound, the body's motion kept.
      removeFromWorld(*p);
      // The body is out of the world by now, as Bullet must not hold contacts or bounds made from
      // the shape being replaced. The rigid body itself stays, and with it its velocity.
      buildShapes(*p, list);
      p->object->setCollisionShape(p->shape());
      p->mass = -2;  // recompute the inertia below
      addToWorld(*p);
      watch(*p);
    }
    // Written on each rebuild, because a kept body may have gained colliders whose entries still
    // name another proxy or none.
    for (auto& c : p->given) byCollider_[c.get()] = p;
    applyBodySettings(*p, *b);
    keep.insert(p);
  }
  // Whatever is no longer wanted leaves.
  std::vector<Proxy*> gone;
  for (auto& p : proxies_)
    if (!keep.count(p.get())) gone.push_back(p.get());
  for (Proxy* p : gone) removeProxy(*p);
  // byCollider_ may still name colliders that moved from a body to standing alone: refresh.
  for (auto it = byCollider_.begin(); it != byCollider_.end();) {
    Proxy* p = it->second;
    bool listed =
        std::any_of(p->given.begin(), p->given.end(), [&](auto& c) { return c.get() == it->first; });
    it = listed ? std::next(it) : byCollider_.erase(it);
  }
  structureDirty_ = false;
  anyStale_ = false;
  // Whatever was kept may have moved while the structure was out of date.
  for (auto& p : proxies_) queue(*p);
}

void PhysicsWorld::pushPose(Proxy& p) {
  {
    // Layers may change at run time.
    int layer = p.kind == Proxy::Body ? p.body->gameObject().layer() : p.collider->gameObject().layer();
    if (layer != p.layer) {
      p.layer = layer;
      // Manifolds made under the old layer are freed, so a pair that is no longer allowed stops
      // touching.
      cleanPairsOf(p);
    }
    // A new scale needs new shapes.
    for (std::size_t i = 0; i < p.given.size(); ++i)
      if (p.given[i] && p.scales[i] != absScale(p.given[i]->transform())) p.stale = anyStale_ = true;
    // Records the centres that pollProxies compares with; otherwise it would queue this proxy
    // again on each step.
    for (std::size_t i = 0; i < p.children.size(); ++i)
      if (p.children[i]) p.centers[i] = p.children[i]->center;
    if (p.kind == Proxy::Body) {
      btRigidBody* rb = p.rigid();
      btTransform frame = bodyFrame(*p.body);
      glm::vec3 pos = toGlm(frame.getOrigin());
      glm::quat rot = toGlm(frame.getRotation());
      if (!samePose(pos, rot, p.lastPos, p.lastRot)) {
        rb->setWorldTransform(frame);
        // For a kinematic body the interpolation pose is left at the old place on purpose: Bullet
        // works out its velocity from the distance between the two, which lets it push others. A
        // dynamic body gets both poses, since it was placed and did not travel, and is woken.
        if (!p.kinematic) {
          rb->setInterpolationWorldTransform(frame);
          rb->activate(true);
        }
        p.lastPos = pos;
        p.lastRot = rot;
        dynamics_->updateSingleAabb(rb);
      }
      // Colliders on children of the body may move on their own.
      btTransform inv = frame.inverse();
      // Each child's pose is recomputed relative to the body's centre of mass. With the body frame
      // at (10, 0, 0) unrotated and a collider at (10, 1, 0) with no centre offset, the local pose
      // is (0, 1, 0).
      bool changed = false;
      for (std::size_t i = 0; i < p.children.size(); ++i) {
        Collider* c = p.children[i].get();
        if (!c) continue;
        btTransform local = inv * colliderPose(*c) *
                            btTransform(btQuaternion::getIdentity(), toBt(c->center * p.childScales[i]));
        // A tolerance is needed here, because going through world space and back leaves rounding
        // errors. The dot product is taken as absolute since q and -q are the same rotation; the
        // limit lets about 0.003 radians pass.
        if (!(local.getOrigin() - p.childPoses[i].getOrigin()).fuzzyZero() ||
            std::abs(local.getRotation().dot(p.childPoses[i].getRotation())) < 1.0f - 1e-6f) {
          p.childPoses[i] = local;
          // A direct shape has no compound whose child could be moved, so the proxy must be
          // rebuilt.
          if (p.direct)
            p.stale = anyStale_ = true;
          else
            p.compound->updateChildTransform(int(i), local, false);
          changed = true;
        }
      }
      if (changed && !p.direct) {
        // The child updates above were told not to recompute the bounds, so this is done once for
        // all of them.
        p.compound->recalculateLocalAabb();
        dynamics_->updateSingleAabb(rb);
      }
    } else {
      const Transform& t = p.collider->transform();
      glm::vec3 pos = t.position();
      glm::quat rot = t.rotation();
      if (!samePose(pos, rot, p.lastPos, p.lastRot)) {
        btTransform pose = toBt(pos, rot);
        p.object->setWorldTransform(pose);
        p.lastPos = pos;
        p.lastRot = rot;
        dynamics_->updateSingleAabb(p.object.get());
      }
      if (p.children.size() == 1 && p.children[0]) {
        Collider* c = p.children[0].get();
        // The centre is scaled but not rotated, as the object's pose already holds the collider's
        // rotation: a centre of (0, 1, 0) at scale 2 gives (0, 2, 0).
        btVector3 off = toBt(c->center * p.childScales[0]);
        if (!(off - p.childPoses[0].getOrigin()).fuzzyZero()) {
          p.childPoses[0].setOrigin(off);
          if (p.direct) {
            p.stale = anyStale_ = true;
          } else {
            p.compound->updateChildTransform(0, p.childPoses[0], true);
            dynamics_->updateSingleAabb(p.object.get());
          }
        }
      }
    }
  }
}

void PhysicsWorld::pullPoses() {
  for (auto& up : proxies_) {
    Proxy& p = *up;
    if (!p.dynamic()) continue;
    btRigidBody* rb = p.rigid();
    // A sleeping body has not moved, so its Transform is left alone.
    if (!rb->isActive()) continue;
    const btTransform& frame = rb->getWorldTransform();
    glm::quat rot = toGlm(frame.getRotation());
    glm::vec3 origin = toGlm(frame.getOrigin());
    Transform& t = p.body->transform();
    // Our own write is no news to us; the read-back below keeps the notices coming.
    pulling_ = &t;
    t.setRotation(rot);
    // The reverse of bodyFrame: an origin of (5, 1, 0) with a centre of mass of (0, 1, 0) and no
    // rotation puts the Transform at (5, 0, 0).
    t.setPosition(origin - rot * p.body->centerOfMass);
    pulling_ = nullptr;
    // What the Transform gives back (after its own rounding) is the pose we know.
    btTransform back = bodyFrame(*p.body);
    // Keeping Bullet's pose instead would let the rounding pass for a move from outside, and
    // pushPose would then place and wake the body again.
    p.lastPos = toGlm(back.getOrigin());
    p.lastRot = toGlm(back.getRotation());
  }
}

void PhysicsWorld::sync() {
  // Done before anything else, so that the coming step starts without manifolds made under the old
  // rules.
  if (filterChanged_) {
    for (auto& p : proxies_) cleanPairsOf(*p);
    filterChanged_ = false;
  }
  // When the structure is already known to be out of date, polling is skipped, as the rebuild
  // checks the same things.
  if (structureDirty_ || !pollProxies()) rebuildStructure();
  pushMoved();
  // A single shape that moved off its object's origin needs a compound now.
  if (anyStale_) {
    // pushMoved has just found these proxies stale. The rebuild queues all proxies again, which is
    // why a second push follows.
    rebuildStructure();
    pushMoved();
  }
}

void PhysicsWorld::refresh() {
  // The same order as sync but without pollProxies, so it is cheaper between steps. A changed mass
  // or collider shape that sent no notice waits for the next fixed step.
  if (filterChanged_) {
    for (auto& p : proxies_) cleanPairsOf(*p);
    filterChanged_ = false;
  }
  if (structureDirty_) rebuildStructure();
  pushMoved();
  if (anyStale_) {
    rebuildStructure();
    pushMoved();
  }
}

// ---- the step ------------------------------------------------------------------------------------

void PhysicsWorld::fixedStep(World&, float dt) {
  sync();
  if (!(dynamics_->getGravity() == toBt(gravity))) {
    dynamics_->setGravity(toBt(gravity));
    // Bullet passes a new world gravity only to bodies that are awake, so the sleeping ones are
    // given it here.
    for (auto& p : proxies_)
      if (p->kind == Proxy::Body && p->body && p->body->useGravity) p->rigid()->setGravity(toBt(gravity));
  }
  // The velocities are saved before the solver changes them. deliver uses them to report how fast
  // two bodies met and not how fast they move after the bounce.
  for (auto& p : proxies_)
    if (btRigidBody* rb = p->rigid()) {
      p->preLinear = rb->getLinearVelocity();
      p->preAngular = rb->getAngularVelocity();
    }
  // With zero substeps Bullet makes one step of exactly dt and keeps no leftover time; a dt of
  // zero makes none.
  dynamics_->stepSimulation(dt, 0, dt);
  // Poses are pulled before the reports, so the hooks see the scene as it is after the step.
  pullPoses();
  report();
  // Bodies and colliders switched off during the reports leave the simulation now.
  if (structureDirty_) rebuildStructure();
}

// The debug view: Shift+F3 switches it (F3 alone shows the frame read-out); while on, every collider's
// outline goes to the frame's draw list.
void PhysicsWorld::lateFrame(World& w) {
  // The service is tested first, so a world without input does not ask for keys at all.
  if (w.service<InputSystem>() && Input::getKeyDown(KeyCode::F3) &&
      (Input::getKey(KeyCode::LeftShift) || Input::getKey(KeyCode::RightShift))) {
    debugDraw = !debugDraw;
    log::info("physics debug view {}", debugDraw ? "on" : "off");
  }
  // The outlines are gathered only while the view is on, so it costs nothing when off.
  if (!debugDraw) return;
  DrawList& list = DrawList::of(w);
  for (auto& seg : debugSegments()) list.line(seg.a, seg.b, seg.color);
}

}  // namespace ft
