// The orbit camera of the selection screens: pitch and zoom limits, dragging, the slow turn by
// itself, and the pull-in when something blocks the view.
#include <cmath>

#include "aids_fixture.h"
#include "game/utils/DragMouseOrbitAutomated.h"
#include "game/utils/cameraSpeedEffect.h"

namespace game::test {
namespace {

class OrbitCamera : public AidsWorld {
 protected:
  OrbitCamera() {
    model = &object("Model").transform();
    ft::GameObject& o = object("Camera", {0, 0, -5});
    orbit = &o.addComponent<DragMouseOrbitAutomated>();
    orbit->target = model;
    orbit->isAuomated = false;
    frames(1);
  }
  // Drags the mouse by `dy` pixels a frame (screen y grows downward) for `n` frames.
  void drag(glm::vec2 perFrame, int n) {
    glm::vec2 p{400, 300};
    ft::Input::system().pushPointer(ft::kMousePointer, ft::PointerPhase::Down, p);
    frames(1);
    for (int i = 0; i < n; ++i) {
      p += perFrame;
      ft::Input::system().pushPointer(ft::kMousePointer, ft::PointerPhase::Move, p);
      frames(1);
    }
    ft::Input::system().pushPointer(ft::kMousePointer, ft::PointerPhase::Up, p);
    frames(1);
  }
  // The camera's height angle over the model, degrees.
  float elevation() const {
    const glm::vec3 d = orbit->transform().position() - model->position();
    return glm::degrees(std::asin(d.y / glm::length(d)));
  }
  ft::Transform* model;
  DragMouseOrbitAutomated* orbit;
};

TEST_F(OrbitCamera, PitchNeverLeavesMinusTwentyToEighty) {
  drag({0, 40}, 40);  // pulling down tilts the camera up over the model
  seconds(3);
  EXPECT_FLOAT_EQ(orbit->rotationXAxis, 80.0f);
  EXPECT_NEAR(elevation(), 80.0f, 0.01f);
  EXPECT_FALSE(orbit->dragging);
  drag({0, -40}, 60);
  seconds(3);
  EXPECT_FLOAT_EQ(orbit->rotationXAxis, -20.0f);
  EXPECT_NEAR(elevation(), -20.0f, 0.01f);
  EXPECT_NEAR(glm::distance(orbit->transform().position(), model->position()), 5.0f, 1e-3f);
}

TEST_F(OrbitCamera, ScrollWheelZoomStaysBetweenHalfAMetreAndFifteen) {
  struct Case {
    float wheel;  // an axis: -1..1 a frame
    int frames;
    float expected;
  };
  for (Case c : {Case{0.2f, 1, 4.0f}, Case{1.0f, 1, 0.5f}, Case{-1.0f, 1, 10.0f}, Case{-1.0f, 3, 15.0f}}) {
    SCOPED_TRACE(c.wheel * c.frames);
    orbit->distance = 5;
    ft::Controls::setAxis("Mouse ScrollWheel", c.wheel);
    frames(c.frames);  // sampled at the start of each frame
    ft::Controls::setAxis("Mouse ScrollWheel", 0);
    frames(1);
    EXPECT_FLOAT_EQ(orbit->distance, c.expected);
    EXPECT_NEAR(glm::distance(orbit->transform().position(), model->position()), c.expected, 1e-3f);
  }
}

TEST_F(OrbitCamera, TurnsByItselfUntilDraggedAndTheTurnDiesDown) {
  orbit->isAuomated = true;
  const float y0 = orbit->rotationYAxis;
  seconds(1);
  EXPECT_GT(orbit->rotationYAxis, y0 + 1.0f);
  // A sideways drag spins it; released, the spin slows toward a stop.
  orbit->isAuomated = false;
  drag({30, 0}, 5);
  const float v = orbit->velocityX;
  EXPECT_GT(v, 1.0f);
  seconds(3);
  EXPECT_LT(std::abs(orbit->velocityX), v * 0.01f);
}

TEST_F(OrbitCamera, BlockedViewPullsInButNeverPastTheNearestDistance) {
  wall("Screen", {0, 0, -3}, {10, 10, 0.2f});
  orbit->Layermask = kWallMask;
  frames(1);
  EXPECT_LT(orbit->distance, 5.0f);
  for (int i = 0; i < 120; ++i) {
    frames(1);
    ASSERT_GE(orbit->distance, orbit->distanceMin);
    ASSERT_LT(orbit->transform().position().z, model->position().z) << "went round to the far side";
  }
}

TEST(CameraSpeedEffect, FieldOfViewIsKeptInsideItsLimits) {
  ft::World w(ft::Pack::empty());
  auto& o = w.createObject("Cam");
  auto& cam = o.addComponent<ft::Camera>();
  auto& fx = o.addComponent<cameraSpeedEffect>();
  for (auto [wanted, shown] : {std::pair{30.0f, 60.0f}, {75.0f, 75.0f}, {120.0f, 90.0f}}) {
    fx.perspective = wanted;
    w.frame(1.0 / 60.0);
    EXPECT_FLOAT_EQ(cam.fieldOfView, shown);
  }
}

}  // namespace
}  // namespace game::test
