// Ray casts, sphere casts and overlaps; the static Physics facade; debug outlines.
#include <algorithm>

#include "engine/physics/physics_world.h"
#include "platform/log.h"

namespace ft {

namespace {

// Collects every accepted hit along one ray, not just the nearest. Filtering happens twice:
// needsCollision drops whole proxies early, then addSingleResult judges the single collider, since
// one proxy may hold several. The list keeps Bullet's reporting order, and a triangle mesh crossed
// more than once can appear more than once.
struct RayAll final : btCollisionWorld::RayResultCallback {
  RayAll(PhysicsWorld& w, uint32_t mask, bool triggers, const Proxy* exclude, btVector3 from, btVector3 to)
      : w(w), mask(mask), triggers(triggers), exclude(exclude), from(from), to(to) {}
  // Replaces Bullet's own group and mask test without calling it, so collision filtering between
  // bodies does not limit queries. A null exclude matches nothing, because null proxies are
  // already gone by then.
  bool needsCollision(btBroadphaseProxy* bp) const override {
    auto* o = static_cast<btCollisionObject*>(bp->m_clientObject);
    Proxy* p = proxyOf(o);
    if (!p || p == exclude) return false;
    if (p->kind == Proxy::Trigger && !triggers) return false;
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    Proxy* p = proxyOf(r.m_collisionObject);
    // Bullet leaves the shape info null for a plain convex shape; -1 and 0 then stand for "no
    // part" and "first index" in the lookup of the child.
    int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
    Collider* c = p ? p->childAt(part, index) : nullptr;
    // Handing back the unchanged fraction leaves the ray at full length, so a rejected collider
    // cannot hide the ones behind it.
    if (!c || !w.queryAccepts(*c, mask, triggers)) return m_closestHitFraction;
    // A normal is a direction, so only the rotation of the object's transform is applied, never
    // its translation.
    btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    RaycastHit h;
    // Bullet reports only a fraction of the ray: from x = 0 to x = 50, a fraction of 0.2 gives the
    // point x = 10.
    h.point = toGlm(from.lerp(to, r.m_hitFraction));
    // Normalizing a zero vector would divide by zero and put NaN into the hit.
    h.normal = n.length2() > 0 ? glm::normalize(toGlm(n)) : glm::vec3(0.0f);
    h.distance = float(r.m_hitFraction);  // scaled by the caller
    h.collider = c;
    hits.push_back(h);
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;  // keep going: every hit is wanted
  }
  PhysicsWorld& w;
  uint32_t mask;
  bool triggers;
  const Proxy* exclude;
  btVector3 from, to;
  std::vector<RaycastHit> hits;
};

// Keeps only the nearest accepted hit by lowering m_closestHitFraction as it goes, which also lets
// Bullet skip anything farther. A null hit.collider means nothing has been accepted yet.
struct SweepClosest final : btCollisionWorld::ConvexResultCallback {
  SweepClosest(PhysicsWorld& w, uint32_t mask, bool triggers) : w(w), mask(mask), triggers(triggers) {}
  bool needsCollision(btBroadphaseProxy* bp) const override {
    Proxy* p = proxyOf(static_cast<btCollisionObject*>(bp->m_clientObject));
    if (!p) return false;
    if (p->kind == Proxy::Trigger && !triggers) return false;
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    // What the sphere overlaps where it starts is not a hit.
    if (r.m_hitFraction <= 1e-6f) return m_closestHitFraction;
    Proxy* p = proxyOf(r.m_hitCollisionObject);
    int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
    Collider* c = p ? p->childAt(part, index) : nullptr;
    // This test has to come before the fraction is lowered; otherwise an ignored collider would
    // block the sweep.
    if (!c || !w.queryAccepts(*c, mask, triggers)) return m_closestHitFraction;
    // The first accepted hit is taken even at fraction 1, the starting limit. Later ones must be
    // strictly nearer, so on a tie the earlier hit stays.
    if (r.m_hitFraction >= m_closestHitFraction && hit.collider) return m_closestHitFraction;
    btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    m_closestHitFraction = r.m_hitFraction;
    // Despite the member's name, Bullet gives this point in world space for convex sweeps, so it
    // needs no transform.
    hit.point = toGlm(r.m_hitPointLocal);
    hit.normal = n.length2() > 0 ? glm::normalize(toGlm(n)) : glm::vec3(0.0f);
    // Still a fraction of the path of the sphere's centre; sphereSweep turns it into a length.
    hit.distance = float(r.m_hitFraction);
    hit.collider = c;
    return r.m_hitFraction;
  }
  PhysicsWorld& w;
  uint32_t mask;
  bool triggers;
  RaycastHit hit;
};

// Gathers the colliders touching a probe object, each one once, however many contact points Bullet
// produces for it.
struct OverlapAll final : btCollisionWorld::ContactResultCallback {
  OverlapAll(PhysicsWorld& w, uint32_t mask, bool triggers, const btCollisionObject* self)
      : w(w), mask(mask), triggers(triggers), self(self) {}
  bool needsCollision(btBroadphaseProxy* bp) const override {
    Proxy* p = proxyOf(static_cast<btCollisionObject*>(bp->m_clientObject));
    if (!p) return false;
    if (p->kind == Proxy::Trigger && !triggers) return false;
    return true;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int partA, int indexA,
                           const btCollisionObjectWrapper* b, int partB, int indexB) override {
    // Bullet also reports points that are near but apart. Overlap is a negative distance, and a
    // gap of up to 0.001 still counts as touching: 0.0005 is kept, 0.01 is dropped.
    if (cp.getDistance() > 1e-3f) return 0;
    // The probe may arrive on either side of the pair, so the other side has to be found, and the
    // part and index must come from that same side.
    bool selfIsA = a->getCollisionObject() == self;
    const btCollisionObject* other = selfIsA ? b->getCollisionObject() : a->getCollisionObject();
    Proxy* p = proxyOf(other);
    Collider* c = p ? (selfIsA ? p->childAt(partB, indexB) : p->childAt(partA, indexA)) : nullptr;
    if (!c || !w.queryAccepts(*c, mask, triggers)) return 0;
    if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }
  PhysicsWorld& w;
  uint32_t mask;
  bool triggers;
  const btCollisionObject* self;
  std::vector<Collider*> found;
};

}  // namespace

std::vector<RaycastHit> PhysicsWorld::rayAll(glm::vec3 origin, glm::vec3 dir, float maxDistance,
                                             uint32_t mask, bool hitTriggers, const Proxy* exclude) {
  // Written as a negated comparison so that a NaN distance is refused too. A direction of almost
  // no length cannot be normalized.
  if (glm::length(dir) < 1e-9f || !(maxDistance > 0)) return {};
  refresh();
  dir = glm::normalize(dir);
  // The cap makes an infinite distance usable: infinity times a zero component of dir would be NaN
  // in the end point.
  maxDistance = std::min(maxDistance, 1e6f);
  btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
  RayAll cb(*this, mask, hitTriggers, exclude, from, to);
  dynamics_->rayTest(from, to, cb);
  // Fractions become lengths here: 0.2 of a ray of 50 is 10.
  for (auto& h : cb.hits) h.distance *= maxDistance;
  // Bullet does not report hits by distance, and Physics::raycast relies on the first one being
  // the nearest.
  std::sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
  // A member of a local is not moved implicitly on return; without std::move the vector would be
  // copied.
  return std::move(cb.hits);
}

std::optional<RaycastHit> PhysicsWorld::sphereSweep(glm::vec3 origin, float radius, glm::vec3 dir,
                                                    float maxDistance, uint32_t mask, bool hitTriggers) {
  if (glm::length(dir) < 1e-9f || !(maxDistance > 0) || !(radius > 0)) return std::nullopt;
  refresh();
  dir = glm::normalize(dir);
  maxDistance = std::min(maxDistance, 1e6f);
  btSphereShape sphere(radius);
  // Both ends have the same rotation, so the sweep is a pure translation of the centre.
  btTransform from(btQuaternion::getIdentity(), toBt(origin));
  btTransform to(btQuaternion::getIdentity(), toBt(origin + dir * maxDistance));
  SweepClosest cb(*this, mask, hitTriggers);
  dynamics_->convexSweepTest(&sphere, from, to, cb);
  if (!cb.hit.collider) return std::nullopt;
  cb.hit.distance *= maxDistance;
  return cb.hit;
}

std::vector<Collider*> PhysicsWorld::overlap(glm::vec3 center, float radius, uint32_t mask,
                                             bool hitTriggers) {
  // Zero is allowed here, unlike in sphereSweep, and acts as a point test with the tiny radius set
  // below. Negative and NaN radii find nothing.
  if (!(radius >= 0)) return {};
  refresh();
  btSphereShape sphere(std::max(radius, 1e-4f));
  // The probe is never added to the world. It lives on the stack for this one test, and the
  // callback recognises it by its address.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
  OverlapAll cb(*this, mask, hitTriggers, &probe);
  dynamics_->contactTest(&probe, cb);
  return std::move(cb.found);
}

std::vector<Physics::Segment> PhysicsWorld::debugSegments() {
  refresh();
  std::vector<Physics::Segment> out;
  std::vector<glm::vec3> pts;
  for (auto& p : proxies_)
    for (auto& c : p->children) {
      // The handle to a child can be empty, so it is checked before use.
      if (!c) continue;
      pts.clear();
      c->outline(pts);
      glm::vec4 color = c->isTrigger ? glm::vec4(0.2f, 1.0f, 0.3f, 1.0f) : glm::vec4(1.0f);
      // Set after the trigger colour, so a character's colour wins over it.
      if (p->kind == Proxy::Character) color = glm::vec4(0.3f, 0.7f, 1.0f, 1.0f);
      // Points are read in pairs, 0-1 then 2-3; an odd last point is dropped, so five points give
      // two segments.
      for (std::size_t i = 0; i + 1 < pts.size(); i += 2) out.push_back({pts[i], pts[i + 1], color});
    }
  return out;
}

// ---- the facade ----------------------------------------------------------------------------------

glm::vec3 Physics::gravity() {
  return PhysicsWorld::current().gravity;
}
void Physics::setGravity(glm::vec3 g) {
  PhysicsWorld::current().gravity = g;
}
bool Physics::queriesHitTriggers() {
  return PhysicsWorld::current().queriesHitTriggers;
}
void Physics::setQueriesHitTriggers(bool on) {
  PhysicsWorld::current().queriesHitTriggers = on;
}

// Gathers and sorts all hits, then returns the first, so it costs as much as raycastAll.
std::optional<RaycastHit> Physics::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                           LayerMask mask, QueryTriggers triggers) {
  auto& w = PhysicsWorld::current();
  auto hits = w.rayAll(origin, direction, maxDistance, mask, w.resolveHitTriggers(triggers));
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

std::vector<RaycastHit> Physics::raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                            LayerMask mask, QueryTriggers triggers) {
  auto& w = PhysicsWorld::current();
  return w.rayAll(origin, direction, maxDistance, mask, w.resolveHitTriggers(triggers));
}

