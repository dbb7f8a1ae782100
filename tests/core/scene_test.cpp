// Packs, scene loads at the flush, kept objects, prefabs and copies, and refused files.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/log.h"
#include "platform/pack.h"
#include "test_components.h"

using namespace ft;
using ft::test::journal;
using ft::test::Recorder;

namespace {

// Reads the core fixture pack and JSON texts into a World and checks either the objects that
// result or the refusal with its file, line, object path and field. Tests on the Scenes fixture
// start with scene 0 loaded. From there loadScene only notes a request that w.frame carries out at
// its flush, while loadSceneImmediately acts within the call. Tests that need broken files on disk
// change a temporary copy, so the fixture pack keeps its contents. The last test goes the other
// way, from objects to JSON and back.
constexpr double kFrame = 1.0 / 60.0;
const std::filesystem::path kPack = std::filesystem::path(FT_TEST_FIXTURES) / "packs" / "core";

// Returns a marker text where something is absent instead of stopping, so a failed comparison
// shows whether the object or its Recorder was not there.
std::string labelAt(World& w, const char* path) {
  GameObject* o = w.findByPath(path);
  if (!o) return "<none>";
  auto* r = o->getComponent<Recorder>();
  return r ? r->label : "<no recorder>";
}

class Scenes : public ::testing::Test {
 protected:
  // Declared before w because members are initialised in this order and w is built from the pack.
  std::shared_ptr<Pack> pack = Pack::load(kPack);
  World w{pack};
  void SetUp() override {
    // Cleared before the load, so the journal holds the scene's own entries afterwards. A test
    // that compares it has to clear it again.
    journal().clear();
    w.loadSceneImmediately(0);
  }
};

}  // namespace

TEST_F(Scenes, ProjectSettingsAreRead) {
  const ProjectSettings& s = w.settings();
  EXPECT_EQ(s.pack, "core");
  EXPECT_TRUE(s.hasTag("water"));
  EXPECT_TRUE(s.hasTag("Untagged"));
  EXPECT_EQ(s.layerByName("car"), 9);
  EXPECT_EQ(s.layerByName("UI"), 5);
  // The pair is asked for in both orders because ignoring has to work both ways. Layer 4 shows
  // that a layer can ignore itself, while 9 still collides with itself.
  EXPECT_FALSE(s.layersCollide(9, 16));
  EXPECT_FALSE(s.layersCollide(16, 9));
  EXPECT_FALSE(s.layersCollide(4, 4));
  EXPECT_TRUE(s.layersCollide(9, 9));
  EXPECT_EQ(s.sceneIndex("second"), 1);
  EXPECT_EQ(s.sceneIndex("third"), 2);
  EXPECT_EQ(s.value("storePage"), "https://example.com/app");
  EXPECT_EQ(w.findByPath("/Local")->layer(), 9);
  EXPECT_EQ(w.findByPath("/Local")->tag(), "Player");
  EXPECT_NO_THROW(Pack::validate(pack));
}

TEST_F(Scenes, ALoadAskedForInAPassHappensAtTheFlushAndKeptObjectsStay) {
  dontDestroyOnLoad(*w.findByPath("/Kept"));
  // The next scene has a /Local as well, so the path alone cannot show that the old object is
  // gone. This Ref, taken beforehand, can.
  Ref<GameObject> oldLocal(w.findByPath("/Local"));
  EXPECT_TRUE(w.loadScene("second"));
  // Until the flush the old scene is the active one and the load is pending.
  EXPECT_EQ(w.activeSceneIndex(), 0);
  EXPECT_EQ(w.pendingSceneLoad(), std::optional<int>(1));
  EXPECT_EQ(labelAt(w, "/Local"), "first");
  w.frame(kFrame);
  EXPECT_EQ(w.activeSceneIndex(), 1);
  EXPECT_EQ(w.activeSceneName(), "second");
  EXPECT_FALSE(oldLocal);
  EXPECT_EQ(labelAt(w, "/Local"), "second");
  EXPECT_EQ(labelAt(w, "/Kept"), "kept");
  // The reference was resolved within the newly loaded scene, where its target /Spawned is a copy
  // of a prefab.
  EXPECT_EQ(w.findByPath("/Local")->getComponent<Recorder>()->other.get(), w.findByPath("/Spawned"));
}

TEST_F(Scenes, TheLastLoadAskedForInAFrameWins) {
  EXPECT_TRUE(w.loadScene(1));
  EXPECT_TRUE(w.loadScene(2));
  log::clearCapture();
  w.frame(kFrame);
  EXPECT_EQ(w.activeSceneIndex(), 2);
  EXPECT_EQ(w.sceneLoadCount(), 2u);  // the first load and this one: the replaced request never ran
  EXPECT_EQ(labelAt(w, "/Local"), "third");
}

