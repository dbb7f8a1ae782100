// Navigation: the walkable ground of a scene, the navigation mesh built from it, and agents that
// walk on that mesh around whatever blocks them.
//
// Walkable geometry is marked in the scene with NavMeshSurface components (a box from the object's
// transform, or a triangle mesh in the object's local space). Surfaces marked NotWalkable, and
// NavMeshObstacle boxes, block the ground they stand on (houses, fences, parked machines). Anything
// taller than an agent's climb blocks it too, so a house given as a plain walkable box is walked
// around; only its roof is walkable, and nobody can reach it. A NotWalkable mesh blocks its convex
// outline seen from above. Surfaces are static ground: moving one takes effect at the next build.
//
//   {"type": "NavMeshSurface", "shape": "Box"}                           the object's unit box, scaled
//   {"type": "NavMeshSurface", "shape": "Box", "size": [8, 4, 6], "area": "NotWalkable"}
//   {"type": "NavMeshSurface", "shape": "Mesh", "vertices": [[0,0,0], ...], "triangles": [0, 1, 2, ...]}
//   {"type": "NavMeshAgent", "speed": 2.5, "stoppingDistance": 0.5}
//
// The mesh is built when a scene has loaded, and again in the next frame whenever a surface or an
// obstacle is switched on or off or an obstacle moves. Builds are cached by a hash of the geometry
// and the build settings, so reloading a scene (a level restart) reuses the mesh at once. Several
// walkable levels of one map (a street and a bridge deck over it, the floors of a car park) live in
// one mesh; each agent walks the level it stands on.
//
// Build settings come from the pack's "navigation" setting in project.json, e.g.
//   "settings": {"navigation": {"agentRadius": 0.5, "agentHeight": 2, "maxClimb": 0.4,
//                               "maxSlope": 45, "cellSize": 0.3, "cellHeight": 0.2, "tileSize": 128}}
//
// Agents move in the frame's late phase (before animation and audio read the frame), on game time:
// at time scale 0 they stand still. An agent's Transform follows it (updatePosition, updateRotation,
// updateUpAxis); moving the Transform from game code while updatePosition is on puts the agent there
// (like warp). Agents avoid each other. An agent that is not on the mesh cannot move: that is
// reported with an error line naming the agent and its position, and every request made to it
// returns false until it is put on the mesh (by warp, by a move of its Transform or by a new mesh).
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/object.h"
#include "platform/reflect.h"

namespace ft {

class World;
class NavigationSystem;

enum class NavArea { Walkable, NotWalkable };
enum class NavShape { Box, Mesh };

// Static geometry the navigation mesh is built from.
class NavMeshSurface final : public Component {
 public:
  NavShape shape = NavShape::Box;
  NavArea area = NavArea::Walkable;
  glm::vec3 center{0.0f};           // Box: local centre
  glm::vec3 size{1.0f};             // Box: local size (the object's scale multiplies it)
  std::vector<glm::vec3> vertices;  // Mesh: local positions
  std::vector<int> triangles;       // Mesh: three vertex indices per triangle

  // Appends the shape's triangles in world space (xyz per vertex, three indices per triangle).
  // False, with an error line naming the object, for a mesh with a bad index or a count that is
  // not a multiple of three (nothing is appended then).
  bool collectTriangles(std::vector<float>& verts, std::vector<int>& tris) const;

  void onEnable() override;
  void onDisable() override;
};

// A box that is cut out of the navigation mesh (a gate, a parked tractor). Moving it more than
// `moveThreshold` metres, or switching it on or off, builds the mesh tiles around its old and new
// place again in the next frame (a few milliseconds); agents walking there find their way anew. It is
// meant for things that move now and then, not every frame.
class NavMeshObstacle final : public Component {
 public:
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};
  float moveThreshold = 0.25f;

  void collectTriangles(std::vector<float>& verts, std::vector<int>& tris) const;

  void onEnable() override;
  void onDisable() override;

 private:
  friend class NavigationSystem;
  glm::vec3 builtPosition_{0.0f};
  glm::quat builtRotation_{1, 0, 0, 0};
};

enum class NavPathStatus { Complete, Partial, Invalid };

// Walks its object over the navigation mesh towards a destination.
class NavMeshAgent final : public Component {
 public:
  float speed = 3.5f;             // metres per second, at most
  float angularSpeed = 120.0f;    // degrees per second the object turns to face its way
  float acceleration = 8.0f;      // metres per second squared
  float stoppingDistance = 0.0f;  // it stops this close to the destination (at least 0.1 m)
  float radius = 0.5f;            // for avoiding other agents
  float height = 2.0f;
  float baseOffset = 0.0f;     // the Transform is this far above the agent's foot point
  bool updatePosition = true;  // the Transform follows the agent's position
  bool updateRotation = true;  // the Transform turns to face the way the agent walks
  bool updateUpAxis = true;    // the Transform stands upright (its up is the mesh's up)
  bool avoidOthers = true;     // steer around other agents

