// Pedestrians on a walkable square: where they start on their loop, how they go round it on the
// navigation mesh under the shared ticker, and being run over.
#include <sstream>

#include "city_fixture.h"
#include "game/city/citizenWanders.h"
#include "game/city/updateSaving.h"
#include "game/city/waypointsC.h"
#include "platform/navigation.h"

namespace game::test {
namespace {

// A 40 m square of pavement, one loop of five waypoints round it, and pedestrians set by `people`
// (each a citizenWanders body of fields, without braces).
std::string walkScene(std::initializer_list<const char*> people) {
  std::ostringstream s;
  s << R"({"objects": [)" << kLevelController << R"(,
  {"name": "Pavement", "position": [0, -0.5, 0], "scale": [40, 1, 40], "components": [{"type": "NavMeshSurface"}]},
  {"name": "Loops", "components": [{"type": "waypointsC"}], "children": [
    {"name": "Loop0", "children": [
      {"name": "P0", "position": [-10, 0, -10]}, {"name": "P1", "position": [-10, 0, 10]},
      {"name": "P2", "position": [10, 0, 10]}, {"name": "P3", "position": [10, 0, -10]},
      {"name": "P4", "position": [0, 0, -14]}]}]},
  {"name": "Ticker", "components": [{"type": "updateSaving", "arrayCitizens": [)";
  for (std::size_t i = 0; i < people.size(); ++i)
    s << (i ? "," : "") << "\"/People/C" << i << "@citizenWanders\"";
  s << R"(]}]},
  {"name": "People", "children": [)";
  int i = 0;
  for (const char* p : people) {
    s << (i ? "," : "") << R"({"name": "C)" << i
      << R"(", "tag": "citizen", "position": [0, 0, 0], "components": [
        {"type": "NavMeshAgent", "speed": 2, "stoppingDistance": 0.1},
        {"type": "citizenWanders", "radDist": 0.5, "Speed": 2, )"
      << p << "}]}";
    ++i;
  }
  s << "]}]}";
  return s.str();
}

class Citizens : public CityWorld {
 protected:
  citizenWanders& c(int i) { return *at("/People/C" + std::to_string(i)).getComponent<citizenWanders>(); }
  glm::vec3 point(int i) { return at("/Loops/Loop0/P" + std::to_string(i)).transform().position(); }
  float distTo(int who, int p) {
    glm::vec3 a = at("/People/C" + std::to_string(who)).transform().position(), b = point(p);
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
  }
};

TEST_F(Citizens, StartOnTheirLoopAsTheyAreSetUp) {
  // Random starts: 1..4 on a loop of five, placed one waypoint back.
  load(walkScene({R"("directFromPoint": true)", R"("directFromPoint": true)", R"("directFromPoint": true)",
                  R"("directFromPoint": true)", R"("directFromPoint": true)", R"("directFromPoint": true)"}));
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(c(i).index, 1);
    EXPECT_LE(c(i).index, 4);
    EXPECT_LT(distTo(i, c(i).index - 1), 1.0f);  // neighbours put on one waypoint step apart
    EXPECT_EQ(c(i).tPoints.get(), &at("/Loops/Loop0").transform());
  }
  struct Case {
    const char* fields;
    int index, placedAt;  // placedAt -1: stays where it stands
  } cases[] = {
      {R"("directFromPoint": true, "assignWayNum": true, "assignNum": 3)", 3, 2},
      {R"("directFromPoint": true, "assignWayNum": true, "assignNum": 0)", 0, 0},
      {R"("directFromPoint": true, "assignWayNum": true, "assignNum": 9)", 0, 0},
      {R"("directFromPoint": false, "assignNum": 3)", 0, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fields);
    load(walkScene({k.fields}));
    EXPECT_EQ(c(0).index, k.index);
    if (k.placedAt >= 0) {
      EXPECT_LT(distTo(0, k.placedAt), 0.5f);
    }
    const glm::vec3 dest = at("/People/C0").getComponent<ft::NavMeshAgent>()->destination();
    EXPECT_NEAR(dest.x, point(k.index).x, 0.2f);
    EXPECT_NEAR(dest.z, point(k.index).z, 0.2f);
  }
}

TEST_F(Citizens, WalkTheirLoopRoundAndRoundOnTheTicker) {
  load(walkScene({R"("directFromPoint": true, "assignWayNum": true, "assignNum": 4)"}));
  auto& ticker = *at("/Ticker").getComponent<updateSaving>();
  seconds(0.45);
  EXPECT_FALSE(ticker.started_);
  EXPECT_EQ(ticker.count, 0);
  seconds(0.1);
  EXPECT_TRUE(ticker.started_);
  // Heading for the last waypoint, then on to the first: the loop wraps.
  EXPECT_EQ(c(0).index, 4);
  int wraps = 0, last = 4;
  for (int f = 0; f < 60 * 60 && wraps < 2; ++f) {
    frames(1);
    if (c(0).index != last) {
      EXPECT_EQ(c(0).index, (last + 1) % 5);
      EXPECT_EQ(ticker.count % 3, 0);  // arrivals are seen on every third frame only
      wraps += c(0).index == 0;
      last = c(0).index;
    }
  }
  EXPECT_EQ(wraps, 2) << "the pedestrian did not walk its loop twice in a minute";
}

TEST_F(Citizens, ALoopNumberWithoutALoopLeavesThePedestrianStanding) {
  load(walkScene({R"("directFromPoint": true, "wayNum": 3)"}));
  seconds(2);
  EXPECT_FALSE(c(0).tPoints);
  EXPECT_LT(glm::length(at("/People/C0").transform().position()), 0.3f);
}

TEST_F(Citizens, RunOverFailsTheLevelOnce) {
  load(walkScene({R"("directFromPoint": true)"}));
  seconds(1);
  const glm::vec3 before = at("/People/C0").transform().position();
  c(0).takar();
  c(0).takar();
  EXPECT_TRUE(c(0).once);
  EXPECT_FALSE(c(0).enabled());
  EXPECT_FALSE(at("/People/C0").getComponent<ft::NavMeshAgent>()->enabled());
  EXPECT_NEAR(at("/People/C0").transform().position().y, before.y + 1.0f, 1e-3);
  seconds(1.4);
  EXPECT_FALSE(gameController::GamePlayOver);
  seconds(0.2);
  EXPECT_TRUE(gameController::GamePlayOver);
  EXPECT_EQ(gameController::instance->textFail, "You killed a citizen!");
  // It stays where it was lifted.
  seconds(1);
  EXPECT_NEAR(at("/People/C0").transform().position().x, before.x, 1e-3);
}

}  // namespace
}  // namespace game::test
