// Navigation meshes in files (see nav_cache.h).
#include "engine/nav/nav_cache.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <xxhash.h>

#include "platform/log.h"

namespace ft {

namespace fs = std::filesystem;

namespace {

// Raise when the layout below or anything the mesh build computes changes (nav_build.cpp).
constexpr uint32_t kFormatVersion = 1;
// Has no terminating zero, so it is used with its size and not as a C string.
constexpr char kMagic[8] = {'F', 'T', 'N', 'A', 'V', 'M', 'S', 'H'};
// Written in the machine's own byte order. A machine of the other order reads 0x04030201 and
// rejects the file.
constexpr uint32_t kByteOrder = 0x01020304;
// Bounds the tile count read from a file before the loop trusts it.
constexpr uint32_t kMaxTiles = 1u << 22;

// Guards g_folder. Readers get a copy of the path, so the lock is not held during file work.
std::mutex g_folderMutex;
fs::path g_folder;

// ---- writing and reading plain values -------------------------------------------------------------

class Writer {
 public:
  // Appends the value's raw bytes. Callers cast to fixed-width types, so the field widths do not
  // depend on the platform's int or size_t.
  template <class T>
  void put(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes(&v, sizeof v);
  }
  void bytes(const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }
  std::string out;
};

// Reads from a view it does not own, so the bytes must outlive it. pos_ never passes the end,
// which keeps the subtraction in the length checks from wrapping.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  template <class T>
  bool get(T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (s_.size() - pos_ < sizeof v) return false;
    // Values sit at arbitrary offsets in the file, so they are copied out and not read through a
    // cast pointer.
    std::memcpy(&v, s_.data() + pos_, sizeof v);
    pos_ += sizeof v;
    return true;
  }
  // Hands out a view into the same bytes, without a copy.
  bool bytes(std::size_t n, std::string_view& out) {
    if (s_.size() - pos_ < n) return false;
    out = s_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  std::size_t left() const { return s_.size() - pos_; }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
};

template <class T>
void hashVector(XXH3_state_t* st, const std::vector<T>& v) {
  // The length goes in first, so that {1, 2}, {3} and {1}, {2, 3} give different keys.
  const uint64_t n = v.size();
  XXH3_128bits_update(st, &n, sizeof n);
  if (!v.empty()) XXH3_128bits_update(st, v.data(), v.size() * sizeof(T));
}

template <class T>
void hashValue(XXH3_state_t* st, const T& v) {
  XXH3_128bits_update(st, &v, sizeof v);
}

// An empty path means that no folder is set, and both loading and saving then do nothing.
fs::path fileOf(const NavCacheKey& key) {
  fs::path folder = navCacheFolder();
  return folder.empty() ? fs::path() : folder / (key.hex() + ".bin");
}

// Keeps the most recently used files of the folder.
void prune(const fs::path& folder) {
  std::error_code ec;
  std::vector<std::pair<fs::file_time_type, fs::path>> files;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    // Temporary files end in .tmp, so another thread's unfinished write is neither counted nor
    // removed.
    if (e.path().extension() != ".bin") continue;
    auto t = e.last_write_time(ec);
    // A file that another process removed in the meantime gives an error here and is passed over.
    if (!ec) files.emplace_back(t, e.path());
  }
  if (files.size() <= kNavDiskEntries) return;
  std::sort(files.begin(), files.end());
  // The pairs sort by time, oldest first. With 35 files and a limit of 32, indices 0 to 2 are
  // removed.
  for (std::size_t i = 0; i + kNavDiskEntries < files.size(); ++i) fs::remove(files[i].second, ec);
}

}  // namespace

// Zero padding keeps the two halves at 16 digits each, so different keys cannot run together into
// the same file name.
std::string NavCacheKey::hex() const {
  return fmt::format("{:016x}{:016x}", high, low);
}

