// A busy frame of the city: taxi level 1 with the taxi driven round on the avenue through the real
// physics, 30 traffic cars on their paths (waiting for what stands in their lanes) and a crowd of
// pedestrians walking their loops on the navigation mesh under their shared ticker. One iteration
// is one whole headless frame of 1/60 s (no drawing), split into its parts, each reported in
// milliseconds and as its share of a 16.7 ms frame:
//   physics_ms / physics_budget        the physics step (bodies, the cars' wheels, contacts)
//   navigation_ms / navigation_budget  the navigation agents' crowd step
//   logic_ms / logic_budget            the rest: the game's components, sequences, UI, animation,
//                                      tweens and audio
//   budget                             the whole frame
//
// BusyCityFrame/50 is the frame the town is built for (50 pedestrians); the sweep over the number
// of pedestrians (25, 50, 100 and 200, 30 cars throughout) shows the cost growing linearly with
// them (the fitted complexity is printed as BusyCityFrame_BigO, with its RMS).
//
//   build/release/bench/bench_city_frame
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/HeadlessDevice.h"
#include "engine/audio/recording_backend.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/store/MemoryStore.h"
#include "frame_probes.h"
#include "game/city/citizenWanders.h"
#include "game/city/updateSaving.h"
#include "game/core/gameController.h"
#include "pack_world.h"
#include "platform/analytics.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/frame_order.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/navigation.h"
#include "platform/pack.h"
#include "platform/particles.h"
#include "platform/paths.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace {

constexpr int kTrafficCars = 30;

// On foot to the taxi's door, then round and round on the avenue on full left lock at half throttle
// (a circle of about 12 m on the 20 m avenue, clear of the kerbs and the pick-up). The clock is
// wound far forward so that the run does not time out however long it is measured.
constexpr const char* kSetUp = R"(
frames 2
pref "CURRENTLEVEL1" 1
load 3
seconds 8.5
tap /Canvas/Objective/Box/Confirm
walk /Characters/Farmer /TaxiFlow/Markers/Walker 30
expect active /Characters/Farmer false
expect field /Vehicles/Taxi@CarController canControl true
axis Vertical 0.5
axis Horizontal -1
seconds 1
set static timeController.time 1000000
)";

struct City {
  std::unique_ptr<ft::World> world;
  ft::Transform* taxi = nullptr;

  ftbench::Span physics, navigation;

  explicit City(int pedestrians) {
    world = ftbench::packWorld("city", kSetUp, "city_frame set-up");
    ft::World& w = *world;
    taxi = &w.findByPath("/Vehicles/Taxi")->transform();
    crowd(pedestrians);
    traffic(kTrafficCars);
    // Physics is the only system of the fixed steps; navigation moves its agents first in the
    // frame's late hook.
    ftbench::measure(w, physics, ftbench::Probe::FixedStep, ft::SystemOrder::Physics);
    ftbench::measure(w, navigation, ftbench::Probe::LateFrame, ft::SystemOrder::Navigation);
    for (int i = 0; i < 60; ++i) w.frame(1.0 / 60.0);  // everyone under way
    if (game::gameController::GamePlayOver) throw std::runtime_error("the level ended during the set-up");
    physics.seconds = navigation.seconds = 0;
  }

  // The scene's pedestrians, more copies of them spread evenly along the loops in turn (the same
  // number of people on every metre of pavement, whatever the count), or some switched off.
  void crowd(int n) {
    ft::Transform& people = world->findByPath("/Citizens/People")->transform();
    ft::Transform& loops = world->findByPath("/Citizens/Loops")->transform();
    auto* ticker = world->findByPath("/Citizens")->getComponent<game::updateSaving>();
    const int loopCount = static_cast<int>(loops.childCount());
    const int have = static_cast<int>(people.childCount());
    for (int i = have; i < n; ++i) {
      const int loop = i % loopCount;
      ft::Transform& way = *loops.child(static_cast<std::size_t>(loop));
      const int points = static_cast<int>(way.childCount());
      // The k-th person of a loop at the golden-ratio fraction k of the way round it.
      const double f = std::fmod((i / loopCount) * 0.6180339887, 1.0) * points;
      const int from = static_cast<int>(f);
      const float t = static_cast<float>(f - from);
      const glm::vec3 a = way.child(static_cast<std::size_t>(from))->position();
      const glm::vec3 b = way.child(static_cast<std::size_t>((from + 1) % points))->position();
      ft::GameObject& copy = ft::instantiate(people.child(0)->gameObject(), &people);
      copy.transform().setPosition(a + (b - a) * t);
      auto* c = copy.getComponent<game::citizenWanders>();
      c->wayNum = loop;
      c->directFromPoint = false;
      c->index = (from + 1) % points;
      c->Speed = 1.0f + 0.1f * static_cast<float>(i % 5);
      ticker->arrayCitizens.emplace_back(c);
    }
    for (int i = n; i < have; ++i) people.child(static_cast<std::size_t>(i))->gameObject().setActive(false);
  }

  // The scene's traffic, more copies of its cars on its paths in turn.
  void traffic(int n) {
    ft::Transform& cars = world->findByPath("/Traffic/Cars")->transform();
    ft::Transform& paths = world->findByPath("/Traffic/Paths")->transform();
    const int have = static_cast<int>(cars.childCount());
    for (int i = have; i < n; ++i) {
      ft::GameObject& copy = ft::instantiate(cars.child(0)->gameObject(), &cars);
      auto* mover = copy.getComponent<ft::PathMover>();
      ft::Transform* path = paths.child(static_cast<std::size_t>(i) % paths.childCount());
      mover->setPath(&path->gameObject());
      mover->setStartPoint(static_cast<int>(i / paths.childCount()) % static_cast<int>(path->childCount()));
      mover->startMoving();
    }
  }
};

}  // namespace

static void BusyCityFrame(benchmark::State& state) {
  const int pedestrians = static_cast<int>(state.range(0));
  City city(pedestrians);
  const glm::vec3 from = city.taxi->position();
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    city.world->frame(1.0 / 60.0);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  if (game::gameController::GamePlayOver) {
    const std::string why =
        "the level ended while measuring: '" + game::gameController::instance->textFail + "'";
    state.SkipWithError(why.c_str());
  }
  if (glm::distance(city.taxi->position(), from) < 1.0f && state.iterations() > 60)
    state.SkipWithError("the taxi did not move");
  constexpr double kFrame = 1.0 / 60.0;
  const double n = static_cast<double>(state.iterations());
  const double physics = city.physics.seconds / n, navigation = city.navigation.seconds / n;
  const double logic = seconds / n - physics - navigation;
  state.SetComplexityN(pedestrians);
  state.counters["pedestrians"] = pedestrians;
  state.counters["cars"] = kTrafficCars;
  state.counters["physics_ms"] = physics * 1e3;
  state.counters["navigation_ms"] = navigation * 1e3;
  state.counters["logic_ms"] = logic * 1e3;
  state.counters["physics_budget"] = physics / kFrame;
  state.counters["navigation_budget"] = navigation / kFrame;
  state.counters["logic_budget"] = logic / kFrame;
  state.counters["budget"] = seconds / n / kFrame;
}
BENCHMARK(BusyCityFrame)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0)
    ->Complexity(benchmark::oN);
