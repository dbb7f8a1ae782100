// The direction arrow turning about its vertical axis toward its target, in its parent's frame;
// the pointer that faces its target; the marker lists of the selection.
#include <cmath>

#include "aids_fixture.h"
#include "game/player/ForDirectionArrows.h"
#include "game/player/directionArrowMod.h"
#include "game/player/lookAtScript.h"

namespace game::test {
namespace {

class DirectionArrow : public AidsWorld {
 protected:
  DirectionArrow() {
    car = &object("Car", {2, 0, -1}).transform();
    car->setEulerAngles({0, 30, 0});
    arrow = &object("Arrow", {}, car).transform();
    arrow->setLocalPosition({0, 2, 0});
    arrow->gameObject().setActive(false);
    goal = &object("Goal", {40, 0, 0}).transform();
    mod = &object("Navigation").addComponent<directionArrowMod>();
    mod->toLock = &arrow->gameObject();
  }
  // Where the arrow points on the ground, as a yaw, and where it should.
  float pointing() const { return yawOf(arrow->forward()); }
  float toGoal() const { return yawOf(goal->position() - arrow->position()); }

  ft::Transform* car;
  ft::Transform* arrow;
  ft::Transform* goal;
  directionArrowMod* mod;
};

TEST_F(DirectionArrow, PointsAtItsTargetAboutTheVerticalAxisOnly) {
  mod->enableDirectionNavigation(goal);
  EXPECT_TRUE(arrow->gameObject().activeSelf());
  ASSERT_TRUE(mod->tr);
  EXPECT_EQ(mod->tr->parent(), car);
  for (glm::vec3 at :
       {glm::vec3(40, 0, 0), glm::vec3(-10, 8, -30), glm::vec3(2, -3, 20), glm::vec3(-5, 0, -1)}) {
    SCOPED_TRACE(at.x);
    goal->setPosition(at);
    frames(1);
    EXPECT_NEAR(angleGap(pointing(), toGoal()), 0.0f, 0.05f);
    const glm::vec3 e = arrow->localEulerAngles();
    EXPECT_NEAR(angleGap(e.x, 0), 0.0f, 1e-3f);
    EXPECT_NEAR(angleGap(e.z, 0), 0.0f, 1e-3f);
  }
  // The vehicle turns: the arrow keeps pointing at the target.
  car->setEulerAngles({0, 200, 0});
  car->setPosition({-20, 0, 15});
  frames(1);
  EXPECT_NEAR(angleGap(pointing(), toGoal()), 0.0f, 0.05f);
}

TEST_F(DirectionArrow, TargetStraightAboveKeepsTheLastHeading) {
  mod->enableDirectionNavigation(goal);
  frames(1);
  const float before = pointing();
  goal->setPosition(mod->tr->position() + glm::vec3(0, 10, 0));
  frames(1);
  EXPECT_FALSE(std::isnan(arrow->rotation().w));
  EXPECT_NEAR(angleGap(pointing(), before), 0.0f, 1e-3f);
}

TEST_F(DirectionArrow, PresetTargetOrNoneAndARenewedPivot) {
  mod->target = goal;
  frames(1);
  EXPECT_FALSE(arrow->gameObject().activeSelf());  // idle until enabled
  mod->enableDirectionNavigation();
  frames(1);
  EXPECT_NEAR(angleGap(pointing(), toGoal()), 0.0f, 0.05f);
  // Enabling again makes a fresh pivot and drops the old one.
  ft::Transform* first = mod->tr.get();
  mod->Start1();
  frames(1);
  EXPECT_NE(mod->tr.get(), first);
  EXPECT_EQ(car->childCount(), 2u);  // the arrow and one pivot
  // Without a target the arrow is shown but has no pivot and does not turn.
  auto& other = object("Other").addComponent<directionArrowMod>();
  ft::Transform& arrow2 = object("Arrow2", {}, car).transform();
  arrow2.gameObject().setActive(false);
  other.toLock = &arrow2.gameObject();
  other.enableDirectionNavigation();
  frames(1);
  EXPECT_TRUE(arrow2.gameObject().activeSelf());
  EXPECT_FALSE(other.tr);
  EXPECT_NEAR(angleGap(arrow2.localEulerAngles().y, 0), 0.0f, 1e-4f);
}

TEST_F(DirectionArrow, PointerFacesItsTargetOnAllAxes) {
  auto& p = object("Pointer", {0, 1, 0}).addComponent<lookAtScript>();
  p.target = goal;
  goal->setPosition({3, 5, 4});
  frames(1);
  const glm::vec3 want = glm::normalize(goal->position() - p.transform().position());
  EXPECT_NEAR(glm::dot(p.transform().forward(), want), 1.0f, 1e-5f);
}

TEST_F(DirectionArrow, SelectionMarkerListsActivateExactlyTheirObjects) {
  auto& lists = object("Markers").addComponent<ForDirectionArrows>();
  std::vector<ft::GameObject*> all;
  for (int i = 0; i < 5; ++i) {
    all.push_back(&object(std::string(1, char('A' + i))));
    all.back()->setActive(false);
  }
  lists.Before = {all[0], all[1], all[2]};
  lists.after = {all[3], nullptr};
  frames(1);
  EXPECT_EQ(ForDirectionArrows::instance.get(), &lists);
  lists.beforeSelect();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(all[i]->activeSelf(), i < 3) << i;
  lists.afterSelect();
  EXPECT_TRUE(all[3]->activeSelf());
  EXPECT_FALSE(all[4]->activeSelf());
}

}  // namespace
}  // namespace game::test
