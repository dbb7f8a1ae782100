// A farming level as the level designers wire it in a scene file: the farmer starts on foot at the
// level's start pose, walks by joystick into the tractor's entry trigger and is swapped for the
// tractor, which then drives.
#include "game/missions/FGLevel.h"
#include "game/missions/FarmingGameController.h"
#include "game/missions/farmingToolsSelection.h"
#include "game/player/HumanoidPlayerController.h"
#include "game/player/bridgeUtils.h"
#include "game/player/controller_kit_qdk.h"
#include "game/player/directionArrowMod.h"
#include "game/utils/VehicleCamera.h"
#include "game/utils/smoothFollowPosition.h"
#include "roster_fixture.h"

namespace game::test {
namespace {

// Loads a small farm level from scene text and plays its opening twice, once on foot and once
// straight into a vehicle. The components are wired by path, with @ picking one component of an
// object. Cameras and control sets start switched off and both vehicles start parked, so whatever
// the tests find running was started by the level or by the swap. The order of the children under
// Vehicles and StartPositions matters, because the tests reach them through stored numbers.
constexpr const char* kFarm = R"({"objects": [
  {"name": "GameController", "components": [{"type": "AudioSource", "playOnAwake": false},
     {"type": "gameController", "LD": [{"lData": [{"time": 240, "description": "one"}, {"time": 240, "description": "two"}]}],
      "ui_controller": "/Canvas@gameUIController", "bgSound": "/GameController@AudioSource", "Tractorsound": "tractor"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"},
     {"type": "gameUIController", "controls_UI": ["/Canvas/Walking", "/Canvas/Car", "/Canvas/Tractor"]}],
   "children": [{"name": "Walking", "active": false}, {"name": "Car", "active": false}, {"name": "Tractor", "active": false}]},
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]},
  {"name": "Arrow"},
  {"name": "Nav", "components": [{"type": "directionArrowMod", "target": "/Vehicles/Tractor", "toLock": "/Arrow"}]},
  {"name": "Hub", "components": [{"type": "bridgeUtils", "directionScr": "/Nav"}]},
  {"name": "Vehicles", "children": [
     {"name": "Tractor", "position": [4, 0.9, 8], "components": [{"type": "BoxCollider", "size": [1.8, 0.8, 4]},
        {"type": "Rigidbody", "mass": 1200, "isKinematic": true}, {"type": "CarController", "engineRunning": false, "canControl": false}]},
     {"name": "Heavy", "position": [-6, 0.9, 8], "components": [{"type": "BoxCollider", "size": [1.8, 0.8, 4]},
        {"type": "Rigidbody", "mass": 1500, "isKinematic": true}, {"type": "CarController", "engineRunning": false, "canControl": false}]}]},
  {"name": "Entry", "tag": "trigger", "position": [0, 1, 6], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [3, 2, 1]}]},
  {"name": "StartPositions", "children": [{"name": "L1", "position": [40, 0, 0]}, {"name": "L2", "position": [0, 1.05, 0]}]},
  {"name": "Characters", "children": [
     {"name": "Farmer", "position": [0, 1.05, -20], "components": [{"type": "CharacterController", "radius": 0.4},
        {"type": "Character_Controller", "flashSpeed": false, "useMainCamera": false, "enabled": false},
        {"type": "playerTriggers"}, {"type": "portalsPlayer"}]}]},
  {"name": "FarmerCam", "active": false, "components": [{"type": "Camera"}, {"type": "smoothFollowPosition"}]},
  {"name": "KitCam", "active": false, "components": [{"type": "Camera"}, {"type": "CarCamera"}]},
  {"name": "ChaseCam", "active": false, "components": [{"type": "Camera"}, {"type": "VehicleCamera"}]},
  {"name": "Kit", "components": [{"type": "controller_kit_qdk", "qdkCam1": "/KitCam", "qdkCam": "/KitCam@CarCamera",
     "vehicleCamera": "/ChaseCam", "vehicles": "/Vehicles"}]},
  {"name": "Player", "components": [{"type": "HumanoidPlayerController", "humanoidCamera": "/FarmerCam",
     "characters": "/Characters", "startPositions": "/StartPositions"}]}
]})";

class FarmStart : public RosterWorld {
 protected:
  // Stores level 2 as the current one, so the start pose must be L2 near the origin; L1 lies 40 m
  // away, where a wrong pick shows at once.
  FarmStart() : RosterWorld(2) {}
  // Takes the scene by value so that a test can pass an edited copy, then runs two frames so the
  // start-up is over before anything is checked.
  void load(std::string scene = kFarm) {
    world.loadSceneFromText(scene, "farm.json", 3);
    frames(2);
  }
  // The path must name an object of the loaded scene, since the result is dereferenced directly.
  // Switched-off objects are found too, which lets `on` report them as false.
  ft::GameObject& at(std::string_view path) const { return *world.findByPath(path); }
  bool on(std::string_view path) const { return at(path).activeInHierarchy(); }
};

