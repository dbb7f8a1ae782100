// Timed sequences: the cost of starting one that waits a frame and resuming it to its end, and of
// resuming many waiting sequences each frame; delayed calls for comparison.
#include <benchmark/benchmark.h>

#include "platform/reflect.h"
#include "platform/world.h"

namespace {

class Host : public ft::Component {
 public:
  int done = 0;
  void ping() { ++done; }
};

ft::Sequence oneFrame(int& done) {
  co_await ft::nextFrame();
  ++done;
}

ft::Sequence forever(int& ticks) {
  for (;;) {
    co_await ft::nextFrame();
    ++ticks;
  }
}

}  // namespace

FT_COMPONENT(Host) {
  t.method("ping", &Host::ping);
}

// Schedule and fire: 1,000 sequences started, then one frame resumes and ends them all.
static void ScheduleAndFire(benchmark::State& state) {
  ft::World w;
  auto& h = w.createObject("host").addComponent<Host>();
  w.frame(1.0 / 60);
  w.time().timeScale = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) h.startSequence(oneFrame(h.done));
    w.frame(1.0 / 60);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(ScheduleAndFire);

// 10,000 live sequences resumed every frame.
static void ResumeTenThousand(benchmark::State& state) {
  ft::World w;
  auto& h = w.createObject("host").addComponent<Host>();
  int ticks = 0;
  for (int i = 0; i < 10000; ++i) h.startSequence(forever(ticks));
  w.time().timeScale = 0;
  for (auto _ : state) w.frame(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(ResumeTenThousand);

// 1,000 delayed calls by name asked for and fired.
static void DelayedCallsFire(benchmark::State& state) {
  ft::World w;
  auto& h = w.createObject("host").addComponent<Host>();
  w.frame(1.0 / 60);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) h.invoke("ping", 0.0f);
    w.frame(1.0 / 60);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(DelayedCallsFire);
