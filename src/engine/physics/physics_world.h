// The physics system of a world on Bullet: proxies of colliders and bodies, the step, contact
// reports and queries. Private to src/engine/physics.
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics.h"
#include "platform/world.h"

namespace ft {

inline btVector3 toBt(glm::vec3 v) {
  return {v.x, v.y, v.z};
}
inline glm::vec3 toGlm(const btVector3& v) {
  return {float(v.x()), float(v.y()), float(v.z())};
}
inline btQuaternion toBt(glm::quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline glm::quat toGlm(const btQuaternion& q) {
  return glm::quat(float(q.w()), float(q.x()), float(q.y()), float(q.z()));
}
inline btTransform toBt(glm::vec3 p, glm::quat q) {
  return btTransform(toBt(q), toBt(p));
}

// One collision object in the simulation: a static collider, a trigger, a character capsule, or a
// body with all its non-trigger colliders as the children of one compound shape.
struct Proxy {
  enum Kind { Static, Trigger, Character, Body };
  Kind kind = Static;
  Ref<Collider> collider;  // Static, Trigger, Character
  Ref<Rigidbody> body;     // Body; for a trigger the body it moves with (may be empty)
  // The body's address, for identity tests on every pair of every step (the proxy is rebuilt when
  // its body changes or goes).
  const Rigidbody* bodyKey = nullptr;
  std::vector<Ref<Collider>> children;  // the colliders, in the compound's child order
  // What the shapes were built from (a collider whose shape could not be made is listed here, not
  // among the children, so that it is not rebuilt every step).
  std::vector<Ref<Collider>> given;
  std::vector<Collider::ShapeKey> keys;
  std::vector<glm::vec3> scales;
  std::vector<btTransform> childPoses;
  std::vector<glm::vec3> childScales;
  std::unique_ptr<btCompoundShape> compound;
  // One child at the object's own frame: the child's shape is used as it is (cheaper contacts).
  bool direct = false;
  bool stale = false;  // rebuild at the next sync
  btCollisionShape* shape() const { return direct ? shapes[0].get() : compound.get(); }
  std::vector<std::unique_ptr<btCollisionShape>> shapes;  // children and what they wrap
  std::vector<std::unique_ptr<btStridingMeshInterface>> meshes;
  std::vector<std::vector<btScalar>> meshVertices;
  std::vector<std::vector<int>> meshIndices;
  std::unique_ptr<btBoxShape> bigBox;         // a large static box built as triangles: its box
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody for Body
  int layer = 0;
  bool inWorld = false;
  bool kinematic = false;  // Body: as added to the world
  int constraints = -1;
  glm::vec3 centerOfMass{0.0f};
  float mass = -1;
  // Velocities before the step, for the relative velocity of a collision.
  btVector3 preLinear{0, 0, 0}, preAngular{0, 0, 0};
  // The pose pushed to or read from the simulation last, to see Transform changes.
  glm::vec3 lastPos{0.0f};
  glm::quat lastRot{1, 0, 0, 0};
  // The transforms whose changes move this proxy (the object's and its colliders').
  std::vector<Transform*> watching;
  std::vector<glm::vec3> centers;  // the children's `center` when their poses were last pushed
  bool queued = false;             // on the list of proxies to push at the next sync
  // Body settings last given to Bullet (kept so that an unchanged body costs a compare).
  struct Settings {
    float drag = -1, angularDrag = -1, friction = -1, bounciness = -1;
    bool useGravity = false;
    glm::vec3 gravity{NAN};
    bool operator==(const Settings&) const = default;
  } settings;

  bool moves() const { return kind == Body || kind == Character || (kind == Trigger && bodyKey); }
  bool dynamic() const { return kind == Body && !kinematic; }
  btRigidBody* rigid() const { return kind == Body ? static_cast<btRigidBody*>(object.get()) : nullptr; }
  // The collider that a contact's (part, index) pair names.
  Collider* childAt(int partId, int index) const;
};

inline Proxy* proxyOf(const btCollisionObject* o) {
  return static_cast<Proxy*>(o->getUserPointer());
}

class PhysicsWorld final : public System,
                           public TransformObserver,
                           public std::enable_shared_from_this<PhysicsWorld> {
 public:
  static constexpr int kOrder = SystemOrder::Physics;
  explicit PhysicsWorld(World& w);
  ~PhysicsWorld() override;
  int order() const override { return kOrder; }
  void fixedStep(World& w, float dt) override;
  void lateFrame(World& w) override;

  static PhysicsWorld* find(const World& w);
  static PhysicsWorld& of(World& w);
  static PhysicsWorld& current();

  // ---- registration (from the components' onEnable/onDisable)
  void colliderEnabled(Collider& c);
  void colliderDisabled(Collider& c);
  void bodyEnabled(Rigidbody& b);
  void bodyDisabled(Rigidbody& b);
  void shapesChanged() { structureDirty_ = true; }
  // Brings the simulation up to date with the scene: proxies, shapes, flags and poses. Looks at
  // every proxy's fields (shapes, triggers, centres, body settings): once per step.
  void sync();
  // The same for queries: what was switched on or off and the transforms that changed since the
  // last sync (their notices), so that a query costs nothing per unchanged proxy. Field changes of
  // colliders and bodies are seen at the next step (or by sync()).
  void refresh();
  // Whether a proxy still matches what it was built from (shape, trigger flag, body kind, scale).
  bool proxyCurrent(const Proxy& p) const;
  void transformChanged(Transform& t) override;
  Proxy* proxyOfCollider(const Collider& c);
  Proxy* proxyOfBody(const Rigidbody& b);
  btRigidBody* rigidOf(Rigidbody& b);  // refreshes first; nullptr if the body is not simulated
  btDiscreteDynamicsWorld& dynamics() { return *dynamics_; }
  World& world() { return world_; }

  // ---- filtering
  bool layersCollide(int a, int b) const { return (collides_[a] >> b) & 1u; }
  void setLayersCollide(int a, int b, bool on);
  void ignorePair(const Collider& a, const Collider& b, bool ignore);
  bool pairIgnored(const Collider& a, const Collider& b) const;
  bool broadphaseAllowed(const Proxy& a, const Proxy& b) const;
  bool narrowphaseAllowed(const Proxy& a, const Proxy& b) const;
  // Whether a query with this mask and trigger rule may see a collider.
  bool queryAccepts(const Collider& c, uint32_t mask, bool hitTriggers) const;
  bool resolveHitTriggers(QueryTriggers t) const {
    return t == QueryTriggers::Collide || (t == QueryTriggers::UseGlobal && queriesHitTriggers);
  }

  // ---- queries (refresh first)
  std::vector<RaycastHit> rayAll(glm::vec3 origin, glm::vec3 dir, float maxDistance, uint32_t mask,
                                 bool hitTriggers, const Proxy* exclude = nullptr);
  std::optional<RaycastHit> sphereSweep(glm::vec3 origin, float radius, glm::vec3 dir, float maxDistance,
                                        uint32_t mask, bool hitTriggers);
  std::vector<Collider*> overlap(glm::vec3 center, float radius, uint32_t mask, bool hitTriggers);

  // ---- the character capsule
  int moveCharacter(CharacterController& cc, glm::vec3 motion);

  // ---- actions that ride on a body (vehicles): they leave the simulation with the body, and
  // `detached` is called then (it may delete the action).
  void bindAction(btRigidBody* rb, btActionInterface* action, std::function<void()> detached);
  void unbindAction(btActionInterface* action);
  bool carriesAction(const btCollisionObject* o) const;
  Proxy* proxyOfRigid(const btRigidBody* rb) { return rb ? proxyOf(rb) : nullptr; }
  // A ray for wheels: the nearest solid collider that `self` may touch (no triggers, no capsules).
  const btCollisionObject* wheelRay(const Proxy& self, const btVector3& from, const btVector3& to,
                                    btVector3& point, btVector3& normal, btScalar& fraction);

  // ---- debug drawing
  std::vector<Physics::Segment> debugSegments();

  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  bool queriesHitTriggers = true;
  bool debugDraw = false;
  bool inReports() const { return inReports_; }

 private:
  struct PairKey {
    ObjectId a, b;
    bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
  };
  struct PairHash {
    std::size_t operator()(const PairKey& k) const {
      return (uint64_t(k.a.index) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(k.b.index) << 32 | k.b.generation) ^
             k.a.generation;
    }
  };
  struct Contact {
    Ref<Collider> a, b;
    const Proxy* pa = nullptr;  // their proxies, valid only inside the step's report
    const Proxy* pb = nullptr;
    bool trigger = false;
    bool deep = false;                 // some point overlaps (not only within the contact margin)
    std::vector<ContactPoint> points;  // normals from b toward a
    float impulse = 0;
    uint64_t step = 0;     // the report that saw it last
    bool entered = false;  // its enter was reported
  };
  enum class Report { Enter, Stay, Exit };

  void rebuildStructure();
  bool pollProxies();
  void watch(Proxy& p);
  void unwatch(Proxy& p);
  void queue(Proxy& p);
  void pushMoved();
  void pushPose(Proxy& p);
  void removeProxy(Proxy& p);
  void buildShapes(Proxy& p, const std::vector<Collider*>& colliders);
  void addToWorld(Proxy& p);
  void removeFromWorld(Proxy& p);
  void applyBodySettings(Proxy& p, Rigidbody& b);
  void pullPoses();
  void collectContacts();
  void report();
  bool wantsCollisionStay(const Contact& c);
  void deliver(Report kind, Contact& c);
  void cleanPairsOf(Proxy& p);
  btTransform colliderPose(const Collider& c) const;  // the collider's frame (no scale) in the world
  btTransform bodyFrame(const Rigidbody& b) const;

  World& world_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> bigBoxFuncs_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;

  std::unordered_set<Collider*> colliders_;  // enabled colliders
  std::unordered_set<Rigidbody*> bodies_;    // enabled bodies
  bool structureDirty_ = true;
  std::vector<std::unique_ptr<Proxy>> proxies_;
  std::unordered_map<const Collider*, Proxy*> byCollider_;
  std::unordered_map<const Rigidbody*, Proxy*> byBody_;

  // Change tracking: the transforms the proxies watch, and what changed since the last sync.
  struct Watch {
    Ref<Transform> transform;
    std::vector<Proxy*> proxies;
    bool queued = false;
  };
  std::unordered_map<const Transform*, Watch> watched_;
  std::vector<const Transform*> moved_;
  std::vector<Proxy*> toPush_;
  bool anyStale_ = false;
  const Transform* pulling_ = nullptr;  // the body pose being written back (not a change to push)

  std::array<uint32_t, 32> collides_{};
  std::set<std::pair<uint64_t, uint64_t>> ignoredPairs_;
  std::unordered_map<PairKey, Contact, PairHash> touching_;
  uint64_t reportStep_ = 0;
  bool anyStayListener_ = false;  // some registered component type has onCollisionStay
  bool inReports_ = false;
  bool filterChanged_ = false;
  struct Bound {
    btRigidBody* rb;
    btActionInterface* action;
    std::function<void()> detached;
  };
  std::vector<Bound> actions_;
};

uint64_t packId(ObjectId id);

// The ray caster of the car and bike kits' raycast vehicles: wheel rays see what the vehicle may
// touch (no triggers, no character capsules, not the vehicle itself).
class WheelRays final : public btVehicleRaycaster {
 public:
  WheelRays(PhysicsWorld& w, btRigidBody* rb) : w_(w), rb_(rb) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& out) override {
    Proxy* self = w_.proxyOfRigid(rb_);
    if (!self) return nullptr;
    btScalar f = 1;
    const btCollisionObject* hit =
        w_.wheelRay(*self, from, to, out.m_hitPointInWorld, out.m_hitNormalInWorld, f);
    if (!hit) return nullptr;
    out.m_hitNormalInWorld.normalize();
    out.m_distFraction = f;
    return const_cast<btCollisionObject*>(hit);
  }

 private:
  PhysicsWorld& w_;
  btRigidBody* rb_;
};

}  // namespace ft
