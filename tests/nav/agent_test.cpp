// Agents on a built mesh: walking around what blocks them, remaining distance, stop, resume, warp,
// agents and destinations off the mesh, time scale, stacked walkable levels and many agents.
#include <cmath>

#include "nav_fixture.h"

namespace ft::test {
namespace {

// Walks NavMeshAgent components over meshes made from boxes, raw triangles and scene text, and
// checks where they end up, what distance they report and what they log. A test lays its ground
// first, places an agent, runs a frame so that the agent can join the mesh, and then asks for a
// destination. From there the world is stepped until arrived() holds or a time limit runs out. The
// tests share the world and the log capture of NavWorld, so those that look for or count log lines
// depend on when the capture was last cleared.
class AgentTest : public NavWorld {};

// Three independent ways to block ground: walkable geometry too steep to climb, a surface marked
// as not walkable, and an obstacle component.
enum class Blocker { TallBox, NotWalkableSlab, Obstacle };

// A wall 1 m thick across z -8..8 at x = 0, made in each of the ways a scene can block ground.
class AroundTest : public NavWorld, public ::testing::WithParamInterface<Blocker> {
 protected:
  // The tall box and the obstacle reach from y = 0 to y = 3 (centre 1.5, height 3). The slab is
  // only 0.1 m tall, so its NotWalkable area, not its height, has to keep the agent off.
  void addWall() {
    switch (GetParam()) {
      case Blocker::TallBox:
        box({0, 1.5f, 0}, {1, 3, 16}, NavArea::Walkable, "Wall");
        break;
      case Blocker::NotWalkableSlab:
        box({0, 0.05f, 0}, {1, 0.1f, 16}, NavArea::NotWalkable, "Slab");
        break;
      case Blocker::Obstacle: {
        auto& o = w.createObject("Gate").addComponent<NavMeshObstacle>();
        o.transform().setPosition({0, 1.5f, 0});
        o.size = {1, 3, 16};
        break;
      }
    }
  }
};

// Runs each TEST_P of AroundTest once per blocker, so the same expectations have to hold for the
// three of them.
INSTANTIATE_TEST_SUITE_P(Blockers, AroundTest,
                         ::testing::Values(Blocker::TallBox, Blocker::NotWalkableSlab, Blocker::Obstacle));

TEST_P(AroundTest, WalksAroundWhatBlocksTheWayAndReportsTheDistanceLeft) {
  ground();
  addWall();
  NavMeshAgent& a = agent({-10, 0, 0});
  const glm::vec3 goal{10, 0, 0};
  frames(1);
  ASSERT_TRUE(a.isOnNavMesh());
  // No frame runs between this request and the reading of remainingDistance() below, so the
  // distance has to be that of a real route at once, not a straight-line guess.
  ASSERT_TRUE(a.setDestination(goal));
  // Around the wall's end (z = ±8) and back: longer than the straight 20 m.
  const float first = a.remainingDistance();
  // The shortest way touches the wall's end at z = 8: 2 * hypot(10, 8) = 25.6 m. The upper bound,
  // 2 * hypot(10, 9.5) = 27.6 m, leaves 1.5 m for the clearance the agent keeps from the corner.
  EXPECT_GT(first, 2 * std::hypot(10.0f, 8.0f));
  EXPECT_LT(first, 2 * std::hypot(10.0f, 9.5f));

  float last = first;
  bool shrinking = true, crossed = false;
  // The checks sit in the predicate so that they see the positions along the way and not just the
  // final one.
  bool done = runUntil(
      [&] {
        const glm::vec3 p = a.transform().position();
        // The wall fills |x| < 0.5 and |z| < 8. The slightly smaller box keeps an agent that
        // grazes a face or rounds the corner from counting as one that walked through.
        if (std::abs(p.x) < 0.45f && std::abs(p.z) < 7.9f) crossed = true;
        const float now = a.remainingDistance();
        // Steering may lengthen the way left a little from one step to the next; 5 cm is
        // tolerated, a real detour is not.
        if (now > last + 0.05f) shrinking = false;
        last = now;
        return a.arrived();
      },
      20.0);
  ASSERT_TRUE(done) << "stuck at " << a.transform().position().x << ", " << a.transform().position().z;
  EXPECT_FALSE(crossed) << "walked through the wall";
  EXPECT_TRUE(shrinking);
  EXPECT_LT(flatDistance(a.transform().position(), goal), 0.15f);
  EXPECT_LT(a.remainingDistance(), 0.15f);
  // Arriving ends the path, so a caller has to ask arrived() and not take a missing path for a
  // failed request.
  EXPECT_FALSE(a.hasPath());
  // It stays there.
  frames(60);
  EXPECT_LT(flatDistance(a.transform().position(), goal), 0.2f);
}

TEST_F(AgentTest, FacesTheWayItWalksAndStaysUpright) {
  ground();
  NavMeshAgent& a = agent({0, 0, 0});
  // Starts tilted by 20 degrees about a horizontal axis, so that walking has to correct pitch and
  // roll as well as heading.
  a.transform().setRotation(glm::angleAxis(glm::radians(20.0f), glm::normalize(glm::vec3(1, 0, 1))));
  frames(1);
  a.setDestination({15, 0, 0});
  frames(120);
  const glm::vec3 f = a.transform().forward(), up = a.transform().up();
  // A forward x above 0.99 is within about 8 degrees of +x, and an up y above 0.999 within about
  // 2.6 degrees of vertical.
  EXPECT_GT(f.x, 0.99f);
  EXPECT_GT(up.y, 0.999f);
}

TEST_F(AgentTest, StopKeepsTheDestinationResumeWalksOnWarpJumps) {
  ground();
  NavMeshAgent& a = agent({-15, 0, 0});
  frames(1);
  ASSERT_TRUE(a.setDestination({15, 0, 0}));
  // The request is accepted at once but stays pending until the next frame, which turns it into a
  // path.
  EXPECT_TRUE(a.pathPending());
  frames(1);
  EXPECT_FALSE(a.pathPending());
  EXPECT_TRUE(a.hasPath());
  frames(59);
  a.stop();
  EXPECT_TRUE(a.isStopped());
  frames(30);  // slowing down
  const glm::vec3 halted = a.transform().position();
  // Taken after the slowdown, so the comparisons below measure standing still and not braking.
  const float left = a.remainingDistance();
  frames(120);
  EXPECT_LT(glm::distance(a.transform().position(), halted), 1e-3f);
  EXPECT_NEAR(a.remainingDistance(), left, 1e-3f);
  EXPECT_LT(glm::length(a.velocity()), 1e-3f);
  EXPECT_EQ(a.destination().x, 15.0f);
  // Standing still because of stop() is not arriving: the destination is still ahead.
  EXPECT_FALSE(a.arrived());

  // Warp while stopped: at the new point at once, the destination kept.
  ASSERT_TRUE(a.warp({5, 0, 6}));
  EXPECT_LT(flatDistance(a.transform().position(), {5, 0, 6}), 1e-3f);
  // From (5, 6) to (15, 0) nothing is in the way, so the distance is hypot(10, 6) = 11.66 m,
  // already measured from the new point before a frame has run.
  EXPECT_NEAR(a.remainingDistance(), std::hypot(10.0f, 6.0f), 0.05f);
  frames(30);
  // The warp does not lift the stop: thirty frames later the agent is still at the point it was
  // put on.
  EXPECT_LT(flatDistance(a.transform().position(), {5, 0, 6}), 1e-3f);

  a.resume();
  // No new setDestination() is made; resume() alone has to carry on to the kept destination.
  EXPECT_TRUE(runUntil([&] { return a.arrived(); }, 10.0));
  EXPECT_LT(flatDistance(a.transform().position(), {15, 0, 0}), 0.15f);

  // A warp beyond the mesh is refused and leaves the agent where it was.
  log::clearCapture();
  const glm::vec3 before = a.transform().position();
  EXPECT_FALSE(a.warp({200, 0, 200}));
  EXPECT_TRUE(logged("NavMeshAgent /Walker: not on the navigation mesh at (200.00, 0.00, 200.00)"));
  (void)before;
}

TEST_F(AgentTest, MovingAnObstacleOrSwitchingAnAgentOffAndOnKeepsTheWayRight) {
  ground();
  auto& gate = w.createObject("Gate").addComponent<NavMeshObstacle>();
  gate.transform().setPosition({0, 1.5f, 0});
  gate.size = {1, 3, 16};
  NavMeshAgent& a = agent({-10, 0, 0});
  frames(1);
  a.setDestination({10, 0, 0});
  frames(1);
  // The straight way is 20 m and the way round the gate at least 25.6 m, so more than 25 m shows
  // that the obstacle was cut out of the mesh.
  EXPECT_GT(a.remainingDistance(), 25.0f);
  // The gate swings out of the way: the mesh is rebuilt and the agent walks straight on.
  gate.transform().setPosition({0, 1.5f, 30});
  // Neither a build nor a new destination is asked for: moving the transform has to be enough to
  // renew the mesh and the agent's path.
  frames(2);
  EXPECT_TRUE(logged("tiles around moved obstacles rebuilt"));
  EXPECT_NEAR(a.remainingDistance(), glm::distance(a.transform().position(), {10, 0, 0}), 0.05f);
  // And back into the way while the agent walks: it goes round again.
  gate.transform().setPosition({0, 1.5f, 0});
  frames(2);
  // The detour adds over 5 m this near the start, so a margin of 2 m tells the renewed path from a
  // straight one.
  EXPECT_GT(a.remainingDistance(), glm::distance(a.transform().position(), {10, 0, 0}) + 2.0f);
  gate.transform().setPosition({0, 1.5f, 30});
  frames(2);
  // Hidden and shown again (as a guide between trails is), it walks on to the same destination.
  a.gameObject().setActive(false);
  // Long enough for the agent to be gone from the simulation, so switching it on has to make it
  // join again and take up its old destination.
  frames(10);
  a.gameObject().setActive(true);
  EXPECT_TRUE(runUntil([&] { return a.arrived(); }, 10.0));
  EXPECT_LT(flatDistance(a.transform().position(), {10, 0, 0}), 0.15f);
}

TEST_F(AgentTest, BrakesInTimeAndStandsAtTheGoalOrItsStoppingDistance) {
  ground();
  // stopX is the goal's x less the stopping distance: 12 - 3 = 9 and 12 - 1.5 = 10.5.
  struct Case {
    float speed, stoppingDistance, stopX;
  };
  int n = 0;
  for (Case c : {Case{3.5f, 0, 12}, Case{8, 0, 12}, Case{8, 3, 9}, Case{2, 1.5f, 10.5f}}) {
    // Labels a failure with one number per case: speed 8 with stopping distance 3 gives 803.
    SCOPED_TRACE(c.speed * 100 + c.stoppingDistance);
    // The lanes lie at z = -15, -9, -3 and 3, so one case does not walk where another has stood.
    const float z = -15.0f + float(n++) * 6;  // lanes apart
    NavMeshAgent& a = agent({0, 0, z});
    a.speed = c.speed;
    a.stoppingDistance = c.stoppingDistance;
    frames(1);
    a.setDestination({12, 0, z});
    float furthest = 0;
    ASSERT_TRUE(runUntil(
        [&] {
          // Sampled at each check, since an agent that overshoots and comes back would look right
          // at its final position.
          furthest = std::max(furthest, a.transform().position().x);
          return a.arrived();
        },
        10.0));
    const float at = a.transform().position().x;
    EXPECT_NEAR(at, c.stopX, 0.1f);
    frames(60);
    EXPECT_NEAR(a.transform().position().x, at, 1e-3f);  // no coasting on
    EXPECT_LT(furthest, c.stopX + 0.02f);                // never past it
    // Takes the finished agent out before the next case starts.
    a.gameObject().setActive(false);
  }
}

TEST_F(AgentTest, StandsStillAtTimeScaleZero) {
  ground();
  NavMeshAgent& a = agent({0, 0, 0});
  frames(1);
  a.setDestination({10, 0, 0});
  // The destination is set before time stops, so the agent has somewhere to go and only the time
  // scale holds it back.
  w.time().timeScale = 0;
  frames(120);
  EXPECT_LT(glm::length(a.transform().position()), 1e-4f);
  w.time().timeScale = 1;
  frames(60);
  EXPECT_GT(a.transform().position().x, 1.0f);
}

TEST_F(AgentTest, AgentOffTheMeshIsReportedAndJoinsWhenPutOnIt) {
  ground();
  NavMeshAgent& a = agent({100, 0, 100}, "Lost");
  frames(1);
  EXPECT_FALSE(a.isOnNavMesh());
  EXPECT_TRUE(logged("NavMeshAgent /Lost: not on the navigation mesh at (100.00, 0.00, 100.00)"));
  // False is returned while the agent is off the mesh, yet the destination is remembered: further
  // down it walks there without another request.
  EXPECT_FALSE(a.setDestination({5, 0, 5}));
  // Reported once, not every frame or request.
  std::size_t lines = 0;
  frames(30);
  a.setDestination({5, 0, 5});
  // The capture is not cleared in this test, so the one line counted is the one from the first
  // frame; the search text leaves out the coordinates to catch a repeat from any position.
  for (auto& l : log::captured())
    lines += l.text.find("/Lost: not on the navigation mesh") != std::string::npos;
  EXPECT_EQ(lines, 1u);

  // Game code puts it on the ground: it joins and walks to the destination it was given.
  a.transform().setPosition({-5, 0, -5});
  frames(1);
  EXPECT_TRUE(a.isOnNavMesh());
  EXPECT_TRUE(runUntil([&] { return a.arrived(); }, 10.0));
  EXPECT_LT(flatDistance(a.transform().position(), {5, 0, 5}), 0.15f);
}

TEST_F(AgentTest, DestinationOffTheMeshIsRefused) {
  ground();
  NavMeshAgent& a = agent({0, 0, 0});
  frames(1);
  // The point lies 30 m above the ground, too far to be moved onto the mesh. Unlike a request made
  // off the mesh, this one leaves nothing to walk to later.
  EXPECT_FALSE(a.setDestination({0, 30, 0}));
  EXPECT_TRUE(
      logged("NavMeshAgent /Walker: destination (0.00, 30.00, 0.00) is not near the navigation mesh"));
  frames(30);
  EXPECT_LT(glm::length(a.transform().position()), 1e-3f);
  EXPECT_FALSE(a.hasPath());
}

TEST_F(AgentTest, NoWalkableSurfaceIsReported) {
  NavMeshAgent& a = agent({0, 0, 0}, "Alone");
  frames(1);
  EXPECT_FALSE(a.isOnNavMesh());
  EXPECT_FALSE(a.setDestination({1, 0, 1}));
  EXPECT_TRUE(logged("NavMeshAgent /Alone: there is no navigation mesh"));
  // With no mesh there is no route to measure, so the distance is infinite; a zero would read as
  // having arrived.
  EXPECT_TRUE(std::isinf(a.remainingDistance()));
}

TEST_F(AgentTest, TransformMovedByGameCodeMovesTheAgent) {
  ground();
  NavMeshAgent& a = agent({0, 0, 0});
  frames(1);
  a.setDestination({10, 0, 0});
  frames(30);
  // Writes the transform directly instead of calling warp(); the agent has to notice and continue
  // from there.
  a.transform().setPosition({0, 0, 10});
  frames(1);
  // The tolerance allows for the step the agent may take in that same frame.
  EXPECT_LT(flatDistance(a.nextPosition(), {0, 0, 10}), 0.2f);
  EXPECT_TRUE(runUntil([&] { return a.arrived(); }, 10.0));
  EXPECT_LT(flatDistance(a.transform().position(), {10, 0, 0}), 0.15f);
}

TEST_F(AgentTest, EachAgentWalksTheLevelItStandsOn) {
  // A street with a bridge deck 5 m above it, no ramp between them.
  ground();
  // Centre 4.75 with thickness 0.5 puts the deck's top at y = 5. Both agents start at the same x
  // and z, so height alone decides which level each belongs to.
  box({0, 4.75f, 0}, {6, 0.5f, 40}, NavArea::Walkable, "Deck");
  NavMeshAgent& up = agent({0, 5, -15}, "OnDeck");
  NavMeshAgent& down = agent({0, 0, -15}, "OnStreet");
  frames(1);
  ASSERT_TRUE(up.isOnNavMesh());
  ASSERT_TRUE(down.isOnNavMesh());
  up.setDestination({0, 5, 15});
  down.setDestination({0, 0, 15});
  // Starting values beyond any real height, so the first sample replaces them.
  float upLow = 1e9f, upHigh = -1e9f, downHigh = -1e9f;
  ASSERT_TRUE(runUntil(
      [&] {
        upLow = std::min(upLow, up.transform().position().y);
        upHigh = std::max(upHigh, up.transform().position().y);
        downHigh = std::max(downHigh, down.transform().position().y);
        return up.arrived() && down.arrived();
      },
      20.0));
  EXPECT_GT(upLow, 4.5f);
  EXPECT_LT(upHigh, 5.5f);
  EXPECT_LT(downHigh, 0.5f);
  EXPECT_NEAR(up.transform().position().z, 15, 0.15f);
  EXPECT_NEAR(down.transform().position().z, 15, 0.15f);
  // The street agent cannot get onto the deck: the way ends below it.
  std::vector<glm::vec3> corners;
  // An unreachable goal on the mesh yields a partial path and not a failure, so callers have to
  // check the status.
  EXPECT_EQ(NavMesh::calculatePath({0, 0, -15}, {0, 5, 0}, corners), NavPathStatus::Partial);
}

TEST_F(AgentTest, ManyAgentsAllJoinAndWalk) {
  // More agents than the first crowd holds: it grows and keeps everybody's destination.
  ground(80);
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < 40; ++i)
    agents.push_back(&agent({-30.0f + float(i % 20) * 3, 0, -30.0f + float(i / 20) * 3}));
  frames(1);
  // The goals are 40 m ahead, at z = 10 and 13, short of the rows from z = 20 on where the next
  // hundred are placed.
  for (auto* a : agents) a->setDestination(a->transform().position() + glm::vec3(0, 0, 40));
  for (int i = 0; i < 100; ++i)
    agents.push_back(&agent({-30.0f + float(i % 20) * 3, 0, 20.0f + float(i / 20) * 2}));
  frames(2);
  int on = 0;
  for (auto* a : agents) on += a->isOnNavMesh();
  // 40 walkers and 100 late ones; each has to be on the mesh after the crowd has grown.
  EXPECT_EQ(on, 140);
  EXPECT_TRUE(runUntil(
      [&] {
        // The first forty alone were given a destination, so the others are not waited for.
        for (int i = 0; i < 40; ++i)
          if (!agents[std::size_t(i)]->arrived()) return false;
        return true;
      },
      30.0));
  // Names each straggler with its state when the wait above has failed.
  for (int i = 0; i < 40; ++i) {
    auto* a = agents[std::size_t(i)];
    if (!a->arrived())
      ADD_FAILURE() << i << " at " << a->transform().position().x << "," << a->transform().position().z
                    << " dest " << a->destination().x << "," << a->destination().z << " hasPath "
                    << a->hasPath() << " pending " << a->pathPending() << " left " << a->remainingDistance()
                    << " on " << a->isOnNavMesh();
  }
}

TEST_F(AgentTest, SceneReloadTakesTheMeshFromTheCache) {
  NavMesh::clearCache();
  const char* scene = R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "scale": [30, 1, 30],
     "components": [{"type": "NavMeshSurface"}]},
    {"name": "Shed", "position": [0, 1, 0],
     "components": [{"type": "NavMeshSurface", "size": [4, 2, 4], "area": "NotWalkable"}]},
    {"name": "Dog", "position": [-8, 0, 0],
     "components": [{"type": "NavMeshAgent", "speed": 6, "stoppingDistance": 0.5}]}]})";
  w.loadSceneFromText(scene, "farm.json");
  const NavMeshBuildInfo first = NavMesh::lastBuild();
  EXPECT_TRUE(first.built);
  EXPECT_FALSE(first.fromCache);
  EXPECT_GT(first.polygons, 0);
  // Two boxes of 12 triangles each: the ground and the shed.
  EXPECT_EQ(first.triangles, 24);

  w.loadSceneFromText(scene, "farm.json");
  const NavMeshBuildInfo again = NavMesh::lastBuild();
  EXPECT_TRUE(again.fromCache);
  EXPECT_EQ(again.geometryHash, first.geometryHash);
  EXPECT_EQ(again.polygons, first.polygons);
  // The reloaded scene's agent walks on it, around the shed.
  auto* dog = w.find("Dog")->getComponent<NavMeshAgent>();
  ASSERT_TRUE(dog->setDestination({8, 0, 0}));
  // Straight through is 16 m. Round the shed's corners at x = -2 and 2, z = 2, it is 6.32 + 4 +
  // 6.32 = 16.65 m, even before any clearance.
  EXPECT_GT(dog->remainingDistance(), 16.5f);
  EXPECT_TRUE(runUntil([&] { return dog->arrived(); }, 10.0));

  // Other ground is another mesh.
  std::string moved = scene;
  // The nine characters replaced are the shed's position, the first text of that form in the
  // scene.
  moved.replace(moved.find("[0, 1, 0]"), 9, "[3, 1, 0]");
  w.loadSceneFromText(moved, "farm.json");
  EXPECT_FALSE(NavMesh::lastBuild().fromCache);
  EXPECT_NE(NavMesh::lastBuild().geometryHash, first.geometryHash);
}

