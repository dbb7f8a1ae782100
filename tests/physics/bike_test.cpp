// The motorbike kit: riding upright, leaning into turns, ramps, control modes, rider and camera.
#include <cmath>

#include "physics_fixture.h"
#include "platform/input.h"
#include "platform/vehicles.h"

namespace ft::test {
namespace {

class Bikes : public PhysicsTest {
 protected:
  Bikes() {
    box("Road", {0, -0.5f, 0}, {2000, 1, 2000});
    installInput(world);
    GameObject& o = object("Bike", {0, 1.0f, 0});
    auto& frame = o.addComponent<BoxCollider>();
    frame.size = {0.3f, 0.6f, 1.8f};
    auto& rb = o.addComponent<Rigidbody>();
    rb.mass = 180;
    rb.centerOfMass = {0, -0.2f, 0};
    bike = &o.addComponent<BikeController>();
    bike->controlMode = BikeControlMode::simple;
    GameObject& rider = world.createObject("Rider", &o.transform());
    rider.transform().setLocalPosition({0, 0.6f, -0.2f});
    anim = &rider.addComponent<BikeRiderAnimation>();
    seconds(1);
  }
  float upright() const { return bike->transform().up().y; }
  BikeController* bike;
  BikeRiderAnimation* anim;
};

TEST_F(Bikes, RidesUprightAndLeansIntoTurns) {
  EXPECT_GT(upright(), 0.99f);
  Controls::setAxis("Vertical", 1);
  float lowest = 1;
  for (int i = 0; i < 60 * 5; ++i) {
    world.frame(1.0 / 60.0);
    lowest = std::min(lowest, upright());
  }
  EXPECT_GT(bike->speed(), 40.0f);
  EXPECT_GT(lowest, 0.97f);
  EXPECT_TRUE(bike->grounded());
  // A right turn at speed: leaning right, turning right, still on its wheels.
  Controls::setAxis("Vertical", 0.3f);
  Controls::setAxis("Horizontal", 0.5f);
  float h0 = std::atan2(bike->transform().forward().x, bike->transform().forward().z);
  seconds(1.0f);
  EXPECT_GT(bike->lean(), 5.0f);
  EXPECT_LT(bike->lean(), bike->maxLean + 3.0f);
  float h1 = std::atan2(bike->transform().forward().x, bike->transform().forward().z);
  EXPECT_GT(h1 - h0, 0.2f);
  EXPECT_TRUE(bike->grounded());
  // The rider reads the bike and turns with the steering.
  EXPECT_NEAR(anim->speed, bike->speed(), 0.5f);
  EXPECT_GT(anim->steer, 0.4f);
  EXPECT_TRUE(anim->grounded);
  EXPECT_GT(glm::angle(anim->transform().localRotation()), 0.05f);
  Controls::setAxis("Horizontal", 0);
  Controls::setAxis("Vertical", 0);
}

TEST_F(Bikes, RidesOverARampAndLandsUpright) {
  // A ramp rising 1 m over 5 m across the road ahead.
  GameObject& ramp = object("Ramp", {0, 0.5f, 15});
  ramp.transform().setEulerAngles({-11.3f, 0, 0});
  ramp.addComponent<BoxCollider>().size = {4, 0.2f, 5.1f};
  float highest = 0, lowest = 1;
  bool leftGround = false;
  for (int i = 0; i < 60 * 8; ++i) {
    bike->setInput(1, 0);
    world.frame(1.0 / 60.0);
    highest = std::max(highest, bike->transform().position().y);
    lowest = std::min(lowest, upright());
    if (bike->transform().position().z > 18 && !bike->grounded()) leftGround = true;
  }
  EXPECT_GT(bike->transform().position().z, 40.0f);  // over the ramp and on
  EXPECT_GT(highest, 1.5f);
  EXPECT_TRUE(leftGround);
  EXPECT_TRUE(bike->grounded());
  EXPECT_GT(upright(), 0.95f);
  EXPECT_GT(lowest, 0.7f);
}

TEST_F(Bikes, ControlModesAndTheActiveFlag) {
  // Touch mode reads the on-screen buttons, not the keyboard axis.
  bike->controlMode = BikeControlMode::touch;
  Controls::setAxis("Vertical", 1);
  seconds(1);
  EXPECT_LT(std::abs(bike->speed()), 1.0f);
  Controls::setButton("Gas", true);
  seconds(2);
  EXPECT_GT(bike->speed(), 10.0f);
  // Inactive, it ignores its controls and comes to a stand, upright.
  bike->active = false;
  seconds(4);
  EXPECT_LT(std::abs(bike->speed()), 1.0f);
  EXPECT_GT(upright(), 0.98f);
  Controls::setButton("Gas", false);
  Controls::setAxis("Vertical", 0);
}

TEST_F(Bikes, TheBikeCameraFollowsItsTarget) {
  GameObject& cam = object("BikeCam", {50, 50, 50});
  auto& bc = cam.addComponent<BikeCamera>();
  bc.damping = 0;
  bc.target = &bike->transform();
  seconds(0.2f);
  glm::vec3 b = bike->transform().position();
  EXPECT_NEAR(cam.transform().position().z, b.z - bc.distance, 0.1f);
  EXPECT_NEAR(cam.transform().position().y, b.y + bc.height, 0.1f);
  glm::vec3 look = glm::normalize(b - cam.transform().position());
  EXPECT_GT(glm::dot(cam.transform().forward(), look), 0.95f);
}

}  // namespace
}  // namespace ft::test
