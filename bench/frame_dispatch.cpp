// Per-frame dispatch of 10,000 components with an update hook, against loops that do the same work
// without the engine, in the same binary. Every loop does one add to a member per object.
//
//   InlinedLoop                 objects of one type known to the compiler, the hook called directly
//                               and inlined: no call at all, the floor of any dispatch
//   VirtualCallLoop             a plain loop of virtual calls over contiguous objects: one indirect
//                               call each (checked in the disassembly: `call *`)
//   VirtualCallOverComponents   the same virtual-call loop over the engine's own components
//   EngineUpdatePass            the world's update pass over those components, one frame a time
//   EngineUpdatePassMixedTypes  the same with two component types taking turns in the list, so that
//                               every run of one type is a single component (the worst case)
//   EngineEmptyFrame            the fixed cost of a frame that the passes above include
//
// bench/dispatch_vs_peer.py runs this beside the peer engine and prints the ratios.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/reflect.h"
#include "platform/world.h"

namespace {

constexpr int kCount = 10000;

class Spinner : public ft::Component {
 public:
  int turns = 0;
  void update() override { benchmark::DoNotOptimize(++turns); }
};

class OtherSpinner : public ft::Component {
 public:
  int turns = 0;
  void update() override { benchmark::DoNotOptimize(turns += 2); }
};

// A component without per-frame hooks: it must cost nothing per frame.
class Idle : public ft::Component {};

// The baselines' objects. Two overriders, so that the compiler cannot guess the target of a call
// through the base and turn the virtual-call loop into an inlined one.
struct RawBase {
  virtual ~RawBase() = default;
  virtual void update() = 0;
};
struct RawSpinner final : RawBase {
  int turns = 0;
  void update() override { benchmark::DoNotOptimize(++turns); }
};
struct RawOther final : RawBase {
  int turns = 0;
  void update() override { benchmark::DoNotOptimize(turns += 2); }
};

}  // namespace

FT_COMPONENT(Spinner) {}
FT_COMPONENT(OtherSpinner) {}
FT_COMPONENT(Idle) {}

static void InlinedLoop(benchmark::State& state) {
  std::vector<RawSpinner> objects(kCount);
  for (auto _ : state)
    for (RawSpinner& o : objects) o.update();  // the type is final: a direct, inlined call
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(InlinedLoop);

static void VirtualCallLoop(benchmark::State& state) {
  std::vector<RawSpinner> objects(kCount);
  std::vector<RawOther> others(1);
  std::vector<RawBase*> list;
  for (auto& o : objects) list.push_back(&o);
  benchmark::DoNotOptimize(others.data());
  for (auto _ : state)
    for (RawBase* o : list) o->update();
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(VirtualCallLoop);

static void VirtualCallOverComponents(benchmark::State& state) {
  ft::World w;
  std::vector<ft::Component*> list;
  for (int i = 0; i < kCount; ++i) {
    auto& o = w.createObject("o");
    list.push_back(&o.addComponent<Spinner>());
    o.addComponent<Idle>();
  }
  for (auto _ : state)
    for (ft::Component* c : list) c->update();
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(VirtualCallOverComponents);

// `types` component types take turns on the objects; every object also holds an Idle component.
static void runPass(benchmark::State& state, int types) {
  ft::World w;
  for (int i = 0; i < kCount; ++i) {
    auto& o = w.createObject("o");
    if (types == 1 || i % 2 == 0)
      o.addComponent<Spinner>();
    else
      o.addComponent<OtherSpinner>();
    o.addComponent<Idle>();
  }
  w.frame(1.0 / 60);       // everything starts
  w.time().timeScale = 0;  // no fixed steps: the frame is the update pass plus the fixed costs
  for (auto _ : state) w.frame(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * kCount);
}

static void EngineUpdatePass(benchmark::State& state) {
  runPass(state, 1);
}
BENCHMARK(EngineUpdatePass);

static void EngineUpdatePassMixedTypes(benchmark::State& state) {
  runPass(state, 2);
}
BENCHMARK(EngineUpdatePassMixedTypes);

static void EngineEmptyFrame(benchmark::State& state) {
  ft::World w;
  w.time().timeScale = 0;
  for (auto _ : state) w.frame(1.0 / 60);
}
BENCHMARK(EngineEmptyFrame);
