// The on-screen control layer's player settings, on the root of the Controls prefab: the size and
// hand presets of the settings file (small, medium, large; right- or left-handed) laid over the
// prefab's own layout when it starts, and the switch that hides every on-screen control while the
// player uses a keyboard or a gamepad and shows them again at the first touch.
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/ui.h"

namespace game {

class touchControls : public ft::Component {
 public:
  // The size factor of each preset: small, medium, large.
  static constexpr float kSmall = 0.8f, kMedium = 1.0f, kLarge = 1.25f;
  static float sizeFactor(const std::string& preset);

  bool shown = true;  // the on-screen controls are drawn and take touches

  void awake() override;
  void start() override;
  void update() override;
  // Lays the controls out again from the prefab's layout with the current settings.
  void apply();
  // Shows or hides every on-screen control under this object (their objects' own active flags,
  // which the HUD switches, are left alone). Hidden controls are drawn fully transparent but still
  // take touches, so the first touch that brings them back also presses the control under it.
  void setShown(bool on);

 private:
  struct Layout {
    ft::Ref<ft::RectTransform> rect;
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition;
    glm::vec3 scale;
    float mirroredX;  // the x offset that keeps the order of the control's group when mirrored
    float radius;     // a joystick's radius
  };
  std::vector<Layout> layout_;
  std::vector<std::pair<ft::Ref<ft::Graphic>, float>> hidden_;  // graphics made transparent, their alpha
  bool started_ = false;
};

}  // namespace game
