// The physics system's shapes: a collider's Bullet shape at its transform's scale, and the compound
// of a body's colliders.
#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "engine/physics/physics_world.h"
#include "platform/log.h"

namespace ft {

namespace {

// Mirroring gives negative scale, while shape sizes must be positive.
glm::vec3 absScale(const Transform& t) {
  return glm::abs(t.lossyScale());
}

}  // namespace

// ---- shapes --------------------------------------------------------------------------------------

namespace {

// A shape of one collider at its transform's scale; nullptr (with an error line) when it cannot be made.
// A triangle mesh over the pack's data, kept alive by the proxy.
std::unique_ptr<btCollisionShape> meshShape(Proxy& p, const std::vector<glm::vec3>& v,
                                            const std::vector<int>& t, glm::vec3 s) {
  // The scale is baked into a copy of the vertices, so the Bullet shape itself needs none.
  std::vector<btScalar> verts;
  verts.reserve(v.size() * 3);
  for (auto& x : v) {
    glm::vec3 y = x * s;
    verts.insert(verts.end(), {y.x, y.y, y.z});
  }
  // Bullet keeps raw pointers into these arrays instead of copying them, so the proxy must hold
  // them as long as the shape exists.
  p.meshVertices.push_back(std::move(verts));
  p.meshIndices.push_back(t);
  btIndexedMesh im;
  im.m_numTriangles = int(t.size() / 3);
  im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(p.meshIndices.back().data());
  im.m_triangleIndexStride = 3 * sizeof(int);
  im.m_numVertices = int(v.size());
  im.m_vertexBase = reinterpret_cast<const unsigned char*>(p.meshVertices.back().data());
  im.m_vertexStride = 3 * sizeof(btScalar);
  auto array = std::make_unique<btTriangleIndexVertexArray>();
  array->addIndexedMesh(im, PHY_INTEGER);
  auto shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
  // The shape refers to this array without owning it. Moving the unique_ptr leaves the object's
  // address unchanged.
  p.meshes.push_back(std::move(array));
  return shape;
}

std::unique_ptr<btCollisionShape> makeShape(Proxy& p, Collider& c, glm::vec3 s, bool dynamicBody) {
  if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
    // Bullet takes half extents: size 2 at scale 3 gives 3. The floor of 0.001 keeps a flat box
    // from having no thickness.
    glm::vec3 half = glm::max(glm::abs(box->size) * s * 0.5f, glm::vec3(1e-3f));
    // Rays and contacts against a solid box grow imprecise when it is large (a road, a field):
    // a large box that never moves by the simulation is made of its twelve triangles instead.
    if (!dynamicBody && !c.isTrigger && std::max({half.x, half.y, half.z}) > 25.0f) {
      std::vector<glm::vec3> v;
      // The bits of i choose the signs of x, y and z: corner 5 is +x, -y, +z.
      for (int i = 0; i < 8; ++i)
        v.push_back(
            glm::vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z));
      // Two triangles per face, wound so that their normals point outwards; 0, 2, 1 faces -z.
      std::vector<int> t = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                            2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
      // Boxes meet it as the box it is (an exact box-box test, see BigBoxCollision).
      p.bigBox = std::make_unique<btBoxShape>(toBt(half));
      // half already includes the scale, so passing s here would apply it twice.
      return meshShape(p, v, t, glm::vec3(1.0f));
    }
    auto shape = std::make_unique<btBoxShape>(toBt(half));
    // The margin must fit inside a thin box: a smallest half extent of 0.02 gives 0.01, and from
    // 0.08 upwards it is 0.04.
    shape->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
    return shape;
  }
  if (auto* sph = dynamic_cast<SphereCollider*>(&c))
    return std::make_unique<btSphereShape>(
        std::max(1e-3f, std::abs(sph->radius) * std::max({s.x, s.y, s.z})));
  // height is the whole length with both caps, while Bullet wants only the cylinder between them:
  // height 2 and radius 0.5 at scale 1 leave 1.
  auto capsule = [](int axis, float radius, float height, glm::vec3 s) -> std::unique_ptr<btCollisionShape> {
    axis = std::clamp(axis, 0, 2);
    // The radius follows the larger scale of the two axes across the capsule; for axis 1 these are
    // 2 and 0.
    float r = std::abs(radius) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    r = std::max(r, 1e-3f);
    // When the height is no more than the two caps, the cylinder is zero and the capsule becomes a
    // sphere.
    float cyl = std::max(0.0f, std::abs(height) * s[axis] - 2 * r);
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
    return std::make_unique<btCapsuleShape>(r, cyl);
  };
  if (auto* cap = dynamic_cast<CapsuleCollider*>(&c))
    return capsule(cap->direction, cap->radius, cap->height, s);
  // A character's capsule is always along its own y axis.
  if (auto* cc = dynamic_cast<CharacterController*>(&c)) return capsule(1, cc->radius, cc->height, s);
  if (auto* mesh = dynamic_cast<MeshCollider*>(&c)) {
    const auto& v = mesh->vertices;
    const auto& t = mesh->triangles;
    if (v.empty() || t.size() < 3 || t.size() % 3 != 0) {
      log::error("{}@MeshCollider: the mesh needs vertices and three indices per triangle",
                 c.gameObject().path());
      return nullptr;
    }
    // An index out of range would make Bullet read beyond the vertex array.
    for (int i : t)
      if (i < 0 || std::size_t(i) >= v.size()) {
        log::error("{}@MeshCollider: triangle index {} is outside the {} vertices", c.gameObject().path(), i,
                   v.size());
        return nullptr;
      }
    if (mesh->convex || dynamicBody) {
      if (!mesh->convex)
        log::error("{}@MeshCollider: a concave mesh cannot move with a dynamic body; its convex hull is used",
                   c.gameObject().path());
      auto hull = std::make_unique<btConvexHullShape>();
      // Passing false puts off the bounding box update, which is then done once after the last
      // point.
      for (auto& x : v) hull->addPoint(toBt(x * s), false);
      hull->recalcLocalAabb();
      return hull;
    }
    return meshShape(p, v, t, s);
  }
  log::error("{}: unknown collider type {}", c.gameObject().path(), c.type().name);
  return nullptr;
}

}  // namespace

