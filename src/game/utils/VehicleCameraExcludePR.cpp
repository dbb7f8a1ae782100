/*
 * Keeps a camera behind a target without turning it while following: the position is derived from
 * the rotation the camera already has. A late step handles the restart key, then the viewpoint
 * key, then either flies to a fixed viewpoint or places the camera. start fills the viewpoint
 * slots that CameraSwitch steps through.
 */
#include "game/utils/VehicleCameraExcludePR.h"

#include "game/utils/cameraRig.h"
#include "platform/input.h"
#include "platform/store.h"
#include "platform/world.h"

namespace game {

void VehicleCameraExcludePR::start() {
  vehicleNo = world().store().getInt("VehicleNo", 0);
  camrig::fillViewpoints(cameraSwitchView, target.get());
}

void VehicleCameraExcludePR::CameraSwitch() {
  Switch = camrig::nextViewpoint(Switch, cameraSwitchView.size());
  rotationSmooth = (Switch == 2 && vehicleNo == 0) ? 3.0f : 1.4f;
}

void VehicleCameraExcludePR::lateUpdate() {
  // Tested before the target check, so R works without a target.
  if (ft::Input::getKeyDown(ft::KeyCode::R)) world().loadScene(world().activeSceneIndex());
  if (!target) return;
  ft::Transform& cam = transform();
  if (ft::Input::getKeyDown(ft::KeyCode::C)) CameraSwitch();
  if (Switch >= 1 &&
      camrig::flyToViewpoint(cam, cameraSwitchView, Switch, rotationSmooth, ft::Time::deltaTime()))
    return;
  // A flight to a viewpoint turns the camera, and that rotation is kept when following resumes.
  const glm::vec3 back = -cam.forward();
  const glm::vec3 pivot = target->position() + glm::vec3(0.0f, heightX, 0.0f);
  // A clear view gives exactly distance.
  cam.setPosition(pivot +
                  back * camrig::blockedAt(pivot, back, distance, lineOfSightMask).value_or(distance));
}

FT_COMPONENT(VehicleCameraExcludePR) {
  t.field("target", &VehicleCameraExcludePR::target);
  t.field("rotationSmooth", &VehicleCameraExcludePR::rotationSmooth);
  t.field("distance", &VehicleCameraExcludePR::distance);
  t.field("heightX", &VehicleCameraExcludePR::heightX);
  t.field("cameraSwitchView", &VehicleCameraExcludePR::cameraSwitchView);
  t.field("lineOfSightMask", &VehicleCameraExcludePR::lineOfSightMask);
  t.field("Switch", &VehicleCameraExcludePR::Switch);
  t.field("lvlNo", &VehicleCameraExcludePR::lvlNo);
  t.field("vehicleNo", &VehicleCameraExcludePR::vehicleNo);
  t.method("CameraSwitch", &VehicleCameraExcludePR::CameraSwitch);
}

}  // namespace game
