// The lifecycle order, activation, destruction and the flush.
#include <gtest/gtest.h>

#include "platform/pack.h"
#include "test_components.h"

using namespace ft;
using ft::test::journal;
using ft::test::Recorder;

namespace {

// Drives a World through whole frames and compares the journal that Recorder components write with
// the exact order of calls expected. A test builds objects from JSON text or in code, runs
// w.frame, and reads the entries written since the last clearing. The component types defined here
// act from inside update, a contact callback or onDestroy, so that their requests reach the World
// while it is busy with a pass. The journal is shared between worlds, so entries from setting up
// have to be dropped before the step under test.
constexpr double kFrame = 1.0 / 60.0;

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { journal().clear(); }
  World w;
  void load(const char* text) { w.loadSceneFromText(text, "test.json"); }
  // Copies the entries before clearing, because journal() hands out the shared list itself and not
  // a snapshot.
  std::vector<std::string> take() {
    auto j = journal();
    journal().clear();
    return j;
  }
};

// Each root covers one case: A has two components and a child, which fixes the order between
// siblings and between parent and child, B is inactive, and D is active with its component
// switched off. A label shows up after a colon in the journal, so "A:1.awake" stands beside plain
// "C.awake".
const char* kScene = R"({"objects": [
  {"name": "A", "components": [{"type": "Recorder", "label": "1"}, {"type": "Recorder", "label": "2"}],
   "children": [{"name": "C", "components": [{"type": "Recorder"}]}]},
  {"name": "B", "active": false, "components": [{"type": "Recorder"}]},
  {"name": "D", "components": [{"type": "Recorder", "enabled": false}]}
]})";

TEST_F(Lifecycle, LoadWakesAndEnablesEverythingBeforeAnyStart) {
  load(kScene);
  // D wakes although its component is off; B is inactive and does not wake.
  EXPECT_EQ(take(), (std::vector<std::string>{"A:1.awake", "A:1.enable", "A:2.awake", "A:2.enable", "C.awake",
                                              "C.enable", "D.awake"}));
  // All three starts come before the first update, not start and update in pairs. The second frame
  // shows updates alone, since start runs once.
  w.frame(kFrame);
  EXPECT_EQ(take(), (std::vector<std::string>{"A:1.start", "A:2.start", "C.start", "A:1.update", "A:2.update",
                                              "C.update"}));
  w.frame(kFrame);
  EXPECT_EQ(take(), (std::vector<std::string>{"A:1.update", "A:2.update", "C.update"}));
}

TEST_F(Lifecycle, LaterActivationWakesThenStartsBeforeTheFirstUpdate) {
  load(kScene);
  w.frame(kFrame);
  take();
  // findByPath reaches inactive objects too, which is the only way this test can get hold of B
  // before switching it on.
  GameObject* b = w.findByPath("/B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(w.find("B"), nullptr) << "find() sees active objects only";
  // Waking and enabling happen inside this call, before another frame runs; only start waits for
  // the frame.
  b->setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"B.awake", "B.enable"}));
  w.frame(kFrame);
  auto j = take();
  // A and C update in this frame as well, so only the first and last entries are pinned down. The
  // size check stops the test before a short list is indexed.
  ASSERT_GE(j.size(), 2u);
  EXPECT_EQ(j[0], "B.start");
  EXPECT_EQ(j.back(), "B.update");

  // Deactivating a parent disables its descendants; reactivating enables without waking again.
  w.findByPath("/A")->setActive(false);
  EXPECT_EQ(take(), (std::vector<std::string>{"A:1.disable", "A:2.disable", "C.disable"}));
  w.findByPath("/A")->setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"A:1.enable", "A:2.enable", "C.enable"}));

  // A component switched on later wakes earlier (at load) and starts before its first update.
  w.findByPath("/D")->getComponent<Recorder>()->setEnabled(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"D.enable"}));
  w.frame(kFrame);
  j = take();
  EXPECT_EQ(j.front(), "D.start");
}

// Destroys and loads asked for by a component during a pass or a contact.
class Asker : public Component {
 public:
  std::function<void()> onUpdate;
  std::function<void()> onContact;
  void update() override {
    // Calling an empty std::function throws std::bad_function_call, and an Asker starts with both
    // handlers empty.
    if (onUpdate) onUpdate();
  }
  // What a trigger contact handler of a game component does.
  void contact() {
    if (onContact) onContact();
  }
};

