// Physics: rigid bodies, colliders and triggers, the character capsule, queries and layers.
//
// The simulation runs on the world's fixed step (World::frame step 3, after the fixed updates). Each
// step: poses of static colliders, triggers, kinematic bodies and character capsules are taken from
// their Transforms (the Transform is the truth for them); the simulation advances; dynamic bodies
// write their pose back to their Transform; then contacts are compared with the last step's and
// reported once per crossing:
//   trigger   onTriggerEnter / onTriggerStay (every step while inside) / onTriggerExit
//   collision onCollisionEnter / onCollisionStay (every step after the enter while touching, with
//             that step's contacts and impulse) / onCollisionExit
// Reports go to every component of the collider's object and, when the collider belongs to a body on
// another object (a collider on a child of the body), to the components of the body's object too.
// Components that are disabled still get reports (the hooks are how a disabled behaviour learns what
// touched it); objects that are inactive do not.
//
// Who touches whom: two colliders touch when their layers collide (the pack's collision matrix plus
// Physics::ignoreLayerCollision) and the pair is not ignored by Physics::ignoreCollision, and
//   - for a collision: at least one of them belongs to a dynamic (non-kinematic) body;
//   - for a trigger report: at least one is a trigger and at least one belongs to a body (kinematic
//     included) or is a character capsule. Two static colliders never touch.
// Colliders of the same body never touch each other. For contacts a body's colliders take the layer
// of the body's object; queries look at each collider's own layer.
//
// Changes inside a report are safe: a destroy is queued to the flush as always; a collider or body
// deactivated (or disabled) during the report loop gets no further reports in that loop and leaves
// the simulation after it. A collider that leaves because it was deactivated, disabled or destroyed
// gets no exit report, and neither does its partner.
//
// Bodies and colliders join the simulation when enabled (onEnable) and leave it when disabled. A
// body gathers the colliders on its object and on descendants that have no body of their own. A
// collider without a body is static (moved only by its Transform). Triggers never push anything.
//
// Units: metres, kilograms, seconds; angles in degrees unless a name says otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/object.h"
#include "platform/reflect.h"

namespace ft {

class Rigidbody;
class PhysicsWorld;

// ---- layers ----------------------------------------------------------------------------------

// A set of layers, bit i for layer i. In scene files a mask is a number (-1: every layer) or a list
// of layer names and numbers: "lMask": ["Default", "ground", 13].
struct LayerMask {
  uint32_t value = 0xFFFFFFFFu;

  LayerMask() = default;
  constexpr LayerMask(uint32_t v) : value(v) {}
  constexpr operator uint32_t() const { return value; }
  constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && ((value >> layer) & 1u); }

  // The layer of a name in the current world's pack (-1 for an unknown name).
  static int nameToLayer(std::string_view name);
  // A mask of the named layers; an unknown name is an error line and adds nothing.
  static LayerMask getMask(std::initializer_list<std::string_view> names);
  static const TypeDesc& customType();
};

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// Layer 2 ("Ignore Raycast") is left out of the default mask of queries.
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

// Whether a query hits trigger colliders. UseGlobal follows Physics::queriesHitTriggers.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

// ---- bounds and contacts -----------------------------------------------------------------------

// An axis-aligned box in world space.
struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};  // half the size
  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  glm::vec3 size() const { return extents * 2.0f; }
  bool contains(glm::vec3 p) const;
  bool intersects(const Bounds& o) const;
};

class Collider;

struct ContactPoint {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // points from the other collider toward the receiver
  float separation = 0;    // negative when overlapping
};

// What a collision report tells its receiver about the other side.
struct Collision {
  Collider* collider = nullptr;          // the touched collider
  GameObject* colliderObject = nullptr;  // the object that carries it
  Rigidbody* rigidbody = nullptr;        // its body, if any
  GameObject* bodyObject = nullptr;      // the object of its body, else the collider's object
  std::vector<ContactPoint> contacts;
  glm::vec3 relativeVelocity{0.0f};  // the other's velocity minus the receiver's, at first contact
  float impulse = 0;                 // total normal impulse of the step, N·s

  // The object most game rules look at: the body's object (same as the collider's without a body).
  GameObject& gameObject() const { return *bodyObject; }
  Transform& transform() const;
};

