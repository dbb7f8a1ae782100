// The frame-rate read-out and what the debug inspector reads and writes, without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/debug/DebugViewModel.h"
#include "engine/debug/FrameStats.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ft::test {
namespace {

using debug::FrameMeter;
using json = nlohmann::json;

// The window takes whole frames from the newest back while they fit in one second, but the newest
// counts even when it is longer: 1 frame / 2.5 s = 0.4 fps. In the second case 60 frames of 1/30 s
// fill 2 s, so none of the faster ones before them is seen. Three frames of 0.02 s give 3 / 0.06 =
// 50 fps.
TEST(FrameMeter, ReadsTheLastSecondOfFrames) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, float>> runs;  // (frames, seconds each)
    float fps, meanMs, worstMs;
  } cases[] = {
      {"steady 60", {{120, 1.0f / 60}}, 60, 16.667f, 16.667f},
      {"only the last second counts", {{240, 1.0f / 120}, {60, 1.0f / 30}}, 30, 33.333f, 33.333f},
      // The newest 10 frames, the stall and 46 older ones fit in the second: 57 frames in 0.996 s.
      {"a stall shows as the longest frame",
       {{50, 0.016f}, {1, 0.1f}, {10, 0.016f}},
       57 / 0.996f,
       996 / 57.0f,
       100},
      {"fewer frames than a second", {{3, 0.02f}}, 50, 20, 20},
      {"one frame longer than a second", {{10, 0.01f}, {1, 2.5f}}, 0.4f, 2500, 2500},
      {"frames of no time read as zero, never as infinity", {{5, 0.0f}}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameMeter m;
    for (auto [n, dt] : c.runs)
      for (int i = 0; i < n; ++i) m.add(dt);
    EXPECT_NEAR(m.fps(), c.fps, c.fps * 1e-3 + 1e-3);
    EXPECT_NEAR(m.meanMs(), c.meanMs, 0.01f);
    EXPECT_NEAR(m.worstMs(), c.worstMs, 0.01f);
  }
}

TEST(FrameMeter, KeepsTheNewestFramesOldestFirstAndSaysSoInOneLine) {
  FrameMeter m;
  EXPECT_EQ(m.readOut(), "-- fps");
  m.add(std::numeric_limits<float>::quiet_NaN());
  m.add(-1.0f);
  // Frame i lasts i ms. Of kHistory + 10 frames the newest kHistory stay, so the oldest left is 10
  // ms and the newest kHistory + 9 ms.
  for (int i = 0; i < int(FrameMeter::kHistory) + 10; ++i) m.add(float(i) / 1000.0f);
  std::vector<float> ms = m.historyMs();
  ASSERT_EQ(ms.size(), FrameMeter::kHistory);
  EXPECT_FLOAT_EQ(ms.front(), 10.0f);
  EXPECT_FLOAT_EQ(ms.back(), float(FrameMeter::kHistory + 9));
  FrameMeter steady;
  for (int i = 0; i < 60; ++i) steady.add(1.0f / 60);
  EXPECT_EQ(steady.readOut(), "60 fps  16.7 ms  (longest 16.7 ms)");
}

class FrameReadOut : public ::testing::Test {
 protected:
  // The default initialisers of the members below run before this body, so overlay already exists
  // when it is added. The fixture keeps its own pointer to it, which lets the tests ask it
  // directly.
  FrameReadOut() {
    input = &installInput(world);
    installPhysics(world);
    world.addSystem(overlay);
    world.loadSceneFromText(R"({"objects": [{"name": "Box", "components": [{"type": "BoxCollider"}]}]})");
  }
  // Puts the keys down in one frame and up in the next. Keys of one call go down together, so
  // Shift is held in the frame that sees F3, and the release makes a later press of the same key a
  // new one.
  void press(std::initializer_list<KeyCode> keys) {
    for (KeyCode k : keys) input->pushKey(k, true);
    world.frame(1.0 / 60);
    for (KeyCode k : keys) input->pushKey(k, false);
    world.frame(1.0 / 60);
  }
  bool readOutDrawn() {
    // The space after fps matters: a read-out that goes on with the milliseconds matches, the "--
    // fps" of an empty meter does not.
    for (auto& t : DrawList::of(world).hudTexts())
      if (t.text.find(" fps ") != std::string::npos) return true;
    return false;
  }
  World world;
  InputSystem* input = nullptr;
  std::shared_ptr<debug::FrameStatsOverlay> overlay = std::make_shared<debug::FrameStatsOverlay>();
};

