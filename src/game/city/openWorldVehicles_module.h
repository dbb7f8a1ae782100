// Puts the traffic cars on the town's paths and starts them: a few at a time, half a second after
// the scene starts. Each path takes perWayP cars (fewer when it has fewer waypoints), each starting
// on a waypoint of its own; cars left over stay where the scene put them. A traffic car waits while
// something stands in its lane just ahead (the player's car at a kerb stop, a walker, the traffic
// car in front), and drives on when the way is clear: traffic never shoves the player's car. It
// slows down as it closes on what is ahead and pulls away again at a car's pace, so a queue
// behind a stopped car closes up and moves off smoothly instead of in jerks.
#pragma once

#include <random>
#include <vector>

#include "platform/object.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/sequence.h"

namespace game {

class openWorldVehicles_module : public ft::Component {
 public:
  ft::Ref<ft::Transform> pkgs;  // the paths are found under it
  ft::Ref<ft::Transform> cars;  // child i is traffic car i, each with a PathMover
  int perWayP = 1;
  int carIndex = 0;
  std::vector<int> arrayWayP;  // start waypoints already taken on the current path

  // How far ahead of its middle a traffic car stops for what it meets, how far ahead it starts to
  // slow down for it, and the layers it waits for.
  static constexpr float kLookAhead = 7.0f;
  static constexpr float kSlowAhead = 16.0f;
  static constexpr float kAcceleration = 3.0f;  // m/s² pulling away
  static constexpr float kBraking = 6.0f;       // m/s² slowing down
  static constexpr float kLookRadius = 0.7f;
  static constexpr float kLookHeight = 1.0f;  // the sweep clears the kerbs
  static constexpr int kCarLayer = 9, kTrafficLayer = 13;

  void start() override;
  void update() override;
  // A start waypoint in 0..max-1 that no earlier car of this path (0..theJFromLoop-1) took.
  int getIndex(int theJFromLoop, int max);

 private:
  ft::Sequence place();
  std::mt19937 rng_{ft::randomSeed()};
  // A car put on a path.
  struct Started {
    ft::Ref<ft::PathMover> mover;
    float pace = 0.0f;     // its own speed, set on its mover at the start
    bool waiting = false;  // held by something in its way
  };
  std::vector<Started> started_;  // in the order they were put on
};

}  // namespace game
