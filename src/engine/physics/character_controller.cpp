// The character capsule: a kinematic capsule moved by sweeps, sliding along walls and stepping up.
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"
#include "platform/log.h"

namespace ft {

namespace {

struct Obstacles {
  PhysicsWorld* w;
  const Proxy* self;
  int layer;
  const Collider* me;
  bool accepts(const btCollisionObject* o) const {
    Proxy* p = proxyOf(o);
    if (!p || p == self || p->kind == Proxy::Trigger) return false;
    if (!w->layersCollide(layer, p->layer)) return false;
    for (auto& c : p->children)
      if (c && w->pairIgnored(*me, *c)) return false;
    return true;
  }
};

struct Sweep final : btCollisionWorld::ConvexResultCallback {
  Sweep(const Obstacles& f, btVector3 dir) : f(f), dir(dir) {}
  bool needsCollision(btBroadphaseProxy* bp) const override {
    return f.accepts(static_cast<btCollisionObject*>(bp->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Surfaces we move along or away from do not stop us.
    if (n.dot(dir) > -1e-3f) return m_closestHitFraction;
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      normal = n.normalized();
      point = r.m_hitPointLocal;
      hit = true;
    }
    return m_closestHitFraction;
  }
  const Obstacles& f;
  btVector3 dir;
  btVector3 normal{0, 1, 0};
  btVector3 point{0, 0, 0};
  bool hit = false;
};

struct Penetrations final : btCollisionWorld::ContactResultCallback {
  Penetrations(const Obstacles& f, const btCollisionObject* probe) : f(f), probe(probe) {}
  bool needsCollision(btBroadphaseProxy* bp) const override {
    return f.accepts(static_cast<btCollisionObject*>(bp->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    float d = float(cp.getDistance());
    if (d >= -1e-4f) return 0;
    // The normal on B points toward A: push the probe away from the other object.
    btVector3 n = a->getCollisionObject() == probe ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    push += n * (-d);
    any = true;
    return 0;
  }
  const Obstacles& f;
  const btCollisionObject* probe;
  btVector3 push{0, 0, 0};
  bool any = false;
};

}  // namespace

int PhysicsWorld::moveCharacter(CharacterController& cc, glm::vec3 motion) {
  refresh();
  Proxy* self = proxyOfCollider(cc);
  Transform& t = cc.transform();
  const glm::vec3 start = t.position();
  glm::vec3 s = glm::abs(t.lossyScale());
  float radius = std::max(1e-3f, std::abs(cc.radius) * std::max(s.x, s.z));
  float height = std::max(2 * radius, std::abs(cc.height) * s.y);
  // Sweep a slightly thinner capsule; the skin keeps it off the surfaces it rests on.
  const float skin = std::clamp(cc.skinWidth, 0.001f, radius * 0.5f);
  btCapsuleShape shape(radius, std::max(0.0f, height - 2 * radius));
  const glm::vec3 offset = t.rotation() * (cc.center * s);
  glm::vec3 pos = start + offset;  // the capsule's centre
  Obstacles f{this, self, cc.gameObject().layer(), &cc};
  const float cosSlope = std::cos(glm::radians(std::clamp(cc.slopeLimit, 0.0f, 90.0f)));
  const btQuaternion rot = btQuaternion::getIdentity();

  // Returns the fraction of the way that is free (skin kept) and the surface normal if something was hit.
  glm::vec3 lastPoint(0.0f);
  bool touched = false;  // the last sweep ended on a surface (within the skin)
  auto sweep = [&](glm::vec3 from, glm::vec3 delta, glm::vec3* normal) -> float {
    touched = false;
    float len = glm::length(delta);
    if (len < 1e-6f) return 1.0f;
    // Look one skin further than the move, so that a surface already within the skin is seen.
    glm::vec3 d = delta / len;
    float reach = len + skin;
    Sweep cb(f, toBt(d));
    dynamics_->convexSweepTest(&shape, btTransform(rot, toBt(from)), btTransform(rot, toBt(from + d * reach)),
                               cb);
    if (!cb.hit) return 1.0f;
    if (normal) *normal = toGlm(cb.normal);
    lastPoint = toGlm(cb.point);
    float at = float(cb.m_closestHitFraction) * reach;
    float travel = std::clamp(at - skin, 0.0f, len);
    touched = at <= len + skin * 1.5f;
    return travel / len;
  };

  // Out of anything we were pushed into (a door swung into us, a body came to rest on us).
  {
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    for (int i = 0; i < 4; ++i) {
      probe.setWorldTransform(btTransform(rot, toBt(pos)));
      Penetrations cb(f, &probe);
      dynamics_->contactTest(&probe, cb);
      if (!cb.any) break;
      pos += toGlm(cb.push) * 1.05f;
    }
  }

  const glm::vec3 up(0, 1, 0);
  glm::vec3 horizontal(motion.x, 0, motion.z);
  const float rise = std::max(0.0f, motion.y);
  const float drop = std::max(0.0f, -motion.y);
  const bool walking = glm::length(horizontal) >= std::max(1e-6f, cc.minMoveDistance);
  const glm::vec3 from = pos;

  // One try of the move: up (the rise, plus the step height when walking), along with sliding, then
  // down (the step height again, plus the drop).
  auto attempt = [&](float stepHeight, int& flags, bool& steepLanding) {
    flags = CollidedNone;
    steepLanding = false;
    pos = from;
    float upWanted = stepHeight + rise;
    float upTaken = 0;
    if (upWanted > 0) {
      glm::vec3 n;
      float frac = sweep(pos, up * upWanted, &n);
      upTaken = upWanted * frac;
      if (frac < 1.0f && rise > 0 && upTaken < rise) flags |= CollidedAbove;
      pos += up * upTaken;
    }
    const float stepTaken = std::max(0.0f, upTaken - rise);
    glm::vec3 remaining = horizontal;
    for (int i = 0; i < 4 && glm::length(remaining) > 1e-5f; ++i) {
      glm::vec3 n(0.0f);
      float frac = sweep(pos, remaining, &n);
      pos += remaining * frac;
      if (frac >= 1.0f) break;
      remaining *= 1.0f - frac;
      remaining -= n * glm::dot(remaining, n);
      if (n.y <= cosSlope) {
        flags |= CollidedSides;
        if (remaining.y > 0) remaining.y = 0;  // walls are not climbed by sliding
      }
    }
    float downWanted = stepTaken + drop;
    if (downWanted > 0) {
      glm::vec3 n(0.0f);
      float frac = sweep(pos, -up * downWanted, &n);
      pos -= up * downWanted * frac;
      if (touched) {
        // An edge within the step height carries the feet like a floor does.
        const float feet = from.y - height * 0.5f;
        if (n.y > cosSlope || (stepTaken > 0 && lastPoint.y - feet <= stepHeight + skin)) {
          flags |= CollidedBelow;
        } else {
          flags |= CollidedSides;
          steepLanding = true;
        }
      }
    }
  };
  int flags = CollidedNone;
  bool steep = false;
  const float stepUp = walking ? std::max(0.0f, cc.stepOffset) : 0.0f;
  attempt(stepUp, flags, steep);
  // Stepping up only to hang on an edge or a steep face: walk on without the step instead.
  if (stepUp > 0 && steep && pos.y > from.y + 1e-3f) attempt(0.0f, flags, steep);
  // Standing on something within the skin counts as grounded.
  if (!(flags & CollidedBelow) && motion.y <= 0) {
    glm::vec3 n(0.0f);
    sweep(pos, -up * 0.01f, &n);
    if (touched && n.y > cosSlope) flags |= CollidedBelow;
  }

  glm::vec3 end = pos - offset;
  if (glm::length(end - start) >= cc.minMoveDistance || flags != CollidedNone) t.setPosition(end);
  float dt = world_.time().deltaTime;
  cc.velocity_ = dt > 0 ? (t.position() - start) / dt : glm::vec3(0.0f);
  cc.flags_ = flags;
  cc.grounded_ = (flags & CollidedBelow) != 0;
  // Triggers and queries see the capsule where it is now.
  if (self) {
    glm::vec3 p = t.position();
    glm::quat q = t.rotation();
    self->object->setWorldTransform(toBt(p, q));
    self->lastPos = p;
    self->lastRot = q;
    dynamics_->updateSingleAabb(self->object.get());
  }
  return flags;
}

int CharacterController::move(glm::vec3 motion) {
  if (!isActiveAndEnabled()) {
    log::error("{}@CharacterController: move on a disabled capsule does nothing", gameObject().path());
    return CollidedNone;
  }
  return PhysicsWorld::of(world()).moveCharacter(*this, motion);
}

bool CharacterController::simpleMove(glm::vec3 speed) {
  if (!isActiveAndEnabled()) return false;
  auto& pw = PhysicsWorld::of(world());
  float dt = world().time().deltaTime;
  if (grounded_)
    fallSpeed_ = pw.gravity.y * dt;  // keep pressing on the ground so that walking down a slope stays on it
  else
    fallSpeed_ += pw.gravity.y * dt;
  move(glm::vec3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
  if (grounded_) fallSpeed_ = 0;
  return grounded_;
}

}  // namespace ft
