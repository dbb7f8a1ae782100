// The fuel gauge of the driven vehicle: it empties a little on every physics step, fuel cans and
// the rewarded continue fill it, and an empty tank fails the level once.
#pragma once

#include "platform/object.h"
#include "platform/ui.h"

namespace game {

class fuelHandling : public ft::Component {
 public:
  static inline ft::Ref<fuelHandling> instance;
  float currentfuel = 1.0f;              // 0 empty .. 1 full
  float rateToDecrease = 1.0f;           // per physics step, in ten-thousandths of a tank
  ft::Ref<ft::Image> fuelBar;            // the gauge (filled image), optional
  bool once = false;                     // the empty-tank failure has been raised
  bool pause = false;                    // consumption stopped
  ft::Ref<ft::GameObject> lowFuelAlarm;  // optional: shown while the tank is nearly empty
  ft::Ref<ft::Text> fuelText;            // optional: the fuel left as a percentage, beside the gauge
  ft::Ref<ft::GameObject> gauge;         // optional: the gauge's panel, shown while this tank is in play
  // Burn only while a vehicle is driven with its engine running (not on foot before the first drive,
  // not while the objective is read); off, every physics step burns.
  bool burnWhileDriving = false;

  static constexpr float kLowFuel = 0.2f;

  static constexpr float kStepsPerTank = 10000.0f;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void fixedUpdate() override;

  // Fills the tank, with the fuel sound and a vibration.
  void refill();

 private:
  void showGauge();
};

}  // namespace game
