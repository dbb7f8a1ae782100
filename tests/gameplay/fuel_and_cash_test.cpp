// The fuel gauge (burn per physics step, pause, the empty tank's one failure, refill) and the
// gameplay cash display (stored cash or the scene's purse).
#include <gtest/gtest.h>

#include "engine/device/RecordingDevice.h"
#include "game/core/cashHandler.h"
#include "game/player/controller_kit_qdk.h"
#include "game/player/fuelHandling.h"
#include "gameplay_fixture.h"
#include "platform/physics.h"
#include "platform/vehicles.h"

namespace game::test {
namespace {

struct FuelLevel : LevelWorld {
  std::shared_ptr<ft::RecordingDevice> device = std::make_shared<ft::RecordingDevice>();
  fuelHandling& fuel;
  ft::Image& bar;
  FuelLevel() : fuel(make()), bar(*fuel.fuelBar) {}
  fuelHandling& make() {
    world->provide<ft::Device>(std::shared_ptr<ft::Device>(device));
    load();
    ft::GameObject& o = world->createObject("Fuel");
    ft::GameObject& gauge = world->createObject("Gauge");
    auto& image = gauge.addComponent<ft::Image>();
    auto& f = o.addComponent<fuelHandling>();
    f.fuelBar = &image;
    return f;
  }
  // Steps frames until `n` more physics steps have run.
  void steps(uint64_t n) {
    const uint64_t until = world->time().fixedStepCount + n;
    while (world->time().fixedStepCount < until) frames(1);
  }
};

TEST(Fuel, ATankLastsTenThousandStepsOverTheRate) {
  for (float rate : {1.0f, 2.0f}) {
    SCOPED_TRACE(rate);
    FuelLevel w;
    w.fuel.rateToDecrease = rate;
    const uint64_t tank = uint64_t(10000 / rate);
    w.steps(tank / 2);
    EXPECT_NEAR(w.fuel.currentfuel, 0.5f, 1e-3f);
    EXPECT_NEAR(w.bar.fillAmount(), 0.5f, 1e-3f);
    w.steps(tank / 2 - 2);
    EXPECT_FALSE(gameController::GamePlayOver);
    w.steps(3);
    EXPECT_TRUE(w.fuel.once);
    EXPECT_TRUE(gameController::GamePlayOver);
    EXPECT_EQ(w.shownPanel(), "Fail");
    // Consumption goes on below zero; the failure is not raised again.
    w.steps(10);
    EXPECT_LT(w.fuel.currentfuel, 0.0f);
  }
}

TEST(Fuel, PauseStopsTheBurnAndRefillFillsTheTankWithOneVibration) {
  FuelLevel w;
  w.fuel.pause = true;
  w.steps(50);
  EXPECT_FLOAT_EQ(w.fuel.currentfuel, 1.0f);
  w.fuel.pause = false;
  w.fuel.currentfuel = 0.3f;
  w.fuel.refill();
  EXPECT_FLOAT_EQ(w.fuel.currentfuel, 1.0f);
  EXPECT_FLOAT_EQ(w.bar.fillAmount(), 1.0f);
  EXPECT_EQ(w.device->vibrations(), 1);
}

TEST(Fuel, TheRewardedContinueRefillsTheTankAndAnotherEmptyTankFailsAgain) {
  FuelLevel w;
  w.fuel.rateToDecrease = 1000;  // ten steps a tank
  w.steps(11);
  ASSERT_TRUE(gameController::GamePlayOver);
  w.gc().resumeFromVideo();
  EXPECT_FLOAT_EQ(w.fuel.currentfuel, 1.0f);
  EXPECT_FALSE(gameController::GamePlayOver);
  w.steps(11);
  EXPECT_TRUE(gameController::GamePlayOver);
}

// A tank that burns only while driving: nothing on foot before the first drive, the driven car's
// steps with its engine running, nothing once the car is parked.
TEST(Fuel, ATankBurnsOnlyWhileAVehicleIsDrivenWhenToldTo) {
  FuelLevel w;
  w.fuel.burnWhileDriving = true;
  ft::GameObject& car = w.world->createObject("Car");
  car.addComponent<ft::BoxCollider>();
  car.addComponent<ft::Rigidbody>().isKinematic = true;
  car.addComponent<ft::CarController>();
  auto& kit = w.world->createObject("Kit").addComponent<controller_kit_qdk>();
  w.steps(100);
  EXPECT_FLOAT_EQ(w.fuel.currentfuel, 1.0f);
  kit.changeVehicle(&car);
  w.steps(100);
  EXPECT_NEAR(w.fuel.currentfuel, 0.99f, 1e-4f);
  controller_kit_qdk::park(&car);
  w.steps(100);
  EXPECT_NEAR(w.fuel.currentfuel, 0.99f, 1e-4f);
}

// The gauge's panel is shown while its tank is in play and hidden with it.
TEST(Fuel, TheGaugeShowsWhileTheTankIsInPlay) {
  FuelLevel w;
  ft::GameObject& panel = w.world->createObject("FuelPanel");
  panel.setActive(false);
  ft::GameObject& holder = w.world->createObject("Level");
  holder.setActive(false);
  auto& tank = holder.addComponent<fuelHandling>();
  tank.gauge = &panel;
  holder.setActive(true);
  EXPECT_TRUE(panel.activeSelf());
  holder.setActive(false);
  EXPECT_FALSE(panel.activeSelf());
}

TEST(Cash, PaymentsAreStoredOrKeptInThePurse) {
  LevelWorld w;
  w.store->setInt("CASH", 120);
  w.load();
  cashHandler& cash = w.addCashDisplay();
  EXPECT_EQ(w.textAt("/Cash"), "120$");
  cash.addCash(30);
  EXPECT_EQ(w.store->getInt("CASH"), 150);
  EXPECT_EQ(w.textAt("/Cash"), "150$");

  cash.sessionCashB = true;
  cash.addCash(30);
  cash.addCash(30);
  EXPECT_EQ(w.textAt("/Cash"), "60");
  EXPECT_EQ(w.store->getInt("CASH"), 150);
  cash.addAllCash();
  EXPECT_EQ(w.store->getInt("CASH"), 210);
  EXPECT_EQ(cash.thisSessionCash, 60);
  ft::World::call(cash, "addAllCashAmount", ft::Arg(5));
  EXPECT_EQ(w.store->getInt("CASH"), 215);
  EXPECT_EQ(w.textAt("/Cash"), "60");
}

}  // namespace
}  // namespace game::test
