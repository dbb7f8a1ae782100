// The footprint trail: an invisible walker on the navigation mesh drops pooled footprints on its
// way and stops 1.5 m from the destination.
#include "aids_fixture.h"
#include "game/action/footsteps_agent.h"
#include "platform/navigation.h"

namespace game::test {
namespace {

class Footprints : public AidsWorld {
 protected:
  Footprints() {
    ft::GameObject& g = object("Ground", {0, -0.5f, 0});
    g.transform().setLocalScale({60, 1, 60});
    g.addComponent<ft::NavMeshSurface>();
    ft::GameObject& deck = object("Deck", {0, 4.5f, 40});  // a second walkable level, out of the way
    deck.transform().setLocalScale({10, 1, 10});
    deck.addComponent<ft::NavMeshSurface>();
    lowAgent = &object("GuideLow", {0, 0, -20}).addComponent<ft::NavMeshAgent>();
    highAgent = &object("GuideHigh", {0, 5, 40}).addComponent<ft::NavMeshAgent>();
    bin = &object("Foots").transform();
    object("Foot0", {}, bin).setActive(false);  // one footprint left in the pool
    ft::GameObject& tmpl = object("FootTemplate");
    tmpl.setActive(false);
    start = &object("Start", {-10, 0, 0}).transform();
    end = &object("End", {10, 0, 0}).transform();
    trail = &object("Trail").addComponent<footsteps_agent>();
    trail->listAgents = {highAgent, lowAgent};
    trail->binFoots = bin;
    trail->footPrefab = &tmpl;
    trail->startPos = start;
    trail->endPos = end;
    ft::NavMesh::build();
    frames(2);
  }
  int shown() const {
    int n = 0;
    for (std::size_t i = 0; i < bin->childCount(); ++i) n += bin->child(i)->gameObject().activeSelf();
    return n;
  }
  bool runTrail(double limit) {
    for (double t = 0; t < limit; t += 1.0 / 60) {
      frames(1);
      if (!trail->laying()) return true;
    }
    return false;
  }

  ft::NavMeshAgent* lowAgent;
  ft::NavMeshAgent* highAgent;
  ft::Transform* bin;
  ft::Transform* start;
  ft::Transform* end;
  footsteps_agent* trail;
};

TEST_F(Footprints, LaysATrailToTheDestinationAndReusesItsFootprints) {
  trail->letsStart123();
  EXPECT_EQ(trail->navAgent.get(), lowAgent);  // the one at the start's height
  EXPECT_TRUE(trail->laying());
  ASSERT_TRUE(runTrail(20));
  const glm::vec3 stop = lowAgent->transform().position();
  EXPECT_LE(glm::distance(stop, end->position()), 1.6f);
  // Every 0.25 s along 20 m at 3.5 m/s: about 22 prints, on the way from start to end.
  const std::size_t made = bin->childCount();
  EXPECT_EQ(shown(), static_cast<int>(made));
  EXPECT_EQ(trail->index, static_cast<int>(made));
  EXPECT_GT(made, 15u);
  EXPECT_LT(made, 30u);
  EXPECT_EQ(bin->child(0)->gameObject().name(), "Foot0");
  for (std::size_t i = 0; i < made; ++i) {
    const glm::vec3 p = bin->child(i)->position();
    EXPECT_GT(p.x, -10.5f);
    EXPECT_LT(p.x, 10.5f);
  }
  // The trail stays; a new one reuses the same prints.
  frames(30);
  EXPECT_EQ(shown(), static_cast<int>(made));
  trail->letsStart123();
  ASSERT_TRUE(runTrail(20));
  EXPECT_LE(bin->childCount(), made + 1);
  trail->undoAllFoots();
  EXPECT_EQ(shown(), 0);
  EXPECT_FALSE(trail->laying());
}

TEST_F(Footprints, TrailFromThePlayerAndTrailsThatEndAtOnce) {
  ft::GameObject& player = object("Player", {-5, 0, 5});
  statics_::currentPlayer = &player;
  trail->offsetPlayerPosition = {1, 0, 0};
  trail->setSpeed(7);
  trail->letsStart(end);
  EXPECT_NEAR(glm::distance(start->position(), glm::vec3(-4, 0, 5)), 0.0f, 1e-4f);
  EXPECT_EQ(lowAgent->speed, 7.0f);
  ASSERT_TRUE(runTrail(10));
  // A start at the destination ends in the first frame.
  trail->letsStart123(end, end);
  EXPECT_EQ(trail->startPos->gameObject().name(), "gggPOS");
  frames(1);
  EXPECT_FALSE(trail->laying());
  // Once play has started the next trail begins at the player.
  statics_::GAMEPLAY_STARTED = true;
  trail->goToThisTransform123(start);
  EXPECT_EQ(trail->endPos.get(), start);
  EXPECT_EQ(trail->startPos.get(), &player.transform());
}

TEST_F(Footprints, NoAgentToWalkIsReportedAndNothingStarts) {
  trail->listAgents.clear();
  trail->letsStart123();
  EXPECT_FALSE(trail->laying());
  EXPECT_TRUE(ft::log::capturedContains("has no agent"));
}

}  // namespace
}  // namespace game::test
