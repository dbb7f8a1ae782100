// 10,000 tweens advancing each frame (endless ping-pong moves, as pulsing buttons and bobbing
// markers use), the cost of starting and finishing them, and the animators of a crowd of walkers.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/animation.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace {

constexpr int kCount = 10000;

}  // namespace

// The tween system's per-frame advance over 10,000 running tweens.
static void AdvanceTenThousandTweens(benchmark::State& state) {
  ft::World w;
  for (int i = 0; i < kCount; ++i) {
    auto& o = w.createObject("Pulse");
    ft::Tween::moveLocal(o, {0, 1, 0}, 0.5f + 0.001f * float(i % 100))
        .setEase(ft::Ease::EaseInOutSine)
        .setLoop(ft::LoopKind::PingPong);
  }
  auto& sys = ft::TweenSystem::of(w);
  for (auto _ : state) sys.advance(1.0 / 60.0, 1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * kCount);
  state.counters["running"] = double(sys.runningCount());
}
BENCHMARK(AdvanceTenThousandTweens)->Unit(benchmark::kMicrosecond);

// A whole frame of a world whose only work is 10,000 tweens.
static void FrameWithTenThousandTweens(benchmark::State& state) {
  ft::World w;
  for (int i = 0; i < kCount; ++i) {
    auto& o = w.createObject("Prop");
    ft::Tween::rotateBy(o, {0, 360, 0}, 2.0f).setLoop(ft::LoopKind::Loop);
  }
  for (auto _ : state) w.frame(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(FrameWithTenThousandTweens)->Unit(benchmark::kMicrosecond);

// Starting 10,000 short tweens on one channel each and running them to their end.
static void StartAndFinishTenThousandTweens(benchmark::State& state) {
  ft::World w;
  std::vector<ft::GameObject*> objects;
  for (int i = 0; i < kCount; ++i) objects.push_back(&w.createObject("Coin"));
  auto& sys = ft::TweenSystem::of(w);
  int done = 0;
  for (auto _ : state) {
    for (auto* o : objects) ft::Tween::scale(*o, {2, 2, 2}, 0.01f).onComplete([&done] { ++done; });
    sys.advance(0.02, 0.02);
  }
  benchmark::DoNotOptimize(done);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(StartAndFinishTenThousandTweens)->Unit(benchmark::kMicrosecond);

// 1,000 graybox walkers running, each animator posing six named children a frame.
static void CrowdOfAnimatedWalkers(benchmark::State& state) {
  ft::World w;
  ft::AnimatorController c;
  c.parameters.push_back({"Speed", ft::AnimatorParameterType::Float, 1});
  ft::AnimatorLayer base;
  base.name = "Base";
  ft::AnimatorState idle, run;
  idle.name = "idle";
  run.name = "run";
  run.length = 0.8f;
  run.speedParameter = "Speed";
  base.states = {idle, run};
  ft::AnimatorTransition go;
  go.from = "idle";
  go.to = "run";
  go.conditions.push_back({"Speed", ft::AnimatorConditionMode::Greater, 0.1f});
  base.transitions.push_back(go);
  c.layers.push_back(base);
  std::vector<ft::Animator*> crowd;
  for (int i = 0; i < 1000; ++i) {
    auto& o = w.createObject("Citizen");
    auto& body = w.createObject("Body", &o.transform());
    for (const char* part : {"Head", "LeftArm", "RightArm", "LeftLeg", "RightLeg"})
      w.createObject(part, &body.transform());
    auto& a = o.addComponent<ft::Animator>();
    a.setController(c);
    crowd.push_back(&a);
  }
  for (auto _ : state) w.frame(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * 1000);
  state.counters["running"] = double(crowd.front()->isInState(0, "run"));
}
BENCHMARK(CrowdOfAnimatedWalkers)->Unit(benchmark::kMicrosecond);
