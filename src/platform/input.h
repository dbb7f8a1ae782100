// Input: the keyboard, pointers (the mouse and touches) and the on-screen control layer.
//
// The window (or the headless harness) queues events on the world's InputSystem (pushKey,
// pushPointer, ...). They are applied at the start of the next frame, in beginFrame, so "down this
// frame" means "went down since the last frame". A key pressed and released between two frames is
// both down and up in that frame and not held.
//
// Pointer positions are screen pixels with the origin at the top-left and y growing downward (the
// same as RectTransform::screenRect(), see ui.h). The mouse is pointer kMousePointer (its left
// button); fingers have ids 0, 1, 2, ... as the window reports them.
//
// Controls: named virtual buttons and axes that game code reads without caring where they come from.
// Every frame, after the UI system handled the frame's presses, the ControlsSystem samples:
//   (a) on-screen controls: ControlButton, ControlAxisButton and Joystick components (below);
//   (b) keyboard mappings from the pack's free settings, ProjectSettings::values["input"] (in
//       project.json: "settings": {"input": {...}}):
//         "input": {
//           "defaults": true,
//           "buttons": {"Jump": ["Space"], "Fire1": ["LeftControl", "Return"]},
//           "axes": {"Horizontal": {"negative": ["A", "LeftArrow"], "positive": ["D", "RightArrow"]}}
//         }
//       Keys are KeyCode names (see keyFromName). A button or axis named in the pack replaces the
//       built-in mapping of that name (an empty list unmaps it); "defaults": false drops all the
//       built-in mappings. Built in: Horizontal A/D and Left/Right arrows, Vertical S/W and Down/Up
//       arrows, Jump Space, Fire1 LeftControl, Fire2 LeftAlt, Fire3 LeftShift, Submit Return,
//       Cancel Escape. A keyboard axis is -1, 0 or +1 (both directions held: 0). The player's own
//       bindings (platform/settings.h, ControlsSystem::setPlayerKeys) replace the pack's mapping
//       of each button or axis they name.
//   (c) a gamepad: the window's gamepad backend sets virtual buttons and axes by name, its buttons
//       through the ControlsSystem's GamepadMap;
//   (d) scripts: Controls::setButton / setAxis. A value set stays until it is set again.
// A button is held when any source holds it; it is down in the frame it became held and up in the
// frame it stopped being held. A press that starts and ends between two samples still gives one
// held frame (down), then up the frame after. An axis is the value of the largest-magnitude source,
// clamped to -1..1. Values set during a frame by scripts are sampled at the start of the next frame.
// Any name is valid; a name nobody feeds reads as not held / 0.
//
// The mouse's scroll wheel is the axis "Mouse ScrollWheel" (kScrollWheelAxis): in a frame where the
// wheel turned, kScrollWheelAxisPerNotch per notch (positive: turned away from the player, up;
// clamped like every axis), else 0. The window queues the wheel with InputSystem::pushScroll, as
// scripts do with `scroll N`.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/events.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ft {

// ---- keys ------------------------------------------------------------------------------------

enum class KeyCode : uint16_t {
  None,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  Space,
  Return,
  Escape,
  Backspace,
  Tab,
  Delete,
  Insert,
  Home,
  End,
  PageUp,
  PageDown,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Minus,
  Equals,
  Comma,
  Period,
  Slash,
  Backslash,
  Semicolon,
  Quote,
  LeftBracket,
  RightBracket,
  BackQuote,
  Keypad0,
  Keypad1,
  Keypad2,
  Keypad3,
  Keypad4,
  Keypad5,
  Keypad6,
  Keypad7,
  Keypad8,
  Keypad9,
  KeypadEnter,
  KeypadPlus,
  KeypadMinus,
  Count
};

// A key by name, case-insensitive: the enum names ("Escape", "LeftShift", "Alpha1", "F5"), single
// letters and digits ("a", "7"), and "Enter", "Esc", "Up", "Down", "Left", "Right", "Ctrl", "Shift",
// "Alt" (the left ones). KeyCode::None for an unknown name.
KeyCode keyFromName(std::string_view name);
// The enum name of a key ("None" for None).
std::string_view keyName(KeyCode key);

// ---- pointers --------------------------------------------------------------------------------

constexpr int kMousePointer = -1;

// The named axis the scroll wheel feeds, and what one notch in a frame reads as.
constexpr std::string_view kScrollWheelAxis = "Mouse ScrollWheel";
constexpr float kScrollWheelAxisPerNotch = 0.1f;

enum class PointerPhase { Down, Move, Up, Cancel };

struct PointerEvent {
  int pointerId = kMousePointer;
  PointerPhase phase = PointerPhase::Move;
  glm::vec2 position{0.0f};
};

