// The driving kit: which car is driven, parked, frozen or braked, and the driving cameras.
#include <fmt/format.h>
#include "game/player/controller_kit_qdk.h"
#include "game/utils/VehicleCamera.h"
#include "roster_fixture.h"

namespace game::test {
namespace {

class DrivingKit : public RosterWorld {
 protected:
  DrivingKit() {
    ft::GameObject& fleet = object("Vehicles");
    a = &car("A", {0, 0, 0}, &fleet.transform());
    b = &car("B", {8, 0, 0}, &fleet.transform());
    kitCam = &object("KitCam");
    kitCam->addComponent<ft::Camera>();
    carCam = &kitCam->addComponent<ft::CarCamera>();
    chaseCam = &object("ChaseCam");
    chase = &chaseCam->addComponent<VehicleCamera>();
    fleetT = &fleet.transform();
  }
  controller_kit_qdk& kit(bool startFromCar = false) {
    ft::GameObject& o = dormant("Kit");
    auto& k = o.addComponent<controller_kit_qdk>();
    k.qdkCam1 = kitCam;
    k.qdkCam = carCam;
    k.vehicleCamera = chaseCam;
    k.vehicles = fleetT;
    k.startFromCar = startFromCar;
    o.setActive(true);
    return k;
  }
  float moved(ft::GameObject& v, double s) {
    const glm::vec3 p = v.transform().position();
    ft::Controls::setButton("Gas", true);
    seconds(s);
    ft::Controls::setButton("Gas", false);
    return glm::distance(v.transform().position(), p);
  }

