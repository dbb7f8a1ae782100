// Colliders: shapes, bounds, nearest points, outlines and reflection tables; layer masks.
#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/physics/physics_world.h"
#include "platform/log.h"

namespace ft {

// ---- small types -------------------------------------------------------------------------------

bool Bounds::contains(glm::vec3 p) const {
  // Faces count as inside.
  glm::vec3 lo = min(), hi = max();
  return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

bool Bounds::intersects(const Bounds& o) const {
  // Boxes overlap when, on each axis, their centres are no further apart than the sum of the half
  // sizes. Touching counts: centres 3 apart with half sizes 1 and 2 intersect.
  glm::vec3 d = glm::abs(center - o.center);
  glm::vec3 e = extents + o.extents;
  return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

Transform& Collision::transform() const {
  return bodyObject->transform();
}
Rigidbody* RaycastHit::rigidbody() const {
  return collider ? collider->attachedRigidbody() : nullptr;
}
// Needs a hit with a collider, unlike rigidbody(), which answers null without one.
Transform& RaycastHit::transform() const {
  return collider->transform();
}

int LayerMask::nameToLayer(std::string_view name) {
  World* w = World::currentOrNull();
  if (w) return w->settings().layerByName(name);
  // Without a current world, names are looked up in default settings, so a project's own layer
  // names are not known yet.
  ProjectSettings defaults;
  return defaults.layerByName(name);
}

LayerMask LayerMask::getMask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  // An unknown name is logged and left out while the rest still count. Layers 2 and 5 give 4 + 32
  // = 36.
  for (auto n : names) {
    int l = nameToLayer(n);
    if (l < 0)
      log::error("LayerMask: unknown layer '{}'", n);
    else
      m |= 1u << l;
  }
  return LayerMask(m);
}

const TypeDesc& LayerMask::customType() {
  static const TypeDesc d = [] {
    TypeDesc t;
    t.kind = Kind::Custom;
    t.name = "layer mask";
    t.encode = [](const void* p, EncodeContext&) -> json {
      // Written as a signed number, so a mask of all 32 layers is saved as -1.
      return int32_t(static_cast<const LayerMask*>(p)->value);
    };
    t.decode = [](void* p, const json& j, DecodeContext&) {
      auto& m = *static_cast<LayerMask*>(p);
      if (j.is_number_integer()) {
        // Reading 64 bits and keeping the low 32 accepts both forms of a full mask, -1 and
        // 4294967295.
        m.value = uint32_t(j.get<int64_t>());
        return;
      }
      if (!j.is_array()) throw DecodeError("expected a layer mask: a number or a list of layer names");
      uint32_t v = 0;
      for (std::size_t i = 0; i < j.size(); ++i) {
        const json& e = j[i];
        // Stays -1 for an entry of the wrong type, an unknown name or a number out of range, so
        // one check below reports them all with their index. That check also keeps the shift
        // within 32 bits.
        int layer = -1;
        if (e.is_number_integer())
          layer = wholeNumberIn(e, 0, 31).value_or(-1);
        else if (e.is_string())
          layer = LayerMask::nameToLayer(e.get<std::string>());
        if (layer < 0 || layer > 31)
          throw DecodeError("[" + std::to_string(i) + "]: unknown layer " + e.dump());
        v |= 1u << layer;
      }
      // Stored only once the whole list has been read, so a bad entry leaves the old mask as it
      // was.
      m.value = v;
    };
    return t;
  }();
  return d;
}

// ---- the base ----------------------------------------------------------------------------------

void Collider::onEnable() {
  PhysicsWorld::of(world()).colliderEnabled(*this);
}
void Collider::onDisable() {
  // Uses find, not of: if the world has no physics there is nothing to take the collider out of.
  if (auto* pw = PhysicsWorld::find(world())) pw->colliderDisabled(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  // The character capsule is moved by its own sweeps, so it never belongs to a body, even beneath
  // one in the hierarchy.
  if (dynamic_cast<const CharacterController*>(this)) return nullptr;
  // The search starts at the collider's own object and the nearest active body wins. A disabled
  // Rigidbody is passed over and the search goes on to its parents.
  for (Transform* t = &transform(); t; t = t->parent())
    if (auto* rb = t->gameObject().getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

GameObject& Collider::bodyObject() const {
  Rigidbody* rb = attachedRigidbody();
  return rb ? rb->gameObject() : gameObject();
}

namespace {

// The collider's shape in its own frame: a box, a sphere, a capsule segment or a point cloud.
struct LocalShape {
  enum Kind { Box, Sphere, Capsule, Points } kind = Box;
  glm::vec3 half{0.0f};        // Box
  float radius = 0;            // Sphere, Capsule
  // For a box or a sphere, `a` alone is used, as the centre.
  glm::vec3 a{0.0f}, b{0.0f};  // Capsule segment
  std::vector<glm::vec3> points;
};

// Everything in the collider's unscaled frame (position and rotation of its transform).
LocalShape localShape(const Collider& c) {
  // Scale is worked into the sizes here, so callers apply only rotation and position. Absolute
  // values keep a mirrored object's sizes positive.
  glm::vec3 s = glm::abs(c.transform().lossyScale());
  glm::vec3 off = c.center * s;
  LocalShape L;
  auto capsule = [&](int axis, float radius, float height) {
    axis = std::clamp(axis, 0, 2);
    // A capsule cannot be squashed, so the larger of the two cross scales is used. For axis 1
    // those are z and x.
    float r = std::abs(radius) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    // Half the distance between the cap centres: height 2 with radius 0.5 gives 0.5. A height
    // below the diameter gives 0, and the capsule becomes a sphere.
    float half = std::max(0.0f, std::abs(height) * s[axis] * 0.5f - r);
    glm::vec3 d(0.0f);
    d[axis] = half;
    L.kind = LocalShape::Capsule;
    L.radius = r;
    L.a = off - d;
    L.b = off + d;
  };
  if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    L.kind = LocalShape::Box;
    L.half = glm::abs(box->size) * s * 0.5f;
    L.a = off;
  } else if (auto* sph = dynamic_cast<const SphereCollider*>(&c)) {
    L.kind = LocalShape::Sphere;
    // The largest scale wins because the shape must stay round: radius 0.5 under scale (1, 2, 1)
    // becomes 1.
    L.radius = std::abs(sph->radius) * std::max({s.x, s.y, s.z});
    L.a = off;
  } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
    capsule(cap->direction, cap->radius, cap->height);
  } else if (auto* cc = dynamic_cast<const CharacterController*>(&c)) {
    capsule(1, cc->radius, cc->height);
  } else if (auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
    L.kind = LocalShape::Points;
    for (auto& v : mesh->vertices) L.points.push_back(v * s + off);
  }
  return L;
}

glm::vec3 closestOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
  glm::vec3 ab = b - a;
  float len2 = glm::dot(ab, ab);
  // The clamp keeps the result between the ends. A segment of no length, such as that of a capsule
  // shrunk to a sphere, yields `a` instead of dividing by zero.
  float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return a + ab * t;
}

// Outlines are lists of point pairs, one pair per line, so each of the n pieces adds both its
// ends: a full circle of 16 pieces adds 32 points. u and v must be perpendicular unit vectors;
// `from` and `to` cut out an arc.
void circle(std::vector<glm::vec3>& out, glm::vec3 c, glm::vec3 u, glm::vec3 v, float r, int n = 16,
            float from = 0, float to = glm::two_pi<float>()) {
  for (int i = 0; i < n; ++i) {
    float t0 = from + (to - from) * float(i) / float(n);
    float t1 = from + (to - from) * float(i + 1) / float(n);
    out.push_back(c + (u * std::cos(t0) + v * std::sin(t0)) * r);
    out.push_back(c + (u * std::cos(t1) + v * std::sin(t1)) * r);
  }
}

void capsuleOutline(std::vector<glm::vec3>& out, const Collider& c, const LocalShape& L) {
  const Transform& t = c.transform();
  glm::quat q = t.rotation();
  glm::vec3 p = t.position();
  glm::vec3 a = p + q * L.a, b = p + q * L.b;
  glm::vec3 axis = b - a;
  // A capsule shrunk to a sphere has no axis to normalise, so the object's up axis stands in.
  glm::vec3 dir = glm::length(axis) > 1e-6f ? glm::normalize(axis) : q * glm::vec3(0, 1, 0);
  // The helper axis changes when the capsule is nearly vertical, since the cross product of
  // near-parallel vectors is almost zero and cannot be normalised.
  glm::vec3 u =
      glm::normalize(glm::cross(dir, std::abs(dir.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0)));
  glm::vec3 v = glm::cross(dir, u);
  circle(out, a, u, v, L.radius);
  circle(out, b, u, v, L.radius);
  for (glm::vec3 side : {u, -u, v, -v}) {
    out.push_back(a + side * L.radius);
    out.push_back(b + side * L.radius);
  }
  // Half circles from u over the tip to -u, and the same for v. The caps at `a` use -dir so that
  // they bulge outward as well.
  circle(out, b, u, dir, L.radius, 8, 0, glm::pi<float>());
  circle(out, b, v, dir, L.radius, 8, 0, glm::pi<float>());
  circle(out, a, u, -dir, L.radius, 8, 0, glm::pi<float>());
  circle(out, a, v, -dir, L.radius, 8, 0, glm::pi<float>());
}

}  // namespace

Bounds Collider::bounds() const {
  LocalShape L = localShape(*this);
  const Transform& t = transform();
  glm::quat q = t.rotation();
  glm::vec3 p = t.position();
  Bounds out;
  switch (L.kind) {
    case LocalShape::Box: {
      glm::mat3 m = glm::mat3_cast(q);
      glm::vec3 e(0.0f);
      // The columns of the rotation are the box's axes in the world; adding their absolute parts
      // gives the tightest upright box. A cube of half size 1 turned 45 degrees about y gets 1.414
      // in x and z and 1 in y.
      for (int i = 0; i < 3; ++i) e += glm::abs(m[i]) * L.half[i];
      out.center = p + q * L.a;
      out.extents = e;
      break;
    }
    case LocalShape::Sphere:
      out.center = p + q * L.a;
      out.extents = glm::vec3(L.radius);
      break;
    case LocalShape::Capsule: {
      glm::vec3 a = p + q * L.a, b = p + q * L.b;
      out.center = (a + b) * 0.5f;
      // The segment's own half size, widened by the radius on each axis.
      out.extents = glm::abs(b - a) * 0.5f + glm::vec3(L.radius);
      break;
    }
    case LocalShape::Points: {
      // Without this, the starting limits below would come out inside-out and give a huge negative
      // size.
      if (L.points.empty()) {
        out.center = p;
        break;
      }
      glm::vec3 lo(1e30f), hi(-1e30f);
      for (auto& v : L.points) {
        glm::vec3 w = p + q * v;
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
      }
      out.center = (lo + hi) * 0.5f;
      out.extents = (hi - lo) * 0.5f;
      break;
    }
  }
  return out;
}

glm::vec3 Collider::closestPoint(glm::vec3 wp) const {
  LocalShape L = localShape(*this);
  const Transform& t = transform();
  glm::quat q = t.rotation();
  glm::vec3 p = t.position();
  // Into the frame of LocalShape: position and rotation are undone but scale is not, because the
  // sizes already contain it.
  glm::vec3 local = glm::inverse(q) * (wp - p);
  switch (L.kind) {
    case LocalShape::Box:
      // A point inside the box is not changed by the clamp and comes back as it was, up to
      // rounding.
      return p + q * (L.a + glm::clamp(local - L.a, -L.half, L.half));
    case LocalShape::Sphere: {
      glm::vec3 d = local - L.a;
      float len = glm::length(d);
      // A point inside is its own nearest point. Returning here also avoids dividing by a zero
      // length at the centre.
      if (len <= L.radius) return wp;
      return p + q * (L.a + d * (L.radius / len));
    }
    case LocalShape::Capsule: {
      // A capsule is all points within the radius of its segment, so after this step it is handled
      // like a sphere around c.
      glm::vec3 c = closestOnSegment(local, L.a, L.b);
      glm::vec3 d = local - c;
      float len = glm::length(d);
      if (len <= L.radius) return wp;
      return p + q * (c + d * (L.radius / len));
    }
    case LocalShape::Points:
      break;
  }
  // Point clouds are answered from their bounding box, not their surface: a point inside the box
  // is returned unchanged even if it lies outside the mesh.
  Bounds b = bounds();
  return glm::clamp(wp, b.min(), b.max());
}

void BoxCollider::outline(std::vector<glm::vec3>& out) const {
  LocalShape L = localShape(*this);
  const Transform& t = transform();
  glm::quat q = t.rotation();
  glm::vec3 p = t.position();
  auto corner = [&](int i) {
    // Bits 1, 2 and 4 of the corner number pick the positive side in x, y and z. Corner 5 is (+,
    // -, +).
    glm::vec3 s((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
    return p + q * (L.a + s * L.half);
  };
  // Two corners share an edge when their numbers differ in one bit. Going only from a clear bit to
  // a set one draws each of the 12 edges once.
  for (int i = 0; i < 8; ++i)
    for (int bit : {1, 2, 4})
      if (!(i & bit)) {
        out.push_back(corner(i));
        out.push_back(corner(i | bit));
      }
}

void SphereCollider::outline(std::vector<glm::vec3>& out) const {
  LocalShape L = localShape(*this);
  const Transform& t = transform();
  glm::quat q = t.rotation();
  glm::vec3 c = t.position() + q * L.a;
  glm::vec3 x = q * glm::vec3(1, 0, 0), y = q * glm::vec3(0, 1, 0), z = q * glm::vec3(0, 0, 1);
  // Three great circles, one in each plane of the object's own axes, so the drawing turns with it.
  circle(out, c, x, y, L.radius);
  circle(out, c, y, z, L.radius);
  circle(out, c, z, x, L.radius);
}

void CapsuleCollider::outline(std::vector<glm::vec3>& out) const {
  capsuleOutline(out, *this, localShape(*this));
}
void CharacterController::outline(std::vector<glm::vec3>& out) const {
  capsuleOutline(out, *this, localShape(*this));
}

void MeshCollider::outline(std::vector<glm::vec3>& out) const {
  const Transform& t = transform();
  glm::quat q = t.rotation();
  glm::vec3 p = t.position();
  glm::vec3 s = glm::abs(t.lossyScale());
  // Scales the centre as well as the vertices, as localShape does, so the drawing matches
  // bounds().
  auto w = [&](int i) { return p + q * (vertices[std::size_t(i)] * s + center * s); };
  // Big meshes are drawn in part: the debug view is for finding colliders, not for counting triangles.
  const std::size_t maxTriangles = 20000;
  // The i + 2 test drops an incomplete triangle at the end of the list.
  for (std::size_t i = 0; i + 2 < triangles.size() && i / 3 < maxTriangles; i += 3) {
    int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    int n = int(vertices.size());
    // Indices come from data, so a triangle that names a missing vertex is skipped instead of
    // reading out of range.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    for (auto [x, y] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
      out.push_back(w(x));
      out.push_back(w(y));
    }
  }
}

// ---- shape keys ----------------------------------------------------------------------------------

Collider::ShapeKey BoxCollider::shapeKey() const {
  // The first number differs for each collider type, so a box and a sphere with equal sizes cannot
  // share a key. Centre and scale are not part of it.
  return {1, size.x, size.y, size.z, 0, 0};
}
Collider::ShapeKey SphereCollider::shapeKey() const {
  return {2, radius, 0, 0, 0, 0};
}
Collider::ShapeKey CapsuleCollider::shapeKey() const {
  return {3, radius, height, float(direction), 0, 0};
}
Collider::ShapeKey MeshCollider::shapeKey() const {
  // Vertices are not compared. Editing them in place without changing either count leaves the key
  // the same, so a replacement should go through setMesh.
  return {4, float(convex), float(meshVersion_), float(vertices.size()), float(triangles.size()), 0};
}
Collider::ShapeKey CharacterController::shapeKey() const {
  return {5, radius, height, 0, 0, 0};
}

void MeshCollider::setMesh(std::vector<glm::vec3> v, std::vector<int> tris) {
  vertices = std::move(v);
  triangles = std::move(tris);
  // Makes the key differ even when the new mesh has as many vertices and triangles as the old one.
  ++meshVersion_;
  // A new mesh is an explicit change: the next query sees it.
  if (auto* pw = PhysicsWorld::find(world())) pw->shapesChanged();
}

// ---- ray against one collider ------------------------------------------------------------------------

std::optional<RaycastHit> Collider::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance) const {
  PhysicsWorld* pw = PhysicsWorld::find(world());
  // The direction need not be of unit length, but one of almost no length cannot be normalised and
  // counts as a miss.
  if (!pw || !isActiveAndEnabled() || glm::length(direction) < 1e-9f) return std::nullopt;
  pw->refresh();
  Proxy* p = pw->proxyOfCollider(*this);
  if (p && !pw->proxyCurrent(*p)) {  // this collider's own shape changed since the step
    pw->sync();
    // Looked up again after sync instead of reusing the earlier pointer.
    p = pw->proxyOfCollider(*this);
  }
  if (!p) return std::nullopt;
  // A proxy can hold several colliders. The place in `children` is also the index of the shape in
  // the compound.
  std::size_t i = 0;
  while (i < p->children.size() && p->children[i].get() != this) ++i;
  if (i == p->children.size()) return std::nullopt;
  glm::vec3 dir = glm::normalize(direction);
  btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
  btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
  // A direct proxy has its shape on the object itself; otherwise the child's place within the
  // compound is added to the object's.
  btTransform childWorld = p->direct
                               ? p->object->getWorldTransform()
                               : p->object->getWorldTransform() * p->compound->getChildTransform(int(i));
  btCollisionWorld::ClosestRayResultCallback cb(from, to);
  // A temporary object carrying just this collider's shape, so that the other shapes of the same
  // body cannot be hit. It borrows the shape and does not own it.
  btCollisionObject probe;
  probe.setCollisionShape(p->direct ? p->shapes[0].get() : p->compound->getChildShape(int(i)));
  probe.setWorldTransform(childWorld);
  // Tests this one object without a broadphase search, so layers and ignored pairs play no part.
  btCollisionWorld::rayTestSingle(fromT, toT, &probe, probe.getCollisionShape(), childWorld, cb);
  if (!cb.hasHit()) return std::nullopt;
  RaycastHit h;
  h.point = toGlm(cb.m_hitPointWorld);
  h.normal = glm::normalize(toGlm(cb.m_hitNormalWorld));
  // Bullet reports a fraction of the ray: 0.25 with a maxDistance of 20 is 5.
  h.distance = float(cb.m_closestHitFraction) * maxDistance;
  h.collider = const_cast<Collider*>(this);
  return h;
}

// ---- reflection tables ---------------------------------------------------------------------------

FT_COMPONENT(Collider) {
  t.field("isTrigger", &Collider::isTrigger);
  t.field("center", &Collider::center);
}

FT_COMPONENT(BoxCollider) {
  // Brings in the shared fields, isTrigger and center, ahead of the type's own.
  t.base<Collider>();
  t.field("size", &BoxCollider::size);
}

FT_COMPONENT(SphereCollider) {
  t.base<Collider>();
  t.field("radius", &SphereCollider::radius);
}

FT_COMPONENT(CapsuleCollider) {
  t.base<Collider>();
  t.field("radius", &CapsuleCollider::radius);
  t.field("height", &CapsuleCollider::height);
  t.field("direction", &CapsuleCollider::direction);
}

FT_COMPONENT(MeshCollider) {
  t.base<Collider>();
  t.field("convex", &MeshCollider::convex);
  t.field("vertices", &MeshCollider::vertices);
  t.field("triangles", &MeshCollider::triangles);
}

FT_COMPONENT(CharacterController) {
  t.base<Collider>();
  t.onePerObject();
  t.field("radius", &CharacterController::radius);
  t.field("height", &CharacterController::height);
  t.field("slopeLimit", &CharacterController::slopeLimit);
  t.field("stepOffset", &CharacterController::stepOffset);
  t.field("skinWidth", &CharacterController::skinWidth);
  t.field("minMoveDistance", &CharacterController::minMoveDistance);
  // Results of the last move, offered without a setter.
  t.property<bool>(
      "isGrounded", [](const CharacterController& c) { return c.isGrounded(); }, nullptr);
  t.property<glm::vec3>(
      "velocity", [](const CharacterController& c) { return c.velocity(); }, nullptr);
}

}  // namespace ft