NavCacheKey navCacheKey(const NavGeometry& g, const NavMeshSettings& s) {
  XXH3_state_t* st = XXH3_createState();
  XXH3_128bits_reset(st);
  hashValue(st, kFormatVersion);
  hashValue(st, int32_t(DT_NAVMESH_VERSION));
  hashValue(st, int32_t(DT_NAVMESH_MAGIC));
  // The settings go in field by field, so padding bytes inside the struct never reach the key. A
  // setting added to the build has to be added here too, or meshes built with different values
  // would share a file.
  for (float f : {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize, s.cellHeight})
    hashValue(st, f);
  hashValue(st, int32_t(s.tileSize));
  hashVector(st, g.verts);
  hashVector(st, g.tris);
  hashVector(st, g.walkable);
  // Decides which vertices set the bounds, so the same vertices with another count can give
  // another tile grid.
  hashValue(st, uint64_t(g.surfaceVertices));
  hashValue(st, uint64_t(g.volumes.size()));
  for (const NavGeometry::Volume& v : g.volumes) {
    hashVector(st, v.outline);
    hashValue(st, v.minY);
    hashValue(st, v.maxY);
  }
  const XXH128_hash_t h = XXH3_128bits_digest(st);
  XXH3_freeState(st);
  return {h.high64, h.low64};
}

// The body is built first because the header holds its size and checksum. The order of the fields
// must match decodeNavMesh, and a change to it calls for a new kFormatVersion.
std::string encodeNavMesh(const NavCacheKey& key, const NavMeshData& data) {
  Writer body;
  body.put(data.params);
  body.put(int32_t(data.polygons));
  body.put(uint32_t(data.tiles.size()));
  for (const NavTile& t : data.tiles) {
    body.put(int32_t(t.x));
    body.put(int32_t(t.y));
    body.put(int32_t(t.polygons));
    body.put(uint64_t(t.data.size()));
    body.bytes(t.data.data(), t.data.size());
  }
  Writer file;
  // The header takes 48 bytes: 8 of magic, 4 each for version and byte order, 16 of key, and 8
  // each for size and checksum.
  file.bytes(kMagic, sizeof kMagic);
  file.put(kFormatVersion);
  file.put(kByteOrder);
  file.put(key.high);
  file.put(key.low);
  file.put(uint64_t(body.out.size()));
  file.put(uint64_t(XXH3_64bits(body.out.data(), body.out.size())));
  file.out += body.out;
  // Returning a member does not move it automatically, so the move is written out to save copying
  // the whole file.
  return std::move(file.out);
}

// Checks from the outside in: header, magic, version, key, size and checksum, and only then the
// tiles. Each failure gives its own reason, and no partly filled mesh is returned.
std::shared_ptr<const NavMeshData> decodeNavMesh(const NavCacheKey& key, std::string_view bytes,
                                                 std::string* why) {
  auto bad = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  Reader in(bytes);
  std::string_view magic;
  uint32_t version = 0, order = 0;
  NavCacheKey stored;
  uint64_t size = 0, checksum = 0;
  if (!in.bytes(sizeof kMagic, magic) || !in.get(version) || !in.get(order) || !in.get(stored.high) ||
      !in.get(stored.low) || !in.get(size) || !in.get(checksum))
    return bad(fmt::format("cut short ({} bytes, less than the header)", bytes.size()));
  if (magic != std::string_view(kMagic, sizeof kMagic)) return bad("not a navigation mesh file");
  if (version != kFormatVersion || order != kByteOrder)
    return bad(fmt::format("format version {} (this build reads {})", version, kFormatVersion));
  // Catches a file that was renamed or copied to another key's name.
  if (stored != key) return bad("it holds the mesh of other geometry (" + stored.hex() + ")");
  // Must match exactly, so extra bytes at the end are refused as well as missing ones.
  if (size != in.left())
    return bad(fmt::format("cut short or padded ({} bytes of mesh, the header says {})", in.left(), size));
  std::string_view body;
  in.bytes(in.left(), body);
  if (XXH3_64bits(body.data(), body.size()) != checksum) return bad("damaged (the checksum does not match)");

  Reader r(body);
  auto out = std::make_shared<NavMeshData>();
  int32_t polygons = 0;
  uint32_t tiles = 0;
  if (!r.get(out->params) || !r.get(polygons) || !r.get(tiles) || tiles > kMaxTiles || polygons < 0)
    return bad("damaged (a bad mesh header)");
  int64_t sum = 0;
  for (uint32_t i = 0; i < tiles; ++i) {
    NavTile t;
    int32_t x = 0, y = 0, p = 0;
    uint64_t n = 0;
    std::string_view blob;
    // n is compared with the bytes left before anything is taken, so a huge size cannot cause a
    // huge allocation.
    if (!r.get(x) || !r.get(y) || !r.get(p) || !r.get(n) || n > r.left() || !r.bytes(n, blob))
      return bad(fmt::format("damaged (tile {} of {} is cut short)", i + 1, tiles));
    // Detour's own header: its magic and data version.
    dtMeshHeader header;
    if (blob.size() < sizeof header) return bad(fmt::format("damaged (tile {} has no Detour header)", i + 1));
    // The blob may start at any address, so the header is copied to an aligned variable before its
    // fields are read.
    std::memcpy(&header, blob.data(), sizeof header);
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION || header.x != x ||
        header.y != y || header.polyCount != p || p < 0)
      return bad(fmt::format("damaged (tile {} does not match its Detour header)", i + 1));
    t.x = x;
    t.y = y;
    t.polygons = p;
    t.data.assign(blob.begin(), blob.end());
    // 64 bits wide, so that the sum of many 32-bit counts cannot overflow before it is compared
    // with the stored total.
    sum += p;
    out->tiles.push_back(std::move(t));
  }
  if (r.left() != 0 || sum != polygons) return bad("damaged (the tiles do not add up)");
  out->polygons = polygons;
  return out;
}

