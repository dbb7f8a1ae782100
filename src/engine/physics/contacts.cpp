// The physics system's contact reports: this step's touching pairs against the last step's, and
// the enter, stay and exit hooks they call.
#include <algorithm>

#include "engine/physics/physics_world.h"

namespace ft {

// ---- contacts ------------------------------------------------------------------------------------

// Updates touching_ in place with this step's contact points: a pair seen again keeps its entry
// (and the capacity of its point list), so a pile at rest allocates nothing.
void PhysicsWorld::collectContacts() {
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    Proxy* pa = proxyOf(m->getBody0());
    Proxy* pb = proxyOf(m->getBody1());
    if (!pa || !pb) continue;
    if (!narrowphaseAllowed(*pa, *pb)) continue;  // a stale manifold of a pair ignored since
    const bool trigger = pa->kind == Proxy::Trigger || pb->kind == Proxy::Trigger;
    // The points of one manifold mostly name the same pair of colliders: look it up once.
    Collider *lastA = nullptr, *lastB = nullptr;
    Contact* last = nullptr;
    bool flipped = false;
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      Collider* ca = pa->childAt(pt.m_partId0, pt.m_index0);
      Collider* cb = pb->childAt(pt.m_partId1, pt.m_index1);
      if (!ca || !cb) continue;
      if (!last || ca != lastA || cb != lastB) {
        lastA = ca;
        lastB = cb;
        PairKey key{ca->id(), cb->id()};
        flipped = packId(key.b) < packId(key.a);
        if (flipped) std::swap(key.a, key.b);
        last = &touching_[key];
        Contact& c = *last;
        if (c.step != reportStep_) {  // the first point of the pair this step
          c.step = reportStep_;
          c.a = flipped ? cb : ca;
          c.b = flipped ? ca : cb;
          c.trigger = trigger;
          c.pa = flipped ? pb : pa;
          c.pb = flipped ? pa : pb;
          c.deep = false;
          c.points.clear();
          c.impulse = 0;
        }
      }
      Contact& c = *last;
      glm::vec3 normal = toGlm(pt.m_normalWorldOnB);  // from b toward a
      glm::vec3 point = toGlm(pt.getPositionWorldOnB());
      if (flipped) {
        normal = -normal;
        point = toGlm(pt.getPositionWorldOnA());
      }
      if (pt.getDistance() <= 0.0f) c.deep = true;
      c.points.push_back({point, normal, float(pt.getDistance())});
      c.impulse += float(pt.getAppliedImpulse());
    }
  }
}

// Whether a component on either side listens for collision stays (most touching pairs, a pile of
// crates on the ground, have none: their stays are not built).
bool PhysicsWorld::wantsCollisionStay(const Contact& c) {
  if (!anyStayListener_) return false;
  auto listens = [](const GameObject& o) {
    for (auto& comp : o.components())
      if (comp->type().hooks & HookCollisionStay) return true;
    return false;
  };
  for (auto [col, p] : {std::pair{c.a.get(), c.pa}, std::pair{c.b.get(), c.pb}}) {
    if (!col) continue;
    if (listens(col->gameObject())) return true;
    const Rigidbody* body = p ? p->body.get() : nullptr;
    if (body && &body->gameObject() != &col->gameObject() && listens(body->gameObject())) return true;
  }
  return false;
}