std::optional<RaycastHit> Physics::sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                              float maxDistance, LayerMask mask, QueryTriggers triggers) {
  auto& w = PhysicsWorld::current();
  return w.sphereSweep(origin, radius, direction, maxDistance, mask, w.resolveHitTriggers(triggers));
}

std::vector<Collider*> Physics::overlapSphere(glm::vec3 center, float radius, LayerMask mask,
                                              QueryTriggers triggers) {
  auto& w = PhysicsWorld::current();
  return w.overlap(center, radius, mask, w.resolveHitTriggers(triggers));
}

// Builds the whole overlap list just to see whether it is empty; a refused radius therefore gives
// false.
bool Physics::checkSphere(glm::vec3 center, float radius, LayerMask mask, QueryTriggers triggers) {
  return !overlapSphere(center, radius, mask, triggers).empty();
}

// The world stores whether layers collide, the facade whether they are ignored, hence the negation
// here and in the getter.
void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
  PhysicsWorld::current().setLayersCollide(a, b, !ignore);
}

bool Physics::getIgnoreLayerCollision(int a, int b) {
  // Layers run from 0 to 31. Any other number is answered as "not ignored" without asking the
  // world.
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !PhysicsWorld::current().layersCollide(a, b);
}

void Physics::ignoreCollision(Collider& a, Collider& b, bool ignore) {
  PhysicsWorld::current().ignorePair(a, b, ignore);
}
bool Physics::getIgnoreCollision(const Collider& a, const Collider& b) {
  return PhysicsWorld::current().pairIgnored(a, b);
}

bool Physics::debugDraw() {
  return PhysicsWorld::current().debugDraw;
}
void Physics::setDebugDraw(bool on) {
  PhysicsWorld::current().debugDraw = on;
}
std::vector<Physics::Segment> Physics::debugSegments() {
  return PhysicsWorld::current().debugSegments();
}

}  // namespace ft
