// 250 agents walking a 200 m town with houses between them, each sent on to a new random
// destination when it arrives: the cost of one frame of navigation (crowd step, avoidance, pose
// write-back), with and without agents avoiding each other.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/log.h"
#include "platform/navigation.h"
#include "platform/world.h"

namespace {

constexpr int kAgents = 250;

void surface(ft::World& w, glm::vec3 p, glm::vec3 scale) {
  auto& o = w.createObject("S");
  o.transform().setPosition(p);
  o.transform().setLocalScale(scale);
  o.addComponent<ft::NavMeshSurface>();
}

struct Town {
  ft::World w;
  std::vector<ft::NavMeshAgent*> agents;
  std::mt19937 rng{1234};

  glm::vec3 somewhere() {
    std::uniform_real_distribution<float> d(-90.0f, 90.0f);
    for (;;) {
      glm::vec3 p{d(rng), 0, d(rng)};
      if (auto hit = ft::NavMesh::samplePosition(p, 0.5f)) return *hit;
    }
  }

  explicit Town(bool avoid) {
    ft::log::setQuiet(true);
    surface(w, {0, -0.5f, 0}, {200, 1, 200});
    for (int x = -80; x <= 80; x += 32)
      for (int z = -80; z <= 80; z += 32) surface(w, {float(x), 2.5f, float(z)}, {10, 5, 12});
    ft::NavMesh::build();
    for (int i = 0; i < kAgents; ++i) {
      auto& o = w.createObject("Citizen");
      o.transform().setPosition(somewhere());
      auto& a = o.addComponent<ft::NavMeshAgent>();
      a.avoidOthers = avoid;
      a.speed = 2.0f;
      agents.push_back(&a);
    }
    w.frame(1.0 / 60);
    for (auto* a : agents) a->setDestination(somewhere());
    // Spread out before measuring.
    for (int i = 0; i < 120; ++i) step();
  }

  void step() {
    w.frame(1.0 / 60);
    for (auto* a : agents)
      if (a->arrived()) a->setDestination(somewhere());
  }
};

}  // namespace

static void NavAgents250(benchmark::State& state) {
  Town town(state.range(0) != 0);
  for (auto _ : state) town.step();
  state.SetItemsProcessed(state.iterations() * kAgents);
  int moving = 0;
  for (auto* a : town.agents) moving += a->hasPath();
  state.counters["walking"] = moving;
}
BENCHMARK(NavAgents250)->ArgName("avoidOthers")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