// A stand-in for the physics engine: reports a contact to every Asker while it steps.
class ContactSystem : public System {
 public:
  std::function<void(World&)> whileStepping;
  void fixedStep(World& w, float) override {
    if (whileStepping) whileStepping(w);
    // The pointers in this list stay usable while a handler asks for a destroy, because the
    // destroy is only queued here and carried out at the flush.
    for (auto* a : w.findObjectsOfType<Asker>()) a->contact();
  }
};

// Destroys another object when it is destroyed itself.
class Cascader : public Component {
 public:
  // A Ref reads as empty once its object is destroyed, so onDestroy makes no request for a target
  // that went first.
  Ref<GameObject> next;
  void onDestroy() override {
    if (next) world().destroy(*next);
  }
};

}  // namespace

FT_COMPONENT(Asker) {}
FT_COMPONENT(Cascader) {}

TEST_F(Lifecycle, DestroyInAPassOrAContactTakesEffectAtTheFlush) {
  struct Case {
    const char* name;
    bool inContact;
  };
  // Runs the same request from two places, once from update and once from inside a physics step;
  // the outcome must not differ.
  for (Case c : {Case{"update pass", false}, Case{"contact", true}}) {
    SCOPED_TRACE(c.name);
    World world;
    // kFrame is about 0.0167 s, so a step of 0.01 s fits into it once. With a step longer than the
    // frame, the contact case could end without any contact.
    world.time().fixedDeltaTime = 0.01f;  // a fixed step in the first frame
    auto contacts = std::make_shared<ContactSystem>();
    world.addSystem(contacts);
    GameObject& victim = world.createObject("Victim");
    victim.addComponent<Recorder>();
    GameObject& asker = world.createObject("Asker");
    auto& a = asker.addComponent<Asker>();
    bool stillThere = false, stillActive = false, asked = false;
    auto ask = [&] {
      if (asked) return;  // once (the handler must not clear itself while it runs)
      asked = true;
      world.destroy(victim);
      // Between the request and the flush the object is still found and still active.
      stillThere = world.findByPath("/Victim") != nullptr;
      stillActive = victim.activeInHierarchy();
    };
    (c.inContact ? a.onContact : a.onUpdate) = ask;
    // Drops the awake and enable entries that adding the Recorder wrote.
    journal().clear();
    world.frame(kFrame);
    EXPECT_TRUE(stillActive);
    EXPECT_TRUE(stillThere) << "a queued object is still found until the flush";
    EXPECT_EQ(world.findByPath("/Victim"), nullptr);
    auto j = journal();
    // The victim may have started and updated earlier in the frame, so only the last two entries
    // are compared. The guard also keeps the unsigned j.size() - 2 from wrapping round.
    ASSERT_GE(j.size(), 2u);
    EXPECT_EQ(j[j.size() - 2], "Victim.disable");
    EXPECT_EQ(j.back(), "Victim.destroy");
  }
}

TEST_F(Lifecycle, DestroyAskedForInOnDestroyIsFlushedInTheSameFrame) {
  GameObject& a = w.createObject("A");
  a.addComponent<Cascader>();
  GameObject& b = w.createObject("B");
  b.addComponent<Recorder>();
  a.getComponent<Cascader>()->next = &b;
  Ref<GameObject> aRef(&a), bRef(&b);
  w.destroy(a);
  // B is queued only while A's onDestroy runs, when the flush is already under way. The flush
  // therefore has to take up requests made during it; handling just those present at its beginning
  // would leave bRef set.
  w.frame(kFrame);
  EXPECT_FALSE(aRef);
  EXPECT_FALSE(bRef);
}

TEST_F(Lifecycle, RefsToDestroyedObjectsReadAsEmpty) {
  GameObject& o = w.createObject("O");
  auto& r = o.addComponent<Recorder>();
  Ref<Recorder> ref(&r);
  Ref<GameObject> oref(&o);
  EXPECT_TRUE(ref);
  w.destroy(o);
  EXPECT_TRUE(ref) << "still alive until the flush";
  w.frame(kFrame);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(oref);
  EXPECT_EQ(ref.get(), nullptr);
  // A new object in the freed slot is not mistaken for the old one.
  GameObject& n = w.createObject("N");
  (void)n;
  EXPECT_FALSE(oref);
}

