// The chase camera of the driven vehicle: it follows at a set distance, height and pitch, keeps the
// line of sight clear, offers four preset views (hood, wheel, top-down, default) and can fly to the
// fixed viewpoints the vehicle carries. It acts in the late step, after the vehicles moved.
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/physics.h"

namespace game {

// One preset view of the chase camera.
struct Campos {
  float CamHeight = 0;
  float CamDistan = 0;
  float AngleX = 0;
  float PosX = 0;       // yaw offset, degrees
  bool TurnOn = false;  // apply this preset at the next frame (an authoring toggle)
};

// The follow framing while the vehicle tows a load: while `load` is active and hangs from the
// target, the default view eases to this height, distance and pitch, so that a tall load (a bus on
// a flatbed) does not fill the view of the road ahead.
struct TowView {
  ft::Ref<ft::GameObject> load;
  float CamHeight = 0;
  float CamDistan = 0;
  float AngleX = 0;
};

class VehicleCamera : public ft::Component {
 public:
  ft::Ref<ft::Transform> target;
  float smooth = 0.3f;          // damping time of the yaw, seconds
  float rotationSmooth = 1.4f;  // rate of the turn toward a fixed viewpoint
  float distance = 5.0f;
  float height = 1.0f;
  float AngleX = 20.0f;  // pitch, degrees
  float yRotation = 0.0f;
  Campos HoodCam, WheelCam, TopDown, DefaultCam;
  float Angle_x_r = 20.0f;  // the pitch in use
  std::vector<ft::Ref<ft::Transform>> cameraSwitchView;
  ft::LayerMask lineOfSightMask{0u};
  float yVelocity = 0.0f;
  float xVelocity = 0.0f;
  int Switch = 0;  // 0 follow, k >= 1 fly to viewpoint k
  int lvlNo = 0;
  int vehicleNo = 0;
  bool balanceAx = false;  // re-base the pitch on the target's next frame
  int CamNo = 0;           // position in the preset cycle
  // Framings for towed loads (the first one whose load is towed applies) and the time the view
  // takes to ease between the plain and the towing framing, seconds.
  std::vector<TowView> towViews;
  float towEaseTime = 1.0f;

  void awake() override;
  void start() override;
  void lateUpdate() override;

  // A new vehicle's framing; it also becomes the default preset.
  void resetCam(float distance1, float height1, float angle1);
  void SetHoodCam() { applyPreset(HoodCam); }
  void SetWheelCam() { applyPreset(WheelCam); }
  void SetTopdownCam() { applyPreset(TopDown); }
  void SetDefaultCam() { applyPreset(DefaultCam); }
  // The next preset of the cycle hood, wheel, top-down, default.
  void ChangeCamera();
  // The next fixed viewpoint; after the last one the camera follows again.
  void CameraSwitch();
  // Fixed viewpoint `swi` (0: follow). A number without a viewpoint is refused with an error line.
  void CameraSwitch(int swi);

  // The distance from the pivot at which the camera stood in the last follow frame.
  float followDistance() const { return followDistance_; }
  // How far the follow view has eased into a towing framing: 0 plain, 1 fully.
  float towBlend() const { return towBlend_; }
  // The framing of the load the target tows now; nullptr when it tows none of them.
  const TowView* currentTowView() const;

 private:
  void applyPreset(const Campos& p);
  void viewpointChanged();
  float followDistance_ = 0.0f;
  float towBlend_ = 0.0f;
  TowView lastTow_;  // the framing eased from when the load is let go
};

}  // namespace game