struct PointerState {
  int id = kMousePointer;
  glm::vec2 position{0.0f};
  glm::vec2 delta{0.0f};          // moved this frame
  glm::vec2 pressPosition{0.0f};  // where the current or last press began
  bool held = false;
  bool down = false;       // went down this frame
  bool up = false;         // was released (or cancelled) this frame
  bool cancelled = false;  // the release this frame was a cancel
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f};
  glm::vec2 deltaPosition{0.0f};
  TouchPhase phase = TouchPhase::Stationary;
};

// The raw input of one world: keys and pointers. Also available as World::service<InputSystem>().
class InputSystem final : public System {
 public:
  static constexpr int kOrder = SystemOrder::Input;
  int order() const override { return kOrder; }
  void beginFrame(World& w) override;

  // ---- queued by the window or the harness; applied at the next beginFrame
  void pushKey(KeyCode key, bool down);
  void pushPointer(int pointerId, PointerPhase phase, glm::vec2 position);
  void pushPointer(const PointerEvent& e) { pushPointer(e.pointerId, e.phase, e.position); }
  // The wheel turned by `notches` (y: positive away from the player, up; x: positive to the right).
  // Fractions come from smooth-scrolling wheels and touchpads; a non-finite value is ignored.
  void pushScroll(glm::vec2 notches);
  // Focus lost: queues the release of every held key and the cancel of every held pointer.
  void releaseAll();
  std::size_t queuedEvents() const {
    return keyQueue_.size() + pointerQueue_.size() + (queuedScroll_ != glm::vec2(0.0f) ? 1 : 0);
  }

  // ---- state of the current frame
  bool key(KeyCode k) const { return flags(k) & kHeld; }
  bool keyDown(KeyCode k) const { return flags(k) & kDown; }
  bool keyUp(KeyCode k) const { return flags(k) & kUp; }
  bool anyKey() const;
  bool anyKeyDown() const;
  // Takes a key away from every later reader: from now until the frame after its release it reads as
  // not held, not down and not up (the Escape that cancels a rebind does not also go back a screen).
  void swallowKey(KeyCode k);
  bool swallowed(KeyCode k) const { return std::size_t(k) < swallowed_.size() && swallowed_[std::size_t(k)]; }
  // The pointer events applied this frame, in the order they happened.
  const std::vector<PointerEvent>& frameEvents() const { return frameEvents_; }
  // A pointer's state (nullptr for an id never seen, or a finger lifted before this frame).
  const PointerState* pointer(int id) const;
  // The pointer of the latest event (nullptr before any, or once that finger is gone) and its position.
  const PointerState* lastPointer() const;
  glm::vec2 lastPosition() const { return lastPosition_; }
  bool anyPointerDown() const;
  bool anyPointerHeld() const;
  bool anyPointerUp() const;
  // The notches the wheel turned since the last frame (0, 0 in a frame without wheel motion).
  glm::vec2 scrollDelta() const { return scrollDelta_; }
  // The fingers touching now or lifted this frame, by finger id.
  std::vector<Touch> touches() const;
  std::optional<Touch> touch(int fingerId) const;

 private:
  enum : uint8_t { kHeld = 1, kDown = 2, kUp = 4 };
  uint8_t flags(KeyCode k) const {
    auto i = std::size_t(k);
    return i < keys_.size() && !swallowed_[i] ? keys_[i] : 0;
  }
  struct KeyEvent {
    KeyCode key;
    bool down;
  };
  std::vector<KeyEvent> keyQueue_;
  std::vector<PointerEvent> pointerQueue_;
  std::vector<PointerEvent> frameEvents_;
  std::array<uint8_t, std::size_t(KeyCode::Count)> keys_{};
  std::array<bool, std::size_t(KeyCode::Count)> swallowed_{};
  std::map<int, PointerState> pointers_;
  std::optional<int> lastPointer_;
  glm::vec2 lastPosition_{0.0f};
  glm::vec2 queuedScroll_{0.0f}, scrollDelta_{0.0f};
};

// Static accessors on World::current(). Without a world or an installed InputSystem they read as
// nothing pressed.
struct Input {
  static bool getKey(KeyCode k);
  static bool getKeyDown(KeyCode k);
  static bool getKeyUp(KeyCode k);
  // A key or a pointer is held / went down this frame.
  static bool anyKey();
  static bool anyKeyDown();
  // Escape is the back key (the window maps a phone's back button to it).
  static bool backPressed() { return getKeyDown(KeyCode::Escape); }

  // The position of the latest pointer event: the mouse or the finger that moved last.
  static glm::vec2 pointerPosition();
  // Any pointer went down / is held / went up this frame.
  static bool pointerDown();
  static bool pointerHeld();
  static bool pointerUp();
  static const PointerState* pointer(int id);
  static int touchCount();
  static std::vector<Touch> touches();
  static std::optional<Touch> touch(int fingerId);
  // The notches the scroll wheel turned this frame (see InputSystem::scrollDelta).
  static glm::vec2 scrollDelta();

