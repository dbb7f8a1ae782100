// Navigation mesh builds of a farm-sized map: 400 m of ground with a road grid, a raised bridge with
// ramps, houses, barns, fenced fields and parked machines. Each figure is the
// whole scene load: a first build, the same map taken from the cache (a level restart), and the
// same map loaded from the cache's file (the next start of the game).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "platform/log.h"
#include "platform/navigation.h"
#include "platform/world.h"

namespace {

void object(std::string& out, const char* name, glm::vec3 p, glm::vec3 scale, glm::vec3 rot,
            const char* area) {
  if (!out.empty()) out += ",\n";
  out += fmt::format(
      R"({{"name": "{}", "position": [{}, {}, {}], "scale": [{}, {}, {}], "rotation": [{}, {}, {}],)"
      R"( "components": [{{"type": "NavMeshSurface", "area": "{}"}}]}})",
      name, p.x, p.y, p.z, scale.x, scale.y, scale.z, rot.x, rot.y, rot.z, area);
}

// The farm map as a scene file.
std::string farmScene() {
  std::string o;
  object(o, "Ground", {0, -0.5f, 0}, {400, 1, 400}, {}, "Walkable");
  // Roads: a 4 x 4 grid, 8 m wide, 10 cm above the fields.
  for (int i = 0; i < 4; ++i) {
    const float c = -150.0f + float(i) * 100.0f;
    object(o, "RoadNS", {c, 0.05f, 0}, {8, 0.1f, 400}, {}, "Walkable");
    object(o, "RoadEW", {0, 0.05f, c}, {400, 0.1f, 8}, {}, "Walkable");
  }
  // A bridge over the second east-west road, with a ramp at each end.
  object(o, "Deck", {-100, 5.75f, -50}, {10, 0.5f, 40}, {}, "Walkable");
  object(o, "RampN", {-100, 2.9f, -81.1f}, {10, 0.5f, 23.4f}, {-15, 0, 0}, "Walkable");
  object(o, "RampS", {-100, 2.9f, -18.9f}, {10, 0.5f, 23.4f}, {15, 0, 0}, "Walkable");
  // Houses and barns between the roads (solid boxes: walked around).
  for (int gx = 0; gx < 3; ++gx)
    for (int gz = 0; gz < 3; ++gz) {
      const float x = -100.0f + float(gx) * 100.0f, z = -100.0f + float(gz) * 100.0f;
      object(o, "House", {x + 20, 3, z + 15}, {10, 6, 8}, {0, float(gx * 30), 0}, "Walkable");
      object(o, "Barn", {x - 20, 4, z - 10}, {16, 8, 24}, {}, "Walkable");
      // A fenced field: four low fences that no one steps over.
      object(o, "FenceN", {x + 15, 0.6f, z - 30}, {30, 1.2f, 0.2f}, {}, "NotWalkable");
      object(o, "FenceS", {x + 15, 0.6f, z - 5}, {30, 1.2f, 0.2f}, {}, "NotWalkable");
      object(o, "FenceW", {x, 0.6f, z - 17.5f}, {0.2f, 1.2f, 25}, {}, "NotWalkable");
      object(o, "FenceE", {x + 30, 0.6f, z - 20}, {0.2f, 1.2f, 20}, {}, "NotWalkable");
      object(o, "Tractor", {x - 5, 1.5f, z + 30}, {3, 3, 5}, {0, 45, 0}, "NotWalkable");
    }
  return "{\"objects\": [\n" + o + "]}";
}

void report(benchmark::State& state) {
  const ft::NavMeshBuildInfo info = ft::NavMesh::lastBuild();
  state.counters["tiles"] = info.tiles;
  state.counters["polygons"] = info.polygons;
  state.counters["triangles"] = info.triangles;
  state.counters["fromCache"] = info.fromCache;
  state.counters["fromDisk"] = info.fromDiskCache;
}

}  // namespace

// A first build: nothing cached.
static void NavMeshBuildFarm(benchmark::State& state) {
  ft::log::setQuiet(true);
  const std::string scene = farmScene();
  for (auto _ : state) {
    state.PauseTiming();
    ft::NavMesh::clearCache();
    auto w = std::make_unique<ft::World>();
    ft::installNavigation(*w);
    state.ResumeTiming();
    w->loadSceneFromText(scene, "farm.json");
    state.PauseTiming();
    report(state);
    w.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(NavMeshBuildFarm)->Unit(benchmark::kMillisecond);

// The same map in a new world with the cache warm (the level restarted).
static void NavMeshFromCacheFarm(benchmark::State& state) {
  ft::log::setQuiet(true);
  const std::string scene = farmScene();
  {
    ft::World warm;
    ft::installNavigation(warm);
    warm.loadSceneFromText(scene, "farm.json");
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<ft::World>();
    ft::installNavigation(*w);
    state.ResumeTiming();
    w->loadSceneFromText(scene, "farm.json");
    state.PauseTiming();
    report(state);
    w.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(NavMeshFromCacheFarm)->Unit(benchmark::kMillisecond);

// The same map in a new run: nothing in memory, the mesh file written by an earlier run.
static void NavMeshFromDiskFarm(benchmark::State& state) {
  ft::log::setQuiet(true);
  const std::string scene = farmScene();
  std::string folder = (std::filesystem::temp_directory_path() / "fieldtown-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  ft::NavMesh::setCacheFolder(folder);
  {
    ft::NavMesh::clearCache();
    ft::World first;
    ft::installNavigation(first);
    first.loadSceneFromText(scene, "farm.json");
  }
  for (auto _ : state) {
    state.PauseTiming();
    ft::NavMesh::clearCache();
    auto w = std::make_unique<ft::World>();
    ft::installNavigation(*w);
    state.ResumeTiming();
    w->loadSceneFromText(scene, "farm.json");
    state.PauseTiming();
    report(state);
    w.reset();
    state.ResumeTiming();
  }
  ft::NavMesh::setCacheFolder({});
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
BENCHMARK(NavMeshFromDiskFarm)->Unit(benchmark::kMillisecond);

// A parked tractor (a NavMeshObstacle) moved on the farm map: only the tiles around it are built
// again, inside one frame.
static void NavMeshObstacleMovedFarm(benchmark::State& state) {
  ft::log::setQuiet(true);
  ft::NavMesh::clearCache();
  ft::World w;
  ft::installNavigation(w);
  w.loadSceneFromText(farmScene(), "farm.json");
  auto& tractor = w.createObject("ParkedTractor").addComponent<ft::NavMeshObstacle>();
  tractor.size = {3, 3, 5};
  float x = -60;
  tractor.transform().setPosition({x, 1.5f, 40});
  w.frame(1.0 / 60);
  for (auto _ : state) {
    x += 0.5f;  // a new place every time: nothing comes from the cache
    if (x > 60) x = -60;
    tractor.transform().setPosition({x, 1.5f, 40});
    w.frame(1.0 / 60);
  }
  report(state);
}
BENCHMARK(NavMeshObstacleMovedFarm)->Unit(benchmark::kMillisecond);