// Rebuilds all shape data of a proxy from its colliders. children, childPoses, childScales,
// centers and shapes run parallel to the compound's children, so they must be filled together.
void PhysicsWorld::buildShapes(Proxy& p, const std::vector<Collider*>& colliders) {
  p.children.clear();
  p.keys.clear();
  p.scales.clear();
  p.childPoses.clear();
  p.childScales.clear();
  p.centers.clear();
  // Shapes are released before the mesh arrays they point into.
  p.shapes.clear();
  p.bigBox.reset();
  p.meshes.clear();
  p.meshVertices.clear();
  p.meshIndices.clear();
  // Each collider adds at most one mesh, so these vectors never reallocate while shapes are being
  // built.
  p.meshVertices.reserve(colliders.size());
  p.meshIndices.reserve(colliders.size());
  auto compound = std::make_unique<btCompoundShape>(true, int(colliders.size()));
  const bool dynamicBody = p.kind == Proxy::Body && p.body && !p.body->isKinematic;
  btTransform frame = p.kind == Proxy::Body ? bodyFrame(*p.body) : colliderPose(*p.collider);
  btTransform inv = frame.inverse();
  p.given.clear();
  for (Collider* c : colliders) {
    glm::vec3 s = absScale(c->transform());
    // given, keys and scales record every collider, even one whose shape fails below, so their
    // indices can differ from those of children.
    p.given.emplace_back(c);
    p.keys.push_back(c->shapeKey());
    p.scales.push_back(s);
    auto shape = makeShape(p, *c, s, dynamicBody);
    // One bad collider is left out and the rest are still built.
    if (!shape) continue;
    btTransform local =
        inv * colliderPose(*c) * btTransform(btQuaternion::getIdentity(), toBt(c->center * s));
    // The compound holds only a raw pointer; ownership goes to p.shapes below.
    compound->addChildShape(local, shape.get());
    p.children.emplace_back(c);
    p.childPoses.push_back(local);
    p.childScales.push_back(s);
    p.centers.push_back(c->center);
    p.shapes.push_back(std::move(shape));
  }
  p.compound = std::move(compound);
  p.stale = false;
  // True for a single shape with no offset or rotation from the frame. A quaternion and its
  // negative are the same rotation, so w near 1 or -1 both mean unrotated.
  p.direct = p.shapes.size() == 1 && p.childPoses[0].getOrigin().fuzzyZero() &&
             std::abs(p.childPoses[0].getRotation().w()) > 1.0f - 1e-7f;
}

}  // namespace ft