TEST_F(FrameReadOut, F3ShowsTheReadOutAndShiftF3ThePhysicsOutlines) {
  world.frame(1.0 / 60);
  EXPECT_FALSE(readOutDrawn());
  EXPECT_EQ(debug::FrameStatsOverlay::of(world), overlay.get());

  // press ends with a frame in which the key is up, so this also shows that the release does not
  // switch the read-out off again.
  press({KeyCode::F3});
  EXPECT_TRUE(overlay->visible());
  EXPECT_TRUE(readOutDrawn());
  EXPECT_FALSE(Physics::debugDraw());
  EXPECT_TRUE(DrawList::of(world).lines().empty());

  press({KeyCode::LeftShift, KeyCode::F3});
  EXPECT_TRUE(overlay->visible()) << "Shift+F3 leaves the read-out as it is";
  EXPECT_TRUE(Physics::debugDraw());
  EXPECT_EQ(DrawList::of(world).lines().size(), 12u);  // the box's edges

  press({KeyCode::F3});
  EXPECT_FALSE(overlay->visible());
  EXPECT_FALSE(readOutDrawn());
  EXPECT_TRUE(Physics::debugDraw());
  // The meter counted every frame, shown or not, at their real length.
  EXPECT_EQ(overlay->meter().count(), 7u);
  // The seven frames are the first one and two for each of the three presses, all 1/60 s long.
  EXPECT_NEAR(overlay->meter().fps(), 60, 0.01);
}

class InspectorModel : public ::testing::Test {
 protected:
  InspectorModel() {
    installUI(world);
    installPhysics(world);
    world.loadSceneFromText(R"({"objects": [
      {"name": "Canvas", "layer": "UI", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
       "children": [{"name": "Title", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Main"}]},
                    {"name": "Play", "components": [{"type": "RectTransform"}, {"type": "Image"},
                                                    {"type": "Button", "interactable": false}]}]},
      {"name": "Crate", "components": [{"type": "BoxCollider", "size": [2, 1, 3], "isTrigger": true}]}
    ]})");
  }
  // path must name an object in the loaded scene, as the result is dereferenced at once. The
  // returned Component may be cast down to the class that type stands for.
  Component& component(const char* path, const ComponentType& type) {
    Component* c = world.findByPath(path)->getComponent(type);
    EXPECT_TRUE(c);
    return *c;
  }
  // Lists the fields anew on each call, so it gives the value of this moment. An unknown name
  // fails the test and gives null.
  json valueOf(Component& c, const std::string& field) {
    for (auto& f : debug::componentFields(world, c))
      if (f.name == field) return f.value;
    ADD_FAILURE() << "no field " << field;
    return nullptr;
  }
  World world;
};

TEST_F(InspectorModel, ListsEveryFieldBaseTypesFirstWithItsValue) {
  auto& box = component("/Crate", componentType<BoxCollider>());
  auto fields = debug::componentFields(world, box);
  ASSERT_EQ(fields.size(), 3u);
  // The field inherited from Collider comes before BoxCollider's own, and center is listed
  // although the scene does not set it.
  EXPECT_EQ(fields[0].name, "isTrigger");
  EXPECT_EQ(fields[0].owner, "Collider");
  EXPECT_EQ(fields[0].value, true);
  EXPECT_EQ(fields[1].name, "center");
  EXPECT_EQ(fields[2].name, "size");
  EXPECT_EQ(fields[2].owner, "BoxCollider");
  EXPECT_EQ(fields[2].kind, Kind::Vec3);
  // JSON numbers compare by value, so these integers also match floats.
  EXPECT_EQ(fields[2].value, json::array({2, 1, 3}));
  for (auto& f : fields) EXPECT_TRUE(f.error.empty()) << f.name << ": " << f.error;

  auto& text = component("/Canvas/Title", componentType<Text>());
  EXPECT_EQ(valueOf(text, "text"), "Main");  // a property, read through its getter

  // A property without a setter is shown, not offered for editing.
  auto transform = debug::componentFields(world, world.findByPath("/Crate")->transform());
  auto named = [&](const char* n) {
    return *std::find_if(transform.begin(), transform.end(), [&](auto& f) { return f.name == n; });
  };
  EXPECT_TRUE(named("forward").readOnly);
  EXPECT_EQ(named("forward").value, json::array({0, 0, 1}));
  EXPECT_FALSE(named("localPosition").readOnly);
  EXPECT_FALSE(fields[2].readOnly);
}

