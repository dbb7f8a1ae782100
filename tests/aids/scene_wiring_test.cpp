// The aids as level designers use them: set up from a scene file and called by name from event
// lists and scripts.
#include "aids_fixture.h"
#include "game/action/Character_Controller.h"
#include "game/action/footsteps_agent.h"
#include "game/player/bridgeUtils.h"
#include "game/player/directionArrowMod.h"
#include "game/player/distanceNavBar.h"
#include "game/utils/DragMouseOrbitAutomated.h"
#include "game/utils/VehicleCamera.h"

namespace game::test {
namespace {

// A scene text holding one object for each aid, loaded afresh by both tests below. The first test
// checks that fields, presets and references between objects arrive in the components; the second
// calls operations by their string names and reads the state they leave. References are paths from
// the scene root, and a path to an object also serves a field that wants one of its components,
// with @ naming the component type. The objects under Extras are only loaded, so their type names
// must be known to the loader.
constexpr const char* kScene = R"({"objects": [
  {"name": "Car", "children": [{"name": "Body"}, {"name": "Views", "children": [{"name": "V1", "position": [0, 3, 4]}]}]},
  {"name": "ChaseCam", "components": [{"type": "Camera"}, {"type": "VehicleCamera", "target": "/Car", "distance": 6,
     "HoodCam": {"CamHeight": 1.5, "CamDistan": 0.5, "AngleX": 5, "PosX": 0, "TurnOn": true},
     "lineOfSightMask": [8], "cameraSwitchView": [null]}]},
  {"name": "Orbit", "components": [{"type": "DragMouseOrbitAutomated", "target": "/Car", "yMaxLimit": 60}]},
  {"name": "Arrow"},
  {"name": "Nav", "components": [
     {"type": "directionArrowMod", "target": "/Car/Views/V1", "toLock": "/Arrow"},
     {"type": "distanceNavBar", "myTransform": "/Car", "destination": "/Car/Views/V1", "text_": "/Nav/Text"}],
   "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
  {"name": "Hub", "components": [{"type": "bridgeUtils", "distanceScr": "/Nav", "directionScr": "/Nav",
     "cutScr": "/ChaseCam@VehicleCamera"}]},
  {"name": "Walker", "components": [{"type": "CharacterController"},
     {"type": "Character_Controller", "flashSpeed": false, "ExternalCamera": "/ChaseCam"}]},
  {"name": "Trail", "components": [{"type": "footsteps_agent", "timeF": 0.5}]},
  {"name": "Markers", "components": [{"type": "ForDirectionArrows", "Before": ["/Arrow"]}]},
  {"name": "Extras", "components": [{"type": "cameraSpeedEffect"}, {"type": "SmoothFollow"},
     {"type": "smoothFollowPosition"}, {"type": "wallDetcZ"}, {"type": "VehicleCameraO"},
     {"type": "VehicleCameraExcludePR"}, {"type": "lookAtScript"}]}
]})";

class SceneWiring : public AidsWorld {};

TEST_F(SceneWiring, LoadsFromAScene) {
  world.loadSceneFromText(kScene, "aids.json", 3);
  // The checks need this frame: a preset's TurnOn is applied during a frame, not while loading.
  frames(1);
  auto* cam = world.find("ChaseCam")->getComponent<VehicleCamera>();
  // The authored distance of 6 gives way to the hood preset's CamDistan of 0.5.
  EXPECT_EQ(cam->distance, 0.5f);  // the hood preset was switched on in the scene
  EXPECT_FALSE(cam->HoodCam.TurnOn);
  EXPECT_EQ(cam->lineOfSightMask.value, kWallMask);
  // The scene gives a single null slot, which is filled with V1 from under the car's Views.
  EXPECT_EQ(cam->cameraSwitchView[0]->gameObject().name(), "V1");
  ASSERT_TRUE(bridgeUtils::instance);
  // Nav carries two components, and the same path /Nav is used for both distanceScr and
  // directionScr, so the field's type decides which one is bound.
  EXPECT_EQ(bridgeUtils::instance->directionScr.get(), world.find("Nav")->getComponent<directionArrowMod>());
  EXPECT_EQ(bridgeUtils::instance->cutScr.get(), cam);
  // V1 lies at (0, 3, 4) from the car, so the distance is the root of 9 + 16, which is 5.
  EXPECT_EQ(world.find("Nav/Text")->getComponent<ft::Text>()->text(), "5m");
  EXPECT_EQ(world.find("Walker")->getComponent<Character_Controller>()->mainCamChar.get(),
            world.find("ChaseCam")->getComponent<ft::Camera>());
  EXPECT_EQ(footsteps_agent::instance->timeF, 0.5f);
  EXPECT_EQ(world.find("Orbit")->getComponent<DragMouseOrbitAutomated>()->yMaxLimit, 60.0f);
}

TEST_F(SceneWiring, OperationsAreCallableByName) {
  world.loadSceneFromText(kScene, "aids.json", 3);
  frames(1);
  auto* cam = world.find("ChaseCam")->getComponent<VehicleCamera>();
  ft::World::call(*cam, "CameraSwitchTo", ft::Arg(1));
  EXPECT_EQ(cam->Switch, 1);
  // With one viewpoint in the list, stepping on from 1 wraps to 0, the following view.
  ft::World::call(*cam, "CameraSwitch");
  EXPECT_EQ(cam->Switch, 0);
  ft::World::call(*cam, "ChangeCamera");
  // The count goes from 0 to 1, so the hood preset switched on by the scene did not advance CamNo.
  EXPECT_EQ(cam->CamNo, 1);
  ft::GameObject* nav = world.find("Nav");
  // Sent without an argument, this relies on the target that the scene already gave the arrow.
  nav->sendMessage("enableDirectionNavigation");
  EXPECT_TRUE(nav->getComponent<directionArrowMod>()->act);
  nav->sendMessage("enableFeature_levelComp", 4.0f);
  EXPECT_EQ(nav->getComponent<distanceNavBar>()->distComp, 4.0f);
  world.find("Walker")->sendMessage("stopPlayer");
  EXPECT_FALSE(world.find("Walker")->getComponent<Character_Controller>()->enabled());
}

}  // namespace
}  // namespace game::test