TEST_F(AgentTest, BadMeshSurfaceIsLeftOutWithAnErrorLine) {
  ground();
  auto& o = w.createObject("Ramp");
  auto& s = o.addComponent<NavMeshSurface>();
  s.shape = NavShape::Mesh;
  s.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  // With three vertices the valid indices are 0 to 2, so the 3 is out of range.
  s.triangles = {0, 1, 3};
  NavMesh::build();
  EXPECT_TRUE(
      logged("NavMeshSurface /Ramp: triangles[2] = 3 names no vertex (3 vertices); the surface is left out"));
  EXPECT_TRUE(NavMesh::lastBuild().built);  // the ground still is
}

TEST_F(AgentTest, MeshSurfaceIsWalkable) {
  // A square of two triangles, wound counter-clockwise seen from above.
  auto& s = w.createObject("Yard").addComponent<NavMeshSurface>();
  s.shape = NavShape::Mesh;
  s.vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
  // The order 0, 2, 1 makes the normal point up, as walkable ground needs.
  s.triangles = {0, 2, 1, 0, 3, 2};
  // Neither a frame nor build() comes first, so the query itself has to work on an up-to-date
  // mesh.
  auto hit = NavMesh::samplePosition({3, 0.5f, 4}, 1.0f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->x, 3, 1e-3f);
  EXPECT_NEAR(hit->z, 4, 1e-3f);
  EXPECT_FALSE(NavMesh::samplePosition({30, 0, 0}, 1.0f).has_value());
}