void PhysicsWorld::report() {
  ++reportStep_;
  collectContacts();
  struct Event {
    Report kind;
    PairKey key;
    std::size_t gone = 0;  // Exit: the place in `gone`
  };
  std::vector<Event> events;
  std::vector<Contact> gone;
  for (auto it = touching_.begin(); it != touching_.end();) {
    Contact& c = it->second;
    if (c.step != reportStep_) {  // no contact left at all: the pair parts
      events.push_back({Report::Exit, it->first, gone.size()});
      gone.push_back(std::move(c));
      gone.back().points.clear();
      gone.back().impulse = 0;
      it = touching_.erase(it);
      continue;
    }
    // A pair starts touching when the shapes overlap and stops when no contact is left at all,
    // so a body resting on the ground does not flicker in and out.
    if (!c.entered) {
      if (!c.deep) {
        it = touching_.erase(it);
        continue;
      }
      c.entered = true;
      events.push_back({Report::Enter, it->first});
    } else if (c.trigger || wantsCollisionStay(c)) {
      events.push_back({Report::Stay, it->first});
    }
    ++it;
  }
  std::sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
    if (x.kind != y.kind) return int(x.kind) < int(y.kind);
    if (packId(x.key.a) != packId(y.key.a)) return packId(x.key.a) < packId(y.key.a);
    return packId(x.key.b) < packId(y.key.b);
  });

  inReports_ = true;
  for (auto& e : events) {
    if (e.kind == Report::Exit) {
      deliver(e.kind, gone[e.gone]);
      continue;
    }
    auto it = touching_.find(e.key);
    if (it == touching_.end()) continue;
    Contact c = it->second;
    deliver(e.kind, c);
  }
  inReports_ = false;
}

void PhysicsWorld::deliver(Report kind, Contact& c) {
  auto live = [](const Ref<Collider>& x) { return x && x->isActiveAndEnabled(); };
  if (!live(c.a) || !live(c.b)) {
    // A collider that left the simulation ends its contacts without a report.
    touching_.erase(PairKey{c.a ? c.a->id() : ObjectId{}, c.b ? c.b->id() : ObjectId{}});
    return;
  }
  auto velocityOf = [this](Collider& x, glm::vec3 at) -> glm::vec3 {
    Proxy* p = proxyOfCollider(x);
    if (!p || !p->rigid()) return glm::vec3(0.0f);
    btRigidBody* rb = p->rigid();
    return toGlm(p->preLinear + p->preAngular.cross(toBt(at) - rb->getCenterOfMassPosition()));
  };
  auto send = [&](Collider& self, Collider& other, bool flip) {
    std::vector<Ref<GameObject>> targets{Ref<GameObject>(&self.gameObject())};
    Proxy* sp = proxyOfCollider(self);
    Rigidbody* body = sp && sp->body ? sp->body.get() : nullptr;
    if (body && &body->gameObject() != &self.gameObject()) targets.emplace_back(&body->gameObject());
    Collision col;
    if (!c.trigger) {
      Proxy* op = proxyOfCollider(other);
      col.collider = &other;
      col.colliderObject = &other.gameObject();
      col.rigidbody = op && op->body ? op->body.get() : nullptr;
      col.bodyObject = col.rigidbody ? &col.rigidbody->gameObject() : &other.gameObject();
      col.impulse = c.impulse;
      for (auto cp : c.points) {
        if (flip) cp.normal = -cp.normal;
        col.contacts.push_back(cp);
      }
      glm::vec3 at = c.points.empty() ? self.transform().position() : c.points.front().point;
      col.relativeVelocity = velocityOf(other, at) - velocityOf(self, at);
    }
    Ref<Collider> otherRef(&other);
    for (auto& t : targets) {
      if (!t || !t->activeInHierarchy()) continue;
      std::vector<Ref<Component>> comps;
      for (auto& comp : t->components()) comps.emplace_back(comp.get());
      for (auto& comp : comps) {
        if (!comp || !otherRef || !live(Ref<Collider>(&self)) || !live(otherRef)) continue;
        if (!t->activeInHierarchy()) break;
        if (c.trigger) {
          if (kind == Report::Enter)
            comp->onTriggerEnter(other);
          else if (kind == Report::Stay)
            comp->onTriggerStay(other);
          else
            comp->onTriggerExit(other);
        } else {
          if (kind == Report::Enter)
            comp->onCollisionEnter(col);
          else if (kind == Report::Stay)
            comp->onCollisionStay(col);
          else
            comp->onCollisionExit(col);
        }
      }
    }
  };
  Ref<Collider> a = c.a, b = c.b;
  send(*a, *b, false);
  if (live(a) && live(b)) send(*b, *a, true);
}

}  // namespace ft
