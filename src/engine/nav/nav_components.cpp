// Navigation components: walkable surfaces, obstacles, and the reflection tables of all three.
#include <array>

#include "engine/nav/nav_system.h"
#include "platform/log.h"

namespace ft {

namespace {

// The twelve triangles of a box, each wound so that its normal points out of the box.
void appendBox(const glm::mat4& m, glm::vec3 center, glm::vec3 size, std::vector<float>& verts,
               std::vector<int>& tris) {
  const glm::vec3 h = size * 0.5f;
  std::array<glm::vec3, 8> c;
  // The bits of i choose the corner: bit 0 for x, bit 1 for y and bit 2 for z. Corner 5 is
  // therefore +x, -y, +z, and the face table below relies on this numbering.
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 local =
        center + glm::vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    c[std::size_t(i)] = glm::vec3(m * glm::vec4(local, 1.0f));
  }
  // Taken before the corners are appended, so it is the index of the first of them in the shared
  // array.
  const int base = int(verts.size() / 3);
  for (auto& p : c) verts.insert(verts.end(), {p.x, p.y, p.z});
  // The box's centre in world space, against which each face's direction is judged.
  const glm::vec3 mid = glm::vec3(m * glm::vec4(center, 1.0f));
  // Faces as corner quads: -x, +x, -y, +y, -z, +z.
  static const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                  {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  for (const auto& f : faces) {
    // Splits the quad along the diagonal between its first and third corners.
    for (const auto& t : {std::array<int, 3>{f[0], f[1], f[2]}, std::array<int, 3>{f[0], f[2], f[3]}}) {
      const glm::vec3 a = c[std::size_t(t[0])], b = c[std::size_t(t[1])], d = c[std::size_t(t[2])];
      const glm::vec3 n = glm::cross(b - a, d - a);
      // Tests the normal against the direction from the centre to the triangle. It is done in
      // world space after the transform, so a mirroring scale is corrected too. Recast takes only
      // triangles facing up as ground, so a wrong winding would cost the box its top.
      const bool outward = glm::dot(n, (a + b + d) / 3.0f - mid) >= 0;
      // Swapping the last two corners flips the normal. The top face's first triangle 2, 3, 7
      // points down in an unmirrored box, so it is stored as 2, 7, 3.
      tris.insert(tris.end(), {base + t[0], base + (outward ? t[1] : t[2]), base + (outward ? t[2] : t[1])});
    }
  }
}

}  // namespace

// ---- surfaces -------------------------------------------------------------------------------------

bool NavMeshSurface::collectTriangles(std::vector<float>& verts, std::vector<int>& tris) const {
  // Appends this surface in world space behind what the arrays already hold. All the checks come
  // before the first append, so a surface that is refused leaves both arrays as they were.
  const glm::mat4 m = transform().localToWorldMatrix();
  // A box uses only center and size. The vertices and triangles fields are not looked at, so bad
  // data in them does no harm here.
  if (shape == NavShape::Box) {
    appendBox(m, center, size, verts, tris);
    return true;
  }
  if (triangles.size() % 3 != 0) {
    log::error("NavMeshSurface {}: {} triangle indices is not a multiple of three; the surface is left out",
               gameObject().path(), triangles.size());
    return false;
  }
  // The mesh build looks up vertices by these indices without checking them, so one bad index has
  // to be caught here. The first one found is logged and rejects the whole surface.
  for (std::size_t i = 0; i < triangles.size(); ++i)
    if (triangles[i] < 0 || std::size_t(triangles[i]) >= vertices.size()) {
      log::error(
          "NavMeshSurface {}: triangles[{}] = {} names no vertex ({} vertices); the surface is left out",
          gameObject().path(), i, triangles[i], vertices.size());
      return false;
    }
  // Local indices start at 0 and are shifted by the vertices already present: with 8 of them,
  // local index 2 becomes 10.
  const int base = int(verts.size() / 3);
  for (const glm::vec3& v : vertices) {
    const glm::vec3 p = glm::vec3(m * glm::vec4(v, 1.0f));
    verts.insert(verts.end(), {p.x, p.y, p.z});
  }
  // The winding is kept as stored, unlike that of a box, so the ground of a mesh has to face up by
  // itself.
  for (int t : triangles) tris.push_back(base + t);
  return true;
}

void NavMeshSurface::onEnable() {
  // Leaving in onDisable is the counterpart: the system is handed a reference to this component,
  // so the two calls must stay paired.
  NavigationSystem::of(world()).addSurface(*this);
}

void NavMeshSurface::onDisable() {
  // Uses find, not of, and tests for null: when the world has no navigation system there is
  // nothing to leave.
  if (auto* s = NavigationSystem::find(world())) s->removeSurface(*this);
}

// ---- obstacles ------------------------------------------------------------------------------------

void NavMeshObstacle::collectTriangles(std::vector<float>& verts, std::vector<int>& tris) const {
  // An obstacle is always a box, so there is no data to validate and no failure to report.
  appendBox(transform().localToWorldMatrix(), center, size, verts, tris);
}

void NavMeshObstacle::onEnable() {
  NavigationSystem::of(world()).addObstacle(*this);
}

void NavMeshObstacle::onDisable() {
  // The same null test as for surfaces covers a world whose navigation system is not there.
  if (auto* s = NavigationSystem::find(world())) s->removeObstacle(*this);
}

// ---- reflection -----------------------------------------------------------------------------------

[[maybe_unused]] static const bool navEnumsRegistered = [] {
  // Runs during static initialization. The lambda returns a value only so that a variable can be
  // initialized by it. The numbers are written out by hand and have to follow the enumerators.
  registerEnum<NavShape>({{"Box", 0}, {"Mesh", 1}});
  registerEnum<NavArea>({{"Walkable", 0}, {"NotWalkable", 1}});
  registerEnum<NavPathStatus>({{"Complete", 0}, {"Partial", 1}, {"Invalid", 2}});
  return true;
}();

FT_COMPONENT(NavMeshSurface) {
  // The strings are the names under which the fields are reflected, separate from the C++ members,
  // so renaming a member does not require changing its string.
  t.field("shape", &NavMeshSurface::shape);
  t.field("area", &NavMeshSurface::area);
  t.field("center", &NavMeshSurface::center);
  t.field("size", &NavMeshSurface::size);
  t.field("vertices", &NavMeshSurface::vertices);
  t.field("triangles", &NavMeshSurface::triangles);
}

FT_COMPONENT(NavMeshObstacle) {
  t.field("center", &NavMeshObstacle::center);
  t.field("size", &NavMeshObstacle::size);
  t.field("moveThreshold", &NavMeshObstacle::moveThreshold);
}

FT_COMPONENT(NavMeshAgent) {
  // Limits an object to a single agent, a rule the surface and obstacle tables do not set.
  t.onePerObject();
  t.field("speed", &NavMeshAgent::speed);
  t.field("angularSpeed", &NavMeshAgent::angularSpeed);
  t.field("acceleration", &NavMeshAgent::acceleration);
  t.field("stoppingDistance", &NavMeshAgent::stoppingDistance);
  t.field("radius", &NavMeshAgent::radius);
  t.field("height", &NavMeshAgent::height);
  t.field("baseOffset", &NavMeshAgent::baseOffset);
  t.field("updatePosition", &NavMeshAgent::updatePosition);
  t.field("updateRotation", &NavMeshAgent::updateRotation);
  t.field("updateUpAxis", &NavMeshAgent::updateUpAxis);
  t.field("avoidOthers", &NavMeshAgent::avoidOthers);
  // Run-time state for scripts: setting "destination" sends the agent there.
  t.property<glm::vec3>(
      "destination", [](const NavMeshAgent& a) { return a.destination(); },
      [](NavMeshAgent& a, const glm::vec3& p) { a.setDestination(p); });
  // Not a scene value: loading or copying an agent must not send it anywhere.
  componentType<NavMeshAgent>().fields.back().serialized = false;
  // The line above changes whichever field was added last, so it must directly follow
  // "destination". A property inserted between the two would lose its serialization in its place.
  t.property<bool>(
      "isStopped", [](const NavMeshAgent& a) { return a.isStopped(); },
      [](NavMeshAgent& a, const bool& on) { a.setIsStopped(on); });
  // A null setter makes the property read-only. The same holds for the others down to "velocity",
  // which report what the agent computes.
  t.property<float>(
      "remainingDistance", [](const NavMeshAgent& a) { return a.remainingDistance(); }, nullptr);
  t.property<bool>(
      "hasPath", [](const NavMeshAgent& a) { return a.hasPath(); }, nullptr);
  t.property<bool>(
      "pathPending", [](const NavMeshAgent& a) { return a.pathPending(); }, nullptr);
  t.property<bool>(
      "isOnNavMesh", [](const NavMeshAgent& a) { return a.isOnNavMesh(); }, nullptr);
  t.property<bool>(
      "arrived", [](const NavMeshAgent& a) { return a.arrived(); }, nullptr);
  t.property<glm::vec3>(
      "velocity", [](const NavMeshAgent& a) { return a.velocity(); }, nullptr);
  // Makes these callable by name, for actions that are not the setting of a single value.
  t.method("stop", &NavMeshAgent::stop);
  t.method("resume", &NavMeshAgent::resume);
  t.method("resetPath", &NavMeshAgent::resetPath);
  t.method("setDestinationTo", &NavMeshAgent::setDestinationTo);
  t.method("warpTo", &NavMeshAgent::warpTo);
}

}  // namespace ft
