// The minimap: markers on objects and a radar on the HUD that shows the markers around the player.
//
//   {"type": "MinimapMarker", "color": [1, 0.8, 0, 1], "size": 14, "sprite": "star"}
//   {"type": "MinimapRadar", "radius": 60, "rotateWithPlayer": true}   on a UI object (RectTransform)
//
// A marker is on the map while its component is enabled, its object active and its `active` flag
// set. The radar shows the markers whose ground distance (x and z) from the player is at most
// `radius` metres; with clampToEdge a marker further away sits on the rim, pointing its way. A radar
// with a radius of 0 or less shows no marker.
//
// Radar space: the radar's disc is its RectTransform's screen rectangle (the largest circle inside
// it), or `hudCenter` and `hudRadius` in screen pixels (y down) without one. North (+Z) is up, or,
// with rotateWithPlayer, the player's forward is up. The player is the `player` transform, else the
// first active object tagged "Player". Every frame, in its late update, the radar works out its
// blips and pushes its disc, the player's mark and one quad per blip into the world's draw list.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ft {

class MinimapMarker final : public Component {
 public:
  bool active = true;
  glm::vec4 color{1.0f, 0.85f, 0.1f, 1.0f};
  float size = 12;  // pixels
  const Sprite* sprite = nullptr;
  bool clampToEdge = false;  // show at the rim when out of range

  void setMarkerActive(bool on) { active = on; }
  void show() { active = true; }
  void hide() { active = false; }

  void onEnable() override;
  void onDisable() override;

  // The enabled markers of a world.
  static std::vector<MinimapMarker*> all(const World& w);
};

struct MinimapBlip {
  Ref<MinimapMarker> marker;
  glm::vec2 screen{0.0f};  // pixels, y down
  glm::vec2 offset{0.0f};  // in radar space: -1..1 across the disc, y up
  float distance = 0;      // metres on the ground
  bool atEdge = false;     // out of range, clamped to the rim
};

class MinimapRadar final : public Component {
 public:
  Ref<Transform> player;
  float radius = 50;  // metres shown from the centre to the rim
  bool rotateWithPlayer = true;
  glm::vec2 hudCenter{120.0f, 120.0f};  // pixels, without a RectTransform
  float hudRadius = 100;                // pixels, without a RectTransform
  glm::vec4 backgroundColor{0.0f, 0.0f, 0.0f, 0.45f};
  glm::vec4 playerColor{1.0f, 1.0f, 1.0f, 1.0f};
  float playerSize = 10;

  // Works the blips out now (lateUpdate does this every frame).
  void refresh();
  const std::vector<MinimapBlip>& blips() const { return blips_; }
  // The disc on the screen: centre (pixels, y down) and radius (pixels).
  glm::vec2 center() const;
  float screenRadius() const;
  // The radar-space position (-1..1, y up) of a world point; its length is above 1 out of range.
  glm::vec2 toRadar(glm::vec3 world) const;
  int visibleCount() const { return int(blips_.size()); }
  bool shows(const GameObject& o) const;

  void lateUpdate() override;

 private:
  Transform* playerTransform() const;
  std::vector<MinimapBlip> blips_;
  mutable Ref<Transform> found_;  // the player found by its tag
};

}  // namespace ft
