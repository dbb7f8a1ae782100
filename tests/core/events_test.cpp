// Event lists in scene files: calls with several arguments, copies, and the errors of arguments that
// do not fit the method.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/events.h"
#include "platform/pack.h"
#include "platform/world.h"
#include "test_components.h"

using namespace ft;
using ft::test::Recorder;

namespace {

// Methods of every parameter kind, each leaving a trace in `trace`.
class Switchboard : public Component {
 public:
  // Filled from the scene text under the same name, through the registration below. `trace` is not
  // registered there, so a scene cannot set it and a copied component starts with an empty one.
  EventList onDone;
  std::string trace;

  // A null object is an accepted argument: it changes nothing and is traced as "none", so the
  // arguments null and true leave "show(none,on)".
  void show(GameObject* go, bool on) {
    if (go) go->setActive(on);
    trace += "show(" + (go ? go->name() : "none") + "," + (on ? "on" : "off") + ")";
  }
  void mix(int a, float b, const std::string& c) { trace += fmt::format("mix({},{},{})", a, b, c); }
  // Takes a component rather than an object, so the loader has to find a Recorder on the object
  // the argument names. `n` is left out of the trace; tests read it from the Recorder's hits.
  void aim(Recorder* r, int n) {
    if (r) r->hits += n;
    trace += "aim";
  }
  void one(int n) { trace += "one(" + std::to_string(n) + ")"; }
  void none() { trace += "none"; }
};

}  // namespace

// The names given here are the ones scene files use in "method". The parameter kinds in the
// refusals, such as show(object, bool), follow the C++ signatures, so changing a signature changes
// the expected texts below.
FT_COMPONENT(Switchboard) {
  t.field("onDone", &Switchboard::onDone);
  t.method("show", &Switchboard::show);
  t.method("mix", &Switchboard::mix);
  t.method("aim", &Switchboard::aim);
  t.method("one", &Switchboard::one);
  t.method("none", &Switchboard::none);
}

namespace {

// Pastes the calls in unescaped, so they must be a JSON value. The list begins on the third line
// of the result, which the line check of the refusal test relies on: a line break added before
// "onDone" would shift it.
std::string sceneWith(const std::string& calls) {
  return R"({"objects": [{"name": "Rig", "children": [
  {"name": "B", "components": [{"type": "Switchboard",
    "onDone": )" +
         calls + R"(}]},
  {"name": "Lamp"},
  {"name": "R", "components": [{"type": "Recorder"}]}]}]})";
}

}  // namespace

TEST(EventLists, CallsTakeSeveralArgumentsInOrderAndCopiesKeepThem) {
  World w;
  // The list mixes both target forms (with and without @Switchboard) and both argument forms:
  // "arg" for a single value, "args" for a list, which may be empty.
  w.loadSceneFromText(sceneWith(R"([
      {"target": "/Rig/B@Switchboard", "method": "show", "args": [{"object": "/Rig/Lamp"}, false]},
      {"target": "/Rig/B", "method": "mix", "args": [2, 0.5, "hay"]},
      {"target": "/Rig/B", "method": "one", "arg": 4},
      {"target": "/Rig/B", "method": "aim", "args": [{"object": "/Rig/R"}, 3]},
      {"target": "/Rig/B", "method": "show", "args": [null, true]},
      {"target": "/Rig/B", "method": "none", "args": []}])"),
                      "calls.json");
  auto* board = w.findByPath("/Rig/B")->getComponent<Switchboard>();
  board->onDone.invoke();
  // The trace has no separators, so this one string checks the order of the calls as well as the
  // values each received.
  EXPECT_EQ(board->trace, "show(Lamp,off)mix(2,0.5,hay)one(4)aimshow(none,on)none");
  EXPECT_FALSE(w.findByPath("/Rig/Lamp")->activeSelf());
  EXPECT_EQ(w.findByPath("/Rig/R")->getComponent<Recorder>()->hits, 3);

  // A copy's calls point at the copy's own objects, with every argument kept.
  w.findByPath("/Rig/Lamp")->setActive(true);
  // The lamp is switched on again before copying. Otherwise the copy's lamp would start out off,
  // and finding it off after the invoke would prove nothing.
  GameObject& copy = w.instantiate(*w.findByPath("/Rig"));
  // The search starts at the copy's own transform, so it cannot come back with the original's B.
  auto* copied = copy.transform().find("B")->gameObject().getComponent<Switchboard>();
  ASSERT_NE(copied, board);
  copied->onDone.invoke();
  EXPECT_EQ(copied->trace, "show(Lamp,off)mix(2,0.5,hay)one(4)aimshow(none,on)none");
  EXPECT_FALSE(copy.transform().find("Lamp")->gameObject().activeSelf());
  EXPECT_TRUE(w.findByPath("/Rig/Lamp")->activeSelf()) << "the original's lamp is not the copy's";
  EXPECT_EQ(copy.transform().find("R")->gameObject().getComponent<Recorder>()->hits, 6)
      << "3 copied, 3 added";
  // Had the copied call kept its reference to the original's Recorder, this would be 6 and the
  // copy's would have stayed at 3.
  EXPECT_EQ(w.findByPath("/Rig/R")->getComponent<Recorder>()->hits, 3);
}

