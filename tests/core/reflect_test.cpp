// Reflection tables: fields, records, enums, static fields and calls by name.
#include <gtest/gtest.h>

#include "platform/events.h"
#include "platform/pack.h"
#include "platform/world.h"
#include "test_components.h"

using namespace ft;
using ft::test::Recorder;

namespace {

// Registers a record, an enum and two component types, then checks what the resulting tables allow
// by name. They serve several routes here: filling fields and event lists from scene JSON, calling
// methods with loosely typed Arg values, delivering messages, and looking up type descriptions.
// Recorder comes from the shared test components and acts as reference target, base type and
// second message handler. The last test leaves the tables aside and checks parenting and rotation
// of transforms.
enum class Mode { Walk = 0, Drive = 1, Fly = 2 };

// The defaults matter: a row in a scene may leave keys out, and those members keep the values
// given here.
struct LevelRow {
  float time = 0;
  std::string text;
  Mode mode = Mode::Walk;
};

class Table : public Component {
 public:
  std::vector<LevelRow> rows;
  EventList onDone;
  Ref<Recorder> target;
  // Keeps what take received after conversion, so that a test can compare it. It is not in the
  // table below, so only code reaches it.
  int lastArg = 0;
  // One value for the whole process, so a test that writes it changes it for the tests that
  // follow.
  static bool over;
  void take(int n) { lastArg = n; }
  float twice(float x) { return 2 * x; }
  // Puts all three arguments into one string, so that a single comparison shows how each was
  // converted: an object named O, true and "hay" give "O+hay", while a null object gives "none".
  std::string place(GameObject* where, bool on, const std::string& note) {
    return (where ? where->name() : "none") + (on ? "+" : "-") + note;
  }
};
bool Table::over = false;

// Derived components list their base so look-ups by the base type find them.
class Special : public Recorder {};

}  // namespace

FT_RECORD(LevelRow) {
  t.field("time", &LevelRow::time);
  t.field("text", &LevelRow::text);
  t.field("mode", &LevelRow::mode);
}
// The variable exists only to make registerEnum run during static initialisation. With the names
// known, a scene may write "Drive" as well as the plain number 2.
[[maybe_unused]] static bool modeNames = registerEnum<Mode>({{"Walk", 0}, {"Drive", 1}, {"Fly", 2}});

FT_COMPONENT(Table) {
  t.field("rows", &Table::rows);
  t.field("onDone", &Table::onDone);
  t.field("target", &Table::target);
  t.staticField("over", &Table::over);
  t.method("take", &Table::take);
  t.method("twice", &Table::twice);
  t.method("place", &Table::place);
}
FT_COMPONENT(Special) {
  // Besides look-ups by type, this lets Special use what Recorder registered: the field label, and
  // the methods add and hit that the event list calls on it.
  t.base<Recorder>();
}

TEST(Reflection, RecordsListsEnumsAndEventListsLoadFromScenes) {
  World w;
  w.loadSceneFromText(R"({"objects": [
    {"name": "T", "components": [{"type": "Table",
      "rows": [{"time": 240, "text": "Walk to the tractor."}, {"time": 260.5, "text": "Sow.", "mode": "Drive"},
               {"mode": 2}],
      "target": "/R",
      "onDone": [{"target": "/R@Recorder", "method": "add", "arg": 3}, {"target": "/R", "method": "hit"},
                 {"target": "/T", "method": "take", "arg": 9}]}]},
    {"name": "R", "components": [{"type": "Special"}]}]})");
  auto* t = w.findByPath("/T")->getComponent<Table>();
  ASSERT_EQ(t->rows.size(), 3u);
  EXPECT_FLOAT_EQ(t->rows[1].time, 260.5f);
  EXPECT_EQ(t->rows[0].text, "Walk to the tractor.");
  EXPECT_EQ(t->rows[1].mode, Mode::Drive);
  // This row gives only the number 2 for its mode.
  EXPECT_EQ(t->rows[2].mode, Mode::Fly);
  ASSERT_TRUE(t->target);
  EXPECT_NE(dynamic_cast<Special*>(t->target.get()), nullptr) << "a Special is a Recorder";
  int fromCode = 0;
  t->onDone.addListener([&] { ++fromCode; });
  t->onDone.invoke();
  // The list calls add with 3 and then hit, which counts one more: 4. The listener added in code
  // runs in the same invoke.
  EXPECT_EQ(t->target->hits, 4);
  EXPECT_EQ(t->lastArg, 9);
  EXPECT_EQ(fromCode, 1);
  EXPECT_EQ(w.findObjectOfType<Recorder>(), t->target.get());
}

