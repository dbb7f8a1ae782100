// The simpler follow cameras: the on-foot camera's fixed heading and eased height, the trailing
// camera, and the camera that slides in front of a wall.
#include "aids_fixture.h"
#include "game/utils/SmoothFollow.h"
#include "game/utils/VehicleCameraExcludePR.h"
#include "game/utils/smoothFollowPosition.h"
#include "game/utils/wallDetcZ.h"

namespace game::test {
namespace {

// Runs four follow cameras against a moving or standing target and compares the pose they settle
// in with numbers worked out by hand. Each test builds its target and camera in the fixture's
// world, steps frames, then reads the camera's transform. Tests with easing step whole seconds
// first, so that what is left of the ease fits the tolerance. Distances and heights that a test
// does not set come from the component's defaults, so changing a default moves the expected
// numbers.
class FollowCameras : public AidsWorld {};

TEST_F(FollowCameras, OnFootCameraKeepsItsHeadingAndStandsBackAlongWorldForward) {
  ft::Transform& walker = object("Walker", {10, 0, 20}).transform();
  walker.setEulerAngles({0, 60, 0});
  ft::GameObject& c = object("FootCam", {0, 50, 0});
  c.transform().setEulerAngles({30, 0, 0});
  auto& f = c.addComponent<smoothFollowPosition>();
  f.distance = 6;
  frames(1);  // started without a walker: it waits
  EXPECT_NEAR(c.transform().eulerAngles().y, 0.0f, 0.01f);
  // The heading is taken from the walker when the camera first has one, so the 60 degree yaw must
  // be set before this frame. The camera's own 30 degree pitch stays.
  f.target = &walker;
  frames(1);
  EXPECT_NEAR(c.transform().eulerAngles().y, 60.0f, 0.01f);
  EXPECT_NEAR(c.transform().eulerAngles().x, 30.0f, 0.01f);
  walker.setPosition({-5, 2, 3});
  walker.setEulerAngles({0, 200, 0});  // turning the walker does not turn the camera
  seconds(4);
  const glm::vec3 p = c.transform().position();
  EXPECT_NEAR(p.x, -5.0f, 1e-4f);
  // The stand-off of 6 runs along world z, not along the camera's 60 degree heading: z is 3 - 6 =
  // -3 while x equals the walker's.
  EXPECT_NEAR(p.z, 3.0f - 6.0f, 1e-4f);
  EXPECT_NEAR(p.y, 2.0f + 5.0f, 0.01f);
  EXPECT_NEAR(c.transform().eulerAngles().y, 60.0f, 0.01f);
}

TEST_F(FollowCameras, TrailingCameraSettlesBehindAndAboveLookingAtTheTarget) {
  ft::Transform& car = object("Car", {0, 0, 0}).transform();
  car.setEulerAngles({0, 90, 0});
  auto& f = object("Cam").addComponent<SmoothFollow>();
  f.SetTarget(&car);
  seconds(6);
  const glm::vec3 p = f.transform().position();
  // At yaw 90 the car faces +x, so 10 behind it is x = -10.
  EXPECT_NEAR(p.x, -10.0f, 0.05f);
  EXPECT_NEAR(p.y, 5.0f, 0.05f);
  EXPECT_NEAR(p.z, 0.0f, 0.05f);
  const glm::vec3 look = glm::normalize(car.position() - p);
  EXPECT_NEAR(glm::dot(f.transform().forward(), look), 1.0f, 1e-4f);
}

TEST_F(FollowCameras, WallCameraSlidesInFrontOfAWallAndBackOutWhenItGoes) {
  ft::Transform& hero = object("Hero", {0, 1, 0}).transform();
  ft::GameObject& c = object("Cam", {}, &hero);
  c.transform().setLocalPosition({0, 0, 0});
  auto& wd = c.addComponent<wallDetcZ>();
  wd.lineOfSightMask = kWallMask;
  frames(1);
  // The test never assigns target; the camera has to end up with its parent.
  EXPECT_EQ(wd.target.get(), &hero);
  // From its rest place 2 m behind, a sixth of the way out to 5 m in the first frame.
  EXPECT_NEAR(c.transform().localPosition().z, -2.5f, 1e-3f);
  seconds(2);
  EXPECT_NEAR(c.transform().position().z, -5.0f, 1e-3f);
  // Centred at z -3.1 and 0.2 thick, the wall has its near face at -3.0, where the camera must
  // stop.
  ft::BoxCollider& w = wall("Wall", {0, 1, -3.1f}, {10, 10, 0.2f});
  seconds(2);
  EXPECT_NEAR(c.transform().position().z, -3.0f, 1e-3f);
  world.destroy(w.gameObject());
  seconds(2);
  EXPECT_NEAR(c.transform().position().z, -5.0f, 1e-3f);
}

TEST_F(FollowCameras, RotationKeepingChaseCameraOnlyMovesBehindTheVehicle) {
  ft::Transform& car = object("Car", {0, 0, 0}).transform();
  ft::GameObject& c = object("Cam");
  c.transform().setEulerAngles({10, 45, 0});
  auto& cam = c.addComponent<VehicleCameraExcludePR>();
  cam.target = &car;
  cam.lineOfSightMask = kWallMask;
  frames(1);
  const glm::quat q = c.transform().rotation();
  const glm::vec3 pivot{0, cam.heightX, 0};
  EXPECT_NEAR(glm::distance(c.transform().position(), pivot - c.transform().forward() * 5.0f), 0.0f, 1e-3f);
  car.setPosition({3, 0, 3});
  frames(1);
  EXPECT_NEAR(
      glm::distance(c.transform().position(), glm::vec3(3, cam.heightX, 3) - c.transform().forward() * 5.0f),
      0.0f, 1e-3f);
  // A quaternion and its negative are the same rotation, hence the absolute value.
  EXPECT_NEAR(std::abs(glm::dot(q, c.transform().rotation())), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace game::test
