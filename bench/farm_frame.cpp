// The busiest frame of the farm: the big field of level 13 (110 tiles) worked by the rotavator,
// lowered, behind the tractor driving across it at full throttle through the real physics. One
// iteration is one whole headless frame of 1/60 s (no drawing), split into its parts, each reported
// in milliseconds and as its share of a 16.7 ms frame:
//   physics_ms / physics_budget  the physics step (bodies, the tractor's wheels, the tool's contacts
//                                with the tiles)
//   logic_ms / logic_budget      the rest: the game's components (the field's tiles changing stage),
//                                sequences, UI, animation, tweens and audio
//   budget                       the whole frame
//
//   build/release/bench/bench_farm_frame
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "app/HeadlessDevice.h"
#include "engine/audio/recording_backend.h"
#include "engine/harness/ScriptRunner.h"
#include "engine/store/MemoryStore.h"
#include "frame_probes.h"
#include "game/missions/FarmingGameController.h"
#include "game/missions/fieldTrigger.h"
#include "pack_world.h"
#include "platform/analytics.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/navigation.h"
#include "platform/pack.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace {

// Into the tractor, into the hitching area, the rotavator attached and lowered, and on to the field.
constexpr const char* kSetUp = R"(
frames 2
pref "CURRENTLEVEL1" 13
load 3
seconds 5.5
tap /Canvas/Objective/Box/Confirm
seconds 1
axis Vertical 1
seconds 6
axis Vertical 0
frames 2
axis Vertical 0.6
axis Horizontal 1
frames 78
axis Horizontal 0
seconds 1
axis Vertical 0
button Brake down
seconds 1
button Brake up
expect active /Canvas/FarmButtons/Attach true
button action1 tap
frames 2
set /Vehicles/Tractor/Tools/Rotavator@fieldTrigger totalPieces 1000000000
button action2 tap
axis Vertical 1
seconds 2
print /Vehicles/Tractor position
print static FarmingGameController.State_Tool_Play
print /Vehicles/Tractor/Tools/Rotavator activeSelf
)";

struct Farm {
  std::unique_ptr<ft::World> world;
  ft::Transform* tractor = nullptr;
  ft::Transform* field = nullptr;
  game::fieldTrigger* tool = nullptr;
  ftbench::Span physics;

  Farm() {
    world = ftbench::packWorld("farm", kSetUp, "farm_frame set-up");
    ft::World& w = *world;
    tractor = &w.findByPath("/Vehicles/Tractor")->transform();
    field = &w.findByPath("/Levels/Level13/Field")->transform();
    tool = w.findByPath("/Vehicles/Tractor/Tools/Rotavator")->getComponent<game::fieldTrigger>();
    if (!game::FarmingGameController::State_Tool_Play) throw std::runtime_error("the tool is not lowered");
    ftbench::measure(w, physics, ftbench::Probe::FixedStep, ft::SystemOrder::Physics);
  }

  // Back to the start of the field with every tile to do again.
  void restart() {
    auto* body = tractor->gameObject().getComponent<ft::Rigidbody>();
    body->movePosition({28.0f, tractor->position().y, -5.5f});
    for (std::size_t i = 0; i < field->childCount(); ++i) field->child(i)->gameObject().setName("tile0");
    world->frame(1.0 / 60.0);
  }
};

}  // namespace

static void BusiestFarmFrame(benchmark::State& state) {
  Farm farm;
  farm.restart();
  int worked = 0;
  double seconds = 0, physics = 0;
  for (auto _ : state) {
    farm.physics.seconds = 0;
    const auto t0 = std::chrono::steady_clock::now();
    farm.world->frame(1.0 / 60.0);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    physics += farm.physics.seconds;  // the restarts' frames below are not counted
    if (farm.tractor->position().x > 84.0f) {
      state.PauseTiming();
      worked += farm.tool->currentPieces;
      farm.tool->currentPieces = 0;
      farm.restart();
      state.ResumeTiming();
    }
  }
  worked += farm.tool->currentPieces;
  constexpr double kFrame = 1.0 / 60.0;
  const double n = static_cast<double>(state.iterations());
  state.counters["tiles_worked"] = worked;
  state.counters["physics_ms"] = physics / n * 1e3;
  state.counters["logic_ms"] = (seconds - physics) / n * 1e3;
  state.counters["physics_budget"] = physics / n / kFrame;
  state.counters["logic_budget"] = (seconds - physics) / n / kFrame;
  state.counters["budget"] = seconds / n / kFrame;
}
BENCHMARK(BusiestFarmFrame)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
