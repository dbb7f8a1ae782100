// The on-screen control layer: virtual buttons and axes, keyboard mappings and the UI controls.
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/ui/fields.h"
#include "platform/input.h"

namespace ft {

// ---- InputMap ---------------------------------------------------------------------------------

InputMap InputMap::defaults() {
  using K = KeyCode;
  InputMap m;
  // The braces give the negative keys first and the positive keys second, so A pulls Horizontal
  // towards -1 and D towards +1.
  m.axes["Horizontal"] = {{K::A, K::LeftArrow}, {K::D, K::RightArrow}};
  m.axes["Vertical"] = {{K::S, K::DownArrow}, {K::W, K::UpArrow}};
  m.buttons["Jump"] = {K::Space};
  m.buttons["Fire1"] = {K::LeftControl};
  m.buttons["Fire2"] = {K::LeftAlt};
  m.buttons["Fire3"] = {K::LeftShift};
  m.buttons["Submit"] = {K::Return};
  m.buttons["Cancel"] = {K::Escape};
  return m;
}

namespace {

// Stops at the first bad entry with an error that carries its path, such as input.buttons.Jump[1].
// An empty list is valid and leaves the control without keys.
std::vector<KeyCode> keyList(const json& j, const std::string& where) {
  if (!j.is_array()) throw DecodeError(where + ": expected a list of key names, got " + j.dump());
  std::vector<KeyCode> keys;
  for (std::size_t i = 0; i < j.size(); ++i) {
    const std::string at = where + "[" + std::to_string(i) + "]";
    if (!j[i].is_string()) throw DecodeError(at + ": expected a key name, got " + j[i].dump());
    KeyCode k = keyFromName(j[i].get<std::string>());
    // The name "None" is rejected here as well, because keyFromName returns None for it just as
    // for an unknown name.
    if (k == KeyCode::None) throw DecodeError(at + ": unknown key '" + j[i].get<std::string>() + "'");
    keys.push_back(k);
  }
  return keys;
}

}  // namespace

// Builds the key map in layers: first the default map or an empty one, then the listed buttons and
// axes, each replacing the entry of the same name whole. Giving Jump only "W" therefore drops
// Space from it, while Fire1 keeps its default key. Settings without an "input" entry give the
// plain defaults, and malformed ones throw DecodeError.
InputMap InputMap::fromSettings(const json& values) {
  if (!values.is_object() || !values.contains("input")) return defaults();
  const json& in = values["input"];
  if (!in.is_object()) throw DecodeError("input: expected an object, got " + in.dump());
  for (auto& [key, v] : in.items())
    if (key != "defaults" && key != "buttons" && key != "axes")
      throw DecodeError("input." + key + ": unknown entry (expected defaults, buttons or axes)");
  // The map starts empty, so "defaults": false leaves just the entries that the settings list.
  InputMap m;
  if (auto it = in.find("defaults"); it != in.end()) {
    if (!it->is_boolean()) throw DecodeError("input.defaults: expected true or false, got " + it->dump());
    if (it->get<bool>()) m = defaults();
  } else {
    m = defaults();
  }
  if (auto it = in.find("buttons"); it != in.end()) {
    if (!it->is_object()) throw DecodeError("input.buttons: expected an object, got " + it->dump());
    for (auto& [name, keys] : it->items()) m.buttons[name] = keyList(keys, "input.buttons." + name);
  }
  if (auto it = in.find("axes"); it != in.end()) {
    if (!it->is_object()) throw DecodeError("input.axes: expected an object, got " + it->dump());
    for (auto& [name, axis] : it->items()) {
      const std::string where = "input.axes." + name;
      if (!axis.is_object())
        throw DecodeError(where + ": expected {\"negative\": [...], \"positive\": [...]}");
      // Starting from a fresh Axis means that an entry with only "positive" ends up with no
      // negative keys, even if the default axis had some.
      Axis a;
      for (auto& [side, keys] : axis.items()) {
        if (side == "negative")
          a.negative = keyList(keys, where + ".negative");
        else if (side == "positive")
          a.positive = keyList(keys, where + ".positive");
        else
          throw DecodeError(where + "." + side + ": unknown entry (expected negative or positive)");
      }
      m.axes[name] = std::move(a);
    }
  }
  return m;
}

// ---- registry of on-screen controls -------------------------------------------------------------

static std::vector<OnScreenControl*>& controlRegistry() {
  // One list serves every world, which is why beginFrame compares each control's world before
  // feeding it. It holds raw pointers, so a control has to take itself out before it dies.
  static std::vector<OnScreenControl*> controls;
  return controls;
}

// ---- ControlsSystem ---------------------------------------------------------------------------

ControlsSystem::ButtonState& ControlsSystem::buttonState(std::string_view name) {
  auto it = buttons_.find(name);
  // The std::string key is built just for a name seen for the first time; later lookups work on
  // the view.
  if (it == buttons_.end()) it = buttons_.emplace(std::string(name), ButtonState{}).first;
  return it->second;
}

ControlsSystem::AxisState& ControlsSystem::axisState(std::string_view name) {
  auto it = axes_.find(name);
  if (it == axes_.end()) it = axes_.emplace(std::string(name), AxisState{}).first;
  return it->second;
}

void ControlsSystem::feedButton(std::string_view name, bool held) {
  // Sources are joined with OR, so a button held on the keyboard stays held when the gamepad
  // reports it up.
  buttonState(name).sample |= held;
}

void ControlsSystem::feedAxis(std::string_view name, float value) {
  // A NaN or infinite value is dropped before it can enter the comparison below or reach axis().
  if (!std::isfinite(value)) return;
  AxisState& a = axisState(name);
  // The value furthest from zero wins: -0.3 followed by 0.8 gives 0.8. On equal distance the
  // earlier source stays, so keyboard +1 is not replaced by a stick at -1.
  if (std::fabs(value) > std::fabs(a.sample)) a.sample = value;
}

// Remembers a press until the next beginFrame has sampled it, so a button that goes down and up
// between two frames still counts as held for one frame. Repeated down reports while it is already
// down do not record a new press.
void ControlsSystem::latch(std::map<std::string, Latched, std::less<>>& m, std::string_view name, bool down) {
  auto it = m.find(name);
  if (it == m.end()) it = m.emplace(std::string(name), Latched{}).first;
  if (down && !it->second.down) it->second.pressedSinceSample = true;
  it->second.down = down;
}

void ControlsSystem::setGamepadButton(std::string_view name, bool down) {
  latch(gamepadButtons_, name, down);
  // A release leaves padMoved_ as it was, so letting go of a pad button does not make the gamepad
  // the last device.
  padMoved_ |= down;
}

void ControlsSystem::noteGamepadPress(std::string_view padButton) {
  // Holds one name only: of several presses between two frames, the last one is what beginFrame
  // passes on to gamepadPress_.
  gamepadPressQueued_ = std::string(padButton);
  padMoved_ = true;
}

void ControlsSystem::setInputMap(InputMap m) {
  // The pack's map and the player's keys are stored apart and merged again on each change, so
  // replacing one layer does not lose the other.
  packMap_ = std::move(m);
  merge();
}

void ControlsSystem::setPlayerKeys(InputMap keys) {
  playerKeys_ = std::move(keys);
  merge();
}

// Player entries replace pack entries of the same name outright; the key lists are not joined. If
// the pack gives Jump Space and the player gives it F, then only F works. An empty player list
// leaves the action without keys.
void ControlsSystem::merge() {
  map_ = packMap_;
  for (auto& [name, keys] : playerKeys_.buttons) map_.buttons[name] = keys;
  for (auto& [name, axis] : playerKeys_.axes) map_.axes[name] = axis;
}

void ControlsSystem::noteDevice(InputDevice d) {
  // Input from the device already in use must not raise deviceChanged_, which beginFrame clears at
  // the start of each frame.
  if (d == lastDevice_) return;
  lastDevice_ = d;
  deviceChanged_ = true;
}
void ControlsSystem::setButton(std::string_view name, bool down) {
  latch(scriptButtons_, name, down);
}

void ControlsSystem::setGamepadAxis(std::string_view name, float value) {
  gamepadAxes_.insert_or_assign(std::string(name), value);
  // Smaller deflections, such as a resting stick reading 0.1, still feed the axis but do not
  // switch the last device to the gamepad.
  padMoved_ |= std::fabs(value) > 0.5f;
}
void ControlsSystem::setAxis(std::string_view name, float value) {
  scriptAxes_.insert_or_assign(std::string(name), value);
}

// Releases what the pad holds, so nothing stays stuck. The pressedSinceSample flags are left
// alone, so a press that no frame has sampled yet still counts once. Released buttons get their up
// edge in the next beginFrame.
void ControlsSystem::clearGamepad() {
  for (auto& [name, l] : gamepadButtons_) l.down = false;
  gamepadAxes_.clear();
}

// Works in three stages that must keep this order: clear the samples, let every source feed them,
// then derive edges and final values. What button() and axis() return therefore stays the same
// until the next call.
void ControlsSystem::beginFrame(World& w) {
  // The entries are kept and only their samples are cleared. A button that no source feeds any
  // more, for example after a map change, then still gets its release below.
  for (auto& [name, b] : buttons_) b.sample = false;
  for (auto& [name, a] : axes_) a.sample = 0.0f;

  // The device of this frame's input (a gamepad press wins over a key: Start arrives as Escape).
  deviceChanged_ = false;
  gamepadPress_ = std::exchange(gamepadPressQueued_, {});
  if (const InputSystem* in = w.system<InputSystem>()) {
    // The back key is also the phone's back button, and F-keys are tools (screenshot, outlines).
    if (in->anyKeyDown())
      for (int k = 1; k < int(KeyCode::Count); ++k) {
        KeyCode key = KeyCode(k);
        bool tool = key == KeyCode::Escape || (key >= KeyCode::F1 && key <= KeyCode::F12);
        if (!tool && in->keyDown(key)) {
          noteDevice(InputDevice::Keyboard);
          break;
        }
      }
    for (const PointerEvent& e : in->frameEvents())
      if (e.phase == PointerPhase::Down) noteDevice(InputDevice::Touch);
  }
  // Checked last so the gamepad has the final word over keys and touches. The exchange also resets
  // the flag for the next frame.
  if (std::exchange(padMoved_, false)) noteDevice(InputDevice::Gamepad);

  // (b) the keyboard; a key tapped between two frames counts as held for this one.
  if (const InputSystem* in = w.system<InputSystem>()) {
    // key() alone would miss a key that went down and up within one frame, since it is no longer
    // held by now; keyDown() still shows it.
    auto anyHeld = [&](const std::vector<KeyCode>& keys) {
      return std::any_of(keys.begin(), keys.end(), [&](KeyCode k) { return in->key(k) || in->keyDown(k); });
    };
    for (auto& [name, keys] : map_.buttons) {
      feedButton(name, anyHeld(keys));
      // A swallowed key (the Escape that cancels a rebind) gives its buttons no press and no release.
      if (std::any_of(keys.begin(), keys.end(), [&](KeyCode k) { return in->swallowed(k); }))
        buttonState(name).silenced = true;
    }
    // Opposite keys cancel out: A and D together give 1 - 1 = 0, which lets any other nonzero
    // source decide the axis.
    for (auto& [name, a] : map_.axes)
      feedAxis(name, (anyHeld(a.positive) ? 1.0f : 0.0f) - (anyHeld(a.negative) ? 1.0f : 0.0f));
    // The mouse's scroll wheel, for this frame only.
    feedAxis(kScrollWheelAxis, in->scrollDelta().y * kScrollWheelAxisPerNotch);
  }
  // (c), (d) the gamepad and scripts.
  for (auto* latched : {&gamepadButtons_, &scriptButtons_})
    for (auto& [name, l] : *latched) {
      // The remembered press is used once and then cleared, so a tap lasts one frame while a real
      // hold continues through l.down.
      feedButton(name, l.down || l.pressedSinceSample);
      l.pressedSinceSample = false;
    }
  // These values persist between frames, unlike the samples: setAxis with 0.5 keeps feeding 0.5
  // until it is set again. Gamepad values also end with clearGamepad.
  for (auto* values : {&gamepadAxes_, &scriptAxes_})
    for (auto& [name, v] : *values) feedAxis(name, v);
  // (a) on-screen controls of this world.
  for (OnScreenControl* c : std::vector<OnScreenControl*>(controlRegistry()))
    if (&c->world() == &w && c->isActiveAndEnabled()) c->feed(*this);

  // Edges come from comparing this frame's sample with held, which still has last frame's state. A
  // one-frame tap gives down in the first frame and up in the next. Updating held before the two
  // edges would make both of them false.
  for (auto& [name, b] : buttons_) {
    b.down = b.sample && !b.held && !b.silenced;
    b.up = !b.sample && b.held && !b.silenced;
    b.held = b.sample;
    // Silencing covers this frame's edges only, while held follows the sample regardless. A hold
    // that starts silenced therefore gives no late press in the next frame.
    b.silenced = false;
  }
  // Clamping comes after the strongest source is chosen, so a scroll or script value of 3 wins the
  // comparison and then reads as 1.
  for (auto& [name, a] : axes_) a.value = std::clamp(a.sample, -1.0f, 1.0f);
}

bool ControlsSystem::button(std::string_view name) const {
  auto it = buttons_.find(name);
  // A name that was never fed reads as not held instead of adding an entry, which keeps the query
  // const.
  return it != buttons_.end() && it->second.held;
}
bool ControlsSystem::buttonDown(std::string_view name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.down;
}
bool ControlsSystem::buttonUp(std::string_view name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.up;
}
float ControlsSystem::axis(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second.value;
}

// ---- Controls ---------------------------------------------------------------------------------

static const ControlsSystem* currentControls() {
  // Without a current world or an installed ControlsSystem the getters fall back to false, 0 or
  // Touch. Reading never installs anything.
  World* w = World::currentOrNull();
  return w ? w->system<ControlsSystem>() : nullptr;
}

bool Controls::getButton(std::string_view name) {
  auto* c = currentControls();
  return c && c->button(name);
}
bool Controls::getButtonDown(std::string_view name) {
  auto* c = currentControls();
  return c && c->buttonDown(name);
}
bool Controls::getButtonUp(std::string_view name) {
  auto* c = currentControls();
  return c && c->buttonUp(name);
}
float Controls::getAxis(std::string_view name) {
  auto* c = currentControls();
  return c ? c->axis(name) : 0.0f;
}
InputDevice Controls::lastDevice() {
  auto* c = currentControls();
  return c ? c->lastDevice() : InputDevice::Touch;
}
// Installs the input systems on first use, so setButton and setAxis also work before anything else
// has asked for input. Malformed input settings can make that first call throw.
ControlsSystem& Controls::system() {
  World& w = World::current();
  installInput(w);
  return *w.system<ControlsSystem>();
}
void Controls::setButton(std::string_view name, bool down) {
  system().setButton(name, down);
}
void Controls::setAxis(std::string_view name, float value) {
  system().setAxis(name, value);
}

// ---- installation -----------------------------------------------------------------------------

namespace detail {
void linkUiTypes();
}

// Can be called repeatedly: each system is added only if the world lacks it, so existing button
// states and queued events are kept.
InputSystem& installInput(World& w) {
  detail::linkUiTypes();
  if (!w.system<ControlsSystem>()) {
    InputMap map = InputMap::fromSettings(w.settings().values);  // may throw: nothing installed yet
    w.addSystem(std::make_shared<ControlsSystem>(std::move(map)));
  }
  if (InputSystem* s = w.system<InputSystem>()) return *s;
  auto s = std::make_shared<InputSystem>();
  w.addSystem(s);
  w.provide<InputSystem>(s);
  return *s;
}

// ---- on-screen controls -----------------------------------------------------------------------

OnScreenControl::~OnScreenControl() {
  // A control destroyed without an onDisable call would otherwise leave a dangling pointer for
  // beginFrame. Erasing one that is already gone does nothing.
  std::erase(controlRegistry(), this);
}

void OnScreenControl::onEnable() {
  Selectable::onEnable();
  auto& reg = controlRegistry();
  // Guards against a second entry, which would feed the control twice in a frame.
  if (std::find(reg.begin(), reg.end(), this) == reg.end()) reg.push_back(this);
}

void OnScreenControl::onDisable() {
  Selectable::onDisable();
  // A tap that was not sampled before disabling must not show up as a press when the control is
  // enabled again.
  tapped_ = false;
  std::erase(controlRegistry(), this);
}

void OnScreenControl::onPointerDown(const PointerEventData&) {
  onPress.invoke();
  // Keeps a touch that ends before the next sample from being lost, because held() may already be
  // false by then.
  tapped_ = true;
}

// Reading uses up the tap, so call this once per frame; a second call would miss a short press.
bool OnScreenControl::heldForSample() {
  bool h = held() || tapped_;
  tapped_ = false;
  return h;
}

void ControlButton::feed(ControlsSystem& controls) {
  controls.feedButton(button, heldForSample());
}

void ControlAxisButton::feed(ControlsSystem& controls) {
  // While released it feeds 0, which never replaces another source's value, as feedAxis needs a
  // strictly larger magnitude.
  controls.feedAxis(axis, heldForSample() ? value : 0.0f);
}

void Joystick::feed(ControlsSystem& controls) {
  controls.feedAxis(horizontalAxis, value_.x);
  controls.feedAxis(verticalAxis, value_.y);
}

void Joystick::onPointerDown(const PointerEventData& e) {
  OnScreenControl::onPointerDown(e);
  // The first finger keeps the stick until it lifts. A second one still fires onPress through the
  // base call above, but does not move the stick.
  if (pointer_) return;
  pointer_ = e.pointerId;
  track(e.position);
}

void Joystick::onPointerDrag(const PointerEventData& e) {
  // An empty pointer_ equals no id, so drags are ignored while no finger owns the stick.
  if (pointer_ == e.pointerId) track(e.position);
}

void Joystick::onPointerUp(const PointerEventData& e) {
  if (pointer_ == e.pointerId) reset();
}

// Cancelled presses have to let go of the stick too, or it would stay deflected and refuse the
// next finger.
void Joystick::onPressesCancelled() {
  reset();
}

// Turns the finger's offset from the centre into a vector of length 1 at most. With a radius of
// 50, an offset of (60, 80) gives (1.2, 1.6) with length 2, which is scaled down to (0.6, 0.8),
// and the handle moves to (30, 40).
void Joystick::track(glm::vec2 screenPoint) {
  auto* rt = getComponent<RectTransform>();
  if (!rt) return;
  Rect r = rt->rect();
  // A radius of zero or less means half the shorter side: a 200 by 120 rectangle gives 60.
  float rad = radius > 0.0f ? radius : 0.5f * std::min(r.width, r.height);
  // Written as a negated comparison so that NaN is rejected along with zero, before the division
  // below.
  if (!(rad > 0.0f)) return;
  glm::vec2 offset = rt->screenToCanvas(screenPoint) - r.center();
  glm::vec2 v = offset / rad;
  if (float len = glm::length(v); len > 1.0f) v /= len;
  value_ = v;
  if (RectTransform* h = handle.get()) h->anchoredPosition = v * rad;
}

void Joystick::reset() {
  pointer_.reset();
  value_ = {0, 0};
  // The handle is optional; the stick reports its value without one.
  if (RectTransform* h = handle.get()) h->anchoredPosition = {0, 0};
}

// ---- registration -----------------------------------------------------------------------------

using namespace uidetail;

FT_COMPONENT(OnScreenControl) {
  t.base<Selectable>();
}

FT_COMPONENT(ControlButton) {
  t.base<OnScreenControl>();
  selectableFields(t);
  t.template field<EventList>("onPress", &ControlButton::onPress);
  t.field("button", &ControlButton::button);
}

FT_COMPONENT(ControlAxisButton) {
  t.base<OnScreenControl>();
  selectableFields(t);
  t.template field<EventList>("onPress", &ControlAxisButton::onPress);
  t.field("axis", &ControlAxisButton::axis);
  t.field("value", &ControlAxisButton::value);
}

FT_COMPONENT(Joystick) {
  t.base<OnScreenControl>();
  selectableFields(t);
  t.template field<EventList>("onPress", &Joystick::onPress);
  t.field("horizontalAxis", &Joystick::horizontalAxis);
  t.field("verticalAxis", &Joystick::verticalAxis);
  t.field("radius", &Joystick::radius);
  t.field("handle", &Joystick::handle);
  // The value gets a getter and no setter, since track and reset derive it from the finger.
  t.property<glm::vec2>(
      "value", [](const Joystick& j) { return j.value(); }, nullptr);
}

}  // namespace ft
