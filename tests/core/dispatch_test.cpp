// The per-frame hook lists (order across types, changes during a pass), the phases of the frame
// and the component pools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/reflect.h"
#include "platform/world.h"

using namespace ft;

namespace {

constexpr double kFrame = 1.0 / 64.0;  // exact in float: one fixed step a frame when it is the step

std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}
std::vector<std::string> take() {
  auto j = journal();
  journal().clear();
  return j;
}

// Two types with the same hooks, so that the hook lists hold runs of each.
class Tick : public Component {
 public:
  std::function<void()> onUpdate;
  void update() override {
    journal().push_back(name());
    if (onUpdate) onUpdate();
  }
  void fixedUpdate() override { journal().push_back(name() + ".fixed"); }
  void lateUpdate() override { journal().push_back(name() + ".late"); }
};
class Tock : public Component {
 public:
  std::function<void()> onUpdate;
  void update() override {
    journal().push_back(name());
    if (onUpdate) onUpdate();
  }
  void lateUpdate() override { journal().push_back(name() + ".late"); }
};

template <class T>
T& make(World& w, const char* name) {
  return w.createObject(name).addComponent<T>();
}

}  // namespace

FT_COMPONENT(Tick) {}
FT_COMPONENT(Tock) {}

TEST(HookLists, EveryListRunsInTheOrderComponentsJoinedWhateverTheirTypes) {
  journal().clear();
  World w;
  make<Tick>(w, "A");
  Tick& b = make<Tick>(w, "B");
  make<Tock>(w, "C");
  make<Tick>(w, "D");
  w.time().fixedDeltaTime = float(kFrame);
  w.frame(kFrame);
  EXPECT_EQ(take(), (std::vector<std::string>{"A.fixed", "B.fixed", "D.fixed", "A", "B", "C", "D", "A.late",
                                              "B.late", "C.late", "D.late"}));
  // Switched off and on again, B joins at the end: the runs of one type are cut and joined anew.
  b.setEnabled(false);
  b.setEnabled(true);
  w.time().timeScale = 0;
  w.frame(kFrame);
  EXPECT_EQ(take(), (std::vector<std::string>{"A", "C", "D", "B", "A.late", "C.late", "D.late", "B.late"}));
}

