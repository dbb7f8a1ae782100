// Particle systems: emission and the play state over time, billboards in the draw list, and
// collision messages to the objects their particles hit (through the physics colliders).
#include <gtest/gtest.h>

#include <string>

#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/world.h"

using namespace ft;

namespace {

constexpr double kFrame = 1.0 / 60.0;

void frames(World& w, int n) {
  for (int i = 0; i < n; ++i) w.frame(kFrame);
}

TEST(Particles, BurstsRatesAndThePlayStateOverTime) {
  World w;
  w.loadSceneFromText(R"({"objects": [{"name": "Coins", "components": [{"type": "ParticleSystem",
    "playOnAwake": false, "looping": false, "duration": 1, "startLifetime": 0.5, "startSpeed": 2,
    "emission": {"rateOverTime": 30, "bursts": [{"time": 0, "count": 12}, {"time": 0.5, "count": 5}]}}]}]})");
  auto& ps = *w.findByPath("/Coins")->getComponent<ParticleSystem>();
  frames(w, 10);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 0u);

  ps.play();
  EXPECT_EQ(ps.particleCount(), 12u) << "the burst at 0 goes off at once";
  frames(w, 6);  // 0.1 s: 3 from the rate
  EXPECT_EQ(ps.particleCount(), 15u);
  frames(w, 24);  // 0.5 s: the first burst has died, the second went off, 15 more from the rate
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 5u + 15u);
  EXPECT_EQ(DrawList::of(w).billboards().size(), ps.particleCount()) << "one billboard per particle";

  // Frozen at time scale 0, but still drawn.
  w.time().timeScale = 0;
  frames(w, 30);
  EXPECT_EQ(ps.particleCount(), 20u);
  EXPECT_EQ(DrawList::of(w).billboards().size(), 20u);
  w.time().timeScale = 1;

  // The duration ends at 1 s; the last particles die half a second later and it stops by itself.
  frames(w, 30);
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying());
  frames(w, 31);
  EXPECT_EQ(ps.particleCount(), 0u);
  EXPECT_FALSE(ps.isPlaying());

  // stop() lets the live ones run out; stop(true) removes them; both end the play.
  ps.play();
  frames(w, 6);
  ps.stop();
  std::size_t live = ps.particleCount();
  EXPECT_GT(live, 0u);
  EXPECT_FALSE(ps.isPlaying());
  frames(w, 1);
  EXPECT_EQ(ps.particleCount(), live) << "no new ones";
  ps.play();
  ps.stop(true);
  EXPECT_EQ(ps.particleCount(), 0u);
}

// Notes every particle collision report its object gets.
class Splashes : public Component {
 public:
  std::vector<std::string> from;
  void onParticleCollision(GameObject& other) override { from.push_back(other.name()); }
};
FT_COMPONENT(Splashes) {}

struct HoseRig {
  World w;
  ParticleSystem* ps = nullptr;
  Splashes* wall = nullptr;
  Splashes* hose = nullptr;
  explicit HoseRig(const std::string& collidesWith, float lifetimeLoss = 1) {
    // A hose at the origin aiming along +Z at a wall 3 m away (layer 8); a crate off to the side.
    w.loadSceneFromText(R"({"objects": [
      {"name": "Wall", "layer": 8, "position": [0, 0, 3], "components": [
        {"type": "BoxCollider", "size": [4, 4, 0.2]}, {"type": "Splashes"}]},
      {"name": "Crate", "position": [5, 0, 0], "components": [{"type": "BoxCollider"}, {"type": "Splashes"}]},
      {"name": "Hose", "components": [{"type": "Splashes"}, {"type": "ParticleSystem", "startSpeed": 10,
        "startLifetime": 2, "shape": {"shape": "Cone", "angle": 5, "radius": 0.1},
        "emission": {"rateOverTime": 60},
        "collision": {"enabled": true, "collidesWith": )" +
                        collidesWith + R"(, "lifetimeLoss": )" + std::to_string(lifetimeLoss) + R"(}}]}]})");
    ps = w.findByPath("/Hose")->getComponent<ParticleSystem>();
    wall = w.findByPath("/Wall")->getComponent<Splashes>();
    hose = w.findByPath("/Hose")->getComponent<Splashes>();
  }
};

TEST(Particles, CollisionsReachTheHitObjectAndTheSystem) {
  HoseRig r("-1");
  frames(r.w, 30);
  ASSERT_FALSE(r.wall->from.empty()) << "the wall was hit";
  EXPECT_EQ(r.wall->from.front(), "Hose");
  EXPECT_EQ(r.hose->from.front(), "Wall");
  EXPECT_TRUE(r.w.findByPath("/Crate")->getComponent<Splashes>()->from.empty());
  // One report per frame and hit object, however many particles hit in that frame.
  EXPECT_LE(r.wall->from.size(), 30u - 15u);
  // With lifetimeLoss 1 a particle dies on impact: none gets behind the wall.
  for (const Particle& p : r.ps->particles()) EXPECT_LT(p.position.z, 3.0f);

  // The events of the frame name the wall and where it was hit.
  bool seen = false;
  for (int i = 0; i < 10 && !seen; ++i) {
    frames(r.w, 1);
    for (auto& e : r.ps->collisionEvents()) {
      seen = true;
      EXPECT_EQ(e.other.get(), &r.wall->gameObject());
      EXPECT_NEAR(e.intersection.z, 2.9f, 1e-3f);
      EXPECT_LT(e.normal.z, -0.9f);
    }
  }
  EXPECT_TRUE(seen);
}

TEST(Particles, LayersOutsideTheMaskAreNotHitAndBounceKeepsParticlesAlive) {
  {
    HoseRig r(R"(["Default"])");
    frames(r.w, 40);
    EXPECT_TRUE(r.wall->from.empty());
    bool behind = false;
    for (const Particle& p : r.ps->particles()) behind = behind || p.position.z > 3.2f;
    EXPECT_TRUE(behind) << "particles fly through a wall on another layer";
  }
  {
    HoseRig r("-1", 0);
    frames(r.w, 40);
    EXPECT_FALSE(r.wall->from.empty());
    bool back = false;
    for (const Particle& p : r.ps->particles()) {
      EXPECT_LT(p.position.z, 3.0f);
      back = back || p.velocity.z < 0;
    }
    EXPECT_TRUE(back) << "bounced particles fly back";
  }
}

}  // namespace