TEST(EventLists, ArgumentsThatDoNotFitTheMethodRefuseTheScene) {
  struct Case {
    const char* calls;
    // Only a part of the message, found by substring search, so a case can leave out the position
    // in front.
    const char* says;
  };
  // Calls are counted from 0 and arguments from 1: a fault in the second call is reported under
  // "[1]", while a wrong second argument is "argument 2".
  const Case cases[] = {
      {R"([{"target": "/Rig/B", "method": "show", "args": [{"object": "/Rig/Lamp"}]}])",
       "[0]: '/Rig/B': show(object, bool) takes 2 arguments, given 1"},
      {R"([{"target": "/Rig/B", "method": "show", "arg": true}])",
       "show(object, bool) takes 2 arguments, given 1"},
      {R"([{"target": "/Rig/B", "method": "none"}, {"target": "/Rig/B", "method": "one"}])",
       "[1]: '/Rig/B': one(int) takes 1 argument, given 0"},
      {R"([{"target": "/Rig/B", "method": "none", "arg": 1}])", "none() takes no argument, given 1"},
      {R"([{"target": "/Rig/B", "method": "show", "args": [{"object": "/Rig/Lamp"}, 1]}])",
       "show(object, bool): argument 2: expected true or false, got 1"},
      {R"([{"target": "/Rig/B", "method": "one", "arg": 2.5}])",
       "one(int): argument 1: expected a whole number"},
      {R"([{"target": "/Rig/B", "method": "mix", "args": [1, 2, 3]}])",
       "mix(int, float, string): argument 3"},
      {R"([{"target": "/Rig/B", "method": "show", "args": ["/Rig/Lamp", true]}])",
       "argument 1: expected {\"object\": PATH}"},
      {R"([{"target": "/Rig/B", "method": "aim", "args": [{"object": "/Rig/Lamp"}, 1]}])",
       "aim(Recorder, int): argument 1: /Rig/Lamp has no Recorder"},
      {R"([{"target": "/Rig/B", "method": "show", "args": [{"object": "/Nowhere"}, true]}])",
       "unresolved reference '/Nowhere'"},
      {R"([{"target": "/Rig/B", "method": "show", "args": [{"obj": "/Rig/Lamp"}, true]}])",
       "[0]: argument 1: an object argument is {\"object\": PATH}"},
      {R"([{"target": "/Rig/B", "method": "show", "arg": true, "args": [true]}])", "not both"},
      {R"([{"target": "/Rig/B", "method": "one", "args": 1}])", "\"args\" is a list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls);
    // Each case gets a fresh world, so nothing left by a refused load can affect the next one.
    World w;
    try {
      w.loadSceneFromText(sceneWith(c.calls), "e.json");
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const LoadError& e) {
      EXPECT_NE(e.message().find(c.says), std::string::npos) << e.what();
      EXPECT_EQ(e.file(), "e.json");
      EXPECT_EQ(e.line(), 3) << "the line of the event list";
      EXPECT_EQ(e.objectPath(), "/Rig/B@Switchboard");
      EXPECT_EQ(e.field(), "onDone");
    }
  }
}

TEST(EventLists, AListReadAgainByAPrefabOverrideResolvesOnlyItsOwnCalls) {
  // The copy's list of one call is replaced by the instance's three (the instance's component
  // changes the copy's), so the list is read twice in one build: the first read's late
  // resolution must not touch the calls it no longer has (it once wrote into freed memory).
  auto pack = Pack::empty();
  auto prefab = std::make_shared<Prefab>();
  prefab->name = "Board";
  prefab->source = parseJson(R"({"name": "Board", "components": [{"type": "Switchboard",
      "onDone": [{"target": "/Board", "method": "one", "arg": 1}]}]})",
                             "Board.json");
  pack->add<Prefab>(prefab);
  World w(pack);
  // The second call refers to /R, which stands later in the text than the list, so its argument
  // can only be resolved once R has been built.
  w.loadSceneFromText(
      R"({"objects": [{"name": "B", "prefab": "Board", "components": [{"type": "Switchboard", "onDone": [
      {"target": "/B", "method": "one", "arg": 2},
      {"target": "/B@Switchboard", "method": "aim", "args": [{"object": "/R"}, 5]},
      {"target": "/B", "method": "none"}]}]},
    {"name": "R", "components": [{"type": "Recorder"}]}]})",
      "override.json");
  auto* board = w.findByPath("/B")->getComponent<Switchboard>();
  // Three calls, not four: the instance's list replaces the prefab's instead of being appended to
  // it.
  ASSERT_EQ(board->onDone.calls().size(), 3u);
  board->onDone.invoke();
  // It opens with one(2); a surviving prefab call would have left one(1).
  EXPECT_EQ(board->trace, "one(2)aimnone");
  EXPECT_EQ(w.findByPath("/R")->getComponent<Recorder>()->hits, 5);
}
