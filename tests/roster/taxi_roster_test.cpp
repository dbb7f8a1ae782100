// The taxi levels' roster: control handed to one walker or one vehicle, the others stopped or
// parked, the control sets and camera rigs switched, and walkers and vehicles placed.
#include <fmt/format.h>
#include "game/city/taxi_game_flow.h"
#include "game/player/controller_kit_qdk.h"
#include "game/utils/smoothFollowPosition.h"
#include "roster_fixture.h"

namespace game::test {
namespace {

// The test world holds two walkers and three cars, each group under its own parent. A child's
// place under that parent is the index the flow's calls take, so w[i] and v[i] must be created in
// that order.
class TaxiRoster : public RosterWorld {
 protected:
  TaxiRoster() {
    addLevel();
    ft::GameObject& walkers = object("Walkers");
    for (int i = 0; i < 2; ++i)
      w.push_back(&walker(fmt::format("W{}", i), {i * 3.0f, 0, -10}, &walkers.transform()));
    ft::GameObject& fleet = object("Vehicles");
    for (int i = 0; i < 3; ++i)
      v.push_back(&car(fmt::format("V{}", i), {i * 6.0f, 0, 0}, &fleet.transform()));
    walkRig = &object("WalkRig");
    driveRig = &object("DriveRig");
    humanCam = &object("HumanCam");
    follow = &humanCam->addComponent<smoothFollowPosition>();
    kitCam = &object("KitCam");
    auto& kit = object("Kit").addComponent<controller_kit_qdk>();
    kit.qdkCam1 = kitCam;
    kit.qdkCam = &kitCam->addComponent<ft::CarCamera>();
    flow = &object("Flow").addComponent<taxi_game_flow>();
    flow->human_camera = humanCam;
    flow->players_ = &walkers.transform();
    flow->vehicles_ = &fleet.transform();
    // Entry 0 is the rig for walking and entry 1 the rig for driving; handing over control is
    // expected to pick the matching one.
    flow->cams_ = {walkRig, driveRig, nullptr};  // an empty entry is skipped
    // The references above are set before these frames run, so per-frame code finds them filled.
    frames(30);
  }
  bool walking(int i) const {
    // The controller's enabled flag is read, not the object's active state, because a stopped
    // walker stays active.
    return w[static_cast<std::size_t>(i)]->getComponent<Character_Controller>()->enabled();
  }

