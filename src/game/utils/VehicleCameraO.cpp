/*
 * Follows a target with a damped yaw and a pitch that ignores the target's slope. A late step
 * either flies to a chosen viewpoint or sets the rotation, reads the backward direction from it
 * and places the camera along that line. yVelocity carries the damping from one follow frame to
 * the next.
 */
#include "game/utils/VehicleCameraO.h"

#include "game/utils/cameraRig.h"
#include "platform/input.h"
#include "platform/store.h"
#include "platform/world.h"

namespace game {

void VehicleCameraO::start() {
  vehicleNo = world().store().getInt("VehicleNo", 0);
  camrig::fillViewpoints(cameraSwitchView, target.get());
}

void VehicleCameraO::CameraSwitch() {
  Switch = camrig::nextViewpoint(Switch, cameraSwitchView.size());
  // Viewpoint 2 of vehicle 0 gets the faster turn; an authored rate lasts until the first switch.
  rotationSmooth = (Switch == 2 && vehicleNo == 0) ? 3.0f : 1.4f;
}

void VehicleCameraO::lateUpdate() {
  if (ft::Input::getKeyDown(ft::KeyCode::R)) world().loadScene(world().activeSceneIndex());
  if (!target) return;
  ft::Transform& cam = transform();
  const float dt = ft::Time::deltaTime();
  if (ft::Input::getKeyDown(ft::KeyCode::C)) CameraSwitch();
  if (Switch >= 1 && camrig::flyToViewpoint(cam, cameraSwitchView, Switch, rotationSmooth, dt)) return;

  // Starts from the camera's present yaw, so after a viewpoint the yaw eases back, while pitch and
  // roll are set at once.
  const float yaw = camrig::smoothDampAngle(cam.eulerAngles().y, target->eulerAngles().y + yRotation,
                                            yVelocity, smooth, dt);
  cam.setEulerAngles({Angle, yaw, 0.0f});
  const glm::vec3 back = -cam.forward();
  const glm::vec3 pivot = target->position() + glm::vec3(0.0f, height, 0.0f);
  // With distance 5 and a hit at 3 the camera stands 3 from the pivot; with no hit, 5.
  cam.setPosition(pivot +
                  back * camrig::blockedAt(pivot, back, distance, lineOfSightMask).value_or(distance));
}

FT_COMPONENT(VehicleCameraO) {
  t.field("target", &VehicleCameraO::target);
  t.field("smooth", &VehicleCameraO::smooth);
  t.field("rotationSmooth", &VehicleCameraO::rotationSmooth);
  t.field("distance", &VehicleCameraO::distance);
  t.field("height", &VehicleCameraO::height);
  t.field("Angle", &VehicleCameraO::Angle);
  t.field("yRotation", &VehicleCameraO::yRotation);
  t.field("cameraSwitchView", &VehicleCameraO::cameraSwitchView);
  t.field("lineOfSightMask", &VehicleCameraO::lineOfSightMask);
  t.field("yVelocity", &VehicleCameraO::yVelocity);
  t.field("xVelocity", &VehicleCameraO::xVelocity);
  t.field("Switch", &VehicleCameraO::Switch);
  t.field("lvlNo", &VehicleCameraO::lvlNo);
  t.field("vehicleNo", &VehicleCameraO::vehicleNo);
  t.method("CameraSwitch", &VehicleCameraO::CameraSwitch);
}

}  // namespace game
