// The peer physics scene, built exactly as the peer engine's copy of it (bench/peer_physics.py runs
// both): 500 unit boxes dropped in a pile 25 wide (1.5 m apart, rows 1.2 m up) on a large static
// ground box, and 100 four-wheeled raycast cars (1000 kg, box chassis 2 x 1 x 4 m, wheels of 0.4 m at
// (+-1, -0.2, +-1.5), 0.3 m of travel, stiffness 40, rear drive with 800 N a wheel, front steering) on
// a 10-wide grid 6 m x 8 m apart, all driving. 50 Hz, 600 steps from the drop: nothing settles
// before the clock starts. One iteration is the whole run; the counters say what it cost per step
// and that the cars drove and the boxes fell. Two differences the kit imposes: a wheel's travel is
// its spring's rest length (0.15 m, the peer's default rest length, under a 0.3 m limit there), and
// the kit's cars roll more freely (about 18 m/s after the 12 s against the peer's 11).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/vehicles.h"
#include "platform/world.h"

namespace {

constexpr int kSteps = 600;

struct PeerScene {
  ft::World world;
  std::vector<ft::CarController*> cars;
  std::vector<ft::Transform*> boxes;

  PeerScene(int boxCount, int carCount) {
    ft::log::setQuiet(true);
    world.time().fixedDeltaTime = 0.02f;
    ft::installPhysics(world);
    auto& ground = world.createObject("Ground");
    ground.transform().setPosition({0, -1, 0});
    ground.addComponent<ft::BoxCollider>().size = {1000, 2, 1000};
    for (int i = 0; i < boxCount; ++i) {
      auto& o = world.createObject("Box");
      o.transform().setPosition({float(i % 25) * 1.5f - 18.0f, 1.0f + float(i / 25) * 1.2f, -40.0f});
      o.addComponent<ft::BoxCollider>().size = glm::vec3(1.0f);
      auto& rb = o.addComponent<ft::Rigidbody>();
      rb.mass = 1;
      rb.friction = 1;
      boxes.push_back(&o.transform());
    }
    for (int i = 0; i < carCount; ++i) {
      auto& o = world.createObject("Car");
      o.transform().setPosition({float(i % 10) * 6.0f - 30.0f, 1.5f, float(i / 10) * 8.0f});
      o.addComponent<ft::BoxCollider>().size = {2, 1, 4};
      auto& rb = o.addComponent<ft::Rigidbody>();
      rb.mass = 1000;
      rb.friction = 1;
      auto& car = o.addComponent<ft::CarController>();
      // The peer's wheel tuning: a 0.15 m spring under each mount point, its dampers, grip and roll.
      car.suspensionRestLength = 0.15f;
      car.suspensionStiffness = 40;
      car.suspensionCompression = 0.83f;
      car.suspensionRelaxation = 0.88f;
      car.frictionSlip = 10.5f;
      car.rollInfluence = 0.1f;
      car.antiRoll = 0;
      car.downforce = 0;
      car.maxspeed = 1000;
      for (glm::vec3 mount : {glm::vec3(-1, -0.2f, 1.5f), glm::vec3(1, -0.2f, 1.5f),
                              glm::vec3(-1, -0.2f, -1.5f), glm::vec3(1, -0.2f, -1.5f)}) {
        ft::VehicleWheel w;
        w.position = mount - glm::vec3(0, car.suspensionRestLength, 0);
        w.radius = 0.4f;
        w.steer = mount.z > 0;
        w.power = mount.z < 0;
        car.wheels.push_back(w);
      }
      car.engineTorque = 800.0f * 0.4f * 2;  // 800 N at each of the two driven wheels
      car.setDriverInput(1, 0, 0);
      cars.push_back(&car);
    }
  }

  double meanSpeed() const {
    double s = 0;
    for (auto* c : cars) s += std::abs(c->speed()) / 3.6;
    return cars.empty() ? 0 : s / double(cars.size());
  }
  int boxesOnGround() const {
    int n = 0;
    for (auto* t : boxes) n += t->position().y < 0.8f;
    return n;
  }
};

void PeerPhysics(benchmark::State& state) {
  double speed = 0, onGround = 0, seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<PeerScene>(int(state.range(0)), int(state.range(1)));
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) scene->world.frame(0.02);  // one fixed step a frame
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    speed = scene->meanSpeed();
    onGround = scene->boxesOnGround();
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["us_per_step"] = seconds * 1e6 / double(kSteps * state.iterations());
  state.counters["car_mps"] = speed;
  state.counters["boxes_on_ground"] = onGround;
}

}  // namespace

BENCHMARK(PeerPhysics)
    ->ArgNames({"boxes", "cars"})
    ->Args({500, 100})
    ->Args({500, 0})
    ->Args({0, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
