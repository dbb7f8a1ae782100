// The character capsule: walls, steps, slopes, gravity and the contacts it makes.
#include "physics_fixture.h"

namespace ft::test {
namespace {

class Capsule : public PhysicsTest {
 protected:
  Capsule() {
    ground();
    GameObject& o = object("Walker", {0, 1.1f, 0});
    cc = &o.addComponent<CharacterController>();
    cc->radius = 0.4f;
    cc->height = 2.0f;
    cc->stepOffset = 0.3f;
    seconds(0.05f);
  }
  // Walks along x at 3 m/s for `s` seconds with gravity.
  void walk(float s, glm::vec3 dir = {1, 0, 0}) {
    for (int i = 0; i < int(s * 60); ++i) {
      cc->simpleMove(dir * 3.0f);
      world.frame(1.0 / 60.0);
    }
  }
  glm::vec3 pos() const { return cc->transform().position(); }
  CharacterController* cc;
};

TEST_F(Capsule, StopsAtAWallAndSlidesAlongIt) {
  box("Wall", {3, 1, 0}, {1, 4, 10});  // its face at x = 2.5
  walk(2);
  EXPECT_NEAR(pos().x, 2.5f - 0.4f, 0.1f);
  EXPECT_LT(pos().x, 2.5f - 0.4f + 1e-3f);
  EXPECT_TRUE(cc->collisionFlags() & CollidedSides);
  EXPECT_TRUE(cc->isGrounded());
  // Pushing diagonally into the wall slides along it.
  float z0 = pos().z;
  walk(1, glm::normalize(glm::vec3(1, 0, 1)));
  EXPECT_LT(pos().x, 2.5f - 0.4f + 1e-3f);
  EXPECT_GT(pos().z - z0, 1.5f);
}

TEST_F(Capsule, ClimbsAStepButNotALedge) {
  struct Case {
    float step;
    bool climbs;
  };
  for (Case c : {Case{0.25f, true}, Case{0.6f, false}}) {
    SCOPED_TRACE(c.step);
    cc->transform().setPosition({0, 1.1f, 0});
    BoxCollider& step = box("Step", {12, c.step / 2, 0}, {20, c.step, 10});  // from x = 2 on
    walk(2.5f);
    if (c.climbs) {
      EXPECT_GT(pos().x, 3.0f);
      EXPECT_NEAR(pos().y - 1.0f, c.step, 0.12f);  // standing on it
      EXPECT_TRUE(cc->isGrounded());
    } else {
      EXPECT_LT(pos().x, 2.0f - 0.4f + 1e-3f);
      EXPECT_NEAR(pos().y, 1.0f, 0.12f);
    }
    world.destroy(step.gameObject());
    world.frame(1.0 / 60.0);
  }
}

TEST_F(Capsule, FallsWithGravityAndLands) {
  cc->transform().setPosition({0, 6, 0});
  cc->simpleMove({});
  EXPECT_FALSE(cc->isGrounded());
  for (int i = 0; i < 120 && !cc->isGrounded(); ++i) {
    cc->simpleMove({});
    world.frame(1.0 / 60.0);
  }
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(pos().y, 1.0f, 0.12f);
  // A plain move has no gravity: off the edge of a platform it stays in the air.
  box("Platform", {20, 2, 0}, {4, 1, 4});
  cc->transform().setPosition({20, 3.6f, 0});
  cc->move({0, -0.1f, 0});
  EXPECT_TRUE(cc->isGrounded());
  for (int i = 0; i < 60; ++i) cc->move({0.1f, 0, 0});
  EXPECT_FALSE(cc->isGrounded());
  EXPECT_GT(pos().y, 3.0f);
}

TEST_F(Capsule, TriggersSeeTheCapsuleAsACharacterController) {
  BoxCollider& zone = box("Door", {3, 1, 0}, {1, 2, 2});
  zone.isTrigger = true;
  struct Seen : Component {};
  zone.gameObject().addComponent<ContactLog>();
  cc->gameObject().addComponent<ContactLog>();
  walk(2);
  EXPECT_GT(pos().x, 3.5f);  // a trigger does not stop it
  EXPECT_EQ(count("Door:triggerEnter:Walker"), 1);
  EXPECT_EQ(count("Walker:triggerEnter:Door"), 1);
  EXPECT_EQ(count("Door:triggerExit:Walker"), 1);
  EXPECT_EQ(findComponentType("CharacterController"), &cc->type());
  EXPECT_TRUE(cc->type().isA(componentType<Collider>()));
  // A falling crate lands on the standing capsule.
  Rigidbody& crate = bodyBox("Crate", pos() + glm::vec3(0, 3, 0), glm::vec3(0.5f));
  seconds(1.5f);
  EXPECT_GT(crate.transform().position().y, pos().y + 0.9f);
}

}  // namespace
}  // namespace ft::test