  // The current world's InputSystem, installed (with the controls) when missing.
  static InputSystem& system();
};

// ---- controls --------------------------------------------------------------------------------

// Keyboard mappings of virtual buttons and axes (see the top of this file for the JSON form).
struct InputMap {
  struct Axis {
    std::vector<KeyCode> negative;
    std::vector<KeyCode> positive;
    bool operator==(const Axis&) const = default;
  };
  std::map<std::string, std::vector<KeyCode>, std::less<>> buttons;
  std::map<std::string, Axis, std::less<>> axes;
  bool operator==(const InputMap&) const = default;

  static InputMap defaults();
  // Reads the "input" entry of a pack's free settings (a missing entry: the defaults). Throws
  // DecodeError naming the entry, e.g. "input.buttons.Jump[0]: unknown key 'Spcae'".
  static InputMap fromSettings(const json& values);
};

// Gamepad buttons (by their SDL names: a, b, x, y, leftshoulder, rightshoulder, leftstick,
// rightstick) and the virtual buttons each one holds. Start and Back are always the back key, the
// sticks, the d-pad and the triggers always the axes (see engine/render/SdlInput.h).
struct GamepadMap {
  using Buttons = std::map<std::string, std::vector<std::string>, std::less<>>;
  Buttons buttons;
  // a Jump and Submit, b Fire2 and Cancel, x Fire1, y fly, leftshoulder action1, rightshoulder action2.
  static GamepadMap defaults();
  // The pad buttons that can be given to virtual buttons, in the order a rebind screen lists them.
  static const std::vector<std::string>& buttonNames();
  static bool isButtonName(std::string_view name);
};

// Key and pad rebinding (the rebind screen). An action is a virtual button ("Jump") or one side of an
// axis ("Horizontal-", "Horizontal+").
struct Binding {
  // The keys that drive `action` in `map` (empty for an action the map does not name).
  static std::vector<KeyCode> keysOf(const InputMap& map, std::string_view action);
  // Makes `key` the only key of `action` (the other side of an axis keeps its keys). Returns the
  // other actions that `key` also drives now: the conflicts the screen shows.
  static std::vector<std::string> bindKey(InputMap& map, std::string_view action, KeyCode key);
  // The other actions `key` drives beside `action`.
  static std::vector<std::string> keyConflicts(const InputMap& map, std::string_view action, KeyCode key);
  // The pad buttons that hold the virtual button `action`.
  static std::vector<std::string> padButtonsOf(const GamepadMap& map, std::string_view action);
  // Makes `padButton` hold `action` and nothing else, and takes `action` off every other pad button.
  // Returns the virtual buttons `padButton` held before that it no longer holds (shown as conflicts).
  static std::vector<std::string> bindPad(GamepadMap& map, std::string_view action,
                                          std::string_view padButton);
};

// The kind of device the player used last: the on-screen controls follow it (shown for touch, hidden
// while a keyboard or a gamepad is in use).
enum class InputDevice { Touch, Keyboard, Gamepad };

class OnScreenControl;

// The virtual buttons and axes of one world (see the top of this file).
class ControlsSystem final : public System {
 public:
  static constexpr int kOrder = SystemOrder::Controls;
  explicit ControlsSystem(InputMap map = InputMap::defaults()) : packMap_(map), map_(std::move(map)) {}
  int order() const override { return kOrder; }
  void beginFrame(World& w) override;

  bool button(std::string_view name) const;
  bool buttonDown(std::string_view name) const;
  bool buttonUp(std::string_view name) const;
  float axis(std::string_view name) const;

  // (c) the gamepad backend
  void setGamepadButton(std::string_view name, bool down);
  void setGamepadAxis(std::string_view name, float value);
  // The gamepad was disconnected: its buttons let go and its axes return to 0.
  void clearGamepad();
  // The backend reports a raw pad button press (its SDL name); read back as gamepadPress() in the next
  // frame, for the rebind screen.
  void noteGamepadPress(std::string_view padButton);
  // The pad button pressed since the last frame ("" when none).
  const std::string& gamepadPress() const { return gamepadPress_; }
  const GamepadMap& gamepadMap() const { return padMap_; }
  void setGamepadMap(GamepadMap m) { padMap_ = std::move(m); }

  // The device used last: a key or a gamepad button or stick moved past half way, or a pointer
  // pressed. Starts as Touch. Script-set values do not change it.
  InputDevice lastDevice() const { return lastDevice_; }
  // True in the frame the device changed.
  bool deviceChanged() const { return deviceChanged_; }
  // (d) scripts
  void setButton(std::string_view name, bool down);
  void setAxis(std::string_view name, float value);

