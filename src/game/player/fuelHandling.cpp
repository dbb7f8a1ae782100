#include "game/player/fuelHandling.h"

#include <algorithm>
#include <string>

#include "game/core/gameController.h"
#include "game/frontend/soundManager.h"
#include "game/player/controller_kit_qdk.h"
#include "platform/device.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

void fuelHandling::awake() {
  instance = this;
  showGauge();
}

// A level that burns fuel shows the gauge; a scene whose tank belongs to some levels only keeps the
// gauge hidden on the others.
void fuelHandling::onEnable() {
  if (auto* g = gauge.get()) g->setActive(true);
}

void fuelHandling::onDisable() {
  if (auto* g = gauge.get()) g->setActive(false);
}

void fuelHandling::showGauge() {
  if (auto* bar = fuelBar.get()) bar->setFillAmount(currentfuel);
  // The number, so the gauge does not rest on its colour alone.
  if (auto* t = fuelText.get()) {
    std::string percent = std::to_string(int(std::clamp(currentfuel, 0.0f, 1.0f) * 100.0f + 0.5f)) + "%";
    if (t->text() != percent) t->setText(std::move(percent));
  }
  if (auto* alarm = lowFuelAlarm.get()) {
    const bool low = currentfuel < kLowFuel;
    if (alarm->activeSelf() != low) alarm->setActive(low);
  }
}

void fuelHandling::fixedUpdate() {
  if (pause) return;
  if (burnWhileDriving) {
    controller_kit_qdk* kit = controller_kit_qdk::instance.get();
    ft::CarController* car = kit ? kit->drivenCar() : nullptr;
    if (!car || !car->engineRunning) return;
  }
  currentfuel -= rateToDecrease / kStepsPerTank;
  showGauge();
  if (currentfuel <= 0.0f && !once) {
    once = true;
    if (auto* gc = gameController::instance.get()) gc->LevelFailed_watchVideo();
  }
}

void fuelHandling::refill() {
  soundManager::playFuelSound();
  world().device().vibrate();
  currentfuel = 1.0f;
  // The next empty tank (after a rewarded continue) fails the level again.
  once = false;
  showGauge();
}

FT_COMPONENT(fuelHandling) {
  t.staticField("instance", &fuelHandling::instance);
  t.field("currentfuel", &fuelHandling::currentfuel);
  t.field("rateToDecrease", &fuelHandling::rateToDecrease);
  t.field("fuelBar", &fuelHandling::fuelBar);
  t.field("once", &fuelHandling::once);
  t.field("pause", &fuelHandling::pause);
  t.field("lowFuelAlarm", &fuelHandling::lowFuelAlarm);
  t.field("fuelText", &fuelHandling::fuelText);
  t.field("gauge", &fuelHandling::gauge);
  t.field("burnWhileDriving", &fuelHandling::burnWhileDriving);
  t.method("refill", &fuelHandling::refill);
}

}  // namespace game