TEST_F(Scenes, BadLoadRequestsAreRefusedAndTheSceneGoesOn) {
  // Empties the captured log, so the two checks below can only match messages from these requests.
  log::clearCapture();
  EXPECT_FALSE(w.loadScene(7));
  EXPECT_FALSE(w.loadScene("nowhere"));
  EXPECT_TRUE(log::capturedContains("build index 7"));
  EXPECT_TRUE(log::capturedContains("nowhere"));
  // Runs a flush to show that neither refused request was left pending.
  w.frame(kFrame);
  EXPECT_EQ(w.activeSceneIndex(), 0);
}

TEST_F(Scenes, PrefabInstancesRemapTheirReferencesAndTakeOverrides) {
  w.loadSceneImmediately(1);
  GameObject* car = w.findByPath("/Spawned");
  ASSERT_NE(car, nullptr);
  auto* body = car->getComponent<Recorder>();
  EXPECT_EQ(body->label, "override");
  EXPECT_EQ(car->transform().position(), glm::vec3(1, 2, 3));
  GameObject* wheel = w.findByPath("/Spawned/Wheel");
  ASSERT_NE(wheel, nullptr);
  // The prefab's reference to its wheel has to end at the wheel of this copy, and the wheel's
  // reference back at this copy's root.
  EXPECT_EQ(body->peer.get(), wheel->getComponent<Recorder>());
  EXPECT_EQ(wheel->getComponent<Recorder>()->other.get(), car);

  // Two instances at run time point into themselves, not into each other.
  GameObject& a = w.instantiate(*pack->prefab("Car"), glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
  // The glm::quat constructor takes w first, so (1, 0, 0, 0) means no rotation.
  GameObject& b = w.instantiate(*pack->prefab("Car"), glm::vec3(6, 0, 0), glm::quat(1, 0, 0, 0));
  // peer is the Recorder on the wheel, so the parent of its object must be the root of the same
  // instance.
  EXPECT_EQ(a.getComponent<Recorder>()->peer->gameObject().transform().parent(), &a.transform());
  EXPECT_EQ(b.getComponent<Recorder>()->peer->gameObject().transform().parent(), &b.transform());
}

TEST_F(Scenes, CopiesKeepOutsideReferencesAndRemapInsideOnes) {
  w.loadSceneImmediately(1);
  GameObject* original = w.findByPath("/Spawned");
  auto* r = original->getComponent<Recorder>();
  // Gives the original one reference to an object outside it, beside peer, which points to its own
  // wheel. Together with numbers this is set at run time, so the copy must be taken from the live
  // object and not from its prefab.
  r->other = w.findByPath("/Local");
  r->numbers = {1, 2, 3};
  // Drops what the two scene loads wrote, so that only the entries of the copy are compared.
  journal().clear();
  GameObject& copy = w.instantiate(*original);
  // The copy woke at once, in scene order.
  EXPECT_EQ(journal(), (std::vector<std::string>{"Spawned:override.awake", "Spawned:override.enable",
                                                 "Wheel:wheel.awake", "Wheel:wheel.enable"}));
  auto* cr = copy.getComponent<Recorder>();
  EXPECT_EQ(cr->other.get(), w.findByPath("/Local"));
  EXPECT_EQ(cr->numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(cr->peer->gameObject().transform().parent(), &copy.transform());
  EXPECT_NE(cr->peer.get(), r->peer.get());
}

// ---- refused files ---------------------------------------------------------------------------------

namespace {
// line, objectPath and field must match exactly, while says need only occur somewhere in the
// message. An empty objectPath means the refusal names no object, as with broken JSON or an object
// that has no name.
struct BadCase {
  const char* name;
  const char* text;
  int line;
  const char* objectPath;
  const char* field;
  const char* says;
};
}  // namespace

TEST(SceneFiles, MalformedScenesAreRefusedWithFileLineObjectAndField) {
  const BadCase cases[] = {
      {"broken JSON", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", 2, "", "", "broken JSON"},
      {"unknown component type",
       "{\"objects\": [\n {\"name\": \"A\",\n  \"components\": [{\"type\": \"Nope\"}]}]}", 3, "/A", "type",
       "unknown component type 'Nope'"},
      {"unknown field",
       "{\"objects\": [{\"name\": \"A\", \"components\": [\n  {\"type\": \"Recorder\",\n   \"lable\": "
       "\"x\"}]}]}",
       3, "/A@Recorder", "lable", "unknown field"},
      {"wrong value type",
       "{\"objects\": [{\"name\": \"A\", \"children\": [{\"name\": \"B\", \"components\": [\n{\"type\": "
       "\"Recorder\",\n\"hits\": \"many\"}]}]}]}",
       3, "/A/B@Recorder", "hits", "expected a whole number"},
      {"unresolved reference",
       "{\"objects\": [\n{\"name\": \"A\", \"components\": [{\"type\": \"Recorder\",\n \"other\": "
       "\"/Missing/Thing\"}]}]}",
       3, "/A@Recorder", "other", "unresolved reference '/Missing/Thing'"},
      {"unknown tag", "{\"objects\": [{\"name\": \"A\",\n \"tag\": \"Ghost\"}]}", 2, "/A", "tag",
       "unknown tag"},
      {"no name", "{\"objects\": [{\"nme\": \"A\"}]}", 1, "", "name", "\"name\""},
      {"not a list", "{\"objects\": 3}", 1, "", "objects", "list"},
      {"duplicate key", "{\"objects\": [{\"name\": \"A\",\n \"name\": \"B\"}]}", 2, "", "name", "twice"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new World for each case, so the check for left-over roots is about this text alone.
    World w;
    try {
      w.loadSceneFromText(c.text, "scenes/bad.json");
      ADD_FAILURE() << "was accepted";
    } catch (const LoadError& e) {
      std::string msg = e.what();
      EXPECT_EQ(e.file(), "scenes/bad.json");
      EXPECT_EQ(e.line(), c.line) << msg;
      EXPECT_EQ(e.objectPath(), c.objectPath) << msg;
      EXPECT_EQ(e.field(), c.field) << msg;
      EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
      EXPECT_EQ(msg.find('\n'), std::string::npos) << "one line";
    }
    // Nothing of a refused scene is left behind.
    EXPECT_TRUE(w.activeScene().roots.empty());
  }
}

TEST(SceneFiles, ARefusedLoadAtTheFlushKeepsTheCurrentScene) {
  // The process id keeps runs that go on at the same time apart. Whatever an earlier run left
  // under that name is removed first, since std::filesystem::copy without an overwrite option
  // fails on files that already exist.
  auto dir = std::filesystem::temp_directory_path() / ("ft-pack-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::copy(kPack, dir, std::filesystem::copy_options::recursive);
  auto pack = Pack::load(dir);
  World w(pack);
  w.loadSceneImmediately(0);
  // Spoils the file only after the pack was loaded, so the mistake first shows when the flush
  // reads the scene. The temporary stream is closed at the end of this statement, which puts the
  // text on disk before the frame runs.
  std::ofstream(dir / "scenes" / "third.json") << "{\"objects\": [{\"name\": 5}]}";
  log::clearCapture();
  w.loadScene(2);
  // The refusal does not leave frame() as an exception; it appears in the log, and the old scene
  // stays active.
  w.frame(kFrame);
  EXPECT_EQ(w.activeSceneIndex(), 0);
  EXPECT_EQ(labelAt(w, "/Local"), "first");
  EXPECT_TRUE(log::capturedContains("third.json:1"));
  std::filesystem::remove_all(dir);
}

TEST(SceneFiles, MalformedProjectFilesAreRefused) {
  struct Case {
    const char* name;
    const char* project;
    const char* says;
  };
  // In the last case the first entry gives no name and gets "first" from its file name, which the
  // second entry then claims outright. In the matrix case no layers are defined at all, so "car"
  // is already unknown.
  const Case cases[] = {
      {"missing scene file", R"({"scenes": ["scenes/first.json", "scenes/gone.json"]})",
       "build index 1: no file"},
      {"scene outside the pack", R"({"scenes": ["../x.json"]})", "inside the pack"},
      {"bad layer number", R"({"layers": {"40": "x"}})", "0 to 31"},
      {"unknown layer in matrix", R"({"collisionIgnore": [["car", "nothing"]]})", "unknown layer"},
      {"unknown key", R"({"scenz": []})", "unknown key"},
      {"two scenes one name",
       R"({"scenes": ["scenes/first.json", {"name": "first", "file": "scenes/second.json"}]})", "two scenes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dir = std::filesystem::temp_directory_path() / ("ft-proj-" + std::to_string(::getpid()));
    // Every case uses the same folder name, so the copy of the case before must be gone.
    std::filesystem::remove_all(dir);
    std::filesystem::copy(kPack, dir, std::filesystem::copy_options::recursive);
    std::ofstream(dir / "project.json") << c.project;
    try {
      Pack::load(dir);
      ADD_FAILURE() << "was accepted";
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find("project.json:1"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    std::filesystem::remove_all(dir);
  }
}

TEST(SceneFiles, WrittenObjectsReadBackTheSame) {
  World w;
  w.loadSceneFromText(R"({"objects": [{"name": "A", "position": [1, 2, 3], "rotation": [0, 90, 0],
    "components": [{"type": "Recorder", "label": "x", "numbers": [4, 5]}],
    "children": [{"name": "B", "active": false, "components": [{"type": "Recorder", "other": "/A"}]}]}]})");
  // Starts from an object that has a child, an inactive one, a list and a reference upwards, so
  // one comparison covers them all.
  json written = toSceneJson(*w.findByPath("/A"));
  EXPECT_EQ(written["components"][0]["label"], "x");
  EXPECT_FALSE(written["components"][0].contains("speed")) << "defaults are omitted";
  // A reference is written as the scene path of its target, the form in which a scene file gives
  // it.
  EXPECT_EQ(written["children"][0]["components"][0]["other"], "/A");
  World w2;
  // The outer braces make an object with the one key "objects". json::array is spelled out so that
  // the single element stays a list.
  w2.loadSceneFromText(json{{"objects", json::array({written})}}.dump());
  // Compares the second writing with the first: a value lost or changed in reading would make them
  // differ.
  EXPECT_EQ(toSceneJson(*w2.findByPath("/A")), written);
}