  // Sends the agent to the point of the mesh nearest `target`. False (with an error line) when the
  // agent is not on the mesh or no part of the mesh lies near the target; the destination is kept
  // so that the agent goes there once it is put on a mesh.
  bool setDestination(glm::vec3 target);
  glm::vec3 destination() const { return destination_; }
  // Stopped: the agent slows to a halt and keeps its destination; resume walks on to it.
  bool isStopped() const { return stopped_; }
  void setIsStopped(bool stopped);
  void stop() { setIsStopped(true); }
  void resume() { setIsStopped(false); }
  // Forgets the destination; the agent stops where it is.
  void resetPath();
  // Puts the agent at the mesh point nearest `position` at once, keeping its destination. False
  // (with an error line) when no part of the mesh lies near it.
  bool warp(glm::vec3 position);
  // The same with an object's position (for scene wiring and scripts); false for no object.
  bool setDestinationTo(Transform* target);
  bool warpTo(Transform* target);

  // The length of the way still to walk to the destination along the mesh (0 without a
  // destination or once arrived; infinity when no way is known).
  float remainingDistance() const;
  bool hasDestination() const { return hasDestination_; }
  // True while the agent follows a computed path that is not finished.
  bool hasPath() const;
  // True from setDestination until the path to the destination is computed.
  bool pathPending() const;
  NavPathStatus pathStatus() const;
  bool isOnNavMesh() const;
  // True once the agent stood within stopping distance of its destination (until a new one).
  bool arrived() const { return arrived_; }
  glm::vec3 velocity() const;
  // Where the agent stands (its foot point on the mesh).
  glm::vec3 nextPosition() const;
  // The corner of the path the agent walks to now (its position without a path).
  glm::vec3 steeringTarget() const;
  // The corners of the way still to walk, starting with the agent's position.
  std::vector<glm::vec3> pathCorners() const;

  void onEnable() override;
  void onDisable() override;

 private:
  friend class NavigationSystem;
  NavigationSystem* system() const;
  int crowdIndex_ = -1;  // slot in the crowd, -1 while off the mesh
  bool hasDestination_ = false;
  bool stopped_ = false;
  bool arrived_ = false;
  bool offMeshReported_ = false;
  bool destinationReported_ = false;
  glm::vec3 destination_{0.0f};
  glm::vec3 lastWritten_{0.0f};
  bool written_ = false;
};

// What the last build of a world's mesh did.
struct NavMeshBuildInfo {
  bool built = false;          // a mesh exists
  bool fromCache = false;      // it came from the cache instead of a new build
  bool fromDiskCache = false;  // ... from the cache's files (see NavMesh::setCacheFolder)
  double milliseconds = 0;     // time spent (building or taking it from the cache)
  int tiles = 0;
  int polygons = 0;
  int triangles = 0;  // of the source geometry
  uint64_t geometryHash = 0;
};

// Build settings (see the pack's "navigation" setting above).
struct NavMeshSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float maxClimb = 0.4f;
  float maxSlope = 45.0f;  // degrees
  float cellSize = 0.3f;
  float cellHeight = 0.2f;
  int tileSize = 128;  // cells along a tile's side
};

// Queries of the current world's navigation mesh (World::current()).
struct NavMesh {
  // The mesh point nearest `p` within `maxDistance` (metres, in every direction), if any.
  static std::optional<glm::vec3> samplePosition(glm::vec3 p, float maxDistance = 2.0f);
  // The corners of the shortest way from `from` to `to` (both snapped to the mesh). Partial: the
  // way ends at the reachable point nearest `to`.
  static NavPathStatus calculatePath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners);
  // Builds the mesh now if the geometry changed since the last build.
  static void build();
  static NavMeshBuildInfo lastBuild();
  static NavMeshSettings settings();
  // Changes the build settings of the current world (the mesh is rebuilt in the next frame).
  static void setSettings(const NavMeshSettings& s);
  // Forgets every cached mesh (of every world of the process) held in memory; files stay.
  static void clearCache();
  static std::size_t cacheSize();
  // Keeps built meshes in files in `folder` too (empty: in memory only, the default), one per
  // geometry and build settings, so that a later run loads a mesh instead of building it. The game
  // uses the pack's data folder (`<data folder>/navmesh`), so a fresh data folder builds afresh.
  static void setCacheFolder(const std::filesystem::path& folder);
  static std::filesystem::path cacheFolder();
};

// Installs the navigation system into a world (idempotent). Surfaces and agents install it on
// first use.
NavigationSystem& installNavigation(World& w);

}  // namespace ft
