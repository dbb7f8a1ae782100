// The delivery's route table by goods type and level and the goods shown and hidden at
// enableGOODS.
#include "game/missions/TransportLevel.h"
#include <fmt/format.h>

#include "../roster/roster_fixture.h"

namespace game::test {
namespace {

// Builds a delivery with seven extra routes and a default route, three points each, plus two goods
// lists of nine hidden entries. The points' positions tell the routes apart: extra route r lies at
// z = r, while the default one runs through z = 50, 70 and 90. Tests pick a route with StartLevel
// and then call triggered once per marker contact.
class Delivery : public RosterWorld {
 protected:
  explicit Delivery(int level = 7) : RosterWorld(level) {
    ft::GameObject& d = object("Delivery");
    tl = &d.addComponent<TransportLevel>();
    for (int r = 0; r < 7; ++r) {
      ft::GameObject& route = object(fmt::format("Extra{}", r));
      for (int c = 0; c < 3; ++c)
        object(fmt::format("C{}", c), {float(10 * c), 0, float(r)}, &route.transform());
      tl->ExtraCheckpoints.push_back(&route.transform());
    }
    ft::GameObject& def = object("Default");
    for (int c = 0; c < 3; ++c) object(fmt::format("C{}", c), {0, 0, float(50 + 20 * c)}, &def.transform());
    tl->levelCPoints = &def.transform();
    tl->particles = &object("Marker").transform();
    ft::GameObject& goodsRoot = object("Goods");
    ft::GameObject& more = object("MoreGoods");
    for (int t = 0; t < 9; ++t) {
      object(fmt::format("G{}", t), {}, &goodsRoot.transform()).setActive(false);
      object(fmt::format("G{}", t), {}, &more.transform()).setActive(false);
    }
    tl->GOODS = &goodsRoot.transform();
    tl->goods = {&more.transform()};
    tl->Trailer = &dormant("Trailer");
    frames(1);
  }
  // True when entry t is shown in both lists. A false result therefore means that at least one of
  // the two is hidden.
  bool shown(int t) const {
    return tl->GOODS->child(std::size_t(t))->gameObject().activeSelf() &&
           tl->goods[0]->child(std::size_t(t))->gameObject().activeSelf();
  }
  TransportLevel* tl;
};

TEST_F(Delivery, RouteByGoodsTypeAndLevel) {
  struct Case {
    // Type 3 takes route 0 at level 16 but route 5 at levels 23 and 24, and type 7 likewise goes
    // from route 3 to 5, so the type alone does not decide.
    int typ, level, route;  // -1: the default route
  } cases[] = {{0, 7, -1}, {1, 14, -1}, {2, 15, -1}, {3, 16, 0}, {3, 23, 5}, {4, 17, 1}, {5, 18, 2},
               {6, 20, 4}, {7, 19, 3},  {7, 24, 5},  {8, 25, 6}, {3, 24, 5}, {7, 23, 5}};
  for (const Case& c : cases) {
    ft::Transform* got = tl->routeFor(c.typ, c.level);
    // For the default route routeFor returns null rather than levelCPoints.
    EXPECT_EQ(got, c.route < 0 ? nullptr : tl->ExtraCheckpoints[std::size_t(c.route)].get())
        << "type " << c.typ << " level " << c.level;
  }
}

TEST_F(Delivery, StartShowsTrailerAndMarkerAndTheGoodsComeAtEnableGoods) {
  // With 2 the goods wait for the second contact: the marker starts at z = 50, contact one leaves
  // them hidden, contact two shows them with the marker at 90, and contact three, past the last
  // point, hides the marker.
  tl->enableGOODS = 2;
  tl->StartLevel(0);
  EXPECT_TRUE(tl->Trailer->activeSelf());
  EXPECT_EQ(tl->particles->position(), glm::vec3(0, 0, 50));
  tl->triggered();
  EXPECT_FALSE(shown(0));
  tl->triggered();
  EXPECT_TRUE(shown(0));
  EXPECT_EQ(tl->particles->position(), glm::vec3(0, 0, 90));
  tl->triggered();
  EXPECT_FALSE(tl->particles->gameObject().activeSelf());
}

TEST_F(Delivery, TurnOffGoodsHoldsThemBackAndOtherTypesStayHidden) {
  tl->enableGOODS = 1;
  tl->TurnOffGoods = true;
  // The fixture was built for level 7; type 3 needs level 16 here to get extra route 0.
  tl->lvlno = 16;
  tl->StartLevel(3);
  EXPECT_EQ(tl->levelCPoints.get(), tl->ExtraCheckpoints[0].get());
  tl->triggered();
  for (int t = 0; t < 9; ++t) EXPECT_FALSE(shown(t)) << t;
  // A direct call shows the goods even though TurnOffGoods held them back at the contact above.
  tl->showGoods(3, true);
  EXPECT_TRUE(shown(3));
  tl->showGoods(3, false);
  EXPECT_FALSE(shown(3));
  tl->showGoods(42, true);  // no such type: nothing happens
}

// TEST_F needs a fixture that can be built without arguments, so the level is fixed in a derived
// class.
class Delivery18 : public Delivery {
 protected:
  Delivery18() : Delivery(18) {}
};

TEST_F(Delivery18, DungIsThrownOutAtTheSeventhCheckpoint) {
  ft::GameObject& route = object("Long");
  for (int c = 0; c < 10; ++c) object("P", {float(c * 10), 0, 0}, &route.transform());
  // Type 5 at level 18 runs on extra route 2, whose three points are too few to reach a seventh
  // contact. The swap has to come before StartLevel, which picks the route.
  tl->ExtraCheckpoints[2] = &route.transform();
  tl->enableGOODS = 1;
  tl->StartLevel(5);
  tl->triggered();
  EXPECT_TRUE(shown(5));
  // Contacts two to six leave the goods shown; the next one is the seventh and hides them.
  for (int i = 2; i <= 6; ++i) tl->triggered();
  EXPECT_TRUE(shown(5));
  tl->triggered();
  EXPECT_FALSE(shown(5));
  EXPECT_EQ(logCount("Cutscene Playing "), 1);
}

}  // namespace
}  // namespace game::test