TEST(HookLists, ChangesDuringAPassTakeEffectAsTheLifecycleRulesSay) {
  // A's update changes B (same type, same run as A) or C (another type); D is the last one.
  struct Case {
    const char* what;
    std::function<void(World&, Tick& b, Tock& c)> change;
    std::vector<std::string> thisFrame, nextFrame;
  };
  const std::vector<Case> cases = {
      {"a disabled neighbour of the same type is skipped",
       [](World&, Tick& b, Tock&) { b.setEnabled(false); },
       {"A", "C", "D"},
       {"A", "C", "D"}},
      {"a disabled component of another type is skipped",
       [](World&, Tick&, Tock& c) { c.setEnabled(false); },
       {"A", "B", "D"},
       {"A", "B", "D"}},
      {"switched off and on in the pass: not again in it, then at the end",
       [](World&, Tick& b, Tock&) {
         b.setEnabled(false);
         b.setEnabled(true);
       },
       {"A", "C", "D"},
       {"A", "C", "D", "B"}},
      {"a destroyed component runs until the flush",
       [](World& w, Tick& b, Tock&) { w.destroy(b); },
       {"A", "B", "C", "D"},
       {"A", "C", "D"}},
      {"an added component joins after the pass and updates from the next frame",
       [](World& w, Tick&, Tock&) { make<Tock>(w, "E"); },
       {"A", "B", "C", "D"},
       {"A", "B", "C", "D", "E"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    journal().clear();
    World w;
    w.time().fixedDeltaTime = 1.0f;  // no fixed steps in these frames
    Tick& a = make<Tick>(w, "A");
    Tick& b = make<Tick>(w, "B");
    Tock& c = make<Tock>(w, "C");
    make<Tick>(w, "D");
    w.frame(kFrame);
    journal().clear();
    a.onUpdate = [&] {
      k.change(w, b, c);
      a.onUpdate = nullptr;
    };
    auto updates = [] {
      std::vector<std::string> out;
      for (auto& s : take())
        if (s.find('.') == std::string::npos) out.push_back(s);
      return out;
    };
    w.frame(kFrame);
    EXPECT_EQ(updates(), k.thisFrame);
    w.frame(kFrame);
    EXPECT_EQ(updates(), k.nextFrame);
  }
}

namespace {

std::string at(const char* hook, FramePhase p) {
  return std::string(hook) + "@" + std::to_string(int(p));
}

// Notes the frame phase in which each of its hooks runs.
class PhaseProbe : public Component {
 public:
  void note(const char* hook) { journal().push_back(at(hook, world().phase())); }
  void awake() override { note("awake"); }
  void start() override { note("start"); }
  void fixedUpdate() override { note("fixedUpdate"); }
  void update() override { note("update"); }
  void lateUpdate() override { note("lateUpdate"); }
  void onDestroy() override { note("onDestroy"); }
};

class PhaseSystem : public System {
 public:
  void beginFrame(World& w) override { journal().push_back(at("beginFrame", w.phase())); }
  void fixedStep(World& w, float) override { journal().push_back(at("fixedStep", w.phase())); }
  void lateFrame(World& w) override { journal().push_back(at("lateFrame", w.phase())); }
  void render(World& w) override { journal().push_back(at("render", w.phase())); }
};

Sequence noteAfterAFrame(PhaseProbe& p) {
  co_await nextFrame();
  p.note("sequence");
}

}  // namespace

FT_COMPONENT(PhaseProbe) {}

TEST(FramePhases, EachHookRunsInThePhaseOfTheFrameOrder) {
  journal().clear();
  World w;
  w.time().fixedDeltaTime = float(kFrame);
  w.addSystem(std::make_shared<PhaseSystem>());
  PhaseProbe& p = make<PhaseProbe>(w, "P");
  EXPECT_EQ(take(), (std::vector<std::string>{at("awake", FramePhase::Idle)}));
  w.frame(kFrame);
  using P = FramePhase;
  EXPECT_EQ(take(),
            (std::vector<std::string>{at("beginFrame", P::BeginFrame), at("start", P::Starts),
                                      at("fixedUpdate", P::FixedSteps), at("fixedStep", P::FixedSteps),
                                      at("update", P::Updates), at("lateUpdate", P::LateUpdates),
                                      at("lateFrame", P::LateFrame), at("render", P::Render)}));
  p.startSequence(noteAfterAFrame(p));
  w.destroy(p.gameObject());
  w.frame(kFrame);
  EXPECT_EQ(take(), (std::vector<std::string>{
                        at("beginFrame", P::BeginFrame), at("fixedUpdate", P::FixedSteps),
                        at("fixedStep", P::FixedSteps), at("update", P::Updates),
                        at("sequence", P::Sequences), at("lateUpdate", P::LateUpdates),
                        at("lateFrame", P::LateFrame), at("render", P::Render), at("onDestroy", P::Flush)}));
  EXPECT_EQ(w.phase(), P::Idle);
}

namespace {

// Two types of one size, and one whose constructor can fail.
class SameSizeA : public Component {
 public:
  int value = 0;
};
class SameSizeB : public Component {
 public:
  int value = 0;
};
class Fragile : public Component {
 public:
  static inline bool fail = false;
  Fragile() {
    if (fail) throw std::runtime_error("no");
  }
  void update() override { ++updates; }
  int updates = 0;
};

}  // namespace

FT_COMPONENT(SameSizeA) {}
FT_COMPONENT(SameSizeB) {}
FT_COMPONENT(Fragile) {}

TEST(ComponentPools, ComponentsOfATypeLieSideBySideAndFreedPlacesServeTheSameType) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the pools step aside under AddressSanitizer";
#endif
  static bool freshPools = true;  // a repeated run finds the blocks of the first in the free lists
  if (!freshPools) GTEST_SKIP() << "the pools of these types were used before";
  freshPools = false;
  static_assert(sizeof(SameSizeA) == sizeof(SameSizeB));
  World w;
  GameObject& o = w.createObject("O");
  auto addr = [](Component& c) { return reinterpret_cast<std::uintptr_t>(&c); };
  // Made turn about with a type of the same size, the components of each type are still neighbours
  // (a few, so that no chunk ends between them).
  std::vector<Component*> as;
  for (int i = 0; i < 4; ++i) {
    as.push_back(&o.addComponent<SameSizeA>());
    o.addComponent<SameSizeB>();
  }
  const std::uintptr_t stride = addr(*as[1]) - addr(*as[0]);
  EXPECT_GE(stride, sizeof(SameSizeA));
  EXPECT_LT(stride, sizeof(SameSizeA) + 16);
  EXPECT_EQ(addr(*as[2]) - addr(*as[1]), stride);
  EXPECT_EQ(addr(*as[3]) - addr(*as[2]), stride);
  // A freed block goes back to its own type's pool.
  const std::uintptr_t freed = addr(*as[1]);
  w.destroy(*as[1]);
  w.frame(kFrame);
  EXPECT_NE(addr(o.addComponent<SameSizeB>()), freed);
  EXPECT_EQ(addr(o.addComponent<SameSizeA>()), freed);
}

TEST(ComponentPools, AConstructorThatThrowsLeavesTheObjectAndThePoolSound) {
  World w;
  GameObject& o = w.createObject("O");
  Fragile::fail = true;
  EXPECT_THROW(o.addComponent<Fragile>(), std::runtime_error);
  Fragile::fail = false;
  EXPECT_EQ(o.components().size(), 1u);  // the transform alone
  Fragile& a = o.addComponent<Fragile>();
  Fragile& b = w.createObject("P").addComponent<Fragile>();
  EXPECT_NE(&a, &b);
  w.frame(kFrame);
  EXPECT_EQ(a.updates, 1);
  EXPECT_EQ(b.updates, 1);
}
