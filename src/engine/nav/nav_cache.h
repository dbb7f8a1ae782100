// Built navigation meshes kept in files, so that a later run loads a mesh instead of building it.
// Private to src/engine/nav.
//
// A file is `<folder>/<key>.bin`, the key a 128-bit hash of everything the build reads: the
// geometry, the build settings, this file format's version and Detour's data version. A file is
// written to a temporary name and renamed, so a reader sees a whole file or none; a file that is
// short, damaged or of another version is ignored with an information line and built again. The
// folder keeps the most recently used kNavDiskEntries files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/nav/nav_system.h"

namespace ft {

constexpr std::size_t kNavDiskEntries = 32;

struct NavCacheKey {
  uint64_t high = 0, low = 0;
  bool operator==(const NavCacheKey&) const = default;
  std::string hex() const;  // 32 hex digits
};

NavCacheKey navCacheKey(const NavGeometry& g, const NavMeshSettings& s);

// The file's bytes, and back: null (with `why` set) for bytes that are not a whole mesh of this key.
std::string encodeNavMesh(const NavCacheKey& key, const NavMeshData& data);
std::shared_ptr<const NavMeshData> decodeNavMesh(const NavCacheKey& key, std::string_view bytes,
                                                 std::string* why);

// The process's folder (empty: no files). Set by NavMesh::setCacheFolder.
std::filesystem::path navCacheFolder();

// Reads `<folder>/<key>.bin`: null when there is none, or when it is not usable (an information line
// names the file and why; the file is removed so that the next build writes it again).
std::shared_ptr<const NavMeshData> loadNavMeshFile(const NavCacheKey& key);
// Writes it (atomically); a folder that cannot be written is an information line, nothing more.
void saveNavMeshFile(const NavCacheKey& key, const NavMeshData& data);

// A whole build (buildNavMeshData) through the files: loaded when the folder holds this geometry's
// mesh (`loaded` set), else built and written. Without a folder, just the build.
std::shared_ptr<const NavMeshData> loadOrBuildNavMesh(const NavGeometry& g, const NavMeshSettings& s,
                                                      bool* loaded);

}  // namespace ft
