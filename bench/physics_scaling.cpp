// How the physics costs grow with the number of things in the world: a fixed step, a query after
// a move, and a frame of walkers (character capsules moved every frame). Each runs over n and
// fits the growth (Google Benchmark's BigO line): a step and a frame of walkers should be O(N),
// a query O(1) to O(lg N) whatever else the world holds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace {

// Walks a circle of its own, as a townsperson on an errand would.
class BenchWalker final : public ft::Component {
 public:
  float phase = 0;
  void update() override {
    phase += ft::Time::deltaTime() * 0.5f;
    auto* cc = getComponent<ft::CharacterController>();
    cc->simpleMove(glm::vec3(std::cos(phase), 0, std::sin(phase)) * 1.5f);
  }
};

// A town of n houses (static boxes) in a grid, on a large ground.
void town(ft::World& w, int houses) {
  ft::log::setQuiet(true);
  ft::installPhysics(w);
  auto& ground = w.createObject("Ground");
  ground.transform().setPosition({0, -0.5f, 0});
  ground.addComponent<ft::BoxCollider>().size = {2000, 1, 2000};
  const int side = int(std::ceil(std::sqrt(double(std::max(1, houses)))));
  for (int i = 0; i < houses; ++i) {
    auto& h = w.createObject("House");
    h.transform().setPosition({float(i % side) * 12.0f, 1.5f, float(i / side) * 12.0f});
    h.addComponent<ft::BoxCollider>().size = {4, 3, 4};
  }
}

// n crates asleep on the ground beside n houses: a resting body should cost next to nothing.
void Step(benchmark::State& state) {
  const int n = int(state.range(0));
  ft::World w;
  town(w, n);
  const int side = int(std::ceil(std::sqrt(double(n))));
  for (int i = 0; i < n; ++i) {
    auto& c = w.createObject("Crate");
    c.transform().setPosition({float(i % side) * 12.0f + 6.0f, 0.5f, float(i / side) * 12.0f + 6.0f});
    c.addComponent<ft::BoxCollider>();
    c.addComponent<ft::Rigidbody>().mass = 20;
  }
  for (int i = 0; i < 200; ++i) w.frame(w.time().fixedDeltaTime);  // at rest (asleep) before timing
  for (auto _ : state) w.frame(w.time().fixedDeltaTime);           // one fixed step a frame
  state.SetComplexityN(n);
}

// n static boxes at one spot (props placed on top of each other, a stack of fences) or spread out,
// and a crate falling beside them. Two static colliders never touch, so a pile should cost what the
// spread boxes cost: the first step (which enters them all into the broadphase) and later steps
// both O(N), not N squared. Arguments: n, piled (1) or spread (0).
void StaticBoxes(ft::World& w, int n, bool piled) {
  town(w, 0);
  const int side = int(std::ceil(std::sqrt(double(n))));
  for (int i = 0; i < n; ++i) {
    auto& b = w.createObject("Prop");
    b.transform().setPosition(piled ? glm::vec3(0, 0.5f, 0)
                                    : glm::vec3(float(i % side) * 3.0f, 0.5f, float(i / side) * 3.0f));
    b.addComponent<ft::BoxCollider>();
  }
  auto& c = w.createObject("Crate");
  c.transform().setPosition({-20, 5, -20});
  c.addComponent<ft::BoxCollider>();
  c.addComponent<ft::Rigidbody>().mass = 20;
}

void StaticFirstStep(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<ft::World>();
    StaticBoxes(*w, n, state.range(1) != 0);
    state.ResumeTiming();
    w->frame(w->time().fixedDeltaTime);
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

void StaticSteps(benchmark::State& state) {
  const int n = int(state.range(0));
  ft::World w;
  StaticBoxes(w, n, state.range(1) != 0);
  for (int i = 0; i < 5; ++i) w.frame(w.time().fixedDeltaTime);
  for (auto _ : state) w.frame(w.time().fixedDeltaTime);
  state.SetComplexityN(n);
}

// A ray after something moved: the query must not look at every collider to catch up.
void Query(benchmark::State& state) {
  const int n = int(state.range(0));
  ft::World w;
  town(w, n);
  auto& door = w.createObject("Door");
  door.addComponent<ft::BoxCollider>().size = {1, 2, 0.1f};
  w.frame(w.time().fixedDeltaTime);
  float x = 0;
  for (auto _ : state) {
    x = x > 10 ? 0 : x + 0.01f;
    door.transform().setPosition({x, 1, -5});
    benchmark::DoNotOptimize(ft::Physics::raycast({x, 1, -10}, {0, 0, 1}, 20.0f));
  }
  state.SetComplexityN(n);
}

// A frame of n walkers among n houses: each moves its capsule (sweeps against the town) every frame.
void Walkers(benchmark::State& state) {
  const int n = int(state.range(0));
  ft::World w;
  town(w, n);
  const int side = int(std::ceil(std::sqrt(double(n))));
  for (int i = 0; i < n; ++i) {
    auto& o = w.createObject("Walker");
    o.transform().setPosition({float(i % side) * 12.0f + 6.0f, 1.0f, float(i / side) * 12.0f + 6.0f});
    auto& cc = o.addComponent<ft::CharacterController>();
    cc.height = 1.8f;
    cc.radius = 0.3f;
    o.addComponent<BenchWalker>().phase = float(i);
  }
  for (int i = 0; i < 30; ++i) w.frame(1.0 / 60.0);
  for (auto _ : state) w.frame(1.0 / 60.0);
  state.SetComplexityN(n);
}

}  // namespace

FT_COMPONENT(BenchWalker) {}

BENCHMARK(Step)->RangeMultiplier(2)->Range(50, 800)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(StaticFirstStep)
    ->ArgsProduct({{1000, 4000, 16000}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StaticSteps)->ArgsProduct({{1000, 4000, 16000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(Query)->RangeMultiplier(2)->Range(50, 800)->Complexity()->Unit(benchmark::kMicrosecond);
BENCHMARK(Walkers)
    ->RangeMultiplier(2)
    ->Range(25, 400)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
