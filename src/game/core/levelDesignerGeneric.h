// Per-level data of the destruction levels: the level timer, the destruction targets by kind, the
// coin and diamond counts with their displays, and the rule that passes a level once every
// destruction target is met.
#pragma once

#include <string>
#include <vector>

#include "platform/object.h"

namespace game {

// Destroyed counts (or targets) by kind: 1 car, 2 bus, 3 truck, 4 robot, 5 enemy vehicle.
struct flashThings {
  int cars = 0;
  int buses = 0;
  int trucks = 0;
  int robots = 0;
  int enemyVehicles = 0;

  // The count of kind 1..5 (nullptr for another kind).
  int* ofKind(int kind);
  int count(int kind) const;
  bool anyAbove0() const { return cars > 0 || buses > 0 || trucks > 0 || robots > 0 || enemyVehicles > 0; }
};

struct ld_data {
  bool useTime = false;
  int time = 0;
  int health = 0;
  float speed = 0;
  flashThings cAttr;
};

class levelDesignerGeneric : public ft::Component {
 public:
  static ft::Ref<levelDesignerGeneric> instance;
  int currentCoins = 0;
  int currentDiamonds = 0;
  std::vector<ld_data> levelData;
  int levelNo = 0;
  bool zTestingOpt = false;
  int zTestingOpt_i = 1;
  ft::Ref<ft::GameObject> CoinsUI;
  ft::Ref<ft::GameObject> DiamondsUI;
  ft::Ref<ft::GameObject> TimeUI;
  int increaseExtraTime = 0;
  ft::Ref<ft::Transform> sp_scores;
  ld_data THIS1;
  int svPC = 0;
  int svB = 0;
  flashThings currentCATTR;

  void awake() override;
  void start() override;
  void onDestroy() override;

  ld_data getCurrentInfo() const;
  void functionCurrentGame(int i);
  void checkSpecs(const ld_data& ld);
  void sp_first();
  void increaseCoins();
  void increaseDiamonds();
  void increaseCoins2();
  void increaseDiamonds2();
  void setPC(int a);
  void setDiamond(int a);
  void setPC(int a, int b);
  void setDiamond(int a, int b);
  void setPC2(int a);
  void setDiamond2(int a);
  void additional1();
  void Update1() {}
  void checkGame() {}

 private:
  const ld_data* record(int level) const;
  static void showOn(const ft::Ref<ft::GameObject>& display, const std::string& text);
  ft::Transform* scoreDisplay(int kindIndex) const;
};

}  // namespace game