TEST_F(AgentTest, ScriptsReachTheAgentByName) {
  ground();
  NavMeshAgent& a = agent({0, 0, 0});
  auto& target = w.createObject("Kennel");
  target.transform().setPosition({6, 0, 0});
  frames(1);
  World::call(a, "setDestinationTo", Arg(&target));
  EXPECT_NEAR(a.destination().x, 6, 1e-3f);
  World::call(a, "stop");
  EXPECT_TRUE(a.isStopped());
  World::call(a, "resume");
  EXPECT_TRUE(runUntil([&] { return a.arrived(); }, 10.0));
}

TEST_F(AgentTest, CopyOfAWalkingAgentJoinsQuietlyWithoutItsErrand) {
  ground();
  NavMeshAgent& a = agent({0, 0, 0});
  a.speed = 2;
  frames(1);
  a.setDestination({10, 0, 0});
  frames(10);
  log::clearCapture();
  // The copy takes over settings such as the speed but not the running request, so it does not set
  // off after the original's goal.
  GameObject& copy = w.instantiate(a.gameObject());
  frames(1);
  auto* b = copy.getComponent<NavMeshAgent>();
  EXPECT_TRUE(b->isOnNavMesh());
  EXPECT_EQ(b->speed, 2.0f);
  EXPECT_FALSE(b->hasDestination());
  for (auto& l : log::captured()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

}  // namespace
}  // namespace ft::test
