// The chase camera: its distance with and without something in the line of sight, the yaw that
// follows the vehicle, the preset views, the fixed viewpoints stepped with C and the framing of a
// towed load.
#include <cmath>

#include "aids_fixture.h"
#include "game/core/playerPrefz.h"
#include "game/utils/VehicleCamera.h"
#include "game/utils/VehicleCameraO.h"

namespace game::test {
namespace {

class ChaseCamera : public AidsWorld {
 protected:
  ChaseCamera() {
    car = &object("Car").transform();
    object("Body", {}, car);
    ft::Transform& views = object("Views", {}, car).transform();
    object("View1", {0, 3, 6}, &views);
    object("View2", {4, 1, 0}, &views);
    cam = &object("Camera").addComponent<VehicleCamera>();
    cam->target = car;
    cam->lineOfSightMask = kWallMask;
    cam->cameraSwitchView.resize(2);
  }
  glm::vec3 pivot() const { return car->position() + glm::vec3(0, cam->height + 1, 0); }
  float standoff() const { return glm::distance(cam->transform().position(), pivot()); }
  // The point `t` metres behind the pivot along the camera's view line, for walls across it.
  glm::vec3 behind(float t) const { return pivot() - cam->transform().forward() * t; }

  ft::Transform* car;
  VehicleCamera* cam;
};

TEST_F(ChaseCamera, StandsTwoBeyondItsDistanceUnlessTheViewIsBlocked) {
  struct Case {
    const char* what;
    int layer;
    bool trigger;
    float expected;
  };
  for (Case c :
       {Case{"nothing behind", -1, false, 7.0f}, Case{"wall at 3 on a sight layer", kWallLayer, false, 3.0f},
        Case{"wall at 3 on another layer", 0, false, 7.0f},
        Case{"trigger zone at 3", kWallLayer, true, 7.0f}}) {
    SCOPED_TRACE(c.what);
    frames(2);
    ft::BoxCollider* w = nullptr;
    if (c.layer >= 0) {
      // A thin slab across the view line whose near face is 3 m from the pivot.
      const glm::vec3 back = -cam->transform().forward();
      ft::GameObject& o = object("Wall", behind(3.0f) + back * 0.05f);
      o.transform().lookAt(o.transform().position() + back);
      o.setLayer(c.layer);
      w = &o.addComponent<ft::BoxCollider>();
      w->size = {20, 20, 0.1f};
      w->isTrigger = c.trigger;
    }
    frames(2);
    EXPECT_NEAR(standoff(), c.expected, 0.02f);
    EXPECT_NEAR(cam->followDistance(), c.expected, 0.02f);
    // Always on the view line behind the pivot, at the pitch in use.
    EXPECT_NEAR(glm::distance(cam->transform().position(), behind(standoff())), 0.0f, 1e-3f);
    EXPECT_NEAR(ft::eulerFromQuat(cam->transform().rotation()).x, 20.0f, 0.01f);
    if (w) world.destroy(w->gameObject());
    frames(1);
  }
}

TEST_F(ChaseCamera, YawCatchesUpWithTheVehicleTheShortWayRound) {
  car->setEulerAngles({0, 350, 0});
  cam->transform().setEulerAngles({0, 10, 0});
  float prev = 10;
  bool shortWay = true;
  for (int i = 0; i < 180; ++i) {
    frames(1);
    const float y = cam->transform().eulerAngles().y;
    // Never passes through 180: from 10 it turns down through 0 to 350.
    if (std::abs(angleGap(y, 180)) < 150) shortWay = false;
    prev = y;
  }
  EXPECT_TRUE(shortWay);
  EXPECT_NEAR(angleGap(prev, 350), 0.0f, 0.5f);
  cam->yRotation = 90;
  seconds(3);
  EXPECT_NEAR(angleGap(cam->transform().eulerAngles().y, 80), 0.0f, 0.5f);
}

TEST_F(ChaseCamera, PresetsCycleAndApplyTheirFraming) {
  cam->HoodCam = {1.5f, 0.5f, 5, 0, false};
  cam->WheelCam = {0.3f, 2.5f, 2, 30, false};
  cam->TopDown = {12, 1, 80, 0, false};
  frames(1);  // the default preset is the scene's framing
  EXPECT_EQ(cam->DefaultCam.CamDistan, 5.0f);
  struct Step {
    float distance, height, angle, yaw;
    int camNo;
  };
  for (Step s :
       {Step{0.5f, 1.5f, 5, 0, 1}, Step{2.5f, 0.3f, 2, 30, 2}, Step{1, 12, 80, 0, 3}, Step{5, 1, 20, 0, 0}}) {
    cam->ChangeCamera();
    EXPECT_EQ(cam->CamNo, s.camNo);
    EXPECT_EQ(cam->distance, s.distance);
    EXPECT_EQ(cam->height, s.height);
    EXPECT_EQ(cam->AngleX, s.angle);
    EXPECT_EQ(cam->yRotation, s.yaw);
    EXPECT_TRUE(cam->balanceAx);
  }
  // The authoring toggle applies at the next frame, re-bases the pitch on the vehicle's and clears.
  car->setEulerAngles({-4, 0, 0});
  cam->WheelCam.TurnOn = true;
  cam->HoodCam.TurnOn = true;  // hood is tested first
  frames(1);
  EXPECT_EQ(cam->distance, 0.5f);
  EXPECT_FALSE(cam->WheelCam.TurnOn || cam->HoodCam.TurnOn);
  frames(1);
  EXPECT_NEAR(cam->Angle_x_r, 5.0f - 4.0f, 1e-3f);
  EXPECT_FALSE(cam->balanceAx);
  // A new vehicle's framing becomes the default to come back to.
  cam->resetCam(8, 2, 15);
  EXPECT_TRUE(ft::log::capturedContains("Cam Reset Done"));
  cam->SetHoodCam();
  cam->SetDefaultCam();
  EXPECT_EQ(cam->distance, 8.0f);
  EXPECT_EQ(cam->height, 2.0f);
  EXPECT_EQ(cam->AngleX, 15.0f);
}

TEST_F(ChaseCamera, CStepsThroughTheVehiclesViewpointsAndBackToFollowing) {
  frames(2);
  ASSERT_TRUE(cam->cameraSwitchView[0]);
  EXPECT_EQ(cam->cameraSwitchView[1]->gameObject().name(), "View2");
  press(ft::KeyCode::C);
  EXPECT_EQ(cam->Switch, 1);
  seconds(4);
  EXPECT_NEAR(glm::distance(cam->transform().position(), glm::vec3(0, 3, 6)), 0.0f, 1e-3f);
  press(ft::KeyCode::C);
  EXPECT_EQ(cam->Switch, 2);
  EXPECT_EQ(cam->rotationSmooth, 3.0f);  // vehicle 0's second viewpoint turns faster
  // It flies there at 5.2 units per second.
  const glm::vec3 p0 = cam->transform().position();
  frames(30);
  EXPECT_NEAR(glm::distance(cam->transform().position(), p0), 5.2f * 0.5f, 0.01f);
  press(ft::KeyCode::C);
  EXPECT_EQ(cam->Switch, 0);
  EXPECT_EQ(cam->rotationSmooth, 1.4f);
  EXPECT_NEAR(standoff(), 7.0f, 0.02f);
}

TEST_F(ChaseCamera, ViewpointRulesByVehicleAndBadNumbers) {
  store->setInt("GUNS", 1);  // another vehicle is selected
  frames(1);
  EXPECT_EQ(cam->vehicleNo, 1);
  cam->CameraSwitch(2);
  EXPECT_EQ(cam->rotationSmooth, 1.4f);
  cam->CameraSwitch(3);  // no such viewpoint
  EXPECT_EQ(cam->Switch, 2);
  EXPECT_TRUE(ft::log::capturedContains("no viewpoint 3"));
  cam->CameraSwitch(0);
  frames(1);
  EXPECT_NEAR(standoff(), 7.0f, 0.02f);
}

TEST_F(ChaseCamera, EarlierCameraUsesItsFixedPitchAndPlainDistance) {
  cam->setEnabled(false);
  auto& old = object("OldCamera").addComponent<VehicleCameraO>();
  old.target = car;
  old.lineOfSightMask = kWallMask;
  frames(2);
  const glm::vec3 pivot = car->position() + glm::vec3(0, old.height, 0);
  EXPECT_NEAR(glm::distance(old.transform().position(), pivot), old.distance, 0.02f);
  EXPECT_NEAR(ft::eulerFromQuat(old.transform().rotation()).x, 20.0f, 0.01f);
}

// A towed load's framing eases in while the load hangs from the target, over the default view
// only, and eases out when the load is let go.
TEST_F(ChaseCamera, PullsBackWhileATallLoadIsTowed) {
  ft::GameObject& bus = object("Bus", {0, 0, -6}, car);
  ft::GameObject& elsewhere = object("ParkedBus", {30, 0, 0});
  bus.setActive(false);
  elsewhere.setActive(false);
  cam->distance = 7.5f;
  cam->height = 1.6f;
  cam->AngleX = cam->Angle_x_r = 14.0f;
  cam->HoodCam = Campos{2.0f, 0.6f, 6.0f, 0.0f, false};
  cam->towViews = {TowView{&elsewhere, 9.0f, 40.0f, 45.0f}, TowView{&bus, 3.5f, 14.0f, 18.0f}};
  // Nothing blocks the line of sight: the camera stands 2 m past its distance.
  auto expectView = [&](float height, float distance, float pitch) {
    EXPECT_NEAR(cam->followDistance(), distance + 2.0f, 1e-3f);
    EXPECT_NEAR(ft::eulerFromQuat(cam->transform().rotation()).x, pitch, 1e-2f);
    const float up = height + 1.0f + (distance + 2.0f) * std::sin(glm::radians(pitch));
    EXPECT_NEAR(cam->transform().position().y, up, 1e-2f);
  };
  frames(2);
  expectView(1.6f, 7.5f, 14.0f);
  elsewhere.setActive(true);  // a load that hangs from something else is not towed
  frames(2);
  expectView(1.6f, 7.5f, 14.0f);

  bus.setActive(true);
  seconds(0.5);
  EXPECT_GT(cam->towBlend(), 0.4f);
  EXPECT_LT(cam->towBlend(), 0.6f);
  EXPECT_GT(cam->followDistance(), 9.5f);
  EXPECT_LT(cam->followDistance(), 16.0f);
  seconds(0.6);
  expectView(3.5f, 14.0f, 18.0f);

  // The hood view is the player's choice: the load leaves it alone; back at the default the
  // towing framing comes in again.
  cam->ChangeCamera();
  frames(2);
  EXPECT_NEAR(cam->followDistance(), 0.6f + 2.0f, 1e-3f);
  for (int i = 0; i < 3; ++i) cam->ChangeCamera();
  seconds(1.1);
  expectView(3.5f, 14.0f, 18.0f);

  bus.setActive(false);
  seconds(1.1);
  expectView(1.6f, 7.5f, 14.0f);
  EXPECT_EQ(cam->towBlend(), 0.0f);
}

}  // namespace
}  // namespace game::test