  // The mapping in use: the pack's mapping with the player's bindings over it.
  const InputMap& inputMap() const { return map_; }
  // The pack's mapping (keeps the player's bindings over it).
  void setInputMap(InputMap m);
  const InputMap& packMap() const { return packMap_; }
  // The player's key bindings: each button or axis they name replaces the pack's.
  void setPlayerKeys(InputMap keys);

  // Used by the on-screen controls while sampling.
  void feedButton(std::string_view name, bool held);
  void feedAxis(std::string_view name, float value);

 private:
  struct Latched {
    bool down = false;
    bool pressedSinceSample = false;
  };
  struct ButtonState {
    bool held = false, down = false, up = false;
    bool sample = false;    // accumulated while sampling
    bool silenced = false;  // a key that feeds it was swallowed: no press or release this frame
  };
  struct AxisState {
    float value = 0;
    float sample = 0;
  };
  static void latch(std::map<std::string, Latched, std::less<>>& m, std::string_view name, bool down);
  ButtonState& buttonState(std::string_view name);
  AxisState& axisState(std::string_view name);

  void merge();
  void noteDevice(InputDevice d);

  InputMap packMap_, playerKeys_, map_;
  GamepadMap padMap_ = GamepadMap::defaults();
  std::string gamepadPress_, gamepadPressQueued_;
  InputDevice lastDevice_ = InputDevice::Touch;
  bool deviceChanged_ = false, padMoved_ = false;
  std::map<std::string, ButtonState, std::less<>> buttons_;
  std::map<std::string, AxisState, std::less<>> axes_;
  std::map<std::string, Latched, std::less<>> gamepadButtons_, scriptButtons_;
  std::map<std::string, float, std::less<>> gamepadAxes_, scriptAxes_;
};

// Static accessors on World::current(). Readers without an installed ControlsSystem read nothing
// held / 0; the setters install the input systems when missing.
struct Controls {
  static bool getButton(std::string_view name);
  static bool getButtonDown(std::string_view name);
  static bool getButtonUp(std::string_view name);
  static float getAxis(std::string_view name);
  static void setButton(std::string_view name, bool down);
  static void setAxis(std::string_view name, float value);
  // The device used last (Touch without a ControlsSystem).
  static InputDevice lastDevice();
  static ControlsSystem& system();
};

// Installs the InputSystem and the ControlsSystem (keyboard mappings from the world's pack settings)
// into a world; idempotent. Throws DecodeError for a malformed "input" setting.
InputSystem& installInput(World& w);

// ---- on-screen controls ----------------------------------------------------------------------

// The base of the UI components that feed the controls. Like every control they take presses through
// a raycast-target Graphic on their object or a child (ui.h). While enabled they are sampled every
// frame by the ControlsSystem of their world.
class OnScreenControl : public Selectable {
 public:
  // Runs on every press, before the control feeds the press to the controls (scene form: "onPress").
  EventList onPress;

  void onEnable() override;
  void onDisable() override;
  ~OnScreenControl() override = 0;
  // Feeds this control's current values to the controls.
  virtual void feed(ControlsSystem& controls) = 0;

 protected:
  // A press that ended before the sample still holds for one sample.
  bool heldForSample();
  void onPointerDown(const PointerEventData&) override;

 private:
  bool tapped_ = false;
};

// A virtual button held while a pointer that pressed it is held (sliding off does not let go).
class ControlButton final : public OnScreenControl {
 public:
  std::string button = "Jump";
  void feed(ControlsSystem& controls) override;
};

// Sets an axis to `value` while held, e.g. steering buttons: Horizontal -1 and Horizontal +1.
class ControlAxisButton final : public OnScreenControl {
 public:
  std::string axis = "Horizontal";
  float value = 1.0f;
  void feed(ControlsSystem& controls) override;
};

// A thumb stick: while a pointer that pressed it is held, the pointer's offset from the centre of the
// joystick's rect, divided by `radius` (canvas units; <= 0: half the rect's smaller side) and clamped
// to the unit circle, sets the two axes (up is +vertical). An optional handle is moved to the clamped
// offset. Released, both axes return to 0.
class Joystick final : public OnScreenControl {
 public:
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  float radius = 50.0f;
  Ref<RectTransform> handle;

  glm::vec2 value() const { return value_; }
  void feed(ControlsSystem& controls) override;

 protected:
  void onPointerDown(const PointerEventData& e) override;
  void onPointerDrag(const PointerEventData& e) override;
  void onPointerUp(const PointerEventData& e) override;
  void onPressesCancelled() override;

 private:
  void track(glm::vec2 screenPoint);
  void reset();
  std::optional<int> pointer_;
  glm::vec2 value_{0.0f};
};

}  // namespace ft
