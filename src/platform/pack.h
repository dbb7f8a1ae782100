// A game pack: its project settings, its assets (sprites, clips, mixers, prefabs, ...) and its scenes.
//
// Files of a pack (content/<pack>/):
//   project.json   its base pack, tags, layers, the layer collision matrix, the scene list, settings
//   assets.json    assets by kind and name (optional); kinds are registered by the engine parts
//   prefabs/**.json one object tree each, named by its path under prefabs/ without ".json"
//   scenes/*.json  the scenes of the scene list
// A pack built on a base ("base": "common", a pack folder beside it) starts from the base's tags,
// layers, collision matrix, settings and assets; its own add to them and hide the base's assets of
// the same kind and name. Bases may have bases; a base that is missing or leads back is refused.
// A malformed file is refused with a LoadError whose message names the file, the line, the object
// path and the field.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/world.h"

namespace ft {

class LoadError : public std::runtime_error {
 public:
  LoadError(std::string file, int line, std::string objectPath, std::string field, std::string message);
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  const std::string& objectPath() const { return objectPath_; }
  const std::string& field() const { return field_; }
  const std::string& message() const { return message_; }

 private:
  std::string file_;
  int line_;
  std::string objectPath_;
  std::string field_;
  std::string message_;
};

// JSON text parsed with the line of every value, keyed by JSON pointer ("/objects/0/name").
// The lines are kept as a tree of the file's containers and members (not one full pointer per value),
// so that their size grows with the file's size whatever its nesting; scalars of an array that share the
// line of the element before them are not kept.
struct ParsedJson {
  json value;
  std::string origin;
  struct Lines {
    std::vector<int> line;                                            // by node; node 0 is the root
    std::map<std::pair<int, std::string>, int, std::less<>> members;  // (object node, key) -> node
    std::map<std::pair<int, std::size_t>, int> items;                 // (array node, index) -> node
  } lines;
  int lineOf(std::string_view pointer) const;  // the nearest enclosing value's line
};

// Limits on content files: past one, the file is refused with one LoadError naming the limit.
inline constexpr int kMaxJsonDepth = 64;  // arrays and objects inside each other
inline constexpr std::size_t kMaxProjectFileBytes = std::size_t(1) << 20;  // project.json: 1 MiB
inline constexpr std::size_t kMaxAssetsFileBytes = std::size_t(4) << 20;   // assets.json: 4 MiB
inline constexpr std::size_t kMaxSceneFileBytes = std::size_t(16) << 20;   // scenes, prefabs: 16 MiB
// The size limit of a content file by its name: project.json, assets.json, else a scene or prefab.
std::size_t maxJsonFileBytes(const std::filesystem::path& file);

// Throws LoadError (with the line) for a syntax error, a number that is not finite or nesting deeper than
// kMaxJsonDepth.
// A key written as one token of a JSON pointer ("a/b" is "a~1b", "~" is "~0").
std::string jsonPointerToken(std::string_view key);
ParsedJson parseJson(std::string_view text, std::string origin);
// Refuses a file larger than maxJsonFileBytes(file) before reading it.
ParsedJson parseJsonFile(const std::filesystem::path& file);

class Prefab {
 public:
  static constexpr const char* assetKind = "prefab";
  std::string name;
  ParsedJson source;  // one object, in the scene object format
};

// An asset kind's loader: builds one asset from its entry in assets.json (throws DecodeError).
using AssetLoader =
    std::function<std::shared_ptr<const void>(const std::string& name, const json& entry, const Pack& pack)>;
void registerAssetKind(std::string kind, AssetLoader loader);

struct Pack {
  ProjectSettings settings;
  std::vector<std::string> bases;  // the base pack, its base, ... (nearest first)
  std::map<std::string, std::map<std::string, std::shared_ptr<const void>, std::less<>>, std::less<>> assets;

  const void* findAsset(std::string_view kind, std::string_view name) const;
  template <class A>
  const A* asset(std::string_view name) const {
    return static_cast<const A*>(findAsset(A::assetKind, name));
  }
  // Adds an asset made in code (tests, generated content).
  template <class A>
  void add(std::shared_ptr<const A> a) {
    assets[A::assetKind][a->name] = std::move(a);
  }
  const Prefab* prefab(std::string_view name) const { return asset<Prefab>(name); }

  // Loads a pack folder (settings, assets, prefabs). Throws LoadError.
  static std::shared_ptr<Pack> load(const std::filesystem::path& dir);
  // Checks every scene and prefab of a pack by building it in a scratch world. Throws LoadError.
  static void validate(const std::shared_ptr<const Pack>& pack);
  // A pack with default settings and no scenes (tests).
  static std::shared_ptr<Pack> empty(std::string name = "test");
};

// An object tree in the scene file format, references as scene paths and defaults omitted.
json toSceneJson(const GameObject& o);

// Where packs live: FT_CONTENT_DIR, else the source tree's content/ (a build), else the install prefix.
std::filesystem::path contentRoot();

}  // namespace ft
