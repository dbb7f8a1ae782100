// The slow camera of the menu backdrops: the sweep to and fro or the turn all the way round, the
// distance, height and aim it keeps, and the pull-back in windows narrower than landscape.
#include <cmath>

#include "aids_fixture.h"
#include "game/presentation/backdropCamera.h"

namespace game::test {
namespace {

class BackdropCamera : public AidsWorld {
 protected:
  BackdropCamera() {
    pivot = &object("Pivot", {2, 3, 1}).transform();
    ft::GameObject& o = object("Camera", {0, 0, -5});
    camera = &o.addComponent<ft::Camera>();
    rig = &o.addComponent<backdropCamera>();
    rig->target = pivot;
    rig->distance = 10;
    rig->pitch = 20;
    rig->yaw = 180;
    rig->bob = 0;
  }
  glm::vec3 fromPivot() const { return rig->transform().position() - pivot->position(); }
  // The heading from the camera to the pivot, degrees.
  float heading() const { return yawOf(-fromPivot()); }

  ft::Transform* pivot;
  ft::Camera* camera;
  backdropCamera* rig;
};

TEST_F(BackdropCamera, SweepsAcrossItsArcAndBackWithoutLeavingIt) {
  rig->sweep = 40;
  rig->turnSpeed = 5;
  float lowest = 1e9f, highest = -1e9f;
  for (int i = 0; i < 60 * 60; ++i) {  // a minute: past both ends more than once
    frames(1);
    const float gap = angleGap(heading(), 180.0f);
    lowest = std::min(lowest, gap);
    highest = std::max(highest, gap);
    ASSERT_NEAR(glm::length(fromPivot()), 10.0f, 1e-3f) << "frame " << i;
    // Always looking at the pivot.
    ASSERT_NEAR(glm::dot(rig->transform().forward(), -glm::normalize(fromPivot())), 1.0f, 1e-4f);
  }
  EXPECT_NEAR(lowest, -20.0f, 0.1f);
  EXPECT_NEAR(highest, 20.0f, 0.1f);
  const float elevation = glm::degrees(std::asin(fromPivot().y / glm::length(fromPivot())));
  EXPECT_NEAR(elevation, 20.0f, 1e-2f);
}

TEST_F(BackdropCamera, WithoutASweepTurnsAllTheWayRoundAtItsSpeed) {
  rig->turnSpeed = 6;
  frames(1);
  const float start = rig->yawAt(rig->elapsed);
  seconds(30);
  EXPECT_NEAR(rig->yawAt(rig->elapsed) - start, 180.0f, 0.2f);
  EXPECT_NEAR(std::abs(angleGap(heading(), start)), 180.0f, 0.2f);
  seconds(30);
  EXPECT_NEAR(angleGap(heading(), start), 0.0f, 0.2f);
}

TEST_F(BackdropCamera, BobsAboutItsHeightAndComesBack) {
  rig->sweep = 1e-3f;  // next to still, so only the height changes
  rig->bob = 0.5f;
  rig->bobPeriod = 4;
  frames(1);
  const float base = pivot->position().y + 10 * std::sin(glm::radians(20.0f));
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < 4 * 60; ++i) {
    frames(1);
    low = std::min(low, rig->transform().position().y);
    high = std::max(high, rig->transform().position().y);
  }
  EXPECT_NEAR(high - base, 0.5f, 0.01f);
  EXPECT_NEAR(base - low, 0.5f, 0.01f);
}

TEST_F(BackdropCamera, BacksOffInWindowsNarrowerThanLandscapeUpToItsLimit) {
  struct Case {
    int width, height;
    float viewportWidth;
    float distance;
  };
  const float ref = 16.0f / 9.0f;
  for (Case c : {Case{1280, 720, 1, 10}, Case{2340, 1080, 1, 10},          // as wide or wider: as set
                 Case{1024, 768, 1, 10 * ref / (1024.0f / 768.0f)},        // 4:3
                 Case{720, 1280, 1, 20}, Case{1080, 2340, 1, 20},          // upright: the limit
                 Case{1280, 720, 0.75f, 10 * ref / (960.0f / 720.0f)}}) {  // three quarters wide
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " viewport " << c.viewportWidth);
    ft::Screen::set(world, c.width, c.height);
    camera->viewport = {0, 0, c.viewportWidth, 1};
    frames(1);
    EXPECT_NEAR(glm::length(fromPivot()), c.distance, 1e-3f);
  }
  rig->maxPullBack = 0.5f;  // below 1 means never closer than set
  ft::Screen::set(world, 720, 1280);
  camera->viewport = {0, 0, 1, 1};
  frames(1);
  EXPECT_NEAR(glm::length(fromPivot()), 10.0f, 1e-3f);
}

TEST_F(BackdropCamera, WithoutATargetStaysWhereItIs) {
  rig->target = nullptr;
  seconds(2);
  EXPECT_EQ(rig->transform().position(), glm::vec3(0, 0, -5));
}

}  // namespace
}  // namespace game::test
