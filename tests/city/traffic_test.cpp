// Traffic placement on waypoint paths, the straight car and the wheel spinner.
#include <cmath>
#include <set>
#include <sstream>

#include "city_fixture.h"
#include "game/city/openWorldVehicles_module.h"
#include "platform/paths.h"

namespace game::test {
namespace {

// `paths` paths of `points` waypoints each (50 m apart on x), `cars` cars parked at z = -100.
std::string trafficScene(int paths, int points, int cars, int perWayP) {
  std::ostringstream s;
  s << R"({"objects": [
  {"name": "Paths", "children": [)";
  for (int p = 0; p < paths; ++p) {
    s << (p ? "," : "") << R"({"name": "Path)" << p
      << R"(", "components": [{"type": "WaypointPath"}], "children": [)";
    for (int w = 0; w < points; ++w)
      s << (w ? "," : "") << R"({"name": "W)" << w << R"(", "position": [)" << p * 50 << ", 0, " << w * 10
        << "]}";
    s << "]}";
  }
  s << R"(]},
  {"name": "Cars", "children": [)";
  for (int c = 0; c < cars; ++c)
    s << (c ? "," : "") << R"({"name": "Car)" << c << R"(", "position": [)" << c * 5
      << R"(, 0, -100], "components": [{"type": "PathMover", "speed": 4}]})";
  s << R"(]},
  {"name": "Traffic", "components": [{"type": "openWorldVehicles_module", "pkgs": "/Paths", "cars": "/Cars", "perWayP": )"
    << perWayP << "}]}]}";
  return s.str();
}

class Traffic : public CityWorld {
 protected:
  ft::PathMover& mover(int c) { return *at("/Cars/Car" + std::to_string(c)).getComponent<ft::PathMover>(); }
};

TEST_F(Traffic, CarsArePlacedAFewAtATimeEachPathOnDistinctWaypoints) {
  load(trafficScene(4, 5, 10, 3));
  auto& module = *at("/Traffic").getComponent<openWorldVehicles_module>();
  seconds(0.45);
  EXPECT_EQ(module.carIndex, 0);
  EXPECT_FALSE(mover(0).isMoving());
  // About 0.08 s a car after the first half second.
  seconds(0.15);
  EXPECT_GE(module.carIndex, 1);
  EXPECT_LT(module.carIndex, 4);
  seconds(1.5);
  EXPECT_EQ(module.carIndex, 10);
  // Paths 1 to 3 take three cars each, path 4 the last one; on each path every car starts on a
  // waypoint of its own.
  const int expected[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3};
  std::set<std::pair<int, int>> starts;
  for (int c = 0; c < 10; ++c) {
    SCOPED_TRACE(c);
    EXPECT_TRUE(mover(c).isMoving());
    EXPECT_EQ(mover(c).path.get(), &at("/Paths/Path" + std::to_string(expected[c])));
    EXPECT_TRUE(starts.insert({expected[c], mover(c).startPoint}).second)
        << "two cars started on one waypoint";
  }
}

TEST_F(Traffic, SurplusCarsStayWhereTheSceneParkedThem) {
  load(trafficScene(2, 4, 7, 2));
  seconds(2);
  for (int c = 0; c < 7; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(mover(c).isMoving(), c < 4);
    if (c >= 4) {
      EXPECT_NEAR(at("/Cars/Car" + std::to_string(c)).transform().position().z, -100.0f, 1e-3);
    }
  }
}

TEST_F(Traffic, APathWithFewerWaypointsThanCarsPerPathTakesOneCarPerWaypoint) {
  load(trafficScene(2, 2, 6, 3));
  seconds(2);
  // Two cars on each path, on waypoints 0 and 1; the rest stay parked.
  std::set<std::pair<const ft::GameObject*, int>> starts;
  int moving = 0;
  for (int c = 0; c < 6; ++c)
    if (mover(c).isMoving()) {
      ++moving;
      EXPECT_TRUE(starts.insert({mover(c).path.get(), mover(c).startPoint}).second);
    }
  EXPECT_EQ(moving, 4);
}

// A traffic car waits while something stands in its lane just ahead, and drives on when the way
// is clear: the player's car stopped at a kerb, a walker. What stands beside the lane, or only on
// a layer traffic does not wait for (a pedestrian on the pavement), does not hold it up.
TEST_F(Traffic, ACarWaitsForWhatStandsInItsLaneAndDrivesOnWhenItGoes) {
  struct Case {
    const char* layer;
    float x;  // across the lane; the lane runs along x = 0
    bool waits;
  };
  const Case cases[] = {{"car", 0, true}, {"Default", 0.5f, true}, {"car", 4, false}, {"citizen", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layer) + " at x " + std::to_string(c.x));
    std::ostringstream scene;
    scene << R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "scale": [400, 1, 400], "components": [{"type": "BoxCollider"}]},
  {"name": "Paths", "children": [{"name": "Lane", "components": [{"type": "WaypointPath"}], "children": [
    {"name": "W0", "position": [0, 0, 0]}, {"name": "W1", "position": [0, 0, 60]}]}]},
  {"name": "Cars", "children": [{"name": "Car0", "layer": "traffic", "components": [
    {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider", "center": [0, 0.8, 0], "size": [1.8, 1.3, 4]},
    {"type": "PathMover", "speed": 8, "loop": false}]}]},
  {"name": "Blocker", "layer": ")"
          << c.layer << R"(", "position": [)" << c.x
          << R"(, 0.9, 30], "components": [{"type": "BoxCollider", "size": [1.8, 1.8, 4]}]},
  {"name": "Traffic", "components": [{"type": "openWorldVehicles_module", "pkgs": "/Paths", "cars": "/Cars", "perWayP": 1}]}]})";
    load(scene.str());
    // The car starts at one end of the lane or the other (drawn at random) and meets the blocker
    // in the middle after about 3 s.
    seconds(6);
    const float z = at("/Cars/Car0").transform().position().z, gap = std::abs(z - 30.0f);
    if (c.waits) {
      EXPECT_FALSE(mover(0).isMoving());
      // Short of the blocker (each is 4 m long), not into it, and not far off either.
      EXPECT_GT(gap, 4.0f);
      EXPECT_LT(gap, openWorldVehicles_module::kLookAhead + 3.0f);
      at("/Blocker").setActive(false);
      seconds(3);  // pulling away at a car's pace
      EXPECT_TRUE(mover(0).isMoving());
      EXPECT_GT(std::abs(at("/Cars/Car0").transform().position().z - z), 10.0f);
    } else {
      EXPECT_GT(gap, 10.0f);  // past it
    }
  }
}

// Behind a slower car the traffic car slows to its pace at a distance and follows it, instead of
// stopping behind it and setting off again at full speed over and over.
TEST_F(Traffic, ACarCatchingUpWithASlowerOneFollowsItWithoutStopping) {
  load(R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "scale": [1000, 1, 1000], "components": [{"type": "BoxCollider"}]},
  {"name": "Paths", "children": [{"name": "Lane", "components": [{"type": "WaypointPath"}], "children": [
    {"name": "W0", "position": [0, 0, -200]}, {"name": "W1", "position": [0, 0, 200]}]}]},
  {"name": "Cars", "children": [{"name": "Car0", "layer": "traffic", "components": [
    {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider", "center": [0, 0.8, 0], "size": [1.8, 1.3, 4]},
    {"type": "PathMover", "speed": 8, "loop": false}]}]},
  {"name": "Slow", "layer": "traffic", "position": [0, 0, 500], "components": [
    {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider", "center": [0, 0.8, 0], "size": [1.8, 1.3, 4]}]},
  {"name": "Traffic", "components": [{"type": "openWorldVehicles_module", "pkgs": "/Paths", "cars": "/Cars", "perWayP": 1}]}]})");
  seconds(0.8);  // placed at one end of the lane or the other, and started
  ASSERT_TRUE(mover(0).isMoving());
  ft::Transform& car = at("/Cars/Car0").transform();
  ft::Transform& slow = at("/Slow").transform();
  const glm::vec3 way = car.forward();
  slow.setPosition(car.position() + way * 25.0f);
  slow.setRotation(car.rotation());
  int stops = 0;
  bool wasMoving = true;
  for (int f = 0; f < 12 * 60; ++f) {
    slow.setPosition(slow.position() + way * (4.0f / 60.0f));
    frames(1);
    if (wasMoving && !mover(0).isMoving()) ++stops;
    wasMoving = mover(0).isMoving();
  }
  EXPECT_EQ(stops, 0);
  EXPECT_NEAR(mover(0).speed, 4.0f, 0.6f) << "at the pace of the car ahead";
  const float gap = glm::length(slow.position() - car.position());
  EXPECT_GT(gap, openWorldVehicles_module::kLookAhead);
  EXPECT_LT(gap, openWorldVehicles_module::kSlowAhead + 4.0f);
}

TEST_F(CityWorld, TheStraightCarTheWheelsAndAFire) {
  load(R"({"objects": [
    {"name": "Car", "position": [0, 0, 0], "rotation": [0, 90, 0], "components": [
       {"type": "carFwd", "speed": 6}, {"type": "Rigidbody", "isKinematic": true},
       {"type": "BoxCollider", "size": [2, 1, 4]},
       {"type": "wheelGhumao", "tires": ["/Car/Wheel"], "speed": 3}],
     "children": [{"name": "Wheel"}]},
    {"name": "Fire", "tag": "Fire", "position": [30, 0, 0], "components": [
       {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}]}
  ]})");
  seconds(0.5);
  // 6 m a second along its forward (+X here); the wheel 3 degrees a frame about its own x.
  EXPECT_NEAR(at("/Car").transform().position().x, 3.0f, 0.15f);
  EXPECT_NEAR(at("/Car").transform().position().z, 0.0f, 1e-3);
  const glm::vec3 up = at("/Car/Wheel").transform().localRotation() * glm::vec3(0, 1, 0);
  EXPECT_NEAR(up.x, 0.0f, 1e-4);  // about x only
  EXPECT_NEAR(glm::degrees(std::acos(up.y)), 3.0f * 31, 3.5f);
  EXPECT_TRUE(at("/Fire").activeSelf());
  seconds(4.5);
  EXPECT_FALSE(at("/Fire").activeSelf());
}

}  // namespace
}  // namespace game::test
