// Puts the traffic cars on the town's paths and starts them: a few at a time, half a second after
// the scene starts. Each path takes perWayP cars (fewer when it has fewer waypoints), each starting
// on a waypoint of its own; cars left over stay where the scene put them.
#pragma once

#include <random>
#include <vector>

#include "platform/object.h"
#include "platform/sequence.h"

namespace game {

class openWorldVehicles_module : public ft::Component {
 public:
  ft::Ref<ft::Transform> pkgs;  // the paths are found under it
  ft::Ref<ft::Transform> cars;  // child i is traffic car i, each with a PathMover
  int perWayP = 1;
  int carIndex = 0;
  std::vector<int> arrayWayP;  // start waypoints already taken on the current path

  void start() override;
  // A start waypoint in 0..max-1 that no earlier car of this path (0..theJFromLoop-1) took.
  int getIndex(int theJFromLoop, int max);

 private:
  ft::Sequence place();
  std::mt19937 rng_{std::random_device{}()};
};

}  // namespace game
