// Building navigation meshes with Recast, tile by tile, and the cache of built meshes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <mutex>

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "engine/nav/nav_system.h"
#include "platform/log.h"

namespace ft {

namespace {

// Detour's query filters pass a polygon only when its flags share a bit with the filter, so each
// polygon needs at least one bit set to be usable at all.
constexpr unsigned short kWalkFlag = 1;
constexpr std::size_t kCacheEntries = 8;

// FNV-1a over n bytes. The running value comes in and goes out, so calls chain over several
// buffers and their order changes the result.
uint64_t fnv(uint64_t h, const void* data, std::size_t n) {
  auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

// Copies the highest set bit into all the bits below it, then adds one. The decrement first keeps
// exact powers as they are: 5 becomes 4, smears to 7 and gives 8, while 8 becomes 7 and gives 8
// again. Zero wraps around and gives 0, so the caller passes at least 1.
unsigned nextPow2(unsigned v) {
  v--;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return v + 1;
}

// Rounds down, so 8 gives 3 and 9 also gives 3. Both 0 and 1 give 0.
unsigned ilog2(unsigned v) {
  unsigned r = 0;
  while (v >>= 1) ++r;
  return r;
}

// Recast's intermediate results of one tile, freed together.
struct TileWork {
  // The pointers start null and Recast's free functions accept null, so buildTile can return after
  // any step and the destructor frees just what was allocated by then.
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  ~TileWork() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

// Recast's log goes to ours (errors only: its progress lines are noise for the game).
class BuildContext final : public rcContext {
 public:
  BuildContext() : rcContext(true) {}

 protected:
  // Warnings are dropped along with the progress lines. The message is taken by its length, not by
  // a terminator.
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR)
      log::error("navigation mesh build: {}", std::string_view(msg, std::size_t(len)));
  }
};

// A triangle's extent seen from above. Height is left out because a tile is a column over the full
// height of the world.
struct TriBox {
  float minX, minZ, maxX, maxZ;
};

// One tile's polygons as Detour data; empty when the tile has no walkable ground.
// The area a tile's build reads: the tile and its border.
NavRect tileRect(const rcConfig& cfg, int tx, int ty, const float* worldMin) {
  // Must give the same x and z range as bmin and bmax in buildTile. Without the border, a change
  // just outside a tile would leave that tile stale although its build reads the ground there.
  // With cs 0.5, tileSize 64 and borderSize 4, tile 1 spans 32 to 64 and the rectangle runs from
  // 30 to 66.
  const float tcs = float(cfg.tileSize) * cfg.cs, border = float(cfg.borderSize) * cfg.cs;
  return {worldMin[0] + float(tx) * tcs - border, worldMin[2] + float(ty) * tcs - border,
          worldMin[0] + float(tx + 1) * tcs + border, worldMin[2] + float(ty + 1) * tcs + border};
}

// Edges that only touch count as overlapping, which matches the inclusive triangle test in
// buildTile.
bool overlaps(const NavRect& a, const NavRect& b) {
  return a.minX <= b.maxX && b.minX <= a.maxX && a.minZ <= b.maxZ && b.minZ <= a.maxZ;
}

// Runs Recast's whole pipeline for one tile: rasterize, filter, block volumes, erode, regions,
// contours, polygons, detail, then packs the result for Detour. The vector is empty both when the
// tile has no ground and when a step fails, and polys is written only on success.
std::vector<unsigned char> buildTile(BuildContext& ctx, const NavGeometry& g,
                                     const std::vector<TriBox>& boxes, const rcConfig& base, int tx, int ty,
                                     const float* worldMin, const float* worldMax, const NavMeshSettings& s,
                                     int* polys) {
  rcConfig cfg = base;
  const float tcs = float(cfg.tileSize) * cfg.cs;
  cfg.bmin[0] = worldMin[0] + float(tx) * tcs;
  // Half a cell lower, so that ground lying on a cell boundary is not rounded up a whole cell.
  cfg.bmin[1] = worldMin[1] - cfg.ch * 0.5f;
  cfg.bmin[2] = worldMin[2] + float(ty) * tcs;
  cfg.bmax[0] = worldMin[0] + float(tx + 1) * tcs;
  cfg.bmax[1] = worldMax[1];
  cfg.bmax[2] = worldMin[2] + float(ty + 1) * tcs;
  // cfg.width and cfg.height already count the border on both sides, so the box has to grow by the
  // same amount. The border lets erosion and regions see the neighbour's ground, so that the edges
  // of adjoining tiles meet.
  cfg.bmin[0] -= float(cfg.borderSize) * cfg.cs;
  cfg.bmin[2] -= float(cfg.borderSize) * cfg.cs;
  cfg.bmax[0] += float(cfg.borderSize) * cfg.cs;
  cfg.bmax[2] += float(cfg.borderSize) * cfg.cs;

  std::vector<int> tris;
  std::vector<unsigned char> areas;
  const int nt = int(g.tris.size() / 3);
  // Picks the triangles whose box touches the tile. Their indices still point into the full vertex
  // array, so no vertices are copied or renumbered.
  for (int i = 0; i < nt; ++i) {
    const TriBox& b = boxes[std::size_t(i)];
    if (b.maxX < cfg.bmin[0] || b.minX > cfg.bmax[0] || b.maxZ < cfg.bmin[2] || b.minZ > cfg.bmax[2])
      continue;
    tris.insert(tris.end(), g.tris.begin() + i * 3, g.tris.begin() + i * 3 + 3);
    // Zero is RC_NULL_AREA. The slope test below only raises entries to walkable and leaves the
    // others alone, so this start value is what marks steep triangles as no ground.
    areas.push_back(0);
  }
  if (tris.empty()) return {};

  TileWork w;
  w.solid = rcAllocHeightfield();
  if (!w.solid ||
      !rcCreateHeightfield(&ctx, *w.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return {};
  const int ntile = int(tris.size() / 3);
  const int nv = int(g.verts.size() / 3);
  // Looks at the upward part of each normal, so winding matters: a triangle facing down stays
  // unwalkable however flat it is.
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), nv, tris.data(), ntile, areas.data());
  // Blocking geometry keeps its solid spans but offers no ground.
  {
    // k counts the kept triangles and so indexes areas, while i indexes the whole geometry. The
    // box test must stay identical to the one that filled tris. If triangles 0 and 2 of three were
    // kept, the walkable flag of triangle 2 belongs to areas[1].
    int k = 0;
    for (int i = 0; i < nt; ++i) {
      const TriBox& b = boxes[std::size_t(i)];
      if (b.maxX < cfg.bmin[0] || b.minX > cfg.bmax[0] || b.maxZ < cfg.bmin[2] || b.minZ > cfg.bmax[2])
        continue;
      // Has to come after the slope marking, which would otherwise turn a flat blocking triangle
      // into ground again.
      if (!g.walkable[std::size_t(i)]) areas[std::size_t(k)] = RC_NULL_AREA;
      ++k;
    }
  }
  // The last argument is a merge threshold in cells: where span tops lie that close together, the
  // merged span keeps the walkable area.
  if (!rcRasterizeTriangles(&ctx, g.verts.data(), nv, tris.data(), areas.data(), ntile, *w.solid,
                            cfg.walkableClimb))
    return {};
  // The order matters. The first filter makes low steps above walkable ground walkable, the second
  // then removes spans beside a drop greater than the climb, and the third removes those without
  // headroom for the agent.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *w.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *w.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *w.solid);

  // Turns the solid spans into the open space above them, which the remaining steps work on.
  w.chf = rcAllocCompactHeightfield();
  if (!w.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *w.solid, *w.chf))
    return {};
  // The low-obstacle filter can make a flat blocking shape walkable again when it lies within
  // climbing height of the ground. Marking the volumes here, after the filters, takes that ground
  // out for good.
  for (const NavGeometry::Volume& v : g.volumes) {
    // Spans a little below the shape count as under it (ground merged with a flat shape on it).
    const float low = v.minY - s.maxClimb - cfg.ch;
    // With minY 0, maxY 2, maxClimb 0.4 and ch 0.2, floors from about -0.6 to 2.2 lose their
    // ground. Only x and z of the outline are read.
    rcMarkConvexPolyArea(&ctx, v.outline.data(), int(v.outline.size() / 3), low, v.maxY + cfg.ch,
                         RC_NULL_AREA, *w.chf);
  }
  // Comes after the volumes are marked, so that the agent's radius is kept clear of them as well
  // as of walls and ledges.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *w.chf)) return {};
  // The region step grows its regions from these distances, so it cannot run before this.
  if (!rcBuildDistanceField(&ctx, *w.chf)) return {};
  // Spans within borderSize of the grid's edge become border regions, which yield no contours. The
  // border therefore shapes the tile without adding polygons to it.
  if (!rcBuildRegions(&ctx, *w.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return {};
  w.cset = rcAllocContourSet();
  if (!w.cset || !rcBuildContours(&ctx, *w.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *w.cset))
    return {};
  // An ordinary outcome, for example when erosion has removed a narrow strip of ground completely.
  if (w.cset->nconts == 0) return {};
  w.pmesh = rcAllocPolyMesh();
  if (!w.pmesh || !rcBuildPolyMesh(&ctx, *w.cset, cfg.maxVertsPerPoly, *w.pmesh)) return {};
  w.dmesh = rcAllocPolyMeshDetail();
  if (!w.dmesh || !rcBuildPolyMeshDetail(&ctx, *w.pmesh, *w.chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *w.dmesh))
    return {};
  if (w.pmesh->npolys == 0) return {};
  // Vertex indices are 16 bits wide and Detour refuses this many. Testing here gives a log line
  // that names the tile instead of a silent empty result.
  if (w.pmesh->nverts >= 0xffff) {
    log::error("navigation mesh build: tile {},{} has too many vertices ({}); make the tiles smaller", tx, ty,
               w.pmesh->nverts);
    return {};
  }
  // Back down by the half cell the heightfield was lowered by.
  w.pmesh->bmin[1] -= cfg.ch * 0.5f;
  // With the world's bottom at 0, ground at 0 lies half a cell above the lowered origin and rounds
  // up to cell 1, which stands at ch / 2. Taking ch / 2 off brings the polygon back to 0.
  w.pmesh->bmax[1] -= cfg.ch * 0.5f;
  // Detail vertices are world coordinates and are moved one by one. Polygon vertices count cells
  // from bmin and move along with the box.
  for (int i = 0; i < w.dmesh->nverts; ++i) w.dmesh->verts[i * 3 + 1] -= cfg.ch * 0.5f;
  for (int i = 0; i < w.pmesh->npolys; ++i) {
    if (w.pmesh->areas[i] == RC_WALKABLE_AREA) w.pmesh->areas[i] = 0;
    w.pmesh->flags[i] = kWalkFlag;
  }

  dtNavMeshCreateParams p;
  // Fields not set below must be zero: the off-mesh connection count, for one, would otherwise
  // make Detour read arrays that do not exist.
  std::memset(&p, 0, sizeof(p));
  p.verts = w.pmesh->verts;
  p.vertCount = w.pmesh->nverts;
  p.polys = w.pmesh->polys;
  p.polyAreas = w.pmesh->areas;
  p.polyFlags = w.pmesh->flags;
  p.polyCount = w.pmesh->npolys;
  p.nvp = w.pmesh->nvp;
  p.detailMeshes = w.dmesh->meshes;
  p.detailVerts = w.dmesh->verts;
  p.detailVertsCount = w.dmesh->nverts;
  p.detailTris = w.dmesh->tris;
  p.detailTriCount = w.dmesh->ntris;
  // These three are in world units, taken from the settings, unlike the fields of the same names
  // in cfg, which count cells.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.maxClimb;
  // Detour stores these in the tile's header, and decodeNavMesh compares them with the tile's own
  // x and y.
  p.tileX = tx;
  p.tileY = ty;
  p.tileLayer = 0;
  rcVcopy(p.bmin, w.pmesh->bmin);
  rcVcopy(p.bmax, w.pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) return {};
  // Detour allocates the block with its own allocator, so it is copied into the vector and given
  // back with dtFree.
  std::vector<unsigned char> out(data, data + size);
  dtFree(data);
  *polys = w.pmesh->npolys;
  return out;
}

// The entry shares ownership, so a mesh dropped from the cache lives on for as long as someone
// else holds it.
struct CacheEntry {
  uint64_t hash;
  std::shared_ptr<const NavMeshData> data;
};
// Guards g_cache. Each function that touches the list holds it for its whole body.
std::mutex g_cacheMutex;
std::list<CacheEntry> g_cache;  // most recent first

}  // namespace

// Takes the vertices from firstVertex to the end of verts, so it must be called right after one
// shape's vertices are appended and before those of the next. A shape without area seen from above
// adds no volume.
void NavGeometry::addVolume(std::size_t firstVertex) {
  // The convex outline (monotone chain) of the vertices seen from above.
  std::vector<std::pair<float, float>> pts;
  Volume v;
  v.minY = 1e30f;
  v.maxY = -1e30f;
  for (std::size_t i = firstVertex * 3; i + 2 < verts.size(); i += 3) {
    pts.emplace_back(verts[i], verts[i + 2]);
    v.minY = std::min(v.minY, verts[i + 1]);
    v.maxY = std::max(v.maxY, verts[i + 1]);
  }
  std::sort(pts.begin(), pts.end());
  // An upright box has each corner twice when seen from above, so its eight points become four.
  // Being sorted is also what the chain below relies on.
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  if (pts.size() < 3) return;
  // Positive when o, a, b turn left. Zero means they lie on one line, and the loops drop the
  // middle point then too.
  auto cross = [](auto o, auto a, auto b) {
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
  };
  // Each of the two passes can push up to one entry per point, hence twice the size.
  std::vector<std::pair<float, float>> hull(pts.size() * 2);
  std::size_t k = 0;
  // First half of the outline, from the smallest point to the largest. For (0,0), (0,1), (1,0),
  // (1,1) the point (0,1) is pushed, then popped when (1,0) turns right, leaving (0,0), (1,0),
  // (1,1).
  for (std::size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  // Second half, back to the start. The bound t keeps this pass from popping the first half. In
  // the example it adds (0,1) and then (0,0) again.
  for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
    hull[k++] = pts[i - 1];
  }
  // The last entry repeats the first, so it is cut off, leaving the square's four corners.
  hull.resize(k - 1);
  // Points all on one line leave just the two ends.
  if (hull.size() < 3) return;
  for (auto& [x, z] : hull) v.outline.insert(v.outline.end(), {x, 0.0f, z});
  volumes.push_back(std::move(v));
}

uint64_t NavGeometry::hash(const NavMeshSettings& s) const {
  uint64_t h = 14695981039346656037ull;
  h = fnv(h, &s, sizeof(s));
  std::size_t n = verts.size();
  // The count goes in before the data, so that the same bytes split differently between vertices
  // and indices do not look alike.
  h = fnv(h, &n, sizeof(n));
  h = fnv(h, verts.data(), verts.size() * sizeof(float));
  h = fnv(h, tris.data(), tris.size() * sizeof(int));
  h = fnv(h, walkable.data(), walkable.size());
  for (const Volume& v : volumes) {
    h = fnv(h, v.outline.data(), v.outline.size() * sizeof(float));
    h = fnv(h, &v.minY, sizeof(float));
    h = fnv(h, &v.maxY, sizeof(float));
  }
  return h;
}

// A linear search. Null is the normal answer for a tile without ground, since builds leave such
// tiles out. The pointer goes into tiles and lasts only while that vector is unchanged.
const NavTile* NavMeshData::tileAt(int x, int y) const {
  for (const NavTile& t : tiles)
    if (t.x == x && t.y == y) return &t;
  return nullptr;
}

// Builds every tile, or, with a previous mesh on the same grid and a list of changed areas, only
// the tiles these touch. The rebuilt list is filled only in the second case, so an empty list does
// not show that nothing was built.
std::shared_ptr<const NavMeshData> buildNavMeshData(const NavGeometry& g, const NavMeshSettings& s,
                                                    const NavMeshData* previous,
                                                    const std::vector<NavRect>* changed,
                                                    std::vector<std::pair<int, int>>* rebuilt) {
  const int nv = int(g.verts.size() / 3);
  const int nt = int(g.tris.size() / 3);
  if (nv == 0 || nt == 0 ||
      std::none_of(g.walkable.begin(), g.walkable.end(), [](unsigned char w) { return w; }))
    return nullptr;

  float bmin[3], bmax[3];
  // Only the leading surfaceVertices vertices set the bounds, or all of them when it is 0.
  // Vertices behind them can then move without shifting the grid, which a partial build depends
  // on.
  const int boundVerts =
      g.surfaceVertices > 0 ? int(std::min<std::size_t>(g.surfaceVertices, std::size_t(nv))) : nv;
  rcCalcBounds(g.verts.data(), boundVerts, bmin, bmax);
  bmax[1] += s.agentHeight;  // room above the highest ground

  rcConfig cfg;
  std::memset(&cfg, 0, sizeof(cfg));
  // The lower limits keep the divisions below finite and the grid from growing without bound.
  cfg.cs = std::max(0.05f, s.cellSize);
  cfg.ch = std::max(0.05f, s.cellHeight);
  cfg.walkableSlopeAngle = std::clamp(s.maxSlope, 0.0f, 89.0f);
  // Height and radius round up and climb rounds down, so rounding never admits an agent where it
  // does not fit. Height 2 with ch 0.3 gives 7 cells, climb 0.4 gives 1, and radius 0.5 with cs
  // 0.2 gives 3.
  cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = int(std::floor(s.maxClimb / cfg.ch));
  cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = int(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Both are areas in cells: isolated regions under 64 are dropped, and those under 400 are merged
  // into a neighbour where possible.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = std::clamp(s.tileSize, 16, 512);
  // Erosion reaches walkableRadius cells in from the grid's edge. The border must be wider than
  // that, or the tile itself would be eaten away at its seams.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;

  int gw = 0, gh = 0;
  rcCalcGridSize(bmin, bmax, cfg.cs, &gw, &gh);
  // Rounds up so that a partly filled last tile counts: 130 cells with tiles of 64 give 193 / 64 =
  // 3.
  const int tw = (gw + cfg.tileSize - 1) / cfg.tileSize;
  const int th = (gh + cfg.tileSize - 1) / cfg.tileSize;
  // Tile and polygon numbers share 22 bits of Detour's 32-bit references. Six tiles round up to 8
  // and take 3 bits, leaving 19 for polygons. At most 14 bits go to tiles, so more than 16384
  // tiles fail below.
  const unsigned tileBits = std::min(14u, ilog2(nextPow2(unsigned(std::max(1, tw * th)))));
  if ((1u << tileBits) < unsigned(tw * th)) {
    log::error("navigation mesh build: the walkable area needs {} tiles, more than {}; make the tiles bigger",
               tw * th, 1u << tileBits);
    return nullptr;
  }

  auto out = std::make_shared<NavMeshData>();
  rcVcopy(out->params.orig, bmin);
  out->params.tileWidth = float(cfg.tileSize) * cfg.cs;
  out->params.tileHeight = float(cfg.tileSize) * cfg.cs;
  out->params.maxTiles = int(1u << tileBits);
  out->params.maxPolys = int(1u << (22 - tileBits));
  // An earlier build can be taken over only on the very same tile grid.
  if (previous && std::memcmp(&previous->params, &out->params, sizeof(dtNavMeshParams)) != 0)
    previous = nullptr;
  // From here on a non-null changed list implies a previous mesh, which the loop relies on when it
  // calls tileAt.
  if (!previous) changed = nullptr;

  // Computed once per triangle, because every tile that is built tests all of them.
  std::vector<TriBox> boxes(static_cast<std::size_t>(nt));
  for (int i = 0; i < nt; ++i) {
    TriBox b{1e30f, 1e30f, -1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
      const float* v = &g.verts[std::size_t(g.tris[std::size_t(i * 3 + k)]) * 3];
      b.minX = std::min(b.minX, v[0]);
      b.maxX = std::max(b.maxX, v[0]);
      b.minZ = std::min(b.minZ, v[2]);
      b.maxZ = std::max(b.maxZ, v[2]);
    }
    boxes[std::size_t(i)] = b;
  }

  BuildContext ctx;
  for (int ty = 0; ty < th; ++ty)
    for (int tx = 0; tx < tw; ++tx) {
      if (changed) {
        const NavRect r = tileRect(cfg, tx, ty, bmin);
        if (std::none_of(changed->begin(), changed->end(),
                         [&](const NavRect& c) { return overlaps(r, c); })) {
          // No earlier tile means there was no ground here, and nothing near it has changed, so
          // the tile stays absent.
          if (const NavTile* keep = previous->tileAt(tx, ty)) {
            out->tiles.push_back(*keep);
            out->polygons += keep->polygons;
          }
          continue;
        }
        // Noted before the build, so a tile that now comes out empty is listed as well and the
        // caller can tell that its old data is gone.
        if (rebuilt) rebuilt->emplace_back(tx, ty);
      }
      NavTile tile;
      tile.x = tx;
      tile.y = ty;
      tile.data = buildTile(ctx, g, boxes, cfg, tx, ty, bmin, bmax, s, &tile.polygons);
      if (tile.data.empty()) continue;
      out->polygons += tile.polygons;
      out->tiles.push_back(std::move(tile));
    }
  if (out->tiles.empty()) return nullptr;
  return out;
}

std::shared_ptr<const NavMeshData> cachedNavMesh(uint64_t hash) {
  std::lock_guard lock(g_cacheMutex);
  for (auto it = g_cache.begin(); it != g_cache.end(); ++it)
    if (it->hash == hash) {
      // Moves the entry to the front without copying it, so the back of the list is the least
      // recently used.
      g_cache.splice(g_cache.begin(), g_cache, it);
      return g_cache.front().data;
    }
  return nullptr;
}

void storeNavMesh(uint64_t hash, std::shared_ptr<const NavMeshData> data) {
  std::lock_guard lock(g_cacheMutex);
  // Removing an entry with the same hash first keeps each hash in the list once.
  std::erase_if(g_cache, [&](const CacheEntry& e) { return e.hash == hash; });
  g_cache.push_front({hash, std::move(data)});
  while (g_cache.size() > kCacheEntries) g_cache.pop_back();
}

void NavMesh::clearCache() {
  std::lock_guard lock(g_cacheMutex);
  g_cache.clear();
}

std::size_t NavMesh::cacheSize() {
  std::lock_guard lock(g_cacheMutex);
  return g_cache.size();
}

}  // namespace ft
