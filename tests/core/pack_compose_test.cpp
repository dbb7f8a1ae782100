// Packs built on base packs, overrides of prefab copies, and references from a shared prefab into
// the scene it is copied into.
//
// Fixtures: compose_game is built on compose_mid, which is built on compose_base.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/pack.h"
#include "platform/ui.h"
#include "test_components.h"

using namespace ft;
using ft::test::Recorder;

namespace {

const std::filesystem::path kPacks = std::filesystem::path(FT_TEST_FIXTURES) / "packs";

Recorder& recorderAt(World& w, const char* path) {
  GameObject* o = w.findByPath(path);
  if (!o) throw std::runtime_error(std::string("no object ") + path);
  auto* r = o->getComponent<Recorder>();
  if (!r) throw std::runtime_error(std::string("no recorder on ") + path);
  return *r;
}

// A scratch copy of the three fixture packs side by side, for files made broken on purpose.
struct ScratchPacks {
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("ft-compose-" + std::to_string(::getpid()));
  ScratchPacks() {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    for (const char* p : {"compose_base", "compose_mid", "compose_game"})
      std::filesystem::copy(kPacks / p, root / p, std::filesystem::copy_options::recursive);
  }
  ~ScratchPacks() { std::filesystem::remove_all(root); }
  void write(const std::string& file, const std::string& text) const { std::ofstream(root / file) << text; }
  // Loads and checks compose_game; returns the refusal's line, or "" if it was accepted.
  std::string refusal() const {
    try {
      Pack::validate(Pack::load(root / "compose_game"));
    } catch (const LoadError& e) {
      return e.what();
    }
    return "";
  }
};

}  // namespace

TEST(PackBase, SettingsAndAssetsComeFromTheChainOfBases) {
  auto pack = Pack::load(kPacks / "compose_game");
  EXPECT_EQ(pack->bases, (std::vector<std::string>{"compose_mid", "compose_base"}));
  const ProjectSettings& s = pack->settings;
  EXPECT_EQ(s.pack, "compose_game");
  EXPECT_EQ(s.root, kPacks / "compose_game");
  EXPECT_TRUE(s.hasTag("Player"));  // the base's
  EXPECT_TRUE(s.hasTag("water"));   // its own
  EXPECT_EQ(s.layerByName("hero"), 8);
  EXPECT_EQ(s.layerByName("car"), 9);
  EXPECT_FALSE(s.layersCollide(8, 4));  // the base's collision matrix
  EXPECT_TRUE(s.layersCollide(8, 9));
  EXPECT_EQ(s.value("greeting"), "game");  // its own hides the base's
  EXPECT_EQ(s.value("shared"), "mid");     // the nearest base's hides the farther one's
  ASSERT_EQ(s.scenes.size(), 1u);          // scenes are never inherited

  // Prefabs: the pack's own, then the nearest base's, and from sub-folders of prefabs/.
  ASSERT_NE(pack->prefab("Hero"), nullptr);
  ASSERT_NE(pack->prefab("Dialog"), nullptr);
  ASSERT_NE(pack->prefab("ui/Panel"), nullptr);
  EXPECT_EQ(pack->prefab("Panel"), nullptr);
  EXPECT_NE(pack->prefab("Crate")->source.origin.find("compose_game"), std::string::npos);
  EXPECT_NO_THROW(Pack::validate(pack));
  // The base alone is unaffected by the packs built on it.
  auto base = Pack::load(kPacks / "compose_base");
  EXPECT_TRUE(base->bases.empty());
  EXPECT_EQ(base->settings.layerByName("car"), -1);
  EXPECT_EQ(base->settings.value("greeting"), "base");
}