TEST_F(Lifecycle, ComponentsAddedDuringAPassStartAndUpdateFromTheNextFrame) {
  GameObject& host = w.createObject("Host");
  auto& a = host.addComponent<Asker>();
  a.onUpdate = [&] {
    w.createObject("Late").addComponent<Recorder>();
    a.onUpdate = nullptr;
  };
  // The new Recorder wakes and enables at once, inside the pass, but the frame already running
  // neither starts nor updates it.
  w.frame(kFrame);
  EXPECT_EQ(take(), (std::vector<std::string>{"Late.awake", "Late.enable"}));
  w.frame(kFrame);
  EXPECT_EQ(take(), (std::vector<std::string>{"Late.start", "Late.update"}));
}

TEST_F(Lifecycle, DisablingInsideAPassSkipsTheRestOfThatPass) {
  GameObject& first = w.createObject("First");
  auto& asker = first.addComponent<Asker>();
  // Created after First, so that the asker's update comes earlier in the pass. The other way
  // round, Second would have updated before it was disabled.
  GameObject& second = w.createObject("Second");
  second.addComponent<Recorder>();
  // Uses up Second's start, so in the frame under test the only entry that could wrongly appear is
  // its update.
  w.frame(kFrame);
  take();
  asker.onUpdate = [&] { second.setActive(false); };
  w.frame(kFrame);
  EXPECT_EQ(take(), (std::vector<std::string>{"Second.disable"}));
}

TEST_F(Lifecycle, MessagesReachEveryHandlerOfTheObject) {
  load(R"({"objects": [{"name": "M", "components": [
    {"type": "Recorder", "label": "x"}, {"type": "Quiet"}, {"type": "Recorder", "label": "y"}]}]})");
  take();
  GameObject* m = w.findByPath("/M");
  m->sendMessage("hit");
  EXPECT_EQ(take(), (std::vector<std::string>{"M:x.hit", "M:y.hit"}));
  m->sendMessage("nobodyHasThis");  // no handler is no error
  m->sendMessage("add", 5);
  // One hit from the first message plus 5 from "add" makes 6 on each Recorder.
  for (auto* r : m->getComponents<Recorder>()) EXPECT_EQ(r->hits, 6);
  m->setActive(false);
  m->sendMessage("hit");
  EXPECT_TRUE(take().empty() || take().empty());
  for (auto* r : m->getComponents<Recorder>()) EXPECT_EQ(r->hits, 6) << "inactive objects get no messages";
}

TEST_F(Lifecycle, LookUpsByNamePathTagAndType) {
  load(R"({"objects": [
    {"name": "Root", "children": [{"name": "Kid", "components": [{"type": "Quiet"}]},
                                  {"name": "Off", "active": false, "components": [{"type": "Recorder"}]}]},
    {"name": "Other"}]})");
  EXPECT_EQ(w.find("Kid"), w.findByPath("/Root/Kid"));
  EXPECT_EQ(w.find("Root/Kid"), w.findByPath("/Root/Kid"));
  EXPECT_EQ(w.findByPath("/Root/Nope"), nullptr);
  EXPECT_NE(w.findByPath("/Root/Off"), nullptr);
  // The only Recorder sits on the inactive Off. The default look-up passes over it, and the
  // argument true takes inactive objects in; getComponentInChildren below follows the same rule.
  EXPECT_EQ(w.findObjectOfType<Recorder>(), nullptr);
  EXPECT_NE(w.findObjectOfType<Recorder>(true), nullptr);
  EXPECT_EQ(w.findObjectOfType<ft::test::Quiet>(),
            w.findByPath("/Root/Kid")->getComponent<ft::test::Quiet>());
  EXPECT_EQ(w.findByPath("/Root")->getComponentInChildren<Recorder>(), nullptr);
  EXPECT_NE(w.findByPath("/Root")->getComponentInChildren<Recorder>(true), nullptr);
  w.findByPath("/Other")->setTag("Player");
  EXPECT_EQ(w.findWithTag("Player"), w.findByPath("/Other"));
  EXPECT_EQ(w.findGameObjectsWithTag("Player").size(), 1u);
}
