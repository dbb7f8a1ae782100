// The distance read-out, the fill bar measured against the farthest distance seen, and the rule
// that passes the level on arrival.
#include <gtest/gtest.h>

#include "../gameplay/gameplay_fixture.h"
#include "game/core/playerPrefz.h"
#include "game/player/distanceNavBar.h"

namespace game::test {
namespace {

class DistanceBar : public ::testing::Test {
 protected:
  DistanceBar() {
    lw.load();
    auto& w = *lw.world;
    player = &w.createObject("Player").transform();
    dest = &w.createObject("Destination").transform();
    ft::GameObject& holder = w.createObject("NavBar");
    bar = &w.createObject("Bar", &holder.transform()).addComponent<ft::Image>();
    text = &w.createObject("Text", &holder.transform()).addComponent<ft::Text>();
    nav = &w.createObject("Nav").addComponent<distanceNavBar>();
    nav->navBarParent = &holder;
    nav->bar_ = bar;
    nav->text_ = text;
    nav->myTransform = player;
    nav->destination = dest;
  }
  void at(float x) { player->setPosition({x, 0, 0}); }

  LevelWorld lw;
  ft::Transform* player;
  ft::Transform* dest;
  ft::Image* bar;
  ft::Text* text;
  distanceNavBar* nav;
};

TEST_F(DistanceBar, FirstFrameFarAwayShowsEmptyRedThenFillsFromTheFarthestDistance) {
  nav->enableFeature_bar();
  dest->setPosition({250, 0, 0});
  lw.frames(1);
  EXPECT_EQ(text->text(), "250m");
  EXPECT_FLOAT_EQ(nav->nearest, 1.0f - 250.0f / 100.0f);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.0f);
  EXPECT_EQ(bar->color, glm::vec4(1, 0, 0, 1));

  at(125);  // half way: the reference is now the 250 m of the start
  lw.frames(1);
  EXPECT_FLOAT_EQ(nav->offset, 250.0f);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.5f);
  EXPECT_NEAR(bar->color.x, 0.5f, 1e-5f);
  EXPECT_NEAR(bar->color.y, 0.5f, 1e-5f);
  EXPECT_EQ(text->text(), "125m");
}

TEST_F(DistanceBar, NearDestinationKeepsTheHundredMetreReferenceAndTruncatesTheReadOut) {
  nav->enableFeature_bar();
  dest->setPosition({57.9f, 0, 0});
  lw.frames(2);
  EXPECT_EQ(text->text(), "57m");
  EXPECT_EQ(nav->distance, 57);
  EXPECT_FLOAT_EQ(nav->offset, 100.0f);
  EXPECT_NEAR(bar->fillAmount(), 1.0f - 0.579f, 1e-5f);
}

TEST_F(DistanceBar, BarStaysHiddenUntilEnabledWhileTheReadOutRuns) {
  dest->setPosition({30, 0, 0});
  lw.frames(2);
  EXPECT_FALSE(lw.world->find("NavBar"));
  EXPECT_FALSE(bar->enabled());
  EXPECT_EQ(text->text(), "30m");
  EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);  // untouched while the bar is off
  nav->enableFeature_bar();
  lw.frames(1);
  EXPECT_TRUE(lw.world->find("NavBar"));
  EXPECT_TRUE(bar->enabled());
  EXPECT_NEAR(bar->fillAmount(), 0.7f, 1e-5f);
}

TEST_F(DistanceBar, ArrivalPassesTheLevelOnceThreeSecondsAfterTheFirstFrameInside) {
  const int sessions0 = playerPrefz::getSession(statics_::MODE);
  dest->setPosition({3.99f, 0, 0});
  nav->enableFeature_levelComp(4.0f);
  lw.frames(1);
  at(-10);  // drives out again: the pass still comes
  lw.seconds(2.9);
  EXPECT_FALSE(gameController::GamePlayOver);
  EXPECT_EQ(lw.shownPanel(), "");
  lw.seconds(0.2);
  EXPECT_TRUE(gameController::GamePlayOver);
  EXPECT_EQ(lw.shownPanel(), "Pass");
  at(0);  // inside again after the end: the level is not passed a second time
  lw.seconds(5);
  EXPECT_EQ(playerPrefz::getSession(statics_::MODE), sessions0 + 1);
}

TEST_F(DistanceBar, OutsideTheRadiusOrWithoutTheRuleTheLevelGoesOn) {
  dest->setPosition({4.0f, 0, 0});
  nav->enableFeature_levelComp(4.0f);  // exactly on the radius is not inside
  lw.seconds(4);
  EXPECT_FALSE(gameController::GamePlayOver);
  nav->levelCompOnDistance = false;
  dest->setPosition({1, 0, 0});
  lw.seconds(4);
  EXPECT_FALSE(gameController::GamePlayOver);
}

TEST_F(DistanceBar, MissingEndsLeaveTheReadOutAlone) {
  nav->destination.reset();
  lw.frames(2);
  EXPECT_EQ(text->text(), "");
  EXPECT_EQ(nav->distance, 0);
}

}  // namespace
}  // namespace game::test
