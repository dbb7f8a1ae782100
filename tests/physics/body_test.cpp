// Rigid bodies: velocities, forces, freezing flags and switching between kinematic and dynamic.
#include "physics_fixture.h"

namespace ft::test {
namespace {

using Bodies = PhysicsTest;

TEST_F(Bodies, ForcesAndVelocitiesMoveABodyAsAsked) {
  struct Case {
    ForceMode mode;
    glm::vec3 push;
    float mass;
    float speedAfterOneStep;  // m/s along x
  };
  for (Case c :
       {Case{ForceMode::VelocityChange, {3, 0, 0}, 4, 3.0f}, Case{ForceMode::Impulse, {8, 0, 0}, 4, 2.0f},
        Case{ForceMode::Force, {200, 0, 0}, 4, 1.0f},  // 50 m/s² for one 0.02 s step
        Case{ForceMode::Acceleration, {50, 0, 0}, 4, 1.0f}}) {
    SCOPED_TRACE(int(c.mode));
    Rigidbody& b = bodyBox("B", {0, 10, 0});
    b.useGravity = false;
    b.mass = c.mass;
    world.frame(0.02);
    b.addForce(c.push, c.mode);
    world.frame(0.02);
    EXPECT_NEAR(b.velocity().x, c.speedAfterOneStep, 1e-3f);
    world.destroy(b.gameObject());
    world.frame(0.02);
  }
  // A velocity set before the body joins the simulation is kept for it.
  Rigidbody& late = bodyBox("Late", {0, 10, 0});
  late.useGravity = false;
  late.setVelocity({0, 0, 4});
  EXPECT_FLOAT_EQ(late.velocity().z, 4.0f);
  seconds(1);
  EXPECT_NEAR(late.transform().position().z, 4.0f, 0.1f);
  // A body without colliders still falls; it touches nothing.
  GameObject& ghost = object("Ghost", {0, 20, 0});
  ghost.addComponent<Rigidbody>();
  seconds(1);
  EXPECT_NEAR(ghost.transform().position().y, 20 - 0.5f * 9.81f, 0.3f);
  EXPECT_FALSE(Physics::raycast({0, 30, 0}, {0, -1, 0}, 100));
}

TEST_F(Bodies, FreezingFlagsAndTheKinematicSwitch) {
  ground();
  // Frozen in height, it floats; frozen in rotation, a push off-centre does not spin it.
  Rigidbody& floating = bodyBox("Floating", {0, 5, 0});
  floating.constraints = FreezePositionY | FreezeRotation;
  EXPECT_TRUE(floating.freezeRotation());
  seconds(0.5f);
  floating.addForceAtPosition({0, 0, 50}, floating.transform().position() + glm::vec3(0.5f, 0, 0),
                              ForceMode::Impulse);
  seconds(0.5f);
  EXPECT_NEAR(floating.transform().position().y, 5.0f, 1e-3f);
  EXPECT_GT(floating.transform().position().z, 1.0f);
  EXPECT_GT(std::abs(floating.transform().rotation().w), 0.9999f);
  // A falling body made kinematic stops where it is and stays; made dynamic again it falls on.
  Rigidbody& crate = bodyBox("Crate", {5, 8, 0});
  seconds(0.5f);
  crate.isKinematic = true;
  seconds(0.05f);
  float held = crate.transform().position().y;
  seconds(1);
  EXPECT_FLOAT_EQ(crate.transform().position().y, held);
  EXPECT_GT(held, 4.0f);
  crate.isKinematic = false;
  seconds(2);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
  // Moved through its Transform, a kinematic body pushes dynamic ones aside.
  Rigidbody& pusher = bodyBox("Pusher", {-5, 0.5f, 5}, {1, 1, 4});
  pusher.isKinematic = true;
  Rigidbody& ball = bodyBox("Ball", {-3, 0.5f, 5});
  seconds(0.5f);
  for (int i = 0; i < 60; ++i) {
    pusher.transform().translate({3.0f / 60.0f, 0, 0});
    world.frame(1.0 / 60.0);
  }
  EXPECT_GT(ball.transform().position().x, pusher.transform().position().x + 0.9f);
  EXPECT_GT(ball.transform().position().x, -1.0f);
}

}  // namespace
}  // namespace ft::test
