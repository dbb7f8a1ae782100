/*
 * Lays the on-screen controls out by the player's size and hand settings and hides them while
 * another device is in use. awake records the prefab's layout once, and apply works from that
 * record, so it can run again after any settings change without adding up. Hiding only clears the
 * alpha of the graphics, with the old values kept in hidden_.
 */
#include "game/frontend/touchControls.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "game/utils/ScaleEffectCustom.h"
#include "platform/input.h"
#include "platform/reflect.h"
#include "platform/settings.h"

namespace game {

// Any name other than small or large, an empty one included, gives the medium size.
float touchControls::sizeFactor(const std::string& preset) {
  if (preset == "small") return kSmall;
  if (preset == "large") return kLarge;
  return kMedium;
}

void touchControls::awake() {
  layout_.clear();
  // Every on-screen control's own rect. Controls of one parent that hang from the same side form a
  // group (the steering pair, the pedals); mirrored, a group keeps its left-to-right order.
  std::vector<ft::OnScreenControl*> controls =
      gameObject().getComponentsInChildren<ft::OnScreenControl>(true);
  std::map<std::tuple<const ft::Transform*, float, float>, std::pair<float, float>> groups;  // min, max x
  for (auto* c : controls) {
    auto* r = c->getComponent<ft::RectTransform>();
    if (!r) continue;
    auto key = std::make_tuple(c->transform().parent(), r->anchorMin.x, r->anchorMax.x);
    float x = r->anchoredPosition.x;
    auto [it, fresh] = groups.try_emplace(key, x, x);
    if (!fresh) it->second = {std::min(it->second.first, x), std::max(it->second.second, x)};
  }
  // A second pass, because a group's lowest and highest x are known only after every control was
  // seen. For a pair at 100 and 300, 100 becomes -300 and 300 becomes -100, so the left one stays
  // left; a lone control at 150 becomes -150.
  for (auto* c : controls) {
    auto* r = c->getComponent<ft::RectTransform>();
    if (!r) continue;
    auto [lo, hi] = groups[std::make_tuple(c->transform().parent(), r->anchorMin.x, r->anchorMax.x)];
    auto* stick = dynamic_cast<ft::Joystick*>(c);
    layout_.push_back({r, r->anchorMin, r->anchorMax, r->pivot, r->anchoredPosition,
                       c->transform().localScale(), -(lo + hi - r->anchoredPosition.x),
                       stick ? stick->radius : 0.0f});
  }
}

void touchControls::start() {
  apply();
  const std::string& scheme = ft::Settings::get().scheme;
  // A keyboard or gamepad scheme starts with the controls hidden, even if touch was the last
  // device; update later follows the device alone.
  const bool padOrKeys = scheme == "keyboard" || scheme == "gamepad";
  setShown(ft::Controls::lastDevice() == ft::InputDevice::Touch && !padOrKeys);
  started_ = true;
}

void touchControls::apply() {
  const ft::PlayerSettings& s = ft::Settings::get();
  const float f = sizeFactor(s.touchSize);
  for (Layout& l : layout_) {
    ft::RectTransform* r = l.rect.get();
    if (!r) continue;
    glm::vec2 pos = l.anchoredPosition;
    if (s.leftHanded) {
      // Min and max trade places so that min stays the smaller: 0 to 0.25 becomes 0.75 to 1.
      r->anchorMin.x = 1.0f - l.anchorMax.x;
      r->anchorMax.x = 1.0f - l.anchorMin.x;
      r->pivot.x = 1.0f - l.pivot.x;
      pos.x = l.mirroredX;
    } else {
      r->anchorMin = l.anchorMin;
      r->anchorMax = l.anchorMax;
      r->pivot = l.pivot;
    }
    r->anchorMin.y = l.anchorMin.y;
    r->anchorMax.y = l.anchorMax.y;
    r->pivot.y = l.pivot.y;
    // The offset from the screen corner grows with the control, so a larger one stays on screen.
    r->anchoredPosition = pos * f;
    r->transform().setLocalScale({l.scale.x * f, l.scale.y * f, l.scale.z});
    if (auto* pulse = r->getComponent<ScaleEffectCustom>()) pulse->rebase(r->transform().localScale());
    if (auto* stick = r->getComponent<ft::Joystick>()) stick->radius = l.radius * f;
  }
}

void touchControls::setShown(bool on) {
  shown = on;
  if (on) {
    for (auto& [g, alpha] : hidden_)
      if (auto* p = g.get()) p->color.w = alpha;
    hidden_.clear();
    return;
  }
  // Already hidden: a second pass would record alpha 0 and lose the real values.
  if (!hidden_.empty()) return;
  for (ft::Graphic* g : gameObject().getComponentsInChildren<ft::Graphic>(true)) {
    hidden_.emplace_back(g, g->color.w);
    g->color.w = 0.0f;
  }
}

void touchControls::update() {
  if (!started_) return;
  auto* controls = world().system<ft::ControlsSystem>();
  if (!controls || !controls->deviceChanged()) return;
  const bool touch = controls->lastDevice() == ft::InputDevice::Touch;
  if (touch != shown) setShown(touch);
}

FT_COMPONENT(touchControls) {
  t.field("shown", &touchControls::shown);
  t.method("apply", &touchControls::apply);
  t.method("setShown", &touchControls::setShown);
}

}  // namespace game
