// Packs: project settings, assets and prefabs from content/<pack>/.
#include "platform/pack.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "engine/core/scene_build.h"
#include "engine/core/world_impl.h"
#include "platform/log.h"

namespace ft {

// ---- project settings ------------------------------------------------------------------------------

ProjectSettings::ProjectSettings() {
  // The indexes not set here stay empty strings, which layerByName skips. readProject also
  // compares against a default-constructed object, to tell names a base pack chose from these
  // built-in ones.
  layers[0] = "Default";
  layers[1] = "TransparentFX";
  layers[2] = "Ignore Raycast";
  layers[4] = "Water";
  layers[5] = "UI";
  // Bit b of collides[a] says whether layers a and b collide. The matrix starts with every bit
  // set, and collisionIgnore only clears bits.
  collides.fill(0xFFFFFFFFu);
}

// Unnamed slots are skipped, so an empty name gives -1 rather than the first free layer. If two
// layers share a name, the lower number wins.
int ProjectSettings::layerByName(std::string_view name) const {
  for (int i = 0; i < 32; ++i)
    if (!layers[i].empty() && layers[i] == name) return i;
  return -1;
}

bool ProjectSettings::hasTag(std::string_view tag) const {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// The result is the build index. readProject relies on the -1 to refuse a second scene of the same
// name.
int ProjectSettings::sceneIndex(std::string_view name) const {
  for (std::size_t i = 0; i < scenes.size(); ++i)
    if (scenes[i].name == name) return int(i);
  return -1;
}

// The fallback also covers a setting that exists but is not a text: a stored number 5 yields the
// fallback, not "5".
std::string ProjectSettings::value(std::string_view key, std::string_view fallback) const {
  auto it = values.find(std::string(key));
  if (it == values.end() || !it->is_string()) return std::string(fallback);
  return it->get<std::string>();
}

// ---- asset kinds ------------------------------------------------------------------------------------

namespace {
// The map is a function-local static, so it is built on first use and registration can run during
// static initialisation, whatever the order of the source files. The transparent std::less<> lets
// a string_view be looked up without making a string.
std::map<std::string, AssetLoader, std::less<>>& assetKinds() {
  static std::map<std::string, AssetLoader, std::less<>> k;
  return k;
}
}  // namespace

// Registering a kind again replaces its loader. A kind must be registered before a pack that uses
// it is loaded, since readAssets refuses unknown kinds.
void registerAssetKind(std::string kind, AssetLoader loader) {
  assetKinds()[std::move(kind)] = std::move(loader);
}

// The pointer is borrowed from the entry in assets, so it must not outlive that entry. It carries
// no type: the caller casts it to the type that belongs to the kind.
const void* Pack::findAsset(std::string_view kind, std::string_view name) const {
  auto k = assets.find(kind);
  if (k == assets.end()) return nullptr;
  auto a = k->second.find(name);
  return a == k->second.end() ? nullptr : a->second.get();
}

std::shared_ptr<Pack> Pack::empty(std::string name) {
  auto p = std::make_shared<Pack>();
  p->settings.pack = std::move(name);
  return p;
}

// ---- loading ----------------------------------------------------------------------------------------

namespace {

[[noreturn]] void fail(const ParsedJson& src, const std::string& pointer, const std::string& field,
                       const std::string& message) {
  throw LoadError(src.origin, src.lineOf(pointer), "", field, message);
}

// A wrong type, a number outside 0 to 31 and an unknown name all end as -1, so one check reports
// them. With the default layers, both 4 and "Water" give 4, while 40 fails.
int layerIndex(const ProjectSettings& s, const json& v, const ParsedJson& src, const std::string& ptr) {
  int i = -1;
  if (v.is_number_integer())
    i = wholeNumberIn(v, 0, 31).value_or(-1);
  else if (v.is_string())
    i = s.layerByName(v.get<std::string>());
  if (i < 0 || i > 31) fail(src, ptr, "collisionIgnore", "unknown layer " + v.dump());
  return i;
}

// Declared early because loadPack and readBase call each other through readProject. The loading
// list holds the folder names of the packs being loaded, outermost first.
std::shared_ptr<Pack> loadPack(const std::filesystem::path& dir, std::vector<std::string>& loading);

// Dots and slashes are refused, so the name can only mean a folder directly beside the deriving
// pack; "../x" fails at its first character.
bool isPlainPackName(const std::string& n) {
  if (n.empty()) return false;
  // The cast matters: std::isalnum is undefined for a negative char, which a byte of a non-ASCII
  // name can be.
  for (char c : n)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

// A derived pack starts from everything of its base: tags, named layers, the collision matrix,
// free settings and assets (prefabs included). Its own project.json and files then add to them.
void inherit(Pack& pack, const Pack& base) {
  // These assignments overwrite, so they must run before the pack's own entries are read. Scenes,
  // root and pack name are not taken over.
  ProjectSettings& s = pack.settings;
  s.tags = base.settings.tags;
  s.layers = base.settings.layers;
  s.collides = base.settings.collides;
  s.values = base.settings.values;
  pack.assets = base.assets;
  // The nearest base comes first. If farm builds on common and common on core, farm's list is
  // common, core.
  pack.bases.push_back(base.settings.pack);
  pack.bases.insert(pack.bases.end(), base.bases.begin(), base.bases.end());
}

void readBase(Pack& pack, const std::filesystem::path& dir, const ParsedJson& src,
              std::vector<std::string>& loading) {
  auto b = src.value.find("base");
  if (b == src.value.end()) return;
  if (!b->is_string() || !isPlainPackName(b->get<std::string>()))
    fail(src, "/base", "base", "a base is the folder name of a pack beside this one, e.g. \"common\"");
  std::string name = b->get<std::string>();
  // This needs a dir without a trailing slash: the parent_path of "content/farm/" would be the
  // farm folder itself. Pack::load strips the slash.
  auto baseDir = dir.parent_path() / name;
  // The pack being read is already in the list, so one that names itself is caught too. With farm
  // and common naming each other, loading holds farm, common when farm turns up again, and the
  // message reads "farm -> common -> farm". Without this check the recursion would not end.
  if (std::find(loading.begin(), loading.end(), name) != loading.end()) {
    std::string chain;
    for (auto& l : loading) chain += l + " -> ";
    fail(src, "/base", "base", "the bases go round in a circle: " + chain + name);
  }
  // Checked before loadPack so that the error points at the "base" line of the deriving pack.
  if (!std::filesystem::is_regular_file(baseDir / "project.json"))
    fail(src, "/base", "base", "unknown base pack '" + name + "': no " + (baseDir / "project.json").string());
  inherit(pack, *loadPack(baseDir, loading));
}

// The base is read first, then the keys in whatever order the object yields them, and
// collisionIgnore last. A key without a branch is an error, so a misspelt one does not pass
// unnoticed.
void readProject(Pack& pack, const std::filesystem::path& dir, std::vector<std::string>& loading) {
  ProjectSettings& s = pack.settings;
  ParsedJson src = parseJsonFile(dir / "project.json");
  const json& j = src.value;
  if (!j.is_object()) fail(src, "", "", "project.json holds an object");
  readBase(pack, dir, src, loading);
  // Copied before the loop changes s.layers, so the checks below compare with what the base set
  // and not with a name this file has just given.
  const std::array<std::string, 32> inheritedLayers = s.layers;
  s.root = dir;
  // The folder name is the default; a "name" key replaces it.
  s.pack = dir.filename().string();
  for (auto& [key, v] : j.items()) {
    std::string ptr = "/" + key;
    if (key == "base") {
      // Read first, above.
    } else if (key == "name") {
      if (!v.is_string()) fail(src, ptr, key, "expected a text");
      s.pack = v.get<std::string>();
    } else if (key == "tags") {
      if (!v.is_array()) fail(src, ptr, key, "expected a list of tags");
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_string() || v[i].get<std::string>().empty())
          fail(src, ptr + "/" + std::to_string(i), key, "a tag is a non-empty text");
        // A tag already present is skipped quietly, so a pack may repeat a tag of its base.
        if (!s.hasTag(v[i].get<std::string>())) s.tags.push_back(v[i].get<std::string>());
      }
    } else if (key == "layers") {
      if (!v.is_object()) fail(src, ptr, key, "expected {\"9\": \"name\", ...}");
      for (auto& [idx, name] : v.items()) {
        // std::stoi throws on text without a number or on overflow, leaving i at -1. It also stops
        // at the first odd character: "9x" gives 9 with used at 1 of 2, so i goes back to -1. The
        // range check then reports each of these cases.
        int i = -1;
        try {
          std::size_t used = 0;
          i = std::stoi(idx, &used);
          if (used != idx.size()) i = -1;
        } catch (...) {
        }
        if (i < 0 || i > 31) fail(src, ptr + "/" + idx, key, "a layer number is 0 to 31, got '" + idx + "'");
        if (!name.is_string()) fail(src, ptr + "/" + idx, key, "a layer name is a text");
        // A base's named layer keeps its number and name: its prefabs are built by either.
        if (!pack.bases.empty()) {
          // Only names that differ from the built-in ones count as the base's own. A derived pack
          // may therefore rename layer 4 while the base left it as "Water", but not once the base
          // has called it something else.
          static const ProjectSettings defaults;
          auto baseNamed = [&](int n) {
            return !inheritedLayers[n].empty() && inheritedLayers[n] != defaults.layers[n];
          };
          // Say the base names layer 9 "Crops". Repeating "9": "Crops" passes, and "9": "Trees"
          // fails here.
          if (baseNamed(i) && inheritedLayers[i] != name.get<std::string>())
            fail(src, ptr + "/" + idx, key,
                 "layer " + idx + " is '" + inheritedLayers[i] + "' in the base pack '" + pack.bases.front() +
                     "'");
          // The other direction: "10": "Crops" would put the base's name on two numbers, and
          // layerByName would find only the lower one.
          for (int n = 0; n < 32; ++n)
            if (n != i && baseNamed(n) && inheritedLayers[n] == name.get<std::string>())
              fail(src, ptr + "/" + idx, key,
                   "layer '" + inheritedLayers[n] + "' is number " + std::to_string(n) +
                       " in the base pack '" + pack.bases.front() + "'");
        }
        s.layers[i] = name.get<std::string>();
      }
    } else if (key == "collisionIgnore") {
      // Read after the layers, below.
    } else if (key == "scenes") {
      if (!v.is_array()) fail(src, ptr, key, "expected the list of scenes by build index");
      // Scenes are not inherited and every entry is either added or fails, so the position in this
      // list equals the index in s.scenes.
      for (std::size_t i = 0; i < v.size(); ++i) {
        std::string p = ptr + "/" + std::to_string(i);
        SceneEntry e;
        if (v[i].is_string()) {
          e.file = v[i].get<std::string>();
          e.name = e.file.stem().string();
        } else if (v[i].is_object() && v[i].contains("file") && v[i]["file"].is_string()) {
          e.file = v[i]["file"].get<std::string>();
          e.name = v[i].contains("name") && v[i]["name"].is_string() ? v[i]["name"].get<std::string>()
                                                                     : e.file.stem().string();
        } else {
          fail(src, p, key, "a scene is a file name or {\"name\": ..., \"file\": ...}");
        }
        // The path is normalised as text first, so "a/../../b.json" becomes "../b.json" and is
        // refused, while "a/../b.json" becomes "b.json" and passes.
        if (e.file.is_absolute() || e.file.lexically_normal().string().rfind("..", 0) == 0)
          fail(src, p, key, "a scene file lies inside the pack: " + e.file.string());
        if (!std::filesystem::is_regular_file(dir / e.file))
          fail(src, p, key, "build index " + std::to_string(i) + ": no file " + e.file.string());
        // Names taken from the file stem count too: "a/Farm.json" and "b/Farm.json" clash unless
        // one gets its own name.
        if (s.sceneIndex(e.name) >= 0) fail(src, p, key, "two scenes are named '" + e.name + "'");
        s.scenes.push_back(std::move(e));
      }
    } else if (key == "settings") {
      if (!v.is_object()) fail(src, ptr, key, "expected an object of settings");
      // The value is replaced whole; an object setting is not merged with the base's object.
      for (auto& [name, value] : v.items())
        s.values[name] = value;  // a base's setting of that name is replaced
    } else {
      fail(src, ptr, key, "unknown key of project.json");
    }
  }
  // Pairs may use layer names, so this waits until the loop has read "layers", wherever that key
  // stands.
  if (auto ci = j.find("collisionIgnore"); ci != j.end()) {
    if (!ci->is_array()) fail(src, "/collisionIgnore", "collisionIgnore", "expected a list of layer pairs");
    for (std::size_t i = 0; i < ci->size(); ++i) {
      std::string p = "/collisionIgnore/" + std::to_string(i);
      const json& pair = (*ci)[i];
      if (!pair.is_array() || pair.size() != 2) fail(src, p, "collisionIgnore", "a pair is [layer, layer]");
      int a = layerIndex(s, pair[0], src, p), b = layerIndex(s, pair[1], src, p);
      // Both rows are cleared to keep the matrix symmetric. For [4, 9], row 4 loses bit 9 (0x200)
      // and row 9 loses bit 4 (0x10). Pairs a base ignored stay ignored, as nothing here sets a
      // bit again.
      s.collides[a] &= ~(1u << b);
      s.collides[b] &= ~(1u << a);
    }
  }
}

void readAssets(Pack& pack, const std::filesystem::path& dir) {
  auto file = dir / "assets.json";
  // The file is optional; without it the pack has just its inherited assets and its prefabs.
  if (!std::filesystem::exists(file)) return;
  ParsedJson src = parseJsonFile(file);
  if (!src.value.is_object()) fail(src, "", "", "assets.json holds {\"KIND\": {\"NAME\": {...}}}");
  for (auto& [kind, entries] : src.value.items()) {
    auto k = assetKinds().find(kind);
    if (k == assetKinds().end()) fail(src, "/" + kind, kind, "unknown asset kind '" + kind + "'");
    if (!entries.is_object()) fail(src, "/" + kind, kind, "expected {\"NAME\": {...}}");
    for (auto& [name, entry] : entries.items()) {
      try {
        // The loader is given the pack as it stands: settings, inherited assets and the entries
        // built earlier in this loop are there, but this pack's own prefabs are not yet.
        auto a = k->second(name, entry, pack);
        // Stored only once the loader has succeeded. An inherited asset of the same kind and name
        // is replaced, and the others stay.
        pack.assets[kind][name] = std::move(a);
      } catch (const DecodeError& e) {
        throw LoadError(src.origin, src.lineOf("/" + kind + "/" + name), kind + " " + name, "", e.what());
      } catch (const LoadError&) {
        // This error already names its place, so it goes on unchanged instead of being relabelled
        // with this entry's line.
        throw;
      } catch (const std::bad_alloc&) {
        throw LoadError(src.origin, src.lineOf("/" + kind + "/" + name), kind + " " + name, "",
                        "out of memory while the asset was built");
      } catch (const std::exception& e) {
        // A loader's own refusal (a size it cannot make, ...) still names the file and the entry.
        throw LoadError(src.origin, src.lineOf("/" + kind + "/" + name), kind + " " + name, "", e.what());
      }
    }
  }
}

void readPrefabs(Pack& pack, const std::filesystem::path& dir) {
  auto folder = dir / "prefabs";
  if (!std::filesystem::is_directory(folder)) return;
  std::vector<std::filesystem::path> files;
  for (auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  // Directory iteration has no defined order. Sorting makes the load order repeatable, and with it
  // which of several broken files is reported.
  std::sort(files.begin(), files.end());
  for (auto& f : files) {
    auto p = std::make_shared<Prefab>();
    // prefabs/levels/Level01.json is the prefab "levels/Level01".
    p->name = f.lexically_relative(folder).replace_extension().generic_string();
    // The parsed source is kept because the prefab is built from it later; here it is only checked
    // to be an object.
    p->source = parseJsonFile(f);
    if (!p->source.value.is_object())
      throw LoadError(f.string(), 1, "", "", "a prefab file holds one object {\"name\": ...}");
    // A prefab with the same relative path as one of the base's replaces it.
    pack.assets[Prefab::assetKind][p->name] = p;
  }
}

}  // namespace

namespace {
std::shared_ptr<Pack> loadPack(const std::filesystem::path& dir, std::vector<std::string>& loading) {
  if (!std::filesystem::is_directory(dir)) throw LoadError(dir.string(), 0, "", "", "no such pack folder");
  auto pack = std::make_shared<Pack>();
  // Pushed before readProject so that the circle check sees this pack. An exception skips the pop,
  // which does no harm: it ends the whole load, and the list belongs to Pack::load.
  loading.push_back(dir.filename().string());
  // This also brings in the whole base, so it comes first and lets the pack's own assets and
  // prefabs replace inherited ones.
  readProject(*pack, dir, loading);
  readAssets(*pack, dir);
  readPrefabs(*pack, dir);
  loading.pop_back();
  return pack;
}
}  // namespace

std::shared_ptr<Pack> Pack::load(const std::filesystem::path& dir) {
  std::vector<std::string> loading;
  // "content/farm/" names the folder "farm" too.
  return loadPack(dir.filename().empty() ? dir.parent_path() : dir, loading);
}

// Builds the prefabs and scenes in a throwaway World, which brings out errors that loading leaves
// alone, since it checks little more than the shape of those files. A problem leaves as an
// exception; a normal return means the builds went through.
void Pack::validate(const std::shared_ptr<const Pack>& pack) {
  World scratch(pack);
  // Nothing built here wakes: the scratch objects are dropped without any hook.
  struct Loading {
    // The guard clears the flag even when a build throws. It is declared after scratch and so
    // destroyed before it, which keeps the WorldImpl reference valid.
    WorldImpl& wi;
    explicit Loading(WorldImpl& w) : wi(w) { wi.loading = true; }
    ~Loading() { wi.loading = false; }
  } loading(scratch.internals());
  // The cast below relies on the entries under Prefab::assetKind being Prefab objects, as
  // readPrefabs stores them.
  if (auto prefabs = pack->assets.find(Prefab::assetKind); prefabs != pack->assets.end())
    for (auto& [name, a] : prefabs->second)
      (void)buildPrefab(scratch, *static_cast<const Prefab*>(a.get()), OutsideRefs::LeftUnchecked);
  // Covers this pack's own scenes only, since a base's list is not inherited. They share one
  // World, and their objects stay until the function ends.
  for (auto& entry : pack->settings.scenes) {
    ParsedJson src = parseJsonFile(pack->settings.root / entry.file);
    Scene s;
    buildScene(scratch, s, src);
  }
}

// The first match wins: the environment variable, then the installed folder, then the source tree
// path fixed at build time. The variable is taken as given, without a check that the folder
// exists.
std::filesystem::path contentRoot() {
  if (const char* env = std::getenv("FT_CONTENT_DIR"); env && *env) return env;
  // An installed binary: <prefix>/bin/fieldtown next to <prefix>/share/fieldtown/content.
  std::error_code ec;
  // On Linux this link leads to the running binary. The error_code overload does not throw on a
  // failed read, so the source tree path still gets its turn.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    auto installed = exe.parent_path().parent_path() / FT_INSTALL_CONTENT_DIR;
    if (std::filesystem::is_directory(installed)) return installed;
  }
  return FT_SOURCE_CONTENT_DIR;
}

}  // namespace ft