// A query hit.
struct RaycastHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody() const;
  Transform& transform() const;  // the collider's
};

// ---- bodies ----------------------------------------------------------------------------------

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Freezing flags of a body (world axes), combined in Rigidbody::constraints.
enum RigidbodyConstraints : int {
  FreezeNone = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};

// A simulated body. Fields are read at every step; setting one takes effect at the next step (or at
// once for the velocity calls).
class Rigidbody final : public Component {
 public:
  float mass = 1.0f;
  float drag = 0.0f;          // linear damping, 1/s
  float angularDrag = 0.05f;  // angular damping, 1/s
  bool useGravity = true;
  // Kinematic: moved only by its Transform (and movePosition/moveRotation); pushes dynamic bodies.
  // A frozen vehicle is a kinematic one.
  bool isKinematic = false;
  int constraints = FreezeNone;  // RigidbodyConstraints bits
  glm::vec3 centerOfMass{0.0f};  // local offset of the centre of mass from the object's origin
  float friction = 0.6f;
  float bounciness = 0.0f;

  bool freezeRotation() const { return (constraints & FreezeRotation) == FreezeRotation; }
  void setFreezeRotation(bool on);

  glm::vec3 velocity() const;
  void setVelocity(glm::vec3 v);
  glm::vec3 angularVelocity() const;  // radians per second
  void setAngularVelocity(glm::vec3 w);
  // The velocity of a world point that moves with the body.
  glm::vec3 pointVelocity(glm::vec3 worldPoint) const;
  void addForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
  void addRelativeForce(glm::vec3 localForce, ForceMode mode = ForceMode::Force);
  void addTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode = ForceMode::Force);
  // Moves a kinematic body (sweeping it into dynamic bodies on the next step) or teleports a dynamic one.
  void movePosition(glm::vec3 p);
  void moveRotation(glm::quat q);
  glm::vec3 position() const;  // the body's pose (the Transform's after each step)
  glm::quat rotation() const;
  bool isSleeping() const;
  void wakeUp();
  void sleep();

  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsWorld;
  glm::vec3 pendingVelocity_{0.0f}, pendingAngular_{0.0f};
  bool hasPendingVelocity_ = false, hasPendingAngular_ = false;
};

// ---- colliders -------------------------------------------------------------------------------

class Collider : public Component {
 public:
  bool isTrigger = false;
  glm::vec3 center{0.0f};  // local offset of the shape

  // The world-space box around the shape (its Transform's pose and scale).
  Bounds bounds() const;
  // The body this collider moves with (on its object or a parent), if any.
  Rigidbody* attachedRigidbody() const;
  // The object of that body, else the collider's own object.
  GameObject& bodyObject() const;
  // The point of the collider nearest to `p` (p itself when inside); colliders out of the
  // simulation answer their bounds' nearest point.
  glm::vec3 closestPoint(glm::vec3 p) const;
  // Casts a ray against this collider alone.
  std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance) const;

  void onEnable() override;
  void onDisable() override;

  // The shape's parameters as the simulation sees them (a change rebuilds the shape).
  using ShapeKey = std::array<float, 6>;
  virtual ShapeKey shapeKey() const = 0;
  // The outline of the shape in world space, as line segments (pairs of points).
  virtual void outline(std::vector<glm::vec3>& segments) const = 0;
};

class BoxCollider final : public Collider {
 public:
  glm::vec3 size{1.0f};
  ShapeKey shapeKey() const override;
  void outline(std::vector<glm::vec3>& segments) const override;
};

class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;
  ShapeKey shapeKey() const override;
  void outline(std::vector<glm::vec3>& segments) const override;
};

// A capsule along one local axis (0 X, 1 Y, 2 Z); `height` includes both caps.
class CapsuleCollider final : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
  ShapeKey shapeKey() const override;
  void outline(std::vector<glm::vec3>& segments) const override;
};

// A triangle mesh in local coordinates. A concave mesh is for static colliders and kinematic bodies;
// on a dynamic body the mesh's convex hull is used (with an error line unless `convex` is set).
class MeshCollider final : public Collider {
 public:
  bool convex = false;
  std::vector<glm::vec3> vertices;
  std::vector<int> triangles;  // three vertex indices per triangle
  void setMesh(std::vector<glm::vec3> v, std::vector<int> tris);
  ShapeKey shapeKey() const override;
  void outline(std::vector<glm::vec3>& segments) const override;

