// One fixed step of a busy town: 100 cars driving and 500 loose bodies (crates and balls, some
// falling, most at rest), with the car controllers' fixed updates and the contact reports.
#include <benchmark/benchmark.h>

#include "platform/physics.h"
#include "platform/vehicles.h"
#include "platform/world.h"

namespace {

struct Town {
  ft::World world;
  std::vector<ft::CarController*> cars;

  Town(int carCount, int bodyCount) {
    ft::installPhysics(world);
    auto& road = world.createObject("Road");
    road.transform().setPosition({0, -0.5f, 0});
    road.addComponent<ft::BoxCollider>().size = {2000, 1, 2000};
    for (int i = 0; i < carCount; ++i) {
      auto& o = world.createObject("Car");
      o.transform().setPosition({float(i % 10) * 12.0f - 60.0f, 1.2f, float(i / 10) * 25.0f - 120.0f});
      o.addComponent<ft::BoxCollider>().size = {1.8f, 1.1f, 4.2f};
      auto& rb = o.addComponent<ft::Rigidbody>();
      // A car's tuning: light and grippy, low in its springs.
      rb.mass = 1200;
      rb.centerOfMass = {0, -0.45f, 0};
      rb.angularDrag = 0.5f;
      auto& car = o.addComponent<ft::CarController>();
      car.engineTorque = 2600;
      car.brakeTorque = 2500;
      car.wheelRadius = 0.36f;
      car.suspensionRestLength = 0.3f;
      car.suspensionStiffness = 35;
      car.frictionSlip = 2.4f;
      car.rollInfluence = 0.06f;
      car.highSpeedSteerAngle = 9;
      car.reverseSpeed = 30;
      car.setDriverInput(0.6f, (i % 3 - 1) * 0.3f, 0);
      cars.push_back(&car);
    }
    for (int i = 0; i < bodyCount; ++i) {
      auto& o = world.createObject("Crate");
      o.transform().setPosition(
          {float(i % 25) * 3.0f + 100.0f, 0.5f + float(i / 250) * 4.0f, float(i / 25 % 10) * 3.0f});
      if (i % 2)
        o.addComponent<ft::BoxCollider>().size = glm::vec3(1.0f);
      else
        o.addComponent<ft::SphereCollider>().radius = 0.5f;
      o.addComponent<ft::Rigidbody>().mass = 20;
    }
    for (int i = 0; i < 30; ++i) world.frame(world.time().fixedDeltaTime);  // settle
  }
};

void FixedStep(benchmark::State& state) {
  Town town(int(state.range(0)), int(state.range(1)));
  const double step = town.world.time().fixedDeltaTime;
  for (auto _ : state) town.world.frame(step);  // exactly one fixed step per frame
  state.counters["bodies"] = double(state.range(0) + state.range(1));
}

}  // namespace

BENCHMARK(FixedStep)->Args({100, 500})->Args({0, 500})->Args({100, 0})->Unit(benchmark::kMillisecond);