TEST_F(InspectorModel, WritesAsTheSceneFilesAndScriptsDoAndRefusesWhatTheyWould) {
  auto& box = component("/Crate", componentType<BoxCollider>());
  auto& text = component("/Canvas/Title", componentType<Text>());
  auto& button = component("/Canvas/Play", componentType<Button>());
  // The edits run in order on the same components. A refused edit must leave the old value, so its
  // after is what an earlier row wrote: with [1, 2] refused, size still reads [4, 5, 6].
  struct Edit {
    Component& c;
    const char* field;
    const char* typed;    // as typed in the inspector's text box
    json after;           // the value read back
    const char* refusal;  // part of the refusal, or "" when it is written
  } edits[] = {
      {box, "size", "[4, 5, 6]", json::array({4, 5, 6}), ""},
      {box, "isTrigger", "false", false, ""},
      {text, "text", "\"Play now\"", "Play now", ""},
      {text, "text", "Hello there", "Hello there", ""},  // a bare word is a text
      {button, "interactable", "true", true, ""},
      {text, "alignment", "LowerRight", "LowerRight", ""},  // an enum by name
      {box, "size", "[1, 2]", json::array({4, 5, 6}), "expected"},
      {box, "isTrigger", "maybe", false, "expected"},
      {text, "alignment", "Sideways", "LowerRight", "Sideways"},
      {box, "nothing", "1", nullptr, "nothing"},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(std::string(e.field) + " = " + e.typed);
    std::string why = debug::setFieldFromText(world, e.c, e.field, e.typed);
    if (*e.refusal) {
      EXPECT_NE(why.find(e.refusal), std::string::npos) << why;
    } else {
      EXPECT_EQ(why, "");
    }
    // The field named nothing does not exist, so its row has null here and is not read back;
    // valueOf would fail the test.
    if (!e.after.is_null()) {
      EXPECT_EQ(valueOf(e.c, e.field), e.after);
    }
  }
  EXPECT_EQ(static_cast<Text&>(text).text(), "Hello there");
  Transform& crate = world.findByPath("/Crate")->transform();
  EXPECT_NE(debug::setFieldFromText(world, crate, "forward", "[1, 0, 0]"), "")
      << "a property without a setter";
  EXPECT_EQ(crate.forward(), glm::vec3(0, 0, 1));
  // setField takes a JSON value where setFieldFromText takes typed text; both return an empty
  // string on success.
  EXPECT_EQ(debug::setField(world, box, "center", json::array({0, 1.5, 0})), "");
  EXPECT_FLOAT_EQ(static_cast<BoxCollider&>(box).center.y, 1.5f);
}

TEST_F(InspectorModel, SceneRootsKeptObjectsAndTheTimeScale) {
  GameObject& kept = world.createObject("Kept");
  world.dontDestroyOnLoad(kept);
  // No frame runs after destroy, so the roots must leave out Crate at once.
  world.destroy(*world.findByPath("/Crate"));
  std::vector<std::string> names;
  for (GameObject* o : debug::sceneRoots(world)) names.push_back(o->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Canvas", "Kept"}));

  // The scale is held to 0 to 100, and NaN becomes 0. The call returns what was set, and the
  // world's time must agree.
  struct {
    float asked, set;
  } scales[] = {{0.25f, 0.25f}, {0, 0}, {-2, 0}, {1e9f, 100}, {std::nanf(""), 0}, {2, 2}};
  for (auto s : scales) {
    EXPECT_FLOAT_EQ(debug::setTimeScale(world, s.asked), s.set);
    EXPECT_FLOAT_EQ(world.time().timeScale, s.set);
  }
}

}  // namespace
}  // namespace ft::test