  std::vector<ft::GameObject*> w, v;
  ft::GameObject *walkRig, *driveRig, *humanCam, *kitCam;
  smoothFollowPosition* follow;
  taxi_game_flow* flow;
};

TEST_F(TaxiRoster, TheThirdVehicleIsDrivenAndTheOthersParked) {
  // Starting on foot switches the walking rig and controls on, so the next call has something to
  // switch off.
  flow->activeThisPlayer(0);
  flow->activeThisVehicle(2);
  EXPECT_TRUE(parked(*v[0]));
  EXPECT_TRUE(parked(*v[1]));
  EXPECT_TRUE(driveable(*v[2]));
  EXPECT_EQ(controller_kit_qdk::instance->drivenCar(), v[2]->getComponent<ft::CarController>());
  // Set 1 holds the driving controls and set 0 the walking ones; both are checked, since showing
  // one must hide the other.
  EXPECT_TRUE(controlsShown(1));
  EXPECT_FALSE(controlsShown(0));
  EXPECT_TRUE(driveRig->activeSelf());
  EXPECT_FALSE(walkRig->activeSelf());
  EXPECT_TRUE(kitCam->activeSelf());
}

TEST_F(TaxiRoster, AWalkerTakesOverFromTheCar) {
  flow->activeThisVehicle(1);
  flow->activeThisPlayer(1);
  EXPECT_TRUE(walking(1));
  EXPECT_FALSE(walking(0));
  EXPECT_TRUE(w[0]->activeSelf());  // stopped where it stands, still visible
  EXPECT_EQ(follow->target.get(), &w[1]->transform());
  EXPECT_TRUE(controlsShown(0));
  EXPECT_FALSE(controlsShown(1));
  EXPECT_TRUE(walkRig->activeSelf());
  EXPECT_FALSE(driveRig->activeSelf());
  EXPECT_FALSE(kitCam->activeSelf());
}

TEST_F(TaxiRoster, MinusOneStopsEveryoneAndLeavesControlsAndCameras) {
  flow->activeThisPlayer(0);
  // No walker has index -1, so both stop, but what the call for walker 0 switched on stays on.
  flow->activeThisPlayer(-1);
  EXPECT_FALSE(walking(0));
  EXPECT_FALSE(walking(1));
  EXPECT_TRUE(controlsShown(0));
  EXPECT_TRUE(walkRig->activeSelf());
  EXPECT_FALSE(kitCam->activeSelf());
  // All three cars park, and the walking controls and rig still stand because no car was chosen to
  // switch to.
  flow->activeThisVehicle(-1);
  for (auto* car : v) EXPECT_TRUE(parked(*car));
  EXPECT_TRUE(controlsShown(0));
  EXPECT_FALSE(controlsShown(1));
  EXPECT_TRUE(walkRig->activeSelf());
  EXPECT_FALSE(driveRig->activeSelf());
}

TEST_F(TaxiRoster, PlacesAndDisablesByIndexIgnoringOthers) {
  ft::GameObject& pose = object("Pose", {5, 2, 7});
  pose.transform().setEulerAngles({30, 120, 10});
  const glm::vec3 w1 = w[1]->transform().position();
  const glm::vec3 v0 = v[0]->transform().position();
  // Walkers have indices 0 and 1, cars 0 to 2. Index 2 is left out because it names a real car.
  for (int bad : {-1, 3, 9}) {
    flow->setPlayerPos(bad, &pose.transform());
    flow->setVehiclePos(bad, &pose.transform(), false);
  }
  EXPECT_EQ(w[1]->transform().position(), w1);
  EXPECT_EQ(v[0]->transform().position(), v0);
  flow->setPlayerPos(1, &pose.transform());
  // The walker is put one unit above the pose, so y 2 becomes 3, and takes only its turn about y:
  // 120 is kept, the tilts of 30 and 10 are dropped.
  EXPECT_NEAR(glm::distance(w[1]->transform().position(), glm::vec3(5, 3, 7)), 0.0f, 1e-4f);
  const glm::vec3 e = w[1]->transform().eulerAngles();
  EXPECT_NEAR(e.y, 120.0f, 1e-3f);
  // Adding 360 before taking the remainder makes 0, 360 and -360 all read as 0.
  EXPECT_NEAR(std::fmod(e.x + 360.0f, 360.0f), 0.0f, 1e-3f);
  EXPECT_NEAR(std::fmod(e.z + 360.0f, 360.0f), 0.0f, 1e-3f);
  flow->setVehiclePos(0, &pose.transform(), false);
  // A car is put two units above the pose, so y 2 becomes 4, and the false argument leaves it
  // inactive.
  EXPECT_NEAR(glm::distance(v[0]->transform().position(), glm::vec3(5, 4, 7)), 0.0f, 1e-4f);
  EXPECT_FALSE(v[0]->activeSelf());
  EXPECT_EQ(flow->getVehicle(2), v[2]);
  EXPECT_EQ(flow->getVehicle(3), nullptr);

  // Disabling a car is checked as parking, while disabling a walker also hides its object.
  flow->disableVehicle(2);
  EXPECT_TRUE(parked(*v[2]));
  flow->disablePlayer(0);
  EXPECT_FALSE(w[0]->activeSelf());
  EXPECT_FALSE(walking(0));
  flow->disableAllPlayers();
  EXPECT_FALSE(w[1]->activeSelf());
  flow->disablePlayer(5);  // nothing there
}

TEST_F(TaxiRoster, CameraRigsSwitchByIndexAndAnUnknownOneIsRefused) {
  flow->activeThisCamera(1);
  EXPECT_TRUE(driveRig->activeSelf());
  EXPECT_FALSE(walkRig->activeSelf());
  flow->activeThisCamera(2);  // the empty entry
  flow->activeThisCamera(4);
  // Neither call disturbs the rig already on. Entry 2 exists but is null; 4 lies past the end of
  // the three entries and must be logged.
  EXPECT_TRUE(driveRig->activeSelf());
  EXPECT_TRUE(ft::log::capturedContains("there is no camera rig 4"));
}

}  // namespace
}  // namespace game::test
