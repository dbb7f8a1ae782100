// The per-frame cost of the guidance and follow pieces of a busy open-world level: walkers steered
// by the joystick, each with its chase camera keeping its line of sight over a wall, its direction
// arrow and its distance read-out.
#include <benchmark/benchmark.h>

#include <string>

#include "game/action/Character_Controller.h"
#include "game/player/directionArrowMod.h"
#include "game/player/distanceNavBar.h"
#include "game/utils/VehicleCamera.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace {

void buildLevel(ft::World& w, int walkers) {
  ft::installPhysics(w);
  auto& ground = w.createObject("Ground");
  ground.transform().setPosition({0, -0.5f, 0});
  ground.addComponent<ft::BoxCollider>().size = {2000, 1, 2000};
  auto& goal = w.createObject("Goal");
  goal.transform().setPosition({0, 0, 500});
  for (int i = 0; i < walkers; ++i) {
    const float x = float(i % 20) * 8.0f, z = float(i / 20) * 8.0f;
    auto& walker = w.createObject("Walker" + std::to_string(i));
    walker.transform().setPosition({x, 1.05f, z});
    walker.addComponent<ft::CharacterController>().radius = 0.4f;
    walker.addComponent<game::Character_Controller>().flashSpeed = false;
    auto& arrow = w.createObject("Arrow", &walker.transform());
    arrow.transform().setLocalPosition({0, 2.5f, 0});
    auto& wall = w.createObject("Wall");
    wall.setLayer(8);
    wall.transform().setPosition({x, 2, z - 4});
    wall.addComponent<ft::BoxCollider>().size = {3, 4, 0.2f};

    auto& cam = w.createObject("Cam").addComponent<game::VehicleCamera>();
    cam.target = &walker.transform();
    cam.lineOfSightMask = 1u << 8;
    auto& aids = w.createObject("Aids");
    auto& nav = aids.addComponent<game::distanceNavBar>();
    nav.myTransform = &walker.transform();
    nav.destination = &goal.transform();
    nav.text_ = &w.createObject("Text", &aids.transform()).addComponent<ft::Text>();
    auto& dir = aids.addComponent<game::directionArrowMod>();
    dir.toLock = &arrow;
    dir.enableDirectionNavigation(&goal.transform());
  }
}

}  // namespace

// A whole frame (physics step included) of a level with N guided walkers walking diagonally.
static void FrameOfGuidedWalkers(benchmark::State& state) {
  ft::World w;
  const int n = static_cast<int>(state.range(0));
  buildLevel(w, n);
  ft::Controls::setAxis("Vertical", 1);
  ft::Controls::setAxis("Horizontal", 0.5f);
  for (int i = 0; i < 10; ++i) w.frame(1.0 / 60.0);
  for (auto _ : state) w.frame(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(FrameOfGuidedWalkers)->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);