TEST(Reflection, EventListsWithUnknownMethodsOrBadArgumentsAreRefused) {
  struct Case {
    const char* calls;
    const char* says;
  };
  // The first case names only an object, so the message is about its components having no such
  // method. The second names Table after the @, so only that component is considered.
  const Case cases[] = {
      {R"([{"target": "/T", "method": "nope"}])", "has a method 'nope'"},
      {R"([{"target": "/T@Table", "method": "hit"}])", "has no method 'hit'"},
      {R"([{"target": "/T", "method": "take", "arg": [1]}])", "an argument is"},
      {R"([{"target": "/Gone", "method": "take"}])", "unresolved reference '/Gone'"},
      {R"([{"target": "/T", "method": "take", "extra": 1}])", "unknown key 'extra'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls);
    World w;
    std::string scene =
        std::string(R"({"objects": [{"name": "T", "components": [{"type": "Table", "onDone": )") + c.calls +
        "}]}]}";
    try {
      w.loadSceneFromText(scene, "e.json");
      ADD_FAILURE() << "accepted";
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      // The error names the component's field that holds the list, not the key inside the entry
      // that was wrong.
      EXPECT_EQ(e.field(), "onDone");
    }
  }
}

TEST(Reflection, CallsByNameConvertTheirArgument) {
  World w;
  GameObject& o = w.createObject("O");
  auto& t = o.addComponent<Table>();
  struct Case {
    Arg arg;
    int expected;
  };
  // 4.9 becomes 4, so the fraction is cut off and not rounded. Text is read as a number, and true
  // counts as 1.
  for (const Case& c : {Case{Arg(4), 4}, Case{Arg(4.9), 4}, Case{Arg("12"), 12}, Case{Arg(true), 1}}) {
    World::call(t, "take", c.arg);
    EXPECT_EQ(t.lastArg, c.expected) << c.arg.describe();
  }
  // The result comes back as JSON. 1.25 and 2.5 are exact in binary floating point, so comparing
  // for equality holds.
  EXPECT_EQ(World::call(t, "twice", Arg(1.25)), json(2.5));
  EXPECT_THROW(World::call(t, "take", Arg("twelve")), DecodeError);
  EXPECT_THROW(World::call(t, "missing"), DecodeError);
}

TEST(Reflection, MethodsTakeSeveralArgumentsAndNameTheOneThatDoesNotConvert) {
  World w;
  GameObject& o = w.createObject("O");
  auto& t = o.addComponent<Table>();
  const MethodDesc* m = t.type().findMethod("place");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->signature(), "place(object, bool, string)");
  EXPECT_EQ(t.type().findMethod("take")->signature(), "take(int)");
  EXPECT_EQ(t.type().findMethod("take")->paramType, "int");

  // The vector needs a name, because the span used for the shorter call only views its first
  // element.
  const std::vector<Arg> args{Arg(&o), Arg(true), Arg("hay")};
  EXPECT_EQ(m->call(t, args), json("O+hay"));
  // Missing trailing arguments take their empty value, as a message without an argument does.
  EXPECT_EQ(m->call(t, std::span<const Arg>(args).first(1)), json("O-"));
  try {
    // Arguments are counted from 1 in the message, so "maybe" at index 1 is argument 2.
    m->call(t, std::vector<Arg>{Arg(&o), Arg("maybe"), Arg("x")});
    ADD_FAILURE() << "converted";
  } catch (const DecodeError& e) {
    EXPECT_STREQ(e.what(), "place(object, bool, string): argument 2: expected true or false, got \"maybe\"");
  }
  try {
    // A direct call refuses surplus arguments, whereas sendMessage in the next test lets a handler
    // ignore them.
    m->call(t, std::vector<Arg>{Arg(&o), Arg(true), Arg("x"), Arg(1)});
    ADD_FAILURE() << "took a fourth argument";
  } catch (const DecodeError& e) {
    EXPECT_STREQ(e.what(), "place(object, bool, string) takes 3 arguments, given 4");
  }
}

