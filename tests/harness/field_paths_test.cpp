// Target resolution and field paths through references, lists and records.
#include <gtest/gtest.h>

#include "engine/harness/FieldPaths.h"
#include "harness_fixture.h"

namespace ft::test {
namespace {

using harness::InspectError;
using harness::json;

// Turns an expected failure into its message so that tests can compare the text. When nothing is
// thrown it gives an empty string, which equals none of the expected messages, so a missing
// failure also shows as a mismatch.
std::string errorOf(const std::function<void()>& f) {
  try {
    // An exception of another type passes through the catch below and fails the test by itself.
    f();
  } catch (const InspectError& e) {
    return e.what();
  }
  return "";
}

// A target keeps the object and the component apart, so the forms differ in which of the two they
// fill in.
TEST(ResolveTarget, TheThreeForms) {
  ProbeWorld pw;
  World& w = *pw.world;
  auto t = harness::resolveTarget(w, "/Canvas/Title");
  EXPECT_EQ(t.object, w.findByPath("/Canvas/Title"));
  // A bare path leaves the component null. Field reads on such a target then look through the
  // object's components, as the "label" row in ReadField shows.
  EXPECT_EQ(t.component, nullptr);

  t = harness::resolveTarget(w, "/Canvas/Title@Text");
  EXPECT_EQ(t.component, w.findByPath("/Canvas/Title")->getComponent<Text>());
  // A base type names the first component that is one.
  t = harness::resolveTarget(w, "/Canvas/Play@Graphic");
  // Play holds RectTransform, Image and Button in that order, and Image is the first of them that
  // is a Graphic.
  EXPECT_EQ(t.component, w.findByPath("/Canvas/Play")->getComponent<Image>());

  // @Type skips the inactive Sleeper that comes first in the scene.
  t = harness::resolveTarget(w, "@Probe");
  EXPECT_EQ(t.object, w.findByPath("/Probe"));
  // The scene gives this Probe no label, so it keeps the default "probe", while the inactive one
  // carries "sleeper". The label therefore tells which of the two was found.
  EXPECT_EQ(static_cast<Probe*>(t.component)->label, "probe");

  // Paths reach inactive objects.
  EXPECT_EQ(harness::resolveTarget(w, "/Sleeper@Probe").object, w.findByPath("/Sleeper"));
}

// Two active Probes exist here at first, one in the scene and one kept, so the lookup order
// decides which one answers.
TEST(ResolveTarget, TypeFallsBackToKeptObjects) {
  ProbeWorld pw;
  World& w = *pw.world;
  GameObject& kept = w.createObject("Kept");
  auto& p = kept.addComponent<Probe>();
  p.label = "kept";
  // Must come before the scene change below, since the object would otherwise go away with the
  // scene it was created in.
  w.dontDestroyOnLoad(kept);
  // The active scene's Probe comes first...
  EXPECT_EQ(static_cast<Probe*>(harness::resolveTarget(w, "@Probe").component)->label, "probe");
  // ...and once a scene without one is loaded, the kept one answers, by type and by path.
  w.loadSceneImmediately(1);
  EXPECT_EQ(static_cast<Probe*>(harness::resolveTarget(w, "@Probe").component)->label, "kept");
  // The address taken before the load still names the same object, because a kept object is
  // carried over and not built again.
  EXPECT_EQ(harness::resolveTarget(w, "/Kept").object, &kept);
}

// Messages are compared whole, including the lists of children, roots and components. Renaming,
// adding or reordering objects in the probe scene changes these texts. For "/Nope/Deeper" the
// first step already fails, so the scene roots are listed and not the children of some parent.
TEST(ResolveTarget, FailuresSayWhatIsMissing) {
  ProbeWorld pw;
  World& w = *pw.world;
  struct Bad {
    const char* target;
    const char* error;
  } cases[] = {
      {"/Canvas/Nope",
       "no object at '/Canvas/Nope' (children of '/Canvas': Title, Play, Disabled, Covered, Cover, "
       "Hidden, Swallow)"},
      {"/Nope/Deeper", "no object at '/Nope/Deeper' (scene roots: Canvas, Sleeper, Probe, Speaker)"},
      {"/Canvas@Text", "/Canvas has no Text (it has Transform, Canvas, RectTransform)"},
      {"/Canvas@Txt", "unknown component type 'Txt'"},
      {"/Canvas@", "'/Canvas@': a type name follows '@'"},
      {"@Txt", "unknown component type 'Txt'"},
      {"@Scrollbar", "no active Scrollbar in the scene or among the kept objects"},
      {"Canvas", "a target is /path, @Type or /path@Type, got 'Canvas'"},
      {"", "a target is /path, @Type or /path@Type, got ''"},
  };
  for (auto& c : cases) {
    // Names the row in the failure output, since each row fails on the same line.
    SCOPED_TRACE(c.target);
    EXPECT_EQ(errorOf([&] { harness::resolveTarget(w, c.target); }), c.error);
  }
}

// Reads change nothing, so one world serves all rows. The expected values come straight from the
// probe scene and the Probe defaults: "doubled" is 0 because count is 0, and route[1].marker is
// null because the scene leaves it out.
TEST(ReadField, FollowsReferencesListsAndRecords) {
  ProbeWorld pw;
  World& w = *pw.world;
  auto probe = harness::resolveTarget(w, "/Probe@Probe");
  // The same object without a component. Rows using it must find "label" by searching the
  // components, or name one first, as in "Transform.childCount".
  auto object = harness::resolveTarget(w, "/Probe");
  struct Read {
    const harness::Target& target;
    const char* path;
    json expected;
  } cases[] = {
      {probe, "count", 0},
      {probe, "mood", "Angry"},
      {probe, "doubled", 0},
      {probe, "caption", "/Canvas/Title@Text"},     // a component reference reads as its path
      {probe, "caption.text", "Main"},              // ...and is followed
      {probe, "caption.gameObject.name", "Title"},  // a component's object
      {probe, "other", "/Canvas"},
      {probe, "other.activeInHierarchy", true},
      {probe, "other.Canvas.sortingOrder", 0},  // a type name on an object names its component
      {probe, "items.length", 3},
      {probe, "items[2]", "/Canvas/Hidden"},
      {probe, "items[2].activeSelf", false},
      {probe, "items[1].Button.interactable", true},
      {probe, "items[1].interactable", true},  // the first component with that field
      {probe, "route[0].label", "start"},
      {probe, "route[0].marker.name", "Play"},
      {probe, "route[1].at", json::array({4, 5, 6})},
      {probe, "route[1].at.z", 6},
      {probe, "route[1].marker", nullptr},
      {probe, "name", "Probe"},  // object names on a component
      {probe, "position.y", 2},
      {probe, "enabled", true},
      {probe, "isActiveAndEnabled", true},
      {object, "label", "probe"},
      {object, "tag", "Untagged"},
      {object, "layer", 0},
      {object, "Transform.localPosition", json::array({1, 2, 3})},
      {object, "Transform.childCount", 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    json found = harness::readField(w, c.target, c.path);
    // Compared with valuesMatch and not with ==, so a float read such as 2.0 satisfies the whole
    // number 2 in the table.
    EXPECT_TRUE(harness::valuesMatch(c.expected, found)) << "found " << found.dump();
  }
}

// Each message quotes the path up to the step that failed. In "route[1].marker.name" that is
// "route[1].marker", the empty reference, and not the name behind it.
TEST(ReadField, BadPathsAndMissingFieldsAreNamed) {
  ProbeWorld pw;
  World& w = *pw.world;
  auto probe = harness::resolveTarget(w, "/Probe@Probe");
  struct Bad {
    const char* path;
    const char* error;
  } cases[] = {
      {"items[3]", "'/Probe@Probe.items[3]': index 3 is out of range (the list has 3)"},
      {"route[0].speed",
       "'/Probe@Probe.route[0]' (Waypoint) has no field 'speed' (fields: label, at, marker)"},
      {"route[1].marker.name", "'/Probe@Probe.route[1].marker' is empty (null)"},
      {"count.x", "'/Probe@Probe.count' (int) has no field 'x'"},
      {"count[0]", "'/Probe@Probe.count' is not a list"},
      {"speeed", "Probe has no field 'speeed' (fields: count, speed, label, flag, mood, other, caption"},
      {"other.nothing", "no field 'nothing' on /Canvas (its components: Transform, Canvas, RectTransform)"},
      {"other.Text", "/Canvas has no Text (it has Transform, Canvas, RectTransform)"},
      {"a..b", "bad field path 'a..b'"},
      {"items[x]", "bad field path 'items[x]': 'x' is not an index"},
      {"items[1", "bad field path 'items[1': a '[' is not closed"},
      {"items]", "bad field path 'items]': a ']' without its '['"},
      {"", "bad field path '': it is empty"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string e = errorOf([&] { harness::readField(w, probe, c.path); });
    // Finding the text at position 0 means the message starts with it, so a row may stop early.
    // The "speeed" row ends at "caption", which lets later fields be added to Probe, but the
    // fields before it must keep their registration order.
    EXPECT_EQ(e.rfind(c.error, 0), 0u) << e;
  }
}

TEST(WriteField, ReachesIntoListsRecordsAndVectors) {
  ProbeWorld pw;
  World& w = *pw.world;
  auto probe = harness::resolveTarget(w, "/Probe@Probe");
  // The same component the target points at, so each write can be checked on the C++ member
  // without reading it back through the harness.
  Probe& p = pw.probe();
  // Writes one axis of a vector inside a list element; 4 becomes 9, while 5 and 6 must survive.
  harness::writeField(w, probe, "route[1].at.x", 9);
  EXPECT_EQ(p.route[1].at, glm::vec3(9, 5, 6));
  // A reference is written as a path, which is resolved to the object when the write happens.
  harness::writeField(w, probe, "route[1].marker", "/Canvas/Cover");
  EXPECT_EQ(p.route[1].marker.get(), w.findByPath("/Canvas/Cover"));
  // Writing an array replaces the whole list: three entries become one.
  harness::writeField(w, probe, "items", json::array({"/Probe"}));
  // An ASSERT, because the next check indexes the list and must not run on an empty one.
  ASSERT_EQ(p.items.size(), 1u);
  EXPECT_EQ(p.items[0].get(), w.findByPath("/Probe"));
  harness::writeField(w, probe, "caption", "/Canvas/Swallow/Label@Text");
  EXPECT_EQ(harness::readField(w, probe, "caption.text"), "x");
  // Through a reference: the caption's own text property.
  harness::writeField(w, probe, "caption.text", "y");
  // The caption was moved to Swallow's label just above, so the text changes there and not on
  // Title.
  EXPECT_EQ(w.findByPath("/Canvas/Swallow/Label")->getComponent<Text>()->text(), "y");
  // The object's world position.
  harness::writeField(w, probe, "position.z", 10);
  EXPECT_EQ(w.findByPath("/Probe")->transform().position(), glm::vec3(1, 2, 10));
  harness::writeField(w, probe, "enabled", false);
  EXPECT_FALSE(p.enabled());

  // A reference field accepts its own component type, so an Image is refused for a Ref<Text> even
  // though the path itself resolves.
  EXPECT_EQ(errorOf([&] { harness::writeField(w, probe, "caption", "/Canvas/Play@Image"); }),
            "'/Probe@Probe.caption': '/Canvas/Play@Image' is a Image, not a Text");
  // The resolver's own message is kept and prefixed with the field being written.
  EXPECT_EQ(
      errorOf([&] { harness::writeField(w, probe, "other", "/Canvas/Gone"); }),
      "'/Probe@Probe.other': no object at '/Canvas/Gone' (children of '/Canvas': Title, Play, Disabled, "
      "Covered, Cover, Hidden, Swallow)");
  EXPECT_EQ(errorOf([&] { harness::writeField(w, probe, "activeInHierarchy", false); }),
            "'/Probe@Probe.activeInHierarchy' is read-only");
  // A path that ends on an object has no value to assign, so the write is refused whatever the
  // value is.
  EXPECT_EQ(errorOf([&] { harness::writeField(w, probe, "gameObject", 1); }),
            "'/Probe@Probe.gameObject' is an object or a component, not a field");
}

TEST(StaticField, ReadsAndWritesTheTable) {
  ProbeWorld pw;
  World& w = *pw.world;
  // The scene holds two Probes, but the inactive one has not run awake, so the count is 1.
  EXPECT_EQ(harness::readStatic(w, "Probe.instances"), 1);
  harness::writeStatic(w, "Probe.instances", 5);
  EXPECT_EQ(Probe::instances, 5);
  EXPECT_EQ(errorOf([&] { harness::readStatic(w, "Probe"); }),
            "a static field is written Type.field, got 'Probe'");
}

TEST(StaticField, PropertiesAreReadAndWrittenThroughTheirFunctions) {
  ProbeWorld pw;
  World& w = *pw.world;
  // ProbeWorld resets instances but not level, so a test that reads level has to set it first.
  Probe::level = 3;
  EXPECT_EQ(harness::readStatic(w, "Probe.level"), 3);
  EXPECT_EQ(harness::readStatic(w, "Probe.nextLevel"), 4);
  harness::writeStatic(w, "Probe.level", 7);
  EXPECT_EQ(Probe::level, 7);
  // Registered without a setter, which is what makes it read-only.
  EXPECT_EQ(errorOf([&] { harness::writeStatic(w, "Probe.nextLevel", 1); }), "'Probe.nextLevel' is read-only");
  EXPECT_EQ(errorOf([&] { harness::writeStatic(w, "Probe.level", "high"); }),
            "'Probe.level': expected a whole number, got \"high\"");
}

// Numbers match within a small tolerance that grows with their size: 0.5 is accepted at 100000 but
// 0.001 is refused at 1. Near zero an absolute margin applies, or 0 could not match 0.00009. Types
// must agree otherwise, so true is not 1, and arrays and objects need the same length and keys.
TEST(ValuesMatch, ComparesByJsonType) {
  struct Row {
    json expected, found;
    bool match;
  } rows[] = {
      {1, 1.00005, true},
      {1, 1.001, false},
      {100000, 100000.5, true},  // relative
      {0, 0.00009, true},
      {json::array({1, 2, 3}), json::array({1, 2, 3.00001}), true},
      {json::array({1, 2}), json::array({1, 2, 3}), false},
      {true, 1, false},
      {"a", "a", true},
      {"a", "A", false},
      {nullptr, nullptr, true},
      {nullptr, "x", false},
      {json{{"a", 1}}, json{{"a", 1.00001}}, true},
      {json{{"a", 1}}, json{{"a", 1}, {"b", 2}}, false},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.expected.dump() + " vs " + r.found.dump());
    EXPECT_EQ(harness::valuesMatch(r.expected, r.found), r.match);
  }
}

}  // namespace
}  // namespace ft::test