 private:
  friend class PhysicsWorld;
  uint64_t meshVersion_ = 0;
};

// ---- the character capsule -------------------------------------------------------------------

enum CollisionFlags : int { CollidedNone = 0, CollidedSides = 1, CollidedAbove = 2, CollidedBelow = 4 };

// A capsule moved by game code with collision: it slides along walls, climbs steps up to
// `stepOffset`, and walks up slopes up to `slopeLimit`. It is a Collider (type "CharacterController"),
// so triggers and contacts see it; dynamic bodies bump into it; it does not push them.
class CharacterController final : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;  // the capsule along the object's up axis, caps included
  float slopeLimit = 45.0f;
  float stepOffset = 0.3f;
  float skinWidth = 0.08f;
  float minMoveDistance = 0.001f;

  // Moves by `motion` (metres) with sliding and step-up. No gravity. Returns CollisionFlags bits.
  int move(glm::vec3 motion);
  // Moves at `speed` (metres per second; its y is ignored) for the frame time, with gravity applied
  // while not grounded. Returns whether the capsule is grounded afterwards.
  bool simpleMove(glm::vec3 speed);
  bool isGrounded() const { return grounded_; }
  int collisionFlags() const { return flags_; }
  // The velocity of the last move (metres per second).
  glm::vec3 velocity() const { return velocity_; }

  ShapeKey shapeKey() const override;
  void outline(std::vector<glm::vec3>& segments) const override;

 private:
  friend class PhysicsWorld;
  bool grounded_ = false;
  int flags_ = 0;
  glm::vec3 velocity_{0.0f};
  float fallSpeed_ = 0;
};

// ---- queries and settings ----------------------------------------------------------------------

// Queries and settings of the current world's physics (World::current()).
struct Physics {
  static glm::vec3 gravity();
  static void setGravity(glm::vec3 g);
  // What UseGlobal means for queries (default true).
  static bool queriesHitTriggers();
  static void setQueriesHitTriggers(bool on);

  // The nearest hit along a ray (direction need not be normalized).
  static std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance = 1e6f,
                                           LayerMask mask = kDefaultRaycastLayers,
                                           QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Every hit along a ray, nearest first.
  static std::vector<RaycastHit> raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance = 1e6f,
                                            LayerMask mask = kDefaultRaycastLayers,
                                            QueryTriggers triggers = QueryTriggers::UseGlobal);
  // The first collider a sphere of `radius` meets when swept from `origin` along `direction`.
  // Colliders that already overlap the sphere at the origin are not hits.
  static std::optional<RaycastHit> sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                              float maxDistance = 1e6f,
                                              LayerMask mask = kDefaultRaycastLayers,
                                              QueryTriggers triggers = QueryTriggers::UseGlobal);
  // The colliders that touch or lie inside a sphere.
  static std::vector<Collider*> overlapSphere(glm::vec3 center, float radius, LayerMask mask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::UseGlobal);
  static bool checkSphere(glm::vec3 center, float radius, LayerMask mask = kAllLayers,
                          QueryTriggers triggers = QueryTriggers::UseGlobal);

  // The layer collision matrix: the pack's, changed at run time by these calls.
  static void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool getIgnoreLayerCollision(int layerA, int layerB);
  // Ignores (or restores) contacts between two colliders.
  static void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
  static bool getIgnoreCollision(const Collider& a, const Collider& b);

  // The debug view of colliders (white), triggers (green) and character capsules (blue): while on,
  // their outlines go to the frame's DrawList (render.h) as lines. Shift+F3 switches it in the game.
  static bool debugDraw();
  static void setDebugDraw(bool on);
  struct Segment {
    glm::vec3 a, b;
    glm::vec4 color;
  };
  // The outlines of every collider in the simulation, as line segments.
  static std::vector<Segment> debugSegments();
};

// Installs the physics system into a world (idempotent). Bodies and colliders install it on first use.
PhysicsWorld& installPhysics(World& w);

}  // namespace ft
