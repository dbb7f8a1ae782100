/*
 * Places a follow camera behind a target in the late step. Presets store distance, height, pitch
 * and yaw offset, and lateUpdate turns these into a rotation first and a position second, because
 * the position follows from the rotation. Applying a preset also sets balanceAx, through which a
 * late step adds the target's slope to the pitch. A fixed viewpoint replaces following, but the
 * tow blend advances before that choice.
 */
#include "game/utils/VehicleCamera.h"

#include "game/core/playerPrefz.h"
#include "game/utils/cameraRig.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/world.h"

namespace game {

void VehicleCamera::awake() {
  Angle_x_r = AngleX;
  vehicleNo = playerPrefz::getCurrentGun();
}

void VehicleCamera::start() {
  vehicleNo = playerPrefz::getCurrentGun();
  camrig::fillViewpoints(cameraSwitchView, target.get());
  // Replaces any DefaultCam set beforehand, so the default preset returns to the framing the
  // component started with.
  DefaultCam = Campos{height, distance, AngleX, 0.0f, false};
}

void VehicleCamera::resetCam(float distance1, float height1, float angle1) {
  distance = distance1;
  height = height1;
  AngleX = angle1;
  Angle_x_r = angle1;
  ft::log::info("Cam Reset Done");
  DefaultCam = Campos{height1, distance1, angle1, 0.0f, false};
}

void VehicleCamera::applyPreset(const Campos& p) {
  const Campos copy = p;  // `p` is one of the presets whose toggle is cleared below
  distance = copy.CamDistan;
  height = copy.CamHeight;
  AngleX = copy.AngleX;
  yRotation = copy.PosX;
  HoodCam.TurnOn = WheelCam.TurnOn = TopDown.TurnOn = DefaultCam.TurnOn = false;
  balanceAx = true;
}

// CamNo names the preset this cycle applied last (0 default, 1 hood, 2 wheel, 3 top-down), so each
// case applies the following one.
void VehicleCamera::ChangeCamera() {
  switch (CamNo) {
    case 0:
      SetHoodCam();
      CamNo = 1;
      break;
    case 1:
      SetWheelCam();
      CamNo = 2;
      break;
    case 2:
      SetTopdownCam();
      CamNo = 3;
      break;
    default:
      SetDefaultCam();
      CamNo = 0;
      break;
  }
}

void VehicleCamera::viewpointChanged() {
  // Overwrites any rate set beforehand: viewpoint 2 of vehicle 0 turns at 3.0, the others at 1.4.
  rotationSmooth = (Switch == 2 && vehicleNo == 0) ? 3.0f : 1.4f;
}

void VehicleCamera::CameraSwitch() {
  Switch = camrig::nextViewpoint(Switch, cameraSwitchView.size());
  viewpointChanged();
}

void VehicleCamera::CameraSwitch(int swi) {
  // Viewpoints count from 1, so the size itself is valid: with three, 0 to 3 pass and 4 is
  // refused, leaving Switch as it was.
  if (swi < 0 || swi > static_cast<int>(cameraSwitchView.size())) {
    ft::log::error("VehicleCamera on {}: no viewpoint {} (it has {})", gameObject().path(), swi,
                   cameraSwitchView.size());
    return;
  }
  Switch = swi;
  viewpointChanged();
}

const TowView* VehicleCamera::currentTowView() const {
  if (!target) return nullptr;
  for (const TowView& v : towViews) {
    ft::GameObject* load = v.load.get();
    if (!load || !load->activeInHierarchy()) continue;
    // Climbs from the load's parent, so a load nested several levels below the target counts too.
    for (ft::Transform* p = load->transform().parent(); p; p = p->parent())
      if (p == target.get()) return &v;
  }
  return nullptr;
}

void VehicleCamera::lateUpdate() {
  if (!target) return;
  ft::Transform& cam = transform();
  const float dt = ft::Time::deltaTime();
  if (balanceAx) {
    // Sampled once, not each frame. A target angle of 350 counts as -10, so AngleX 20 gives a
    // pitch of 10 instead of 370.
    Angle_x_r = AngleX + camrig::signedAngle(target->localEulerAngles().x);
    balanceAx = false;
  }
  // Applying a preset clears all four toggles: with several set, the first in this order wins. The
  // slope is added one frame later, as balanceAx was tested above.
  if (HoodCam.TurnOn)
    SetHoodCam();
  else if (WheelCam.TurnOn)
    SetWheelCam();
  else if (TopDown.TurnOn)
    SetTopdownCam();
  else if (DefaultCam.TurnOn)
    SetDefaultCam();

  if (ft::Input::getKeyDown(ft::KeyCode::C)) CameraSwitch();

  // A towed load brings its framing in over the default view (the hood, wheel and top-down views
  // are the player's choice and stay as they are).
  const TowView* tow = CamNo == 0 ? currentTowView() : nullptr;
  // Copied because tow is null once the load is let go, while easing back still needs its values.
  if (tow) lastTow_ = *tow;
  const float step = towEaseTime > 0.0f ? dt / towEaseTime : 1.0f;
  // With dt 0.02 and towEaseTime 1 the blend moves 0.02 a frame, so 50 frames complete it.
  towBlend_ = CamNo == 0 ? glm::clamp(towBlend_ + (tow ? step : -step), 0.0f, 1.0f) : 0.0f;

  // An empty slot gives false, and the follow code below runs instead.
  if (Switch >= 1 && camrig::flyToViewpoint(cam, cameraSwitchView, Switch, rotationSmooth, dt)) return;

  const float b = glm::smoothstep(0.0f, 1.0f, towBlend_);
  const float useHeight = glm::mix(height, lastTow_.CamHeight, b);
  const float useDistance = glm::mix(distance, lastTow_.CamDistan, b);
  // Adds just the difference between the two pitches, which keeps the slope held in Angle_x_r: 10
  // in use, AngleX 20 and a tow pitch of 30 give 20 at full blend.
  const float pitch = Angle_x_r + b * (lastTow_.AngleX - AngleX);
  const float yaw = camrig::smoothDampAngle(cam.eulerAngles().y, target->eulerAngles().y + yRotation,
                                            yVelocity, smooth, dt);
  cam.setEulerAngles({pitch, yaw, 0.0f});
  const glm::vec3 back = -cam.forward();
  const glm::vec3 pivot = target->position() + glm::vec3(0.0f, useHeight + 1.0f, 0.0f);
  // A hit puts the camera at the hit distance; a clear ray puts it two units past useDistance, so
  // 5 gives 7.
  followDistance_ = camrig::blockedAt(pivot, back, useDistance, lineOfSightMask).value_or(useDistance + 2.0f);
  cam.setPosition(pivot + back * followDistance_);
}

FT_RECORD(Campos) {
  t.field("CamHeight", &Campos::CamHeight);
  t.field("CamDistan", &Campos::CamDistan);
  t.field("AngleX", &Campos::AngleX);
  t.field("PosX", &Campos::PosX);
  t.field("TurnOn", &Campos::TurnOn);
}

FT_RECORD(TowView) {
  t.field("load", &TowView::load);
  t.field("CamHeight", &TowView::CamHeight);
  t.field("CamDistan", &TowView::CamDistan);
  t.field("AngleX", &TowView::AngleX);
}

FT_COMPONENT(VehicleCamera) {
  t.field("target", &VehicleCamera::target);
  t.field("smooth", &VehicleCamera::smooth);
  t.field("rotationSmooth", &VehicleCamera::rotationSmooth);
  t.field("distance", &VehicleCamera::distance);
  t.field("height", &VehicleCamera::height);
  t.field("AngleX", &VehicleCamera::AngleX);
  t.field("yRotation", &VehicleCamera::yRotation);
  t.field("HoodCam", &VehicleCamera::HoodCam);
  t.field("WheelCam", &VehicleCamera::WheelCam);
  t.field("TopDown", &VehicleCamera::TopDown);
  t.field("DefaultCam", &VehicleCamera::DefaultCam);
  t.field("Angle_x_r", &VehicleCamera::Angle_x_r);
  t.field("cameraSwitchView", &VehicleCamera::cameraSwitchView);
  t.field("lineOfSightMask", &VehicleCamera::lineOfSightMask);
  t.field("yVelocity", &VehicleCamera::yVelocity);
  t.field("xVelocity", &VehicleCamera::xVelocity);
  t.field("Switch", &VehicleCamera::Switch);
  t.field("lvlNo", &VehicleCamera::lvlNo);
  t.field("vehicleNo", &VehicleCamera::vehicleNo);
  t.field("balanceAx", &VehicleCamera::balanceAx);
  t.field("CamNo", &VehicleCamera::CamNo);
  t.field("towViews", &VehicleCamera::towViews);
  t.field("towEaseTime", &VehicleCamera::towEaseTime);
  t.property<float>(
      "towBlend", [](const VehicleCamera& c) { return c.towBlend(); }, nullptr);
  t.property<float>(
      "followDistance", [](const VehicleCamera& c) { return c.followDistance(); }, nullptr);
  t.method("SetHoodCam", &VehicleCamera::SetHoodCam);
  t.method("SetWheelCam", &VehicleCamera::SetWheelCam);
  t.method("SetTopdownCam", &VehicleCamera::SetTopdownCam);
  t.method("SetDefaultCam", &VehicleCamera::SetDefaultCam);
  t.method("ChangeCamera", &VehicleCamera::ChangeCamera);
  // The casts pick an overload; each is registered under its own name.
  t.method("CameraSwitch", static_cast<void (VehicleCamera::*)()>(&VehicleCamera::CameraSwitch));
  t.method("CameraSwitchTo", static_cast<void (VehicleCamera::*)(int)>(&VehicleCamera::CameraSwitch));
}

}  // namespace game