TEST(Reflection, MessagesCarrySeveralArgumentsAndEachHandlerTakesWhatItNeeds) {
  World w;
  GameObject& o = w.createObject("O");
  auto& t = o.addComponent<Table>();
  auto& r = o.addComponent<Recorder>();
  o.sendMessage("take", 7, "ignored");
  EXPECT_EQ(t.lastArg, 7);
  o.sendMessage("add", 5, 6);
  EXPECT_EQ(r.hits, 5);
  // hit takes no parameter, so the 1 is dropped and the count goes from 5 to 6.
  o.sendMessage("hit", 1);
  EXPECT_EQ(r.hits, 6) << "a handler without parameters still hears the message";
}

TEST(Reflection, StaticFieldsAreListedAndAddressable) {
  const ComponentType* type = findComponentType("Table");
  ASSERT_NE(type, nullptr);
  // A static field belongs to no instance, so its address is asked for with a null pointer.
  // Writing through it changes Table::over itself.
  const FieldDesc* f = type->findStaticField("over");
  ASSERT_NE(f, nullptr);
  *static_cast<bool*>(f->address(nullptr)) = true;
  EXPECT_TRUE(Table::over);
  EXPECT_EQ(type->findField("over"), nullptr);
  EXPECT_NE(findComponentType("Special")->findField("label"), nullptr) << "fields of the base type";
  EXPECT_TRUE(findComponentType("Special")->isA(*findComponentType("Recorder")));
  // hooks is a set of bits; the mask picks out one, since a Recorder has others besides.
  EXPECT_EQ(findComponentType("Recorder")->hooks & HookUpdate, HookUpdate);
  EXPECT_EQ(findComponentType("Table")->hooks, 0u) << "no per-frame hooks: on no per-frame list";
}

TEST(Transforms, HierarchyAndEulerAngles) {
  World w;
  GameObject& p = w.createObject("P");
  GameObject& c = w.createObject("C", &p.transform());
  p.transform().setPosition({10, 0, 0});
  p.transform().setEulerAngles({0, 90, 0});
  c.transform().setLocalPosition({0, 0, 1});
  glm::vec3 cp = c.transform().position();
  EXPECT_NEAR(cp.x, 11, 1e-5);  // +Z of a parent turned 90 degrees about Y points to +X
  EXPECT_NEAR(cp.z, 0, 1e-5);
  struct E {
    glm::vec3 in;
  };
  // Different angles can describe the same rotation, so the angles that come back are not compared
  // with those put in. Quaternions are compared instead, and as q and -q are the same rotation,
  // the dot product may be 1 or -1.
  for (E e : {E{{10, 20, 30}}, E{{350, 45, 0}}, E{{0, 270, 5}}, E{{89, 10, 0}}}) {
    glm::vec3 back = eulerFromQuat(quatFromEuler(e.in));
    glm::quat a = quatFromEuler(e.in), b = quatFromEuler(back);
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5) << e.in.x << " " << e.in.y << " " << e.in.z;
  }
  c.transform().setParent(nullptr);
  EXPECT_NEAR(c.transform().position().x, 11, 1e-5) << "world pose kept when unparented";
  EXPECT_EQ(w.activeScene().roots.size(), 2u);
  // A parent cannot become its own descendant.
  p.transform().setParent(&c.transform());
  // p now hangs under c, so this request would close a loop. It is refused and c stays a root.
  c.transform().setParent(&p.transform());
  EXPECT_EQ(c.transform().parent(), nullptr);
}
