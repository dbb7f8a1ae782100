// Built meshes kept in files: a later run loads them, files that are not a whole mesh of the same
// geometry and settings are built again, and writes leave no partial file behind.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/nav/nav_cache.h"
#include "nav_fixture.h"
#include "support/program.h"

namespace ft::test {
namespace {

namespace fs = std::filesystem;

// Loads a small yard scene again and again with mesh files switched on, and checks when a mesh is
// read from its file and when it is built. The fixture points the navigation cache at a temporary
// folder, and loadInNewRun() empties the memory cache first, so that a file is the one thing that
// can spare a build. The tests then change the scene, the settings or the bytes of a file and
// compare the build info, the log and the folder's contents. The cache folder is shared by the
// whole process, so the fixture has to reset it afterwards. The last test repeats the round trip
// with the real program in two processes.
constexpr const char* kYard = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "scale": [30, 1, 30], "components": [{"type": "NavMeshSurface"}]},
  {"name": "Shed", "position": [0, 1, 0],
   "components": [{"type": "NavMeshSurface", "size": [4, 2, 4], "area": "NotWalkable"}]},
  {"name": "Dog", "position": [-8, 0, 0], "components": [{"type": "NavMeshAgent", "speed": 6}]}]})";

// With the error code a missing folder gives an empty list instead of an exception. Sorting is
// needed because directories are listed in no set order.
std::vector<fs::path> filesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// Binary mode here and in writeAll keeps the bytes exact, which the comparisons and the damaged
// copies depend on.
std::string readAll(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeAll(const fs::path& f, std::string_view bytes) {
  std::ofstream out(f, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

class NavDiskCache : public NavWorld {
 protected:
  // The folder is set before the cache is cleared, so nothing an earlier test left in memory can
  // answer for a file.
  NavDiskCache() {
    folder = data.path() / "navmesh";
    NavMesh::setCacheFolder(folder);
    NavMesh::clearCache();
  }
  // Runs before the data member is destroyed, so the cache no longer points at the temporary
  // folder when that goes; clearing the memory keeps these meshes from later tests.
  ~NavDiskCache() override {
    NavMesh::setCacheFolder({});
    NavMesh::clearCache();
  }
  // Loads the yard in a new world, as a new run would (nothing in memory).
  NavMeshBuildInfo loadInNewRun(const std::string& scene = kYard) {
    NavMesh::clearCache();
    World fresh;
    fresh.loadSceneFromText(scene, "yard.json");
    // Asks the fresh world's own system, as the fixture's world exists beside it, and returns a
    // copy that outlives the fresh world.
    return NavigationSystem::of(fresh).lastBuild();
  }
  fttest::TempDataDir data;
  fs::path folder;
};

TEST_F(NavDiskCache, ALaterRunLoadsTheMeshItsFirstRunBuilt) {
  const NavMeshBuildInfo first = loadInNewRun();
  ASSERT_TRUE(first.built);
  EXPECT_FALSE(first.fromCache);
  const std::vector<fs::path> files = filesIn(folder);
  ASSERT_EQ(files.size(), 1u) << "one file, no temporary left over";
  EXPECT_EQ(files[0].extension(), ".bin");

  log::clearCapture();
  const NavMeshBuildInfo again = loadInNewRun();
  // A mesh from a file sets both flags; fromCache alone does not tell whether memory or disk
  // supplied it.
  EXPECT_TRUE(again.fromDiskCache);
  EXPECT_TRUE(again.fromCache);
  EXPECT_EQ(again.polygons, first.polygons);
  EXPECT_EQ(again.tiles, first.tiles);
  EXPECT_TRUE(logged("navigation mesh of scene 'yard' loaded from the disk cache"));

  // The loaded mesh is walked like a built one: round the shed.
  NavMesh::clearCache();
  w.loadSceneFromText(kYard, "yard.json");
  // Without this the walk below could pass on a newly built mesh and show nothing about the loaded
  // one.
  ASSERT_TRUE(NavMesh::lastBuild().fromDiskCache);
  auto* dog = w.find("Dog")->getComponent<NavMeshAgent>();
  ASSERT_TRUE(dog->setDestination({8, 0, 0}));
  EXPECT_GT(dog->remainingDistance(), 16.5f);
  EXPECT_TRUE(runUntil([&] { return dog->arrived(); }, 10.0));
}

TEST_F(NavDiskCache, OtherGeometryOrSettingsIsAnotherFile) {
  loadInNewRun();
  std::string moved = kYard;
  moved.replace(moved.find("[0, 1, 0]"), 9, "[3, 1, 0]");
  EXPECT_FALSE(loadInNewRun(moved).fromDiskCache);
  // The file of the first geometry stays: another key adds a file and replaces none.
  EXPECT_EQ(filesIn(folder).size(), 2u);

  // The same geometry with a wider agent.
  NavMesh::clearCache();
  World wide;
  NavigationSystem& nav = installNavigation(wide);
  NavMeshSettings s = nav.settings();
  s.agentRadius = 1.0f;
  // Has to come before the scene is loaded, because loading builds the mesh with the settings of
  // that moment.
  nav.setSettings(s);
  wide.loadSceneFromText(kYard, "yard.json");
  EXPECT_TRUE(nav.lastBuild().built);
  EXPECT_FALSE(nav.lastBuild().fromDiskCache);
  EXPECT_EQ(filesIn(folder).size(), 3u);
}

TEST_F(NavDiskCache, TheKeyCoversGeometryAreasAndSettings) {
  NavGeometry g;
  // A single triangle as flat x, y, z triples, so verts[3] below is the x of the second vertex.
  g.verts = {0, 0, 0, 1, 0, 0, 0, 0, 1};
  g.tris = {0, 1, 2};
  g.walkable = {1};
  g.surfaceVertices = 3;
  const NavMeshSettings s;
  const NavCacheKey key = navCacheKey(g, s);
  EXPECT_EQ(navCacheKey(g, s), key);
  // Two 64-bit halves of 16 hex digits each.
  EXPECT_EQ(key.hex().size(), 32u);

  NavGeometry moved = g;
  // A millimetre is enough for another key: coordinates are not rounded to some coarser step
  // first.
  moved.verts[3] = 1.001f;
  NavGeometry blocking = g;
  blocking.walkable = {0};
  NavGeometry withVolume = g;
  withVolume.addVolume(0);
  NavMeshSettings climb = s;
  climb.maxClimb += 0.1f;
  NavMeshSettings tiles = s;
  tiles.tileSize = 64;
  // Each variant differs from the original in one respect, so a failure here names the input the
  // key leaves out.
  EXPECT_NE(navCacheKey(moved, s), key);
  EXPECT_NE(navCacheKey(blocking, s), key);
  EXPECT_NE(navCacheKey(withVolume, s), key);
  EXPECT_NE(navCacheKey(g, climb), key);
  EXPECT_NE(navCacheKey(g, tiles), key);
}

TEST_F(NavDiskCache, AFileThatIsNotAWholeMeshIsBuiltAgainWithALine) {
  loadInNewRun();
  const fs::path file = filesIn(folder).at(0);
  const std::string good = readAll(file);
  ASSERT_GT(good.size(), 200u);
  std::string flipped = good;
  // One bit changes and the length stays, so neither the size nor the header can give the damage
  // away; the checksum has to.
  flipped[flipped.size() / 2] ^= 0x40;
  std::string otherVersion = good;
  otherVersion[8] ^= 0x7f;  // the format version after the 8-byte magic
  std::string otherKey = good;
  otherKey[20] ^= 1;  // in the stored key
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  };
  // Each file fails for a different reason, and the text is the start of the reason expected in
  // the log. The garbage has the good file's length, so it cannot be turned away as cut short.
  const Case cases[] = {
      {"empty", "", "cut short (0 bytes"},
      {"truncated", good.substr(0, good.size() - 100), "cut short or padded"},
      {"headerOnly", good.substr(0, 30), "cut short (30 bytes"},
      {"padded", good + "x", "cut short or padded"},
      {"flipped", flipped, "damaged (the checksum does not match)"},
      {"garbage", std::string(good.size(), 'z'), "not a navigation mesh file"},
      {"otherVersion", otherVersion, "format version"},
      {"otherKey", otherKey, "it holds the mesh of other geometry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeAll(file, c.bytes);
    log::clearCapture();
    const NavMeshBuildInfo info = loadInNewRun();
    EXPECT_TRUE(info.built);
    EXPECT_FALSE(info.fromDiskCache);
    EXPECT_TRUE(logged("navigation mesh cache " + file.string() + ": " + c.why))
        << log::captured().front().text;
    EXPECT_TRUE(logged("building the mesh again"));
    // A bad file costs a build but is not an error, since the mesh can be made again.
    for (const LogLine& l : log::captured()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
    // Written again whole: the next run loads it.
    EXPECT_EQ(readAll(file), good);
    EXPECT_TRUE(loadInNewRun().fromDiskCache);
  }
}

TEST_F(NavDiskCache, DecodingChecksEveryTileAgainstItsDetourHeader) {
  loadInNewRun();
  const fs::path file = filesIn(folder).at(0);
  // The file is named after its key: the first 16 hex digits are one half, the rest the other.
  const NavCacheKey key{std::stoull(file.stem().string().substr(0, 16), nullptr, 16),
                        std::stoull(file.stem().string().substr(16), nullptr, 16)};
  std::string why;
  // This data is the decoded mesh and hides the fixture's temporary folder of the same name for
  // the rest of the test.
  auto data = decodeNavMesh(key, readAll(file), &why);
  ASSERT_TRUE(data) << why;
  ASSERT_FALSE(data->tiles.empty());
  // A mesh whose tile says another place than its Detour header (re-encoded, so the checksum holds).
  NavMeshData wrong = *data;
  wrong.tiles[0].x += 1;
  EXPECT_EQ(decodeNavMesh(key, encodeNavMesh(key, wrong), &why), nullptr);
  // The message counts tiles from one, so tiles[0] is reported as tile 1.
  EXPECT_NE(why.find("tile 1 does not match its Detour header"), std::string::npos) << why;
  NavMeshData uncounted = *data;
  // The stored total has to equal the sum over the tiles; one polygon too many makes the whole
  // file refused.
  uncounted.polygons += 1;
  EXPECT_EQ(decodeNavMesh(key, encodeNavMesh(key, uncounted), &why), nullptr);
  EXPECT_NE(why.find("the tiles do not add up"), std::string::npos) << why;
}

TEST_F(NavDiskCache, AFolderThatCannotBeWrittenKeepsTheMeshInMemory) {
  fs::create_directories(data.path());
  writeAll(data.path() / "blocked", "a file, not a folder");
  // A plain file stands where the folder should be, so creating the folder or writing into it has
  // to fail.
  NavMesh::setCacheFolder(data.path() / "blocked");
  log::clearCapture();
  const NavMeshBuildInfo info = loadInNewRun();
  EXPECT_TRUE(info.built);
  EXPECT_TRUE(logged("the mesh is kept in memory only"));
  for (const LogLine& l : log::captured()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST_F(NavDiskCache, TheFolderKeepsTheMostRecentlyUsedFiles) {
  NavMeshData empty;
  // The keys {0, 0}, {0, 1} and so on are distinct, so each save makes its own file, and the last
  // three go beyond the limit.
  for (uint64_t i = 0; i < kNavDiskEntries + 3; ++i) saveNavMeshFile({0, i}, empty);
  const std::vector<fs::path> files = filesIn(folder);
  EXPECT_EQ(files.size(), kNavDiskEntries);
  for (const fs::path& f : files) EXPECT_EQ(f.extension(), ".bin") << f;
  // A stray temporary file of a writer that was killed is not a mesh and is never read.
  writeAll(folder / ".stray.tmp", "partial");
  EXPECT_TRUE(loadInNewRun().built);
}

TEST(NavDiskCacheRun, TheProgramKeepsMeshesInThePacksDataFolder) {
  fttest::TempDataDir data;
  const std::string cmd = "FT_CONTENT_DIR=" + fttest::shellQuoted(FT_TEST_FIXTURES "/packs") + " " +
                          fttest::shellQuoted(FT_BINARY) + " --headless --pack nav --frames 2 --data-dir " +
                          fttest::shellQuoted(data.path().string());
  // The same command runs twice on one data folder: the first process has to build the mesh, the
  // second to find its file.
  for (const char* expected : {"' built in", "' loaded from the disk cache in"}) {
    const fttest::ProgramRun r = fttest::runCommand(cmd);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(expected), std::string::npos) << r.output;
  }
  // The pack's name, nav, is the folder below the data folder. A single file shows that both runs
  // came to the same key.
  EXPECT_EQ(filesIn(data.path() / "nav" / "navmesh").size(), 1u);
}

}  // namespace
}  // namespace ft::test
