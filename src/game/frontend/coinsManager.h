// Lays rows of pickups (coins, now and then a magnet first and a diamond last) on the lanes of the
// road run at a fixed interval, taking them from the scene's pool.
#pragma once

#include <random>
#include <vector>

#include "platform/object.h"
#include "platform/random.h"
#include "platform/sequence.h"

namespace game {

class coinsManager : public ft::Component {
 public:
  ft::Ref<ft::Transform> primaryTarget;  // its forward is the direction of the rows
  std::vector<ft::Ref<ft::Transform>> lanes;
  float timeToRepeatCoins = 5.0f;
  int setC = 10;                   // pickups per row
  float distOffsetBWcoins = 0.1f;  // spacing, as a share of totalDistance
  float totalDistance = 30.0f;

  enum Kind { Coin = 0, Diamond = 1, Magnet = 2 };
  // The pool kind of pickup i of a row of `count`, for the row's draws a and b (each 0 to 3): a
  // magnet first when b is 0, a diamond last when a is 0, coins otherwise.
  static int kindFor(int i, int count, int a, int b);

  void start() override;

  void setOnLane(ft::Transform* other, int lane);
  void moveForward(ft::Transform* other, float mul);
  // Lays one row now.
  void spawnRow();

 private:
  ft::Sequence rows();
  std::mt19937 rng_{ft::randomSeed()};
};

}  // namespace game