TEST(PackBase, ASceneCopiesPrefabsOfItsBasesWithOverrides) {
  auto pack = Pack::load(kPacks / "compose_game");
  World w(pack);
  w.loadSceneImmediately(0);
  GameObject* hero = w.findByPath("/Hero");
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->tag(), "Player");
  EXPECT_EQ(hero->layer(), 8);  // the base's layer name, resolved in the derived pack
  EXPECT_EQ(recorderAt(w, "/Hero").label, "base hero");
  EXPECT_EQ(recorderAt(w, "/Crate").label, "game crate");

  // An override in the base's prefab (Dialog copies ui/Panel) and in the scene (of a child of the
  // nested copy) both land; what is not overridden keeps the prefab's value.
  EXPECT_EQ(recorderAt(w, "/Menu/Panel/Title").label, "dialog title");
  EXPECT_FALSE(w.findByPath("/Menu/Panel/Title")->activeSelf());
  EXPECT_EQ(w.findByPath("/Menu/Panel/Title")->transform().localPosition(), glm::vec3(0, 2, 0));
  Recorder& ok = recorderAt(w, "/Menu/Panel/Box/Ok");
  EXPECT_EQ(ok.label, "overridden");
  EXPECT_EQ(ok.other.get(), w.findByPath("/Controller"));  // an override's reference is a scene path
  // References inside the copies point into the copies.
  EXPECT_EQ(recorderAt(w, "/Menu").peer.get(), &ok);

  // References from the shared prefabs to objects outside them reach the scene's objects.
  Recorder& controller = recorderAt(w, "/Controller");
  EXPECT_EQ(recorderAt(w, "/Menu").other.get(), &controller.gameObject());
  auto* button = w.findByPath("/Menu/Panel/Box/Ok")->getComponent<Button>();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->click());
  EXPECT_EQ(controller.hits, 1);

  // A copy made while the game runs finds them in the active scene.
  GameObject& extra = w.instantiate(*pack->prefab("ui/Panel"));
  ASSERT_NE(extra.transform().find("Box/Ok"), nullptr);
  EXPECT_TRUE(extra.transform().find("Box/Ok")->gameObject().getComponent<Button>()->click());
  EXPECT_EQ(controller.hits, 2);

  // Where the active scene lacks the object, the copy is refused and nothing of it is left.
  World empty(pack);
  try {
    empty.instantiate(*pack->prefab("ui/Panel"));
    ADD_FAILURE() << "was accepted";
  } catch (const LoadError& e) {
    EXPECT_NE(
        std::string(e.what()).find("unresolved reference '/Controller@Recorder': no object at this path in "
                                   "the prefab (root 'Panel') or in the active scene"),
        std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(empty.activeScene().roots.empty());
}

TEST(PackBase, BrokenBasesAndOverridesAreRefusedNamingWhere) {
  struct Case {
    const char* name;
    std::string file;
    const char* text;
    std::vector<std::string> says;
  };
  const std::string scene = "compose_game/scenes/main.json";
  const Case cases[] = {
      {"unknown base",
       "compose_game/project.json",
       "{\n  \"base\": \"nowhere\"\n}",
       {"compose_game/project.json:2: field 'base': unknown base pack 'nowhere'"}},
      {"base that is not a folder name",
       "compose_game/project.json",
       "{\"base\": \"../compose_mid\"}",
       {"compose_game/project.json:1: field 'base': a base is the folder name"}},
      {"bases in a circle",
       "compose_base/project.json",
       "{\n  \"base\": \"compose_game\"\n}",
       {"compose_base/project.json:2: field 'base': the bases go round in a circle: "
        "compose_game -> compose_mid -> compose_base -> compose_game"}},
      {"a pack that is its own base",
       "compose_game/project.json",
       "{\"base\": \"compose_game\"}",
       {"compose_game/project.json:1: field 'base'", "compose_game -> compose_game"}},
      {"a base's layer renumbered",
       "compose_game/project.json",
       "{\"base\": \"compose_mid\", \"layers\": {\"10\": \"hero\"}}",
       {"compose_game/project.json:1: field 'layers': layer 'hero' is number 8 in the base pack"}},
      {"a base's layer renamed",
       "compose_game/project.json",
       "{\"base\": \"compose_mid\", \"layers\": {\"9\": \"truck\"}}",
       {"field 'layers': layer 9 is 'car' in the base pack 'compose_mid'"}},
      {"override path that matches nothing",
       scene,
       "{\"objects\": [{\"name\": \"M\", \"prefab\": \"Dialog\",\n"
       "  \"overrides\": {\"Panel/Bx/Ok@Recorder\": {\"label\": \"x\"}}}]}",
       {scene + ":2: /M/Panel/Bx/Ok@Recorder: field 'label': the override matches nothing",
        "prefab 'Dialog' has no 'Panel/Bx/Ok'"}},
      {"override of a component the child lacks",
       scene,
       "{\"objects\": [{\"name\": \"M\", \"prefab\": \"Dialog\",\n"
       "  \"overrides\": {\"Panel/Title@Button\": {\"interactable\": false}}}]}",
       {scene + ":2: /M/Panel/Title@Button: field 'interactable': the override matches nothing",
        "has no Button"}},
      {"override of an unknown field",
       scene,
       "{\"objects\": [{\"name\": \"M\", \"prefab\": \"Dialog\", \"overrides\": {\n"
       "  \"Panel/Title@Recorder\": {\n    \"lable\": \"x\"}}}]}",
       {scene + ":3: /M/Panel/Title@Recorder: field 'lable': unknown field of Recorder"}},
      {"override of an object's name",
       scene,
       "{\"objects\": [{\"name\": \"M\", \"prefab\": \"Dialog\",\n"
       "  \"overrides\": {\"Panel\": {\"name\": \"P\"}}}]}",
       {scene + ":2: /M/Panel: field 'name': an override changes fields"}},
      {"overrides without a prefab",
       scene,
       "{\"objects\": [{\"name\": \"M\",\n  \"overrides\": {\"Panel\": {\"active\": false}}}]}",
       {scene + ":2: /M: field 'overrides'", "names no \"prefab\""}},
      {"override path from the scene root",
       scene,
       "{\"objects\": [{\"name\": \"M\", \"prefab\": \"Dialog\",\n"
       "  \"overrides\": {\"/M/Panel\": {\"active\": false}}}]}",
       {scene + ":2: ", "field 'active': an override names a path inside the copy"}},
      {"a shared prefab's scene object missing",
       scene,
       "{\"objects\": [\n{\"name\": \"Boss\"},\n{\"name\": \"Menu\", \"prefab\": \"Dialog\"}]}",
       {"compose_mid/prefabs/Dialog.json:2: /Dialog@Recorder: field 'other': unresolved reference "
        "'/Controller'",
        "(in the copy of prefab 'Dialog' at ", scene + ":3 /Menu)"}},
      {"a base's prefab broken though no scene copies it",
       "compose_base/prefabs/Unused.json",
       "{\"name\": \"Unused\", \"components\": [{\"type\": \"Recorder\", \"lable\": \"x\"}]}",
       {"compose_base/prefabs/Unused.json:1: /Unused@Recorder: field 'lable'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchPacks packs;
    packs.write(c.file, c.text);
    std::string line = packs.refusal();
    ASSERT_FALSE(line.empty()) << "was accepted";
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    for (auto& part : c.says) EXPECT_NE(line.find(part), std::string::npos) << line << "\n  wanted: " << part;
  }
  // Two copies deep (the scene copies Dialog, Dialog copies ui/Panel): the line names the prefab
  // file that holds the reference and the scene's copy that needed it.
  ScratchPacks packs;
  packs.write("compose_mid/prefabs/Dialog.json",
              "{\"name\": \"Dialog\", \"children\": [{\"name\": \"Panel\", \"prefab\": \"ui/Panel\"}]}");
  packs.write(scene,
              "{\"objects\": [\n{\"name\": \"Boss\"},\n{\"name\": \"Menu\", \"prefab\": \"Dialog\"}]}");
  std::string line = packs.refusal();
  EXPECT_NE(
      line.find(
          "compose_base/prefabs/ui/Panel.json:8: /Panel/Box/Ok@Button: field 'onClick': unresolved "
          "reference '/Controller@Recorder': no object at this path (in the copy of prefab 'Dialog' at "),
      std::string::npos)
      << line;
  EXPECT_NE(line.find("main.json:3 /Menu)"), std::string::npos) << line;
}

TEST(PackBase, SharedPrefabsCheckedAloneLeaveSceneReferencesToTheScenes) {
  // ui/Panel's button calls the scene's /Controller: checking the base pack on its own accepts it,
  // and a scene without a /Controller is refused (above).
  EXPECT_NO_THROW(Pack::validate(Pack::load(kPacks / "compose_base")));
  // A reference that starts with the prefab's own root is still checked inside the prefab.
  ScratchPacks packs;
  packs.write(
      "compose_base/prefabs/ui/Panel.json",
      "{\"name\": \"Panel\",\n \"components\": [{\"type\": \"Recorder\", \"other\": \"/Panel/Gone\"}]}");
  try {
    Pack::validate(Pack::load(packs.root / "compose_base"));
    ADD_FAILURE() << "was accepted";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("Panel.json:2: /Panel@Recorder: field 'other': unresolved reference "
                                         "'/Panel/Gone': no such object in the prefab"),
              std::string::npos)
        << e.what();
  }
}

// A copy whose override replaces the prefab's click list by a longer one: the list is read twice,
// and what the first reading left to resolve later never reaches into the rebuilt list.
TEST(PackBase, AnOverrideReplacingAPrefabsClickListByALongerOne) {
  ScratchPacks s;
  s.write(
      "compose_game/scenes/main.json",
      "{\"objects\": [{\"name\": \"Controller\", \"components\": [{\"type\": \"Recorder\"}]},\n"
      " {\"name\": \"Menu\", \"prefab\": \"ui/Panel\", \"overrides\": {\"Box/Ok@Button\": {\"onClick\": [\n"
      "  {\"target\": \"/Controller@Recorder\", \"method\": \"hit\"},\n"
      "  {\"target\": \"/Controller@Recorder\", \"method\": \"hit\"},\n"
      "  {\"target\": \"/Controller@Recorder\", \"method\": \"hit\"}]}}}]}");
  ASSERT_EQ(s.refusal(), "");
  World w(Pack::load(s.root / "compose_game"));
  w.loadSceneImmediately(0);
  auto* button = w.findByPath("/Menu/Box/Ok")->getComponent<Button>();
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->onClick.calls().size(), 3u);
  EXPECT_TRUE(button->click());
  EXPECT_EQ(recorderAt(w, "/Controller").hits, 3);
}
