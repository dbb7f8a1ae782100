// Per-frame dispatch of 10,000 components with an update hook, against a raw loop of virtual calls
// over the same number of objects in the same binary.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/reflect.h"
#include "platform/world.h"

namespace {

constexpr int kCount = 10000;

// The same work in both loops: one add to a member.
class Spinner : public ft::Component {
 public:
  int turns = 0;
  void update() override { benchmark::DoNotOptimize(++turns); }
};

struct RawBase {
  virtual ~RawBase() = default;
  virtual void update() = 0;
};
struct RawSpinner : RawBase {
  int turns = 0;
  void update() override { benchmark::DoNotOptimize(++turns); }
};

// A component without per-frame hooks: it must cost nothing per frame.
class Idle : public ft::Component {};

}  // namespace

FT_COMPONENT(Spinner) {}
FT_COMPONENT(Idle) {}

static void RawVirtualLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<RawBase>> objects;
  for (int i = 0; i < kCount; ++i) objects.push_back(std::make_unique<RawSpinner>());
  std::vector<RawBase*> list;
  for (auto& o : objects) list.push_back(o.get());
  for (auto _ : state)
    for (RawBase* o : list) o->update();
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(RawVirtualLoop);

// A raw loop of virtual calls over the very components the engine dispatches to: the difference to
// EngineUpdatePass is the engine's own dispatch cost, free of memory-layout effects.
static void RawLoopOverComponents(benchmark::State& state) {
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
BENCHMARK(RawLoopOverComponents);

// The world's update pass alone, over 10,000 components on 10,000 objects.
static void EngineUpdatePass(benchmark::State& state) {
  ft::World w;
  for (int i = 0; i < kCount; ++i) {
    auto& o = w.createObject("o");
    o.addComponent<Spinner>();
    o.addComponent<Idle>();
  }
  w.frame(1.0 / 60);       // everything starts
  w.time().timeScale = 0;  // no fixed steps: the frame is the update pass plus the fixed costs
  for (auto _ : state) w.frame(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(EngineUpdatePass);

// An empty world's frame: the fixed cost that the pass above includes.
static void EngineEmptyFrame(benchmark::State& state) {
  ft::World w;
  w.time().timeScale = 0;
  for (auto _ : state) w.frame(1.0 / 60);
}
BENCHMARK(EngineEmptyFrame);
