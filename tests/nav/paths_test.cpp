// Path movers: laps of a closed path at any frame rate, open paths, start points, bad paths and a
// kinematic body riding a mover.
#include <cmath>

#include "nav_fixture.h"
#include "platform/physics.h"

namespace ft::test {
namespace {

class PathTest : public NavWorld {
 protected:
  // A 10 m square, 40 m round.
  GameObject& square() { return path({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}); }
  // The default speed of 10 m/s covers one 10 m side of the square each second, so a full lap
  // takes 4 s.
  PathMover& mover(GameObject& route, float speed = 10, const char* name = "Car") {
    auto& m = w.createObject(name).addComponent<PathMover>();
    m.path = &route;
    m.speed = speed;
    return m;
  }
};

TEST_F(PathTest, MoverLapsAClosedPathAtAnyFrameRate) {
  struct Case {
    double dt;
    int frames;  // 4 seconds
  };
  // Each pair of frame time and count makes 4 s, such as 240 / 60 or 16 * 0.25. All counts divide
  // by 8, so the quarter and eighth splits below lose no frames.
  for (Case c : {Case{1.0 / 60, 240}, Case{1.0 / 30, 120}, Case{0.1, 40}, Case{0.25, 16}}) {
    SCOPED_TRACE(c.dt);
    GameObject& route = square();
    PathMover& m = mover(route);
    ASSERT_TRUE(m.startMoving());
    frames(c.frames / 4, c.dt);  // 1 s: 10 m, on the second waypoint
    EXPECT_LT(glm::distance(m.transform().position(), {10, 0, 0}), 1e-3f);
    frames(c.frames / 8, c.dt);  // 1.5 s: half way along the second side
    EXPECT_LT(glm::distance(m.transform().position(), {10, 0, 5}), 1e-3f);
    EXPECT_GT(m.transform().forward().z, 0.999f);  // facing along it
    // The remaining 2.5 s cover 25 m, from the 15 m mark to 40 m, which is the first waypoint
    // again.
    frames(c.frames - c.frames / 4 - c.frames / 8, c.dt);
    EXPECT_LT(glm::distance(m.transform().position(), {0, 0, 0}), 1e-3f);
    EXPECT_EQ(m.laps(), 1);
    EXPECT_TRUE(m.isMoving());
    // A second lap on the same mover shows that small errors at the corners don't add up to a
    // missed or extra lap.
    frames(c.frames, c.dt);
    EXPECT_EQ(m.laps(), 2);
    w.destroy(route);
    w.destroy(m.gameObject());
    // Destroyed objects go at a frame's flush, so a frame of zero length clears them before the
    // next case reuses their names.
    frames(1, 0);
  }
}

TEST_F(PathTest, OpenPathEndsAtTheLastWaypoint) {
  GameObject& route = path({{0, 0, 0}, {6, 0, 0}, {6, 0, 8}});
  PathMover& m = mover(route, 7);
  m.loop = false;
  int ends = 0;
  m.onPathEnd.addListener([&] { ++ends; });
  m.startMoving();
  // The route is 6 + 8 = 14 m, done in 2 s at 7 m/s. The third second would expose an end event
  // that fires again.
  frames(180);
  EXPECT_FALSE(m.isMoving());
  EXPECT_EQ(ends, 1);
  EXPECT_LT(glm::distance(m.transform().position(), {6, 0, 8}), 1e-4f);
}

TEST_F(PathTest, StartPointPlacesTheMoverAndHeadsForTheNextWaypoint) {
  GameObject& route = square();
  PathMover& m = mover(route);
  m.startMoving();
  m.setStartPoint(2);  // as traffic set-up does after starting
  EXPECT_LT(glm::distance(m.transform().position(), {10, 0, 10}), 1e-4f);
  EXPECT_EQ(m.targetPoint(), 3);
  // Half a second at 10 m/s is 5 m, from x = 10 toward waypoint 3 at x = 0.
  frames(30);
  EXPECT_LT(glm::distance(m.transform().position(), {5, 0, 10}), 1e-3f);

  // Outside the path: refused, nothing moves.
  log::clearCapture();
  const glm::vec3 at = m.transform().position();
  // Four waypoints have indices 0 to 3, so 4 is the first one refused.
  m.setStartPoint(4);
  EXPECT_TRUE(
      logged("PathMover /Car: start point 4 is outside path /Route (4 waypoints); the start point stays 2"));
  EXPECT_EQ(m.startPoint, 2);
  EXPECT_LT(glm::distance(m.transform().position(), at), 1e-5f);
}

TEST_F(PathTest, UnusablePathsAreReportedAndTheMoverStays) {
  struct Case {
    bool withPath;
    const char* line;
  };
  for (Case c :
       {Case{false, "PathMover /Idle: startMoving: no path is set"},
        Case{
            true,
            "PathMover /Idle: startMoving: path /Empty has no waypoints (its children are the waypoints)"}}) {
    SCOPED_TRACE(c.line);
    log::clearCapture();
    auto& empty = w.createObject("Empty");
    empty.addComponent<WaypointPath>();
    auto& m = w.createObject("Idle").addComponent<PathMover>();
    // A place away from the origin, so that a mover wrongly reset to zero would show.
    m.transform().setPosition({1, 2, 3});
    if (c.withPath) m.path = &empty;
    EXPECT_FALSE(m.startMoving());
    EXPECT_TRUE(logged(c.line));
    frames(30);
    EXPECT_FALSE(m.isMoving());
    EXPECT_EQ(m.transform().position(), glm::vec3(1, 2, 3));
    w.destroy(empty);
    w.destroy(m.gameObject());
    frames(1, 0);
  }
}

TEST_F(PathTest, PathOnOneSpotDoesNotHang) {
  // Every leg has zero length, so travel never uses up the frame's distance; a loop waiting for
  // that would never end.
  GameObject& route = path({{2, 0, 2}, {2, 0, 2}, {2, 0, 2}});
  PathMover& m = mover(route);
  m.startMoving();
  frames(10);
  EXPECT_EQ(m.transform().position(), glm::vec3(2, 0, 2));
  EXPECT_LE(m.laps(), 10);  // not hundreds of empty laps a frame
}

TEST_F(PathTest, StandsStillAtTimeScaleZeroAndAfterStop) {
  GameObject& route = square();
  PathMover& m = mover(route);
  m.startMoving();
  w.time().timeScale = 0;
  frames(60);
  EXPECT_EQ(m.transform().position(), glm::vec3(0));
  w.time().timeScale = 1;
  // Half a second brings it to x = 5; after the stop and resume, another half second must end at x
  // = 10, with no distance gained while stopped.
  frames(30);
  m.stopMoving();
  const glm::vec3 at = m.transform().position();
  frames(30);
  EXPECT_EQ(m.transform().position(), at);
  m.resumeMoving();
  frames(30);
  EXPECT_LT(glm::distance(m.transform().position(), {10, 0, 0}), 1e-3f);
}

TEST_F(PathTest, KinematicBodyRidesTheMoverOnThePhysicsStep) {
  GameObject& route = square();
  PathMover& m = mover(route);
  auto& rb = m.gameObject().addComponent<Rigidbody>();
  rb.isKinematic = true;
  m.gameObject().addComponent<BoxCollider>();
  m.startMoving();
  // Frames of 0.01 s: the body moves on every other frame, when a 0.02 s physics step runs.
  frames(1, 0.01);
  const glm::vec3 a = m.transform().position();
  frames(1, 0.01);
  // Two frames make one 0.02 s step, and 10 m/s * 0.02 s = 0.2 m.
  const glm::vec3 b = m.transform().position();
  EXPECT_NE(a, b);
  EXPECT_LT(glm::distance(b, {0.2f, 0, 0}), 1e-4f);
  // With the first two, 100 frames make 1 s, so the body has ridden the whole 10 m side.
  frames(98, 0.01);
  EXPECT_LT(glm::distance(m.transform().position(), {10, 0, 0}), 1e-3f);
  EXPECT_FALSE(logged("not kinematic"));
}

TEST_F(PathTest, SceneWiredMoverStartsOnItsOwn) {
  w.loadSceneFromText(R"({"objects": [
    {"name": "Paths", "children": [
      {"name": "Loop", "components": [{"type": "WaypointPath"}], "children": [
        {"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [0, 0, 20]}]}]},
    {"name": "Bus", "components": [{"type": "PathMover", "path": "/Paths/Loop", "speed": 5,
                                     "startPoint": 1, "playOnStart": true}]}]})");
  auto* bus = w.find("Bus")->getComponent<PathMover>();
  // From B at z = 20 the next waypoint wraps round to A; 1 s at 5 m/s leaves it at z = 15.
  frames(60);  // it starts and moves in the first frame
  EXPECT_TRUE(bus->isMoving());
  EXPECT_LT(glm::distance(bus->transform().position(), {0, 0, 15}), 1e-3f);
  // The closed length counts the way back too: 20 + 20 = 40.
  EXPECT_EQ(w.find("Paths/Loop")->getComponent<WaypointPath>()->length(true), 40.0f);
}

}  // namespace
}  // namespace ft::test
