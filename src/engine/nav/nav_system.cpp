// The navigation system: the mesh of a world, the crowd of its agents and path queries.
#include "engine/nav/nav_system.h"
#include "engine/nav/nav_cache.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include <glm/gtc/constants.hpp>

#include "platform/log.h"

namespace ft {

namespace {

// A route through more polygons than this is cut off by Detour on the start side, so its last
// polygon is not the goal's and path() reports it as Partial.
constexpr int kMaxPathPolys = 1024;
// Sizes the stack buffers that findStraightPath fills, three floats per corner.
constexpr int kMaxCorners = 256;
constexpr float kArriveDistance = 0.1f;  // closer than this to the destination counts as there
constexpr float kCreepSpeed = 0.5f;      // the least speed an agent braking for its goal keeps
constexpr float kMovedSq = 1e-6f;        // a Transform moved more than 1 mm from where the agent left it
// Half sizes of the search box, as Detour takes them: a destination may lie up to 2 m sideways and
// 4 m above or below the mesh and still be snapped to it.
const glm::vec3 kDestinationExtents{2.0f, 4.0f, 2.0f};

// Detour takes points as float[3]; this relies on x, y and z of a glm::vec3 lying next to each
// other in memory.
const float* v3(const glm::vec3& v) {
  return &v.x;
}
glm::vec3 toVec(const float* p) {
  return {p[0], p[1], p[2]};
}

// Brings an angle difference into -pi..pi so that a turn takes the shorter way: 3.5 rad becomes
// 3.5 - 6.283 = -2.783 rad.
float wrapAngle(float a) {
  while (a > glm::pi<float>()) a -= glm::two_pi<float>();
  while (a < -glm::pi<float>()) a += glm::two_pi<float>();
  return a;
}

std::string where(const Component& c) {
  return c.gameObject().path();
}

std::string fmtVec(glm::vec3 p) {
  return fmt::format("({:.2f}, {:.2f}, {:.2f})", p.x, p.y, p.z);
}

// Sums the straight pieces between neighbouring corners; an empty list or a single corner gives 0.
float pathLength(const std::vector<glm::vec3>& corners) {
  float d = 0;
  for (std::size_t i = 1; i < corners.size(); ++i) d += glm::distance(corners[i - 1], corners[i]);
  return d;
}

NavMeshSettings settingsFromPack(const World& w) {
  NavMeshSettings s;
  const json& all = w.settings().values;
  if (!all.is_object() || !all.contains("navigation")) return s;
  const json& j = all["navigation"];
  if (!j.is_object()) {
    log::error("{}/project.json: settings.navigation: expected an object; default navigation settings used",
               w.settings().pack);
    return s;
  }
  // The type of the field passed in decides what the number is read as, so one lambda serves
  // fields of different numeric types.
  auto num = [&](const char* key, auto& out) {
    if (!j.contains(key)) return;
    if (!j[key].is_number()) {
      log::error("{}/project.json: settings.navigation.{}: expected a number, got {}; {} used",
                 w.settings().pack, key, j[key].dump(), out);
      return;
    }
    out = j[key].get<std::remove_reference_t<decltype(out)>>();
  };
  num("agentRadius", s.agentRadius);
  num("agentHeight", s.agentHeight);
  num("maxClimb", s.maxClimb);
  num("maxSlope", s.maxSlope);
  num("cellSize", s.cellSize);
  num("cellHeight", s.cellHeight);
  num("tileSize", s.tileSize);
  return s;
}

}  // namespace

// ---- the system ---------------------------------------------------------------------------------

NavigationSystem::NavigationSystem(World& w) : world_(&w), settings_(settingsFromPack(w)) {
  // Detour passes a polygon when it shares a bit with the include flags and none with the exclude
  // flags, so a polygon whose flags are 0 is still refused.
  filter_.setIncludeFlags(0xffff);
  filter_.setExcludeFlags(0);
}

NavigationSystem::~NavigationSystem() = default;

NavigationSystem* NavigationSystem::find(const World& w) {
  return w.service<NavigationSystem>();
}

// Creates the system on first use. The same object is registered as a service, which is how find()
// gets it on later calls, and as a system of the world.
NavigationSystem& NavigationSystem::of(World& w) {
  if (auto* s = find(w)) return *s;
  auto s = std::make_shared<NavigationSystem>(w);
  w.provide<NavigationSystem>(s);
  w.addSystem(s);
  return *s;
}

NavigationSystem& installNavigation(World& w) {
  return NavigationSystem::of(w);
}

// Pays for the build at load time instead of in the first path request or late frame; nothing
// happens if the mesh is current.
void NavigationSystem::sceneLoaded(World&) {
  ensureBuilt();
}

// Just marks the mesh as stale, so a whole scene of surfaces being enabled costs one rebuild at
// the next ensureBuilt().
void NavigationSystem::addSurface(NavMeshSurface& s) {
  surfaces_.emplace_back(&s);
  dirty_ = true;
}

void NavigationSystem::removeSurface(NavMeshSurface& s) {
  // References whose surface is already gone are dropped in the same pass.
  std::erase_if(surfaces_, [&](const Ref<NavMeshSurface>& r) { return !r || r.get() == &s; });
  dirty_ = true;
}

void NavigationSystem::addObstacle(NavMeshObstacle& o) {
  obstacles_.emplace_back(&o);
  dirty_ = true;
}

void NavigationSystem::removeObstacle(NavMeshObstacle& o) {
  std::erase_if(obstacles_, [&](const Ref<NavMeshObstacle>& r) { return !r || r.get() == &o; });
  dirty_ = true;
}

void NavigationSystem::addAgent(NavMeshAgent& a) {
  agents_.emplace_back(&a);
  // No slot yet, and written_ false makes lateFrame() treat the agent as moved, so it tries to
  // place it even without a recorded position.
  a.crowdIndex_ = -1;
  a.written_ = false;
  // With a current mesh the agent joins at once; otherwise the next build places it.
  if (!dirty_ && crowd_) join(a);
}

// Puts the agent into the crowd at its feet, baseOffset below the Transform along its up axis:
// upright at y = 3 with an offset of 1, the mesh is searched around y = 2. A walk that was under
// way is requested again, because a new crowd slot has no target.
void NavigationSystem::join(NavMeshAgent& a) {
  if (place(a, a.transform().position() - a.transform().up() * a.baseOffset) && a.hasDestination_ &&
      !a.stopped_ && !a.arrived_)
    requestDestination(a);
}

// The slot has to be given back first: bySlot_ holds a raw pointer, and the frame loop would go on
// using it after the agent is gone.
void NavigationSystem::removeAgent(NavMeshAgent& a) {
  unplace(a);
  std::erase_if(agents_, [&](const Ref<NavMeshAgent>& r) { return !r || r.get() == &a; });
}

// ---- building ---------------------------------------------------------------------------------------

bool NavigationSystem::ensureBuilt() {
  // The flag is cleared before the work because rebuild() joins agents, and their
  // requestDestination() calls ensureBuilt() again; a flag still set would recurse. It also means
  // that a build without a result is not repeated until something marks the mesh stale again.
  if (dirty_) {
    dirty_ = false;
    rebuild();
  }
  return mesh_ != nullptr;
}

// Collects the triangles and then takes the cheapest of three routes: keep the mesh if the
// geometry hash is unchanged, swap single tiles if just obstacles changed, or replace mesh, query
// and crowd as a whole. The last route loses the crowd slots, so the agents are joined again at
// the end.
void NavigationSystem::rebuild() {
  const auto t0 = std::chrono::steady_clock::now();
  NavGeometry g;
  for (auto& r : surfaces_) {
    NavMeshSurface* s = r.get();
    if (!s || !s->isActiveAndEnabled()) continue;
    // g.verts is a flat list of floats, three to a vertex, so this is the index of the first
    // vertex the surface is about to add.
    const std::size_t firstVertex = g.verts.size() / 3;
    if (!s->collectTriangles(g.verts, g.tris)) continue;
    // resize() fills just the new entries, which keeps one flag per triangle: with 10 triangles
    // present and 4 added, entries 10 to 13 get this surface's flag and the first 10 keep theirs.
    g.walkable.resize(g.tris.size() / 3, s->area == NavArea::Walkable ? 1 : 0);
    if (s->area == NavArea::NotWalkable) g.addVolume(firstVertex);
  }
  // Must come after the surfaces and before the obstacles: the count marks where the surfaces end,
  // and the hash taken next covers the surfaces and settings alone. Comparing it with the last one
  // tells whether just obstacles changed.
  g.surfaceVertices = g.verts.size() / 3;
  const uint64_t surfaceHash = g.hash(settings_);
  std::vector<NavRect> rects;
  for (auto& r : obstacles_) {
    NavMeshObstacle* o = r.get();
    if (!o || !o->isActiveAndEnabled()) continue;
    const std::size_t firstVertex = g.verts.size() / 3;
    o->collectTriangles(g.verts, g.tris);
    g.walkable.resize(g.tris.size() / 3, 0);
    g.addVolume(firstVertex);
    // Starts inside out so that the first vertex sets all four sides; the result is the obstacle's
    // bounds on the ground plane.
    NavRect rect{1e30f, 1e30f, -1e30f, -1e30f};
    for (std::size_t i = firstVertex * 3; i < g.verts.size(); i += 3) {
      rect.minX = std::min(rect.minX, g.verts[i]);
      rect.maxX = std::max(rect.maxX, g.verts[i]);
      rect.minZ = std::min(rect.minZ, g.verts[i + 2]);
      rect.maxZ = std::max(rect.maxZ, g.verts[i + 2]);
    }
    rects.push_back(rect);
    // The pose this build used; lateFrame() measures the obstacle's movement from here, so slow
    // drift adds up until it passes the threshold.
    o->builtPosition_ = o->transform().position();
    o->builtRotation_ = o->transform().rotation();
  }
  const uint64_t hash = g.hash(settings_);
  const int triangles = int(g.tris.size() / 3);
  // The old rectangles are still needed below, since the tiles where an obstacle used to stand
  // have to be filled in again.
  std::vector<NavRect> lastRects = std::exchange(obstacleRects_, rects);
  const uint64_t lastSurfaceHash = std::exchange(surfaceHash_, surfaceHash);
  if (mesh_ && hash == info_.geometryHash) {
    // The same ground as before (a scene reloaded, a surface switched off and on again): keep the
    // mesh and the agents on it.
    info_.fromCache = true;
    info_.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // Agents already in the crowd keep their slot and path; just those without a slot, such as
    // ones enabled while the mesh was stale, are placed.
    for (auto& r : agents_)
      if (NavMeshAgent* a = r.get(); a && a->crowdIndex_ < 0) join(*a);
    return;
  }

  // Without triangles there is nothing to look up, and the empty result leads to the mesh being
  // taken down below.
  std::shared_ptr<const NavMeshData> data = triangles ? cachedNavMesh(hash) : nullptr;
  const bool fromCache = data != nullptr;
  if (!data && mesh_ && data_ && surfaceHash == lastSurfaceHash) {
    // Only obstacles changed: build the tiles around where they stood and stand again, swap those
    // tiles in the mesh, and leave the agents walking (the crowd finds its paths again).
    std::vector<NavRect> changed = lastRects;
    // Both places count: an obstacle moved from x 0..1 to x 5..6 frees the ground around the first
    // and blocks it around the second.
    changed.insert(changed.end(), rects.begin(), rects.end());
    std::vector<std::pair<int, int>> rebuilt;
    data = buildNavMeshData(g, settings_, data_.get(), &changed, &rebuilt);
    // Tiles fit into the live mesh only if origin, tile size and limits are the same. If they
    // differ, the new data is not thrown away but used for the full replacement further down.
    if (data && std::memcmp(&data->params, &data_->params, sizeof(dtNavMeshParams)) == 0) {
      storeNavMesh(hash, data);
      for (auto [x, y] : rebuilt) {
        // The old tile must go first, as Detour refuses a tile where one already lies. A place
        // that has no tile in the new data stays empty. The null outputs are fine because the mesh
        // owns and frees the tile's memory.
        if (dtTileRef ref = mesh_->getTileRefAt(x, y, 0)) mesh_->removeTile(ref, nullptr, nullptr);
        if (const NavTile* t = data->tileAt(x, y)) addTileCopy(*t);
      }
      data_ = data;
      info_.geometryHash = hash;
      info_.triangles = triangles;
      info_.fromCache = false;
      info_.polygons = data->polygons;
      info_.tiles = int(data->tiles.size());
      info_.milliseconds =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      log::info("navigation mesh of scene '{}': {} tiles around moved obstacles rebuilt in {:.1f} ms",
                world_->activeSceneName(), rebuilt.size(), info_.milliseconds);
      return;
    }
  }
  bool fromDisk = false;
  if (!data && triangles) {
    data = loadOrBuildNavMesh(g, settings_, &fromDisk);
    if (data) storeNavMesh(hash, data);
  }

  // Slot numbers belong to the old crowd and would point at other agents, or at nothing, in the
  // new one.
  for (auto& r : agents_)
    if (NavMeshAgent* a = r.get()) a->crowdIndex_ = -1;
  // Crowd and query hold pointers into the mesh, so they are released before it.
  crowd_.reset();
  query_.reset();
  mesh_.reset();
  data_ = data;
  info_ = {};
  info_.geometryHash = hash;
  info_.triangles = triangles;
  info_.fromCache = fromCache || fromDisk;
  info_.fromDiskCache = fromDisk;
  if (data) {
    mesh_.reset(dtAllocNavMesh());
    if (!mesh_ || dtStatusFailed(mesh_->init(&data->params))) {
      log::error("navigation mesh: Detour refused the mesh parameters");
      mesh_.reset();
    } else {
      for (const auto& tile : data->tiles) addTileCopy(tile);
      info_.tiles = int(data->tiles.size());
      query_.reset(dtAllocNavMeshQuery());
      // The node limit bounds one search; a search that runs out of nodes ends with the best path
      // so far, which path() then reports as Partial.
      if (!query_ || dtStatusFailed(query_->init(mesh_.get(), 8192))) {
        log::error("navigation mesh: the path query could not be set up");
        query_.reset();
        mesh_.reset();
      }
    }
  }
  info_.built = mesh_ != nullptr;
  info_.polygons = mesh_ ? data->polygons : 0;
  if (mesh_) {
    // Doubles from 64 until there are at least 8 spare slots: 56 agents fit into 64, while 57 need
    // 65 and so get 128.
    int capacity = 64;
    while (capacity < int(agents_.size()) + 8) capacity *= 2;
    resetCrowd(capacity);
  }
  info_.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

  const std::string scene = world_->activeSceneName();
  if (mesh_)
    log::info("navigation mesh of scene '{}' {} in {:.1f} ms: {} tiles, {} polygons from {} triangles", scene,
              fromCache  ? "taken from the cache"
              : fromDisk ? "loaded from the disk cache"
                         : "built",
              info_.milliseconds, info_.tiles, info_.polygons, triangles);
  else if (triangles)
    log::error(
        "navigation mesh of scene '{}': no walkable ground in {} triangles (is any NavMeshSurface "
        "walkable, flat enough and big enough for an agent?)",
        scene, triangles);
  else if (!agents_.empty())
    log::error("navigation mesh of scene '{}': no NavMeshSurface is enabled, so its {} agents cannot walk",
               scene, agents_.size());

  for (auto& r : agents_) {
    NavMeshAgent* a = r.get();
    if (!a) continue;
    if (!mesh_) {
      // The flag limits this to one message per agent, however often the mesh is rebuilt without
      // result.
      if (!a->offMeshReported_) reportOffMesh(*a, a->transform().position());
      continue;
    }
    join(*a);
  }
}

// Detour writes its links into the tile memory, so the shared, constant data must not be handed
// over itself. With DT_TILE_FREE_DATA the mesh frees the copy using dtFree, hence dtAlloc here; if
// addTile fails, the copy still belongs to us and is freed at once.
void NavigationSystem::addTileCopy(const NavTile& t) {
  auto* copy = static_cast<unsigned char*>(dtAlloc(int(t.data.size()), DT_ALLOC_PERM));
  std::memcpy(copy, t.data.data(), t.data.size());
  if (dtStatusFailed(mesh_->addTile(copy, int(t.data.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
    dtFree(copy);
    log::error("navigation mesh: tile {},{} could not be added", t.x, t.y);
  }
}

// Replaces the crowd by an empty one. Callers must clear the agents' crowdIndex_ and add them
// again, because the old slots and targets are gone.
void NavigationSystem::resetCrowd(int capacity) {
  crowd_.reset(dtAllocCrowd());
  // The crowd sizes its neighbour grid and search box by the largest radius, so it is fixed here,
  // with 1 m as the least.
  float maxRadius = 1.0f;
  for (auto& r : agents_)
    if (NavMeshAgent* a = r.get()) maxRadius = std::max(maxRadius, a->radius);
  if (!crowd_ || !crowd_->init(capacity, maxRadius, mesh_.get())) {
    log::error("navigation: the crowd of {} agents could not be set up", capacity);
    crowd_.reset();
    crowdCapacity_ = 0;
    bySlot_.clear();
    return;
  }
  // Cheap avoidance settings: a few hundred townsfolk on a phone.
  dtObstacleAvoidanceParams p;
  // Copying the set Detour has prepared keeps its other values; paramsOf() selects this same set,
  // number 0.
  std::memcpy(&p, crowd_->getObstacleAvoidanceParams(0), sizeof(p));
  p.velBias = 0.5f;
  p.adaptiveDivs = 5;
  p.adaptiveRings = 2;
  p.adaptiveDepth = 1;
  crowd_->setObstacleAvoidanceParams(0, &p);
  crowdCapacity_ = capacity;
  // One entry per crowd slot, indexed by crowdIndex_; null means the slot is free.
  bySlot_.assign(std::size_t(capacity), nullptr);
}

// Used when an agent is added and again each frame for agents in the crowd, so a changed speed or
// radius takes effect without placing the agent anew.
dtCrowdAgentParams NavigationSystem::paramsOf(const NavMeshAgent& a) const {
  dtCrowdAgentParams p;
  std::memset(&p, 0, sizeof(p));
  // The lower limit also keeps brake() from dividing by a radius of zero.
  p.radius = std::max(0.01f, a.radius);
  p.height = std::max(0.01f, a.height);
  p.maxAcceleration = std::max(0.0f, a.acceleration);
  p.maxSpeed = std::max(0.0f, a.speed);
  // Both ranges grow with the agent: a radius of 0.5 m looks 6 m around for neighbours and 15 m
  // ahead for shortcuts.
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  // Avoidance without the crowd's separation push: near its goal an agent slows down, and the
  // push of neighbours standing around would hold it short of the goal for good.
  if (a.avoidOthers) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  p.separationWeight = 0.0f;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  p.userData = const_cast<NavMeshAgent*>(&a);
  return p;
}

// Returns 0 when there is no query, the call fails or the box holds no polygon; in these cases
// *snapped is left untouched, so callers must test the result before using it.
dtPolyRef NavigationSystem::nearest(glm::vec3 p, glm::vec3 ext, glm::vec3* snapped) const {
  if (!query_) return 0;
  dtPolyRef ref = 0;
  glm::vec3 out = p;
  // findNearestPoly also succeeds when it finds nothing and then leaves ref at 0, which is why ref
  // is checked separately.
  if (dtStatusFailed(query_->findNearestPoly(v3(p), v3(ext), &filter_, &ref, &out.x))) return 0;
  if (ref && snapped) *snapped = out;
  return ref;
}

// Sets the flag that most callers test first, so an agent is reported once and not again until
// place() succeeds or warp() clears it.
void NavigationSystem::reportOffMesh(NavMeshAgent& a, glm::vec3 p) {
  a.offMeshReported_ = true;
  if (!mesh_)
    log::error("NavMeshAgent {}: there is no navigation mesh in scene '{}' (no walkable NavMeshSurface)",
               where(a), world_->activeSceneName());
  else
    log::error(
        "NavMeshAgent {}: not on the navigation mesh at {}; it stands still until it is put on the mesh",
        where(a), fmtVec(p));
}

// Gives the agent a new crowd slot at the mesh point nearest to p. The old slot is lost even if
// this fails, and the new one has no target, so callers request the destination again.
bool NavigationSystem::place(NavMeshAgent& a, glm::vec3 p) {
  unplace(a);
  // Recorded before anything can fail: otherwise lateFrame() would see an agent off the mesh as
  // moved and search for it every frame. Now it tries again once the Transform really moves.
  a.lastWritten_ = a.transform().position();
  a.written_ = true;
  if (!crowd_) {
    if (!a.offMeshReported_) reportOffMesh(a, p);
    return false;
  }
  // Half sizes of the search box: a radius of 0.5 m searches 1.5 m to each side, a radius of 1 m
  // searches 2 m.
  const float r = std::max(1.5f, a.radius * 2.0f);
  const glm::vec3 ext{r, std::max(2.0f, a.height), r};
  glm::vec3 snapped;
  if (!nearest(p, ext, &snapped)) {
    if (!a.offMeshReported_) reportOffMesh(a, p);
    return false;
  }
  // getAgentCount() is the crowd's capacity, not the number of agents in it; the used slots are
  // counted from bySlot_.
  if (crowd_->getAgentCount() <=
      int(std::count_if(bySlot_.begin(), bySlot_.end(), [](auto* x) { return x; }))) {
    // The crowd is full: a bigger one, with everybody put back where they stand.
    std::vector<std::pair<NavMeshAgent*, glm::vec3>> placed;
    // Positions must be copied before resetCrowd() frees the crowd they are read from.
    for (auto* other : bySlot_)
      if (other) placed.emplace_back(other, toVec(crowd_->getAgent(other->crowdIndex_)->npos));
    for (auto& [o, pos] : placed) o->crowdIndex_ = -1;
    resetCrowd(crowdCapacity_ * 2);
    if (!crowd_) return false;
    for (auto& [o, pos] : placed) {
      dtCrowdAgentParams op = paramsOf(*o);
      o->crowdIndex_ = crowd_->addAgent(v3(pos), &op);
      if (o->crowdIndex_ >= 0) {
        bySlot_[std::size_t(o->crowdIndex_)] = o;
        // The new crowd knows no targets, so agents that were walking ask for theirs again.
        if (o->hasDestination_ && !o->stopped_ && !o->arrived_) requestDestination(*o);
      }
    }
  }
  dtCrowdAgentParams params = paramsOf(a);
  const int idx = crowd_->addAgent(v3(snapped), &params);
  if (idx < 0) {
    log::error("NavMeshAgent {}: the crowd refused the agent", where(a));
    return false;
  }
  a.crowdIndex_ = idx;
  bySlot_[std::size_t(idx)] = &a;
  a.offMeshReported_ = false;
  return true;
}

// Can be called for an agent without a slot. The index is reset even when the crowd is gone, so a
// stale number does not survive.
void NavigationSystem::unplace(NavMeshAgent& a) {
  if (a.crowdIndex_ >= 0 && crowd_) {
    crowd_->removeAgent(a.crowdIndex_);
    if (std::size_t(a.crowdIndex_) < bySlot_.size()) bySlot_[std::size_t(a.crowdIndex_)] = nullptr;
  }
  a.crowdIndex_ = -1;
}

// Null means that the agent is not in the crowd. The pointer leads into the crowd's own storage,
// so it must not be kept across a rebuild or a growing crowd.
const dtCrowdAgent* NavigationSystem::crowdAgent(const NavMeshAgent& a) const {
  if (a.crowdIndex_ < 0 || !crowd_) return nullptr;
  const dtCrowdAgent* ca = crowd_->getAgent(a.crowdIndex_);
  return ca && ca->active ? ca : nullptr;
}

// ---- agent requests ------------------------------------------------------------------------------

bool NavigationSystem::requestDestination(NavMeshAgent& a) {
  // This may rebuild and place the agent on the way, so its slot is looked at only afterwards.
  if (!ensureBuilt()) {
    if (!a.offMeshReported_) reportOffMesh(a, a.transform().position());
    return false;
  }
  if (a.crowdIndex_ < 0 && !place(a, a.transform().position() - a.transform().up() * a.baseOffset))
    return false;
  glm::vec3 snapped;
  const dtPolyRef ref = nearest(a.destination_, kDestinationExtents, &snapped);
  if (!ref) {
    if (!a.destinationReported_)
      log::error("NavMeshAgent {}: destination {} is not near the navigation mesh", where(a),
                 fmtVec(a.destination_));
    // Silences repeated failures until a destination is found again.
    a.destinationReported_ = true;
    return false;
  }
  a.destinationReported_ = false;
  // The snapped point replaces the requested one, so distances and later requests refer to a point
  // on the mesh.
  a.destination_ = snapped;
  a.arrived_ = false;
  if (a.stopped_) return true;  // resume walks there
  return crowd_->requestMoveTarget(a.crowdIndex_, ref, v3(snapped));
}

// Unlike the other callers, this clears the report flag first, so a warp that misses the mesh is
// logged even if the agent was reported before.
bool NavigationSystem::warp(NavMeshAgent& a, glm::vec3 p) {
  if (!ensureBuilt()) {
    reportOffMesh(a, p);
    return false;
  }
  a.offMeshReported_ = false;
  if (!place(a, p)) return false;
  const dtCrowdAgent* ca = crowdAgent(a);
  if (a.updatePosition) {
    Transform& t = a.transform();
    // The agent may have been snapped some way from p, so the Transform follows the crowd's
    // position and not the argument.
    t.setPosition(toVec(ca->npos) + (a.updateUpAxis ? glm::vec3(0, 1, 0) : t.up()) * a.baseOffset);
    // Without this, lateFrame() would take the warp for a move by game code and place the agent
    // again.
    a.lastWritten_ = t.position();
  }
  if (a.hasDestination_ && !a.stopped_ && !a.arrived_) requestDestination(a);
  return true;
}

// Drops just the crowd's target; destination_ stays, which lets setIsStopped(false) take the walk
// up again.
void NavigationSystem::stopAgent(NavMeshAgent& a) {
  if (a.crowdIndex_ >= 0 && crowd_) crowd_->resetMoveTarget(a.crowdIndex_);
}

// ---- paths ----------------------------------------------------------------------------------------

NavPathStatus NavigationSystem::path(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners) {
  // Cleared first so that an Invalid result does not leave corners of an earlier path.
  corners.clear();
  if (!ensureBuilt()) return NavPathStatus::Invalid;
  glm::vec3 s, e;
  const dtPolyRef startRef = nearest(from, kDestinationExtents, &s);
  const dtPolyRef endRef = nearest(to, kDestinationExtents, &e);
  if (!startRef || !endRef) return NavPathStatus::Invalid;
  dtPolyRef polys[kMaxPathPolys];
  int n = 0;
  const dtStatus st = query_->findPath(startRef, endRef, v3(s), v3(e), &filter_, polys, &n, kMaxPathPolys);
  if (dtStatusFailed(st) || n == 0) return NavPathStatus::Invalid;
  // When the goal cannot be reached, Detour returns the way to the polygon it found closest to it,
  // so a different last polygon marks a partial path.
  const bool partial = polys[n - 1] != endRef;
  // Pulls the end onto that last polygon, since the straight path must end inside the polygons it
  // is given.
  if (partial) query_->closestPointOnPoly(polys[n - 1], v3(e), &e.x, nullptr);
  float verts[kMaxCorners * 3];
  int count = 0;
  query_->findStraightPath(v3(s), v3(e), polys, n, verts, nullptr, nullptr, &count, kMaxCorners);
  for (int i = 0; i < count; ++i) corners.push_back(toVec(&verts[i * 3]));
  return partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

// ---- the frame ------------------------------------------------------------------------------------

void NavigationSystem::writeBack(NavMeshAgent& a, const dtCrowdAgent& ca, float dt) {
  Transform& t = a.transform();
  if (a.updatePosition) {
    const glm::vec3 up = a.updateUpAxis ? glm::vec3(0, 1, 0) : t.up();
    t.setPosition(toVec(ca.npos) + up * a.baseOffset);
    // Read back from the Transform instead of reusing the computed value, so that rounding in
    // between does not look like a move by game code.
    a.lastWritten_ = t.position();
    a.written_ = true;
  }
  if (!a.updateRotation) return;
  glm::vec3 v = toVec(ca.vel);
  v.y = 0;
  glm::vec3 f = t.forward();
  f.y = 0;
  // Yaw is 0 along +z and grows towards +x. An agent facing straight up or down has no heading, so
  // 0 is taken.
  const float current = glm::length(f) > 1e-4f ? std::atan2(f.x, f.z) : 0.0f;
  float yaw = current;
  // Nearly standing agents keep their heading, because the direction of a tiny velocity means
  // little.
  if (dt > 0 && glm::length(v) > 0.05f) {
    // From 170 to -170 degrees the raw difference is -340; wrapped it is +20, the short way round.
    const float delta = wrapAngle(std::atan2(v.x, v.z) - current);
    // angularSpeed is in degrees per second: 120 at a dt of 0.05 s allows 6 degrees in this frame.
    const float step = glm::radians(std::max(0.0f, a.angularSpeed)) * dt;
    yaw = current + std::clamp(delta, -step, step);
  }
  if (a.updateUpAxis) {
    const glm::quat upright = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
    // A quaternion and its negative are the same rotation, hence the absolute value; a rotation
    // that already fits is not written again.
    if (std::abs(glm::dot(upright, t.rotation())) < 0.999999f) t.setRotation(upright);
  } else if (yaw != current) {
    // Turns about the agent's own up axis and so keeps its tilt.
    t.setRotation(glm::angleAxis(yaw - current, t.up()) * t.rotation());
  }
}

// Changes the speed limit in p for this frame alone; the agent's own speed setting stays as it is.
void NavigationSystem::brake(const NavMeshAgent& a, dtCrowdAgentParams& p) const {
  // The crowd slows an agent only within two radii of its goal, and its acceleration limit then
  // carries a fast agent past the goal. So the speed is capped by the distance left (what can still
  // be braked away), and the crowd's own slow-down is made up for near the goal.
  const dtCrowdAgent* ca = crowdAgent(a);
  if (!ca || !a.hasDestination_ || a.stopped_ || a.arrived_ || ca->ncorners == 0) return;
  // The crowd holds just the next few corners. Unless the last one is the end of the path, the
  // distance left is unknown and the agent keeps its full speed.
  if (!(ca->cornerFlags[ca->ncorners - 1] & DT_STRAIGHTPATH_END)) return;
  float d = 0;
  glm::vec3 from = toVec(ca->npos);
  for (int k = 0; k < ca->ncorners; ++k) {
    const glm::vec3 c = toVec(&ca->cornerVerts[k * 3]);
    d += glm::distance(glm::vec2(from.x, from.z), glm::vec2(c.x, c.z));
    from = c;
  }
  // The speed that can be braked to zero over the distance s is sqrt(2as): with 8 m/s² and 1 m
  // left it is 4 m/s.
  const float brakeSpeed = std::sqrt(2.0f * p.maxAcceleration * std::max(0.0f, d - a.stoppingDistance));
  const float want = std::min(p.maxSpeed, std::max(brakeSpeed, kCreepSpeed));
  // The crowd multiplies the speed by this same factor near the goal, so dividing by it cancels
  // that. With radius 0.5, maximum speed 3.5, acceleration 8 and 0.25 m left, want is 2 and the
  // factor 0.25; a limit of 8 is set and the crowd makes 2 of it. The cap of ten times the speed
  // stops the limit from growing without bound.
  const float crowdScale = std::clamp(d / (p.radius * 2.0f), 0.01f, 1.0f);
  p.maxSpeed = std::min(want / crowdScale, std::max(p.maxSpeed, kCreepSpeed) * 10.0f);
}

// The order matters: moved obstacles first, so that the mesh is current; then Transforms moved by
// game code, which would otherwise be overwritten; then parameters, the crowd step, arrival and
// finally the write to the Transforms.
void NavigationSystem::lateFrame(World& w) {
  for (auto& r : obstacles_) {
    NavMeshObstacle* o = r.get();
    if (!o || !o->isActiveAndEnabled()) continue;
    const Transform& t = o->transform();
    // The dot product of two unit quaternions is the cosine of half the angle between them, so
    // 0.9998 lets an obstacle turn by about 2.3 degrees before a rebuild.
    if (glm::distance(t.position(), o->builtPosition_) > o->moveThreshold ||
        std::abs(glm::dot(t.rotation(), o->builtRotation_)) < 0.9998f)
      dirty_ = true;
  }
  ensureBuilt();
  if (!crowd_) return;
  const float dt = w.time().deltaTime;

  // Agents whose Transform was moved by game code go where it was put.
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    NavMeshAgent* a = agents_[i].get();
    if (!a || !a->updatePosition) continue;
    const glm::vec3 pos = a->transform().position();
    if (a->written_ && glm::dot(pos - a->lastWritten_, pos - a->lastWritten_) <= kMovedSq) continue;
    if (place(*a, pos - a->transform().up() * a->baseOffset) && a->hasDestination_ && !a->stopped_ &&
        !a->arrived_)
      requestDestination(*a);
  }
  for (auto* a : bySlot_)
    if (a) {
      dtCrowdAgentParams p = paramsOf(*a);
      brake(*a, p);
      crowd_->updateAgentParameters(a->crowdIndex_, &p);
    }
  // With time standing still the crowd does not step, but positions are still written.
  if (dt > 0) crowd_->update(dt, nullptr);

  for (auto* a : bySlot_) {
    if (!a) continue;
    const dtCrowdAgent* ca = crowdAgent(*a);
    if (!ca) continue;
    // Waits for a valid path: before that there may be no corners yet, which would be taken for
    // having arrived.
    if (a->hasDestination_ && !a->stopped_ && !a->arrived_ && ca->targetState == DT_CROWDAGENT_TARGET_VALID) {
      // At the end of the path when the corners left (all of them, ending at the goal) are short.
      const int n = ca->ncorners;
      bool atEnd = n == 0 || (ca->cornerFlags[n - 1] & DT_STRAIGHTPATH_END);
      if (atEnd) {
        float d = 0;
        glm::vec3 from = toVec(ca->npos);
        for (int k = 0; k < n; ++k) {
          const glm::vec3 c = toVec(&ca->cornerVerts[k * 3]);
          d += glm::distance(from, c);
          from = c;
        }
        // The minimum of 0.1 m applies even with a stoppingDistance of 0, as a moving agent hardly
        // ever hits the goal exactly.
        if (d <= std::max(a->stoppingDistance, kArriveDistance)) {
          a->arrived_ = true;
          // With the target gone, the crowd no longer steers the agent back when it is pushed
          // aside; hasDestination_ stays set and arrived_ keeps the walk from being requested
          // again.
          crowd_->resetMoveTarget(a->crowdIndex_);
          // Braking brought it in slowly; it stands where it arrived instead of coasting on.
          dtCrowdAgent* e = crowd_->getEditableAgent(a->crowdIndex_);
          dtVset(e->vel, 0, 0, 0);
          dtVset(e->nvel, 0, 0, 0);
          dtVset(e->dvel, 0, 0, 0);
        }
      }
    }
    // Comes after the arrival check, so an agent that has just arrived is written with zero
    // velocity and does not turn further.
    writeBack(*a, *ca, dt);
  }
}

// ---- agent accessors ------------------------------------------------------------------------------

NavigationSystem* NavMeshAgent::system() const {
  // Uses find() and not of(), so asking an agent for its state does not create the system.
  return NavigationSystem::find(world());
}

void NavMeshAgent::onEnable() {
  NavigationSystem::of(world()).addAgent(*this);
}

void NavMeshAgent::onDisable() {
  if (auto* s = system()) s->removeAgent(*this);
}

// hasDestination_ stays set even if the request fails, so a later placement on the mesh tries the
// target again.
bool NavMeshAgent::setDestination(glm::vec3 target) {
  destination_ = target;
  hasDestination_ = true;
  arrived_ = false;
  if (!isActiveAndEnabled()) {
    log::error("NavMeshAgent {}: setDestination on a disabled agent is ignored", where(*this));
    return false;
  }
  return NavigationSystem::of(world()).requestDestination(*this);
}

void NavMeshAgent::setIsStopped(bool stopped) {
  // Stopping twice or resuming while walking changes nothing, which spares a running path from
  // being requested anew.
  if (stopped == stopped_) return;
  stopped_ = stopped;
  auto* s = system();
  if (!s || !isActiveAndEnabled()) return;
  if (stopped)
    s->stopAgent(*this);
  else if (hasDestination_ && !arrived_)
    s->requestDestination(*this);
}

// Forgets the destination for good, unlike setIsStopped(true); stopped_ itself is not changed.
void NavMeshAgent::resetPath() {
  hasDestination_ = false;
  arrived_ = false;
  if (auto* s = system()) s->stopAgent(*this);
}

bool NavMeshAgent::warp(glm::vec3 position) {
  if (!isActiveAndEnabled()) {
    log::error("NavMeshAgent {}: warp on a disabled agent is ignored", where(*this));
    return false;
  }
  return NavigationSystem::of(world()).warp(*this, position);
}

bool NavMeshAgent::setDestinationTo(Transform* target) {
  if (!target) {
    log::error("NavMeshAgent {}: setDestinationTo without an object is ignored", where(*this));
    return false;
  }
  return setDestination(target->position());
}

bool NavMeshAgent::warpTo(Transform* target) {
  if (!target) {
    log::error("NavMeshAgent {}: warpTo without an object is ignored", where(*this));
    return false;
  }
  return warp(target->position());
}

bool NavMeshAgent::isOnNavMesh() const {
  auto* s = system();
  return s && s->crowdAgent(*this) != nullptr;
}

// targetReplan counts as pending too: the agent still has a path, but the crowd is about to look
// for a new one.
bool NavMeshAgent::pathPending() const {
  auto* s = system();
  const dtCrowdAgent* ca = s ? s->crowdAgent(*this) : nullptr;
  if (!ca || stopped_ || !hasDestination_) return false;
  return ca->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
         ca->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         ca->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH || ca->targetReplan;
}

bool NavMeshAgent::hasPath() const {
  auto* s = system();
  const dtCrowdAgent* ca = s ? s->crowdAgent(*this) : nullptr;
  return ca && hasDestination_ && !arrived_ && ca->targetState == DT_CROWDAGENT_TARGET_VALID;
}

// Once the crowd has a path its own verdict is used. Before that, and after a stop or arrival has
// cleared the target, a full path search runs on each call.
NavPathStatus NavMeshAgent::pathStatus() const {
  auto* s = system();
  const dtCrowdAgent* ca = s ? s->crowdAgent(*this) : nullptr;
  if (!ca || !hasDestination_) return NavPathStatus::Invalid;
  if (ca->targetState == DT_CROWDAGENT_TARGET_FAILED) return NavPathStatus::Invalid;
  if (ca->targetState == DT_CROWDAGENT_TARGET_VALID)
    return ca->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
  std::vector<glm::vec3> corners;
  return s->path(toVec(ca->npos), destination_, corners);
}

glm::vec3 NavMeshAgent::velocity() const {
  auto* s = system();
  const dtCrowdAgent* ca = s ? s->crowdAgent(*this) : nullptr;
  return ca ? toVec(ca->vel) : glm::vec3(0.0f);
}

// The point on the ground, without baseOffset; off the mesh it is worked out from the Transform in
// the same way as join() does.
glm::vec3 NavMeshAgent::nextPosition() const {
  auto* s = system();
  const dtCrowdAgent* ca = s ? s->crowdAgent(*this) : nullptr;
  return ca ? toVec(ca->npos) : transform().position() - transform().up() * baseOffset;
}

std::vector<glm::vec3> NavMeshAgent::pathCorners() const {
  std::vector<glm::vec3> out;
  auto* s = system();
  const dtCrowdAgent* ca = s ? s->crowdAgent(*this) : nullptr;
  if (!ca || !hasDestination_) return out;
  // Uses the polygons the agent is really walking along, which is cheaper than a new search and
  // agrees with its movement; without a valid target the path is searched afresh from where it
  // stands.
  if (ca->targetState == DT_CROWDAGENT_TARGET_VALID && ca->corridor.getPathCount() > 0 && s->query()) {
    float verts[kMaxCorners * 3];
    int count = 0;
    s->query()->findStraightPath(ca->npos, ca->corridor.getTarget(), ca->corridor.getPath(),
                                 ca->corridor.getPathCount(), verts, nullptr, nullptr, &count, kMaxCorners);
    for (int i = 0; i < count; ++i) out.push_back(toVec(&verts[i * 3]));
    return out;
  }
  s->path(toVec(ca->npos), destination_, out);
  return out;
}

glm::vec3 NavMeshAgent::steeringTarget() const {
  auto c = pathCorners();
  // Corner 0 is the agent's own position, so the next point to walk to is corner 1.
  return c.size() >= 2 ? c[1] : nextPosition();
}

float NavMeshAgent::remainingDistance() const {
  if (!hasDestination_) return 0.0f;
  auto c = pathCorners();
  // Infinity keeps an unknown path from passing a test such as "less than 1 m left", while having
  // no destination counts as 0.
  if (c.empty()) return std::numeric_limits<float>::infinity();
  return pathLength(c);
}

// ---- queries of the current world ----------------------------------------------------------------

std::optional<glm::vec3> NavMesh::samplePosition(glm::vec3 p, float maxDistance) {
  auto& s = NavigationSystem::of(World::current());
  if (!s.ensureBuilt() || maxDistance < 0) return std::nullopt;
  glm::vec3 out;
  if (!s.nearest(p, glm::vec3(maxDistance), &out)) return std::nullopt;
  // The search box reaches further at its corners than maxDistance: with 1 m, a point 0.9 m away
  // on two axes lies in the box but 1.27 m off, and is refused. The small margin absorbs rounding.
  if (glm::distance(out, p) > maxDistance + 1e-4f) return std::nullopt;
  return out;
}

NavPathStatus NavMesh::calculatePath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners) {
  return NavigationSystem::of(World::current()).path(from, to, corners);
}

// Builds at once if something has changed, so the cost can be paid at a chosen moment; a current
// mesh is left alone.
void NavMesh::build() {
  NavigationSystem::of(World::current()).ensureBuilt();
}

NavMeshBuildInfo NavMesh::lastBuild() {
  return NavigationSystem::of(World::current()).lastBuild();
}

NavMeshSettings NavMesh::settings() {
  return NavigationSystem::of(World::current()).settings();
}

void NavMesh::setSettings(const NavMeshSettings& s) {
  NavigationSystem::of(World::current()).setSettings(s);
}

}  // namespace ft