TEST_F(FarmStart, TheFarmerWalksIntoTheTractorAndTheCamerasAndControlsSwitch) {
  load();
  ft::GameObject& farmer = at("/Characters/Farmer");
  ft::GameObject& tractor = at("/Vehicles/Tractor");
  // On foot at level 2's start pose, with the walking controls, his camera and the arrow.
  EXPECT_NEAR(glm::distance(farmer.transform().position(), glm::vec3(0, 1.05f, 0)), 0.0f, 0.1f);
  // The scene file has this controller disabled and the farmer at z = -20, so both the pose and
  // the enabled state are the work of the start-up.
  EXPECT_TRUE(farmer.getComponent<Character_Controller>()->enabled());
  EXPECT_EQ(farmer.getComponent<Character_Controller>()->mainCamChar.get(),
            at("/FarmerCam").getComponent<ft::Camera>());
  EXPECT_TRUE(on("/FarmerCam"));
  EXPECT_EQ(at("/FarmerCam").getComponent<smoothFollowPosition>()->target.get(), &farmer.transform());
  EXPECT_TRUE(at("/Nav").getComponent<directionArrowMod>()->act);
  EXPECT_TRUE(on("/Canvas/Walking"));
  EXPECT_FALSE(on("/Canvas/Tractor"));
  EXPECT_FALSE(on("/KitCam"));
  EXPECT_FALSE(on("/ChaseCam"));
  // The index counts from 0, so stored level 2 reads as 1.
  EXPECT_EQ(HumanoidPlayerController::instance->levelIndex, 1);

  // Forward on the joystick walks him into the entry trigger six metres ahead.
  ft::Controls::setAxis("Vertical", 1);
  // Counts frames until the swap switches the farmer off. The limit of 600 frames, ten seconds,
  // ends the loop if he misses the trigger, and the assertion after it then reports that.
  int walked = 0;
  while (farmer.activeSelf() && walked < 60 * 10) {
    frames(1);
    ++walked;
  }
  ft::Controls::setAxis("Vertical", 0);
  ASSERT_FALSE(farmer.activeSelf()) << "the farmer never reached the tractor";
  // The trigger is centred on z = 6 and 1 m deep, so its near face is at 5.5; a capsule of radius
  // 0.4 starting at 0 touches it after 5.1 m. The tolerance accepts 4.4 to 5.6 seconds.
  EXPECT_NEAR(walked / 60.0, 5.0, 0.6);  // about 5 m at walking pace
  EXPECT_FALSE(on("/Entry"));
  EXPECT_FALSE(on("/FarmerCam"));
  EXPECT_FALSE(on("/Canvas/Walking"));
  EXPECT_TRUE(on("/Canvas/Tractor"));
  EXPECT_FALSE(on("/Canvas/Car"));
  EXPECT_TRUE(on("/KitCam"));
  EXPECT_TRUE(on("/ChaseCam"));
  EXPECT_EQ(at("/KitCam").getComponent<ft::CarCamera>()->playerCar.get(),
            tractor.getComponent<ft::CarController>());
  EXPECT_EQ(at("/ChaseCam").getComponent<VehicleCamera>()->target.get(), &tractor.transform());
  EXPECT_TRUE(driveable(tractor));
  EXPECT_FALSE(driveable(at("/Vehicles/Heavy")));
  auto* music = at("/GameController").getComponent<ft::AudioSource>();
  // The source has playOnAwake off and no clip in the scene, so both the clip and the playing
  // state come from entering the tractor.
  EXPECT_EQ(music->clip->name, "tractor");
  EXPECT_TRUE(music->isPlaying());

  // The tractor drives on the gas button.
  frames(30);
  // Measured after half a second of settling, because the distance includes height and a drop onto
  // the wheels would otherwise count as driving.
  const glm::vec3 before = tractor.transform().position();
  ft::Controls::setButton("Gas", true);
  seconds(2);
  ft::Controls::setButton("Gas", false);
  EXPECT_GT(glm::distance(tractor.transform().position(), before), 1.0f);
}

TEST_F(FarmStart, DirectStartEntersTheStoredVehicleOnceAndSetsTheFirstTask) {
  // Vehicles are numbered from 0 in child order, so 1 means Heavy. The walking test leaves this
  // unset and gets the Tractor.
  store->setInt("GUNS", 1);
  // The farm's own hand-over and level record, kept across the load: the first task names tool 3,
  // and the level's "before" object shows when a vehicle is made the driven one.
  ft::GameObject& farm = object("Farm");
  world.dontDestroyOnLoad(farm);
  auto& controller = farm.addComponent<FarmingGameController>();
  controller.tempLevData.typeId = 3;
  auto& tools = farm.addComponent<farmingToolsSelection>();
  auto& farmLevel = farm.addComponent<FGLevel>();
  ft::GameObject& before = object("Before");
  ft::GameObject& after = object("After");
  world.dontDestroyOnLoad(before);
  world.dontDestroyOnLoad(after);
  // The pair starts as before off and after on, the reverse of what is expected later, so each
  // check proves a change.
  before.setActive(false);
  farmLevel.before = &before;
  farmLevel.after = &after;
  std::string scene = kFarm;
  const std::string key = R"("startPositions": "/StartPositions")";
  // Puts the key back and adds the flag behind it, inside the same component. The key must match
  // the scene text to the letter: if it is not found, replace throws std::out_of_range.
  scene.replace(scene.find(key), key.size(), key + R"(, "directStartTesting": true)");
  load(scene);
  HumanoidPlayerController& hpc = *HumanoidPlayerController::instance;
  EXPECT_TRUE(driveable(at("/Vehicles/Heavy")));
  EXPECT_FALSE(driveable(at("/Vehicles/Tractor")));
  EXPECT_FALSE(at("/Characters/Farmer").activeSelf());
  EXPECT_EQ(tools.currentToolNumber, 3);
  EXPECT_TRUE(before.activeSelf());
  EXPECT_FALSE(after.activeSelf());
  // Touching the entry trigger afterwards (or a second call) changes nothing.
  tools.currentToolNumber = 0;
  // Both witnesses are set to values a second entry would overwrite: the tool would return to 3
  // and this object would go off again. The before object is already on, so it could not show a
  // repeat.
  after.setActive(true);
  hpc.next();
  EXPECT_EQ(tools.currentToolNumber, 0);
  EXPECT_TRUE(after.activeSelf());
}

}  // namespace
}  // namespace game::test
