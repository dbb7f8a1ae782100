// Waypoint paths and the movers that travel them (traffic cars, enemy riders, patrolling robots).
//
// A path is an object whose children, in order, are its waypoints; a WaypointPath component marks
// such an object so that paths can be found under a parent. Any object with children can serve as a
// mover's path, marked or not. Waypoints are read every frame, so a path may move.
//
//   {"name": "Route1", "components": [{"type": "WaypointPath"}], "children": [{"name": "P0", ...}, ...]}
//   {"name": "Car", "components": [{"type": "PathMover", "path": "/Traffic/Route1", "speed": 8,
//                                   "startPoint": 2, "loop": true, "playOnStart": true}]}
//
// A mover stands on waypoint `startPoint` when it starts and drives towards the next one at `speed`
// metres per second (game time: it stops at time scale 0), turning to face its way. At the last
// waypoint it goes on to the first when `loop` is set (a closed lap), else it stops there and runs
// its onPathEnd list. Each frame it covers exactly speed × frame time along the path, across as
// many waypoints as that takes, so laps take the same time at any frame rate.
//
// A mover on an object with a kinematic Rigidbody moves the body on the physics step
// (Rigidbody::movePosition / moveRotation), so that it pushes what it meets and carries what rides
// on it; otherwise it moves the Transform in the frame's update.
//
// Bad set-ups are reported with an error line naming the mover and the path, and the mover stays
// where it is: no path, a path without waypoints, a start point outside the path.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/events.h"
#include "platform/object.h"
#include "platform/reflect.h"

namespace ft {

// Marks a path object; its children in order are the waypoints.
class WaypointPath final : public Component {
 public:
  std::size_t waypointCount() const { return transform().childCount(); }
  glm::vec3 waypoint(std::size_t i) const;
  // The world positions of the waypoints, in order.
  std::vector<glm::vec3> points() const;
  // Length of the path through every waypoint, plus the way back to the first when `closed`.
  float length(bool closed) const;
};

class PathMover final : public Component {
 public:
  Ref<GameObject> path;  // its children are the waypoints
  int startPoint = 0;    // the waypoint the mover starts on
  float speed = 5.0f;    // metres per second
  bool loop = true;      // after the last waypoint, go on to the first
  bool playOnStart = false;
  bool faceTravelDirection = true;
  float turnSpeed = 0.0f;  // degrees per second; 0 turns at once
  EventList onPathEnd;     // reached the last waypoint without loop

  // Sets the path (nullptr clears it); a running mover goes on from the path's start point.
  void setPath(GameObject* p);
  void setPathTransform(Transform* p) { setPath(p ? &p->gameObject() : nullptr); }
  // Puts the mover on waypoint `i` (heading for the next). Out of range: an error line, and the
  // start point is not changed.
  void setStartPoint(int i);
  void setSpeed(float s) { speed = s; }
  // Starts from the start point. False (with an error line) when the path is unusable.
  bool startMoving();
  void stopMoving();
  // Carries on from where it stopped (after stopMoving).
  bool resumeMoving();
  bool isMoving() const { return moving_; }
  // The waypoint the mover heads for now.
  int targetPoint() const { return target_; }
  // Completed laps of a looping mover (returns to its start point).
  int laps() const { return laps_; }

  void start() override;
  void update() override;
  void fixedUpdate() override;

 private:
  bool checkPath(const char* what) const;
  void placeAt(int i);
  void advance(float dt);
  void apply(glm::vec3 pos, glm::vec3 dir, float dt);
  class Rigidbody* body() const;

  bool moving_ = false;
  int target_ = 0;  // waypoint index the mover drives to
  int from_ = 0;    // waypoint it left
  int laps_ = 0;
  int lapStart_ = 0;
  bool dynamicReported_ = false;
};

}  // namespace ft
