// Random colours and paths for a group of moving objects (traffic cars, riders). When created it can
// put the group's movers on the paths under `waypointsParent`, two movers per path: child i from
// waypoint `startingPointAsd` and child i + `threshHH` from waypoint `startingPointAsd2`. When it
// starts it makes `arraySize` copies of `matToSearch` coloured `arrayColors`, and gives each member a
// random one of them on the renderers named `rNames` under the member's first child. A renderer has
// one material, slot 0; another slot in `rMatIndex` is reported once and left alone.
#pragma once

#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/object.h"
#include "platform/random.h"
#include "platform/render.h"

namespace game {

class randomColorsAndAssign : public ft::Component {
 public:
  std::vector<ft::Material> colorMats;  // the coloured copies, made at start
  int arraySize = 0;
  std::vector<glm::vec4> arrayColors;
  ft::Material matToSearch;
  std::vector<std::string> rNames;
  std::vector<int> rMatIndex;
  bool new1 = false;  // colour every waypoint mover under the object instead of each child
  ft::Ref<ft::Transform> waypointsParent;
  int startingPointAsd = 0;
  int startingPointAsd2 = 10;
  int threshHH = 6;
  bool assignPATH = true;

  void awake() override;
  void start() override;

 private:
  void paint(ft::Transform& member, const ft::Material& m);
  std::mt19937 rng_{ft::randomSeed()};
  bool slotReported_ = false;
};

}  // namespace game
