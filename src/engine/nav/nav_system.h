// The navigation system of a world on Recast/Detour: the mesh built from the enabled surfaces and
// obstacles, the crowd that moves the agents, and path queries. Private to src/engine/nav.
#pragma once

#include <memory>
#include <vector>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/navigation.h"
#include "platform/world.h"

namespace ft {

// The triangles a mesh is built from, in world space, with the area of each triangle.
struct NavGeometry {
  std::vector<float> verts;             // xyz
  std::vector<int> tris;                // three indices each
  std::vector<unsigned char> walkable;  // per triangle: 1 walkable, 0 blocking
  // Blocking shapes as upright prisms: ground inside their outline is cut out even where it is
  // flush with them (a flower bed drawn on the lawn).
  struct Volume {
    std::vector<float> outline;  // xyz, convex, y unused
    float minY = 0, maxY = 0;
  };
  std::vector<Volume> volumes;
  // The first vertices belong to surfaces, the rest to obstacles; the tile grid covers the surfaces,
  // so that it stays the same while obstacles move.
  std::size_t surfaceVertices = 0;
  // Adds the outline of the vertices from `firstVertex` on as a blocking volume.
  void addVolume(std::size_t firstVertex);
  uint64_t hash(const NavMeshSettings& s) const;
};

// One tile of a built mesh as a Detour blob.
struct NavTile {
  int x = 0, y = 0;
  int polygons = 0;
  std::vector<unsigned char> data;
};

// A built mesh, kept by the cache and copied into a dtNavMesh.
struct NavMeshData {
  dtNavMeshParams params{};
  std::vector<NavTile> tiles;  // tiles without ground are left out
  int polygons = 0;
  const NavTile* tileAt(int x, int y) const;
};

// An area seen from above (world x and z).
struct NavRect {
  float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
};

// Builds the tiles of a mesh. Given an earlier build over the same tile grid, only the tiles that
// touch one of the `changed` areas are built again (their coordinates go to `rebuilt`); the others
// are taken over. Returns null for geometry without walkable ground.
std::shared_ptr<const NavMeshData> buildNavMeshData(const NavGeometry& g, const NavMeshSettings& s,
                                                    const NavMeshData* previous = nullptr,
                                                    const std::vector<NavRect>* changed = nullptr,
                                                    std::vector<std::pair<int, int>>* rebuilt = nullptr);
// The cache of built meshes by geometry hash (process-wide, the most recent few).
std::shared_ptr<const NavMeshData> cachedNavMesh(uint64_t hash);
void storeNavMesh(uint64_t hash, std::shared_ptr<const NavMeshData> data);

class NavigationSystem final : public System, public std::enable_shared_from_this<NavigationSystem> {
 public:
  static constexpr int kOrder = SystemOrder::Navigation;
  explicit NavigationSystem(World& w);
  ~NavigationSystem() override;
  int order() const override { return kOrder; }
  void lateFrame(World& w) override;
  void sceneLoaded(World& w) override;

  static NavigationSystem* find(const World& w);
  static NavigationSystem& of(World& w);

  // ---- registration
  void surfaceChanged() { dirty_ = true; }
  void addObstacle(NavMeshObstacle& o);
  void removeObstacle(NavMeshObstacle& o);
  void addSurface(NavMeshSurface& s);
  void removeSurface(NavMeshSurface& s);
  void addAgent(NavMeshAgent& a);
  void removeAgent(NavMeshAgent& a);

  // ---- the mesh
  // Builds when the geometry changed; true when a mesh exists afterwards.
  bool ensureBuilt();
  const NavMeshBuildInfo& lastBuild() const { return info_; }
  const NavMeshSettings& settings() const { return settings_; }
  void setSettings(const NavMeshSettings& s) {
    settings_ = s;
    dirty_ = true;
  }
  dtNavMeshQuery* query() { return query_.get(); }
  const dtQueryFilter& filter() const { return filter_; }
  // The polygon nearest p within half extents `ext`, with the snapped point.
  dtPolyRef nearest(glm::vec3 p, glm::vec3 ext, glm::vec3* snapped) const;
  NavPathStatus path(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners);

  // ---- agents
  bool requestDestination(NavMeshAgent& a);
  bool warp(NavMeshAgent& a, glm::vec3 p);
  void stopAgent(NavMeshAgent& a);
  const dtCrowdAgent* crowdAgent(const NavMeshAgent& a) const;
  dtCrowd* crowd() { return crowd_.get(); }

 private:
  void rebuild();
  void resetCrowd(int capacity);
  bool place(NavMeshAgent& a, glm::vec3 p);
  // Places the agent where its Transform stands and sends it on to a destination it still has.
  void join(NavMeshAgent& a);
  void unplace(NavMeshAgent& a);
  dtCrowdAgentParams paramsOf(const NavMeshAgent& a) const;
  void brake(const NavMeshAgent& a, dtCrowdAgentParams& p) const;
  void writeBack(NavMeshAgent& a, const dtCrowdAgent& ca, float dt);
  void reportOffMesh(NavMeshAgent& a, glm::vec3 p);

  World* world_;
  NavMeshSettings settings_;
  NavMeshBuildInfo info_;
  bool dirty_ = true;
  std::shared_ptr<const NavMeshData> data_;
  uint64_t surfaceHash_ = 0;            // of the surfaces alone, at the last build
  std::vector<NavRect> obstacleRects_;  // where the obstacles stood at the last build
  void addTileCopy(const NavTile& t);
  struct MeshDeleter {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
  };
  struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
  };
  struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
  };
  std::unique_ptr<dtNavMesh, MeshDeleter> mesh_;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd_;
  int crowdCapacity_ = 0;
  dtQueryFilter filter_;
  std::vector<Ref<NavMeshSurface>> surfaces_;
  std::vector<Ref<NavMeshObstacle>> obstacles_;
  std::vector<Ref<NavMeshAgent>> agents_;
  std::vector<NavMeshAgent*> bySlot_;  // crowd slot -> agent
};

}  // namespace ft
