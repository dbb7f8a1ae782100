// Static colliders at one spot (a pile of props, fences placed over each other): they never touch
// each other, so the resting tree stays balanced however they are placed, and bodies still meet
// them, rays still hit them, and one moved or switched off is seen at once.
#include <cmath>

#include "engine/physics/broadphase.h"
#include "engine/physics/physics_world.h"
#include "physics_fixture.h"

namespace ft::test {
namespace {

class StaticPile : public PhysicsTest {
 protected:
  SceneBroadphase& broadphase() {
    return *static_cast<SceneBroadphase*>(PhysicsWorld::of(world).dynamics().getBroadphase());
  }
};

TEST_F(StaticPile, APileAtOneSpotKeepsTheTreeShallowAndStillStopsBodies) {
  ground();
  constexpr int kPile = 2000;
  std::vector<BoxCollider*> pile;
  for (int i = 0; i < kPile; ++i) pile.push_back(&box("Prop", {0, 0.5f, 0}, glm::vec3(1)));
  // Added later, a frame at a time, as props spawn.
  seconds(0.2f);
  for (int i = 0; i < 200; ++i) {
    pile.push_back(&box("Late", {0, 0.5f, 0}, glm::vec3(1)));
    world.frame(1.0 / 60.0);
  }
  const int n = int(pile.size());
  // A tree as deep as the pile is long (Bullet's own insertion) costs the square of it.
  const int shallow = 4 * int(std::log2(n)) + 100;
  EXPECT_LT(broadphase().restingDepth(), shallow);

  Rigidbody& crate = bodyBox("Crate", {0, 4, 0});
  seconds(2);
  EXPECT_NEAR(crate.transform().position().y, 1.5f, 0.1f) << "rests on the pile";
  auto hit = Physics::raycast({0, 10, 0}, {0, -1, 0}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->gameObject().name(), "Crate");

  // The crate asleep on the pile: taking the pile away (all of it) lets it fall to the ground.
  for (BoxCollider* b : pile) b->gameObject().setActive(false);
  crate.wakeUp();
  seconds(2);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.1f);

  // A static box switched on and moved elsewhere stops a body there.
  BoxCollider& moved = *pile.front();
  moved.gameObject().setActive(true);
  seconds(0.1f);
  moved.transform().setPosition({5, 0.5f, 0});
  crate.transform().setPosition({5, 4, 0});
  crate.wakeUp();
  seconds(2);
  EXPECT_NEAR(crate.transform().position().y, 1.5f, 0.1f);
  EXPECT_NEAR(crate.transform().position().x, 5.0f, 0.1f);
  EXPECT_LT(broadphase().restingDepth(), shallow);
}

}  // namespace
}  // namespace ft::test
