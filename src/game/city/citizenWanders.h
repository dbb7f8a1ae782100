// One pedestrian: walks the waypoints of its loop with its navigation agent, for ever, until a car
// runs it over, which fails the level. The shared ticker (updateSaving) checks its arrivals.
#pragma once

#include <random>

#include "platform/animation.h"
#include "platform/navigation.h"
#include "platform/object.h"

namespace game {

class citizenWanders : public ft::Component {
 public:
  int wayNum = 0;                  // which loop of waypointsC
  ft::Ref<ft::Transform> tPoints;  // the loop (taken from wayNum at start)
  float Speed = 1.2f;              // walking speed
  float offsetToNav = 1.0f;        // agent speed = offsetToNav * Speed
  bool directFromPoint = false;    // start on a waypoint of the loop, not where it stands
  bool assignWayNum = false;       // ... on waypoint assignNum instead of a random one
  int assignNum = 0;
  int index = 0;          // the waypoint walked to
  float radDist = 0.5f;   // arrival radius (0.3 m is added)
  float distance = 0.0f;  // to the waypoint at the last check
  bool once = false;      // it has been hit

  void start() override;
  // A vehicle ran into it (the vehicle's contact dispatcher calls it); only the first hit counts.
  void takar();
  // Arrived at the waypoint? Then on to the next (the ticker calls it).
  void UpdateInd();
  void initPoint();

 private:
  ft::Ref<ft::Animator> anim_;
  ft::Ref<ft::NavMeshAgent> agent_;
  int points() const;
  glm::vec3 waypoint(int i) const;
};

}  // namespace game