  ft::GameObject *a, *b, *kitCam, *chaseCam;
  ft::Transform* fleetT;
  ft::CarCamera* carCam;
  VehicleCamera* chase;
};

TEST_F(DrivingKit, ChangingTwiceParksTheFirstCarBeforeTheSecondIsDriven) {
  controller_kit_qdk& k = kit();
  frames(30);  // both settle on their wheels
  k.changeVehicle(a);
  EXPECT_TRUE(driveable(*a));
  EXPECT_EQ(carCam->playerCar.get(), a->getComponent<ft::CarController>());
  k.changeVehicle(b);
  EXPECT_TRUE(parked(*a));
  EXPECT_TRUE(driveable(*b));
  EXPECT_EQ(carCam->playerCar.get(), b->getComponent<ft::CarController>());
  EXPECT_EQ(chase->target.get(), &b->transform());
  EXPECT_TRUE(ft::log::capturedContains("G: A"));
  EXPECT_TRUE(ft::log::capturedContains("G: B"));
  // Both read the gas button, but only the driven one moves.
  const glm::vec3 parkedAt = a->transform().position();
  EXPECT_GT(moved(*b, 2), 1.0f);
  EXPECT_LT(glm::distance(a->transform().position(), parkedAt), 1e-3f);
  // Chosen again, the parked car drives on.
  k.changeVehicle(a);
  EXPECT_TRUE(parked(*b));
  EXPECT_GT(moved(*a, 2), 1.0f);
}

TEST_F(DrivingKit, WakesOnTheStoredVehicleAndCanStartInIt) {
  store->setInt("GUNS", 1);
  kitCam->setActive(false);
  chaseCam->setActive(false);
  controller_kit_qdk& k = kit(true);
  EXPECT_EQ(k.currentVehicle.get(), b);
  EXPECT_TRUE(kitCam->activeSelf());
  EXPECT_TRUE(chaseCam->activeSelf());
  EXPECT_EQ(carCam->playerCar.get(), b->getComponent<ft::CarController>());
  EXPECT_EQ(chase->target.get(), &b->transform());
  k.endCarLevel();
  EXPECT_FALSE(kitCam->activeSelf());
  EXPECT_FALSE(chaseCam->activeSelf());
  k.startCarLevel(0);
  EXPECT_TRUE(driveable(*a));
  EXPECT_TRUE(parked(*b));
  EXPECT_TRUE(kitCam->activeSelf());
}

TEST_F(DrivingKit, AStoredVehicleOutsideTheFleetIsNamedAndNothingIsDriven) {
  store->setInt("GUNS", 5);
  controller_kit_qdk& k = kit(true);
  EXPECT_FALSE(k.currentVehicle);
  EXPECT_TRUE(ft::log::capturedContains("the selected vehicle 5 is not among the 2 vehicles of /Vehicles"));
  EXPECT_FALSE(carCam->playerCar);
  k.startCarLevel(7);
  EXPECT_TRUE(ft::log::capturedContains("there is no vehicle 7"));
  EXPECT_FALSE(carCam->playerCar);
}

TEST_F(DrivingKit, FreezeStopAndSpeedActOnTheCurrentVehicle) {
  controller_kit_qdk& k = kit();
  frames(30);
  k.changeVehicle(a);
  ASSERT_GT(moved(*a, 1.5), 0.5f);
  auto* ca = a->getComponent<ft::CarController>();
  auto* ra = a->getComponent<ft::Rigidbody>();
  // The tool is attached while rolling: the motion is gone, the car is still driveable.
  ASSERT_GT(glm::length(ra->velocity()), 1.0f);
  k.breakForAWhile();
  EXPECT_TRUE(driveable(*a));
  frames(1);
  EXPECT_LT(glm::length(ra->velocity()), 0.5f);
  // Frozen: engine and control stay as they are.
  k.carActive(false);
  EXPECT_TRUE(ra->isKinematic);
  EXPECT_TRUE(ca->engineRunning && ca->canControl);
  k.carActive(true);
  EXPECT_FALSE(ra->isKinematic);
  k.changeVehicleSpeed(900, 30);
  EXPECT_EQ(ca->engineTorque, 900.0f);
  EXPECT_EQ(ca->maxspeed, 30.0f);
  k.stopThisCar(b);
  EXPECT_EQ(b->getComponent<ft::CarController>()->brakeInput, 1e8f);
  EXPECT_EQ(b->getComponent<ft::CarController>()->brakeTorque, 1e8f);
  k.resetCamVehicle(9, 3, 15);
  EXPECT_EQ(chase->distance, 9.0f);
  EXPECT_EQ(chase->DefaultCam.CamHeight, 3.0f);
  k.setVehicleCamera(b);
  EXPECT_EQ(chase->target.get(), &b->transform());
}

// Where a walker gets out of a vehicle without a "doorPS" point (the farm's tractor has none):
// 1.9 m to its left, else its right, its front, its back; the first spot with room to stand.
TEST_F(DrivingKit, TheExitPoseIsTheFirstFreeSpotBesideTheVehicle) {
  struct Case {
    std::vector<glm::vec3> walls;  // centres of 1 m cubes
    glm::vec3 expected;            // A stands at the origin facing +z: its left is -x
  };
  const Case cases[] = {
      {{}, {-1.9f, 0, 0}},
      {{{-1.9f, 1, 0}}, {1.9f, 0, 0}},
      {{{-1.9f, 1, 0}, {1.9f, 1, 0}}, {0, 0, 3.2f}},
      {{{-1.9f, 1, 0}, {1.9f, 1, 0}, {0, 1, 3.2f}}, {0, 0, -3.2f}},
  };
  b->setActive(false);
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(k);
    std::vector<ft::GameObject*> put;
    for (glm::vec3 w : c.walls) put.push_back(&wall(fmt::format("W{}", k), w, {1, 1, 1}).gameObject());
    frames(1);
    const controller_kit_qdk::ExitPose out = controller_kit_qdk::exitPose(*a, 1.0f);
    EXPECT_NEAR(glm::distance(out.position, c.expected + glm::vec3(0, 1.0f, 0)), 0.0f, 0.05f);
    EXPECT_NEAR(out.yaw, 0.0f, 0.5f);
    for (ft::GameObject* o : put) o->setActive(false);
    ++k;
  }
}

}  // namespace
}  // namespace game::test
