/*
 * Works out where saved data and settings belong. An absolute path in the XDG variable wins, then
 * a folder under HOME, then one under the home folder from the user database. These functions only
 * build paths; none of them creates a folder.
 */
#include "engine/store/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace ft {
namespace {

constexpr const char* kGameFolder = "fieldtown";

// An environment variable holding an absolute path, as the XDG rules require.
std::optional<std::filesystem::path> absoluteFromEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  std::filesystem::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::filesystem::path homeDir() {
  if (auto home = absoluteFromEnv("HOME")) return *home;
  // HOME is not set (a service, a bare environment): ask the user database.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no size, and 16384 bytes are used then.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  // A return of 0 does not mean the user was found: for an unknown user result stays null. pw_dir
  // points into the buffer, so it is turned into a path before the buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir &&
      result->pw_dir[0] == '/') {
    return result->pw_dir;
  }
  throw std::runtime_error("cannot find the home folder: HOME is not set to an absolute path and user " +
                           std::to_string(getuid()) + " has no home folder in the user database");
}

std::filesystem::path xdgDir(const char* variable, const char* homeRelative) {
  // The home folder is looked up only when the variable does not serve, so a missing home does no
  // harm here.
  if (auto dir = absoluteFromEnv(variable)) return *dir;
  return homeDir() / homeRelative;
}

void checkPackName(std::string_view pack) {
  // An empty name is refused. Dots and slashes are too, so "../x" cannot lead out of the data
  // folder.
  bool plain = !pack.empty();
  for (char ch : pack) {
    plain = plain && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                      ch == '-' || ch == '_');
  }
  if (!plain) {
    throw std::invalid_argument(fmt::format(
        "invalid pack name \"{}\": a pack name is made of letters, digits, '-' and '_' only", pack));
  }
}

}  // namespace

std::filesystem::path packDataDir(std::string_view pack,
                                  const std::optional<std::filesystem::path>& dataDirOverride) {
  checkPackName(pack);
  if (dataDirOverride) return *dataDirOverride / std::string(pack);
  return xdgDir("XDG_DATA_HOME", ".local/share") / kGameFolder / std::string(pack);
}

std::filesystem::path packStoreFile(std::string_view pack,
                                    const std::optional<std::filesystem::path>& dataDirOverride) {
  return packDataDir(pack, dataDirOverride) / "store.sqlite";
}

std::filesystem::path configDir() {
  return xdgDir("XDG_CONFIG_HOME", ".config") / kGameFolder;
}

}  // namespace ft