fs::path navCacheFolder() {
  std::lock_guard lock(g_folderMutex);
  return g_folder;
}

// Takes effect from the next load or save. Files in the earlier folder stay where they are.
void NavMesh::setCacheFolder(const fs::path& folder) {
  std::lock_guard lock(g_folderMutex);
  g_folder = folder;
}

fs::path NavMesh::cacheFolder() {
  return navCacheFolder();
}

std::shared_ptr<const NavMeshData> loadNavMeshFile(const NavCacheKey& key) {
  const fs::path file = fileOf(key);
  if (file.empty()) return nullptr;
  std::ifstream in(file, std::ios::binary);
  // A missing file is the usual case for new geometry, so it is not logged.
  if (!in) return nullptr;
  std::stringstream ss;
  ss << in.rdbuf();
  in.close();
  std::string why;
  std::shared_ptr<const NavMeshData> data = decodeNavMesh(key, ss.str(), &why);
  std::error_code ec;
  if (!data) {
    log::info("navigation mesh cache {}: {}; building the mesh again", file.string(), why);
    fs::remove(file, ec);
    return nullptr;
  }
  fs::last_write_time(file, fs::file_time_type::clock::now(), ec);  // recently used: kept longest
  return data;
}

void saveNavMeshFile(const NavCacheKey& key, const NavMeshData& data) {
  const fs::path file = fileOf(key);
  if (file.empty()) return;
  // Process id and serial number together make the temporary name unique among both threads and
  // processes that write the same key.
  static std::atomic<unsigned> serial{0};
  const fs::path folder = file.parent_path();
  // Placed in the target folder so that the rename stays within one file system, where it replaces
  // the old file in one step.
  const fs::path temp = folder / fmt::format(".{}.{}-{}.tmp", key.hex(), ::getpid(),
                                             serial.fetch_add(1, std::memory_order_relaxed));
  std::error_code ec;
  // An error is not checked here, because opening the temporary file then fails and is reported
  // below.
  fs::create_directories(folder, ec);
  const std::string bytes = encodeNavMesh(key, data);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing writes out what is still buffered, so the stream is tested only afterwards. A full
    // disk may not show before that.
    out.close();
    if (!out) {
      log::info("navigation mesh cache: cannot write {}; the mesh is kept in memory only", temp.string());
      fs::remove(temp, ec);
      return;
    }
  }
  fs::rename(temp, file, ec);
  if (ec) {
    log::info("navigation mesh cache: cannot write {} ({}); the mesh is kept in memory only", file.string(),
              ec.message());
    fs::remove(temp, ec);
    return;
  }
  // Runs only after a successful write, since nothing else adds a file to the folder.
  prune(folder);
}

std::shared_ptr<const NavMeshData> loadOrBuildNavMesh(const NavGeometry& g, const NavMeshSettings& s,
                                                      bool* loaded) {
  *loaded = false;
  // Without a folder the key would serve no purpose, so the geometry is not hashed.
  if (navCacheFolder().empty()) return buildNavMeshData(g, s);
  const NavCacheKey key = navCacheKey(g, s);
  if (auto data = loadNavMeshFile(key)) {
    *loaded = true;
    return data;
  }
  std::shared_ptr<const NavMeshData> data = buildNavMeshData(g, s);
  // Geometry without walkable ground builds to null and leaves no file, so it is tried again on
  // each call.
  if (data) saveNavMeshFile(key, *data);
  return data;
}

}  // namespace ft
