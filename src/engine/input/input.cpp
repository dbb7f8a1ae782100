// Keys and pointers: the InputSystem and the Input accessors.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "platform/input.h"

namespace ft {

// ---- key names --------------------------------------------------------------------------------

namespace {

// Indexed by the KeyCode value, so the names must stand in the same order as the enum. The assert
// below checks the count only; two swapped names would still compile.
constexpr std::string_view kKeyNames[] = {"None",       "A",          "B",           "C",
                                          "D",          "E",          "F",           "G",
                                          "H",          "I",          "J",           "K",
                                          "L",          "M",          "N",           "O",
                                          "P",          "Q",          "R",           "S",
                                          "T",          "U",          "V",           "W",
                                          "X",          "Y",          "Z",           "Alpha0",
                                          "Alpha1",     "Alpha2",     "Alpha3",      "Alpha4",
                                          "Alpha5",     "Alpha6",     "Alpha7",      "Alpha8",
                                          "Alpha9",     "Space",      "Return",      "Escape",
                                          "Backspace",  "Tab",        "Delete",      "Insert",
                                          "Home",       "End",        "PageUp",      "PageDown",
                                          "UpArrow",    "DownArrow",  "LeftArrow",   "RightArrow",
                                          "LeftShift",  "RightShift", "LeftControl", "RightControl",
                                          "LeftAlt",    "RightAlt",   "F1",          "F2",
                                          "F3",         "F4",         "F5",          "F6",
                                          "F7",         "F8",         "F9",          "F10",
                                          "F11",        "F12",        "Minus",       "Equals",
                                          "Comma",      "Period",     "Slash",       "Backslash",
                                          "Semicolon",  "Quote",      "LeftBracket", "RightBracket",
                                          "BackQuote",  "Keypad0",    "Keypad1",     "Keypad2",
                                          "Keypad3",    "Keypad4",    "Keypad5",     "Keypad6",
                                          "Keypad7",    "Keypad8",    "Keypad9",     "KeypadEnter",
                                          "KeypadPlus", "KeypadMinus"};
static_assert(std::size(kKeyNames) == std::size_t(KeyCode::Count), "a name for every key");

struct Alias {
  std::string_view name;
  KeyCode key;
};
// Short forms tried after the full key names, so an alias cannot hide a real key. Matching ignores
// case here too.
constexpr Alias kAliases[] = {{"enter", KeyCode::Return},     {"esc", KeyCode::Escape},
                              {"up", KeyCode::UpArrow},       {"down", KeyCode::DownArrow},
                              {"left", KeyCode::LeftArrow},   {"right", KeyCode::RightArrow},
                              {"ctrl", KeyCode::LeftControl}, {"shift", KeyCode::LeftShift},
                              {"alt", KeyCode::LeftAlt},      {"back", KeyCode::Escape}};

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts are needed because tolower is undefined for negative values, which a plain
           // char can hold for non-ASCII bytes.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

KeyCode keyFromName(std::string_view name) {
  // A single digit means the key in the top row: "7" gives Alpha0 + 7, which is Alpha7. This
  // relies on the ten Alpha keys being consecutive in the enum.
  if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))
    return KeyCode(std::size_t(KeyCode::Alpha0) + std::size_t(name[0] - '0'));
  // Starts at 1 to skip "None", so that name ends at the final return like any unknown one.
  for (std::size_t i = 1; i < std::size(kKeyNames); ++i)
    if (equalsIgnoreCase(name, kKeyNames[i])) return KeyCode(i);
  for (auto& a : kAliases)
    if (equalsIgnoreCase(name, a.name)) return a.key;
  return KeyCode::None;
}

std::string_view keyName(KeyCode key) {
  auto i = std::size_t(key);
  // A value outside the table reads as "None" instead of indexing past its end.
  return i < std::size(kKeyNames) ? kKeyNames[i] : kKeyNames[0];
}

// ---- InputSystem ------------------------------------------------------------------------------

void InputSystem::pushKey(KeyCode key, bool down) {
  // This check lets releaseAll and beginFrame use queued keys as array indexes without testing
  // them again.
  if (key == KeyCode::None || key >= KeyCode::Count) return;
  keyQueue_.push_back({key, down});
}

void InputSystem::pushPointer(int pointerId, PointerPhase phase, glm::vec2 position) {
  // Events wait here until beginFrame applies them, so key and pointer state does not change in
  // the middle of a frame.
  pointerQueue_.push_back({pointerId, phase, position});
}

void InputSystem::pushScroll(glm::vec2 notches) {
  // A single NaN or infinite value would spoil the whole sum, so the complete report is dropped.
  if (!std::isfinite(notches.x) || !std::isfinite(notches.y)) return;
  // Several reports between two frames add up: notches of 1 and 2 arrive as a scroll of 3.
  queuedScroll_ += notches;
}

// Queues a release for everything that would still be held, instead of clearing the state
// directly, so the next beginFrame reports the key-up and pointer-up edges as usual. Calling it
// twice before a frame adds nothing, because the second call already sees the queued releases.
void InputSystem::releaseAll() {
  // What will be held once the queue is applied.
  std::array<bool, std::size_t(KeyCode::Count)> keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = keys_[i] & kHeld;
  // Events are replayed in order and the last one decides: a held key whose release is already
  // queued ends as false and gets no second release.
  for (auto& e : keyQueue_) keys[std::size_t(e.key)] = e.down;
  std::map<int, std::pair<bool, glm::vec2>> pointers;
  for (auto& [id, p] : pointers_) pointers[id] = {p.held, p.position};
  for (auto& e : pointerQueue_) {
    // A pointer that so far exists only in the queue is created here as not held, so queued moves
    // alone do not cause a cancel.
    auto& [held, pos] = pointers[e.pointerId];
    if (e.phase == PointerPhase::Down) held = true;
    if (e.phase == PointerPhase::Up || e.phase == PointerPhase::Cancel) held = false;
    pos = e.position;
  }
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i]) keyQueue_.push_back({KeyCode(i), false});
  // Pointers end with Cancel at their last known position, so touches report Canceled instead of
  // Ended and the release adds no movement.
  for (auto& [id, p] : pointers)
    if (p.first) pointerQueue_.push_back({id, PointerPhase::Cancel, p.second});
}

void InputSystem::swallowKey(KeyCode k) {
  // The mark lasts until the key is up, not for one frame. If a swallowed key is released in frame
  // 5, the mark is still set during that frame and goes away at the start of frame 6.
  if (std::size_t(k) < swallowed_.size()) swallowed_[std::size_t(k)] = true;
}

// Turns the queued events into this frame's state. Old edges are cleared before the queues are
// applied, so each press or release is visible for one frame.
void InputSystem::beginFrame(World&) {
  // A swallowed key that was up at the end of the last frame has had its release hidden too.
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (swallowed_[i] && !(keys_[i] & kHeld)) swallowed_[i] = false;
  // Only the held bit carries over; the down and up bits belong to the frame that set them.
  for (auto& k : keys_) k &= kHeld;
  for (auto& e : keyQueue_) {
    uint8_t& k = keys_[std::size_t(e.key)];
    // Repeated down reports for a held key change nothing, so keyboard auto-repeat makes no new
    // presses.
    if (e.down && !(k & kHeld)) k |= kHeld | kDown;
    // Clears just the held bit. A key pressed and released within one queue thus ends with both
    // kDown and kUp set and not held, and neither edge is lost.
    if (!e.down && (k & kHeld)) k = uint8_t((k & ~kHeld) | kUp);
  }
  keyQueue_.clear();
  scrollDelta_ = std::exchange(queuedScroll_, glm::vec2(0.0f));

  // Fingers lifted last frame are gone; the mouse stays.
  std::erase_if(pointers_, [](auto& e) { return e.first != kMousePointer && !e.second.held; });
  // Runs after the erase above, so a lifted finger stays readable with up set for one full frame
  // before it disappears.
  for (auto& [id, p] : pointers_) {
    p.down = p.up = p.cancelled = false;
    p.delta = {0, 0};
  }
  frameEvents_.clear();
  // A continue inside the switch skips the rest of the loop body, so an ignored event changes
  // neither the last pointer nor frameEvents_.
  for (const PointerEvent& e : pointerQueue_) {
    auto it = pointers_.find(e.pointerId);
    bool known = it != pointers_.end();
    switch (e.phase) {
      case PointerPhase::Down:
        // A new finger starts at the event's own position, which makes its first delta zero
        // instead of a jump from the origin.
        if (!known) it = pointers_.emplace(e.pointerId, PointerState{e.pointerId, e.position}).first;
        if (it->second.held) continue;  // already down: a repeated report
        it->second.held = true;
        it->second.down = true;
        it->second.pressPosition = e.position;
        break;
      case PointerPhase::Move:
        if (!known && e.pointerId != kMousePointer) continue;  // a finger that is not touching
        // The mouse can move without being pressed, so its first move creates an entry that is not
        // held.
        if (!known) it = pointers_.emplace(e.pointerId, PointerState{e.pointerId, e.position}).first;
        break;
      case PointerPhase::Up:
      case PointerPhase::Cancel:
        // A release without a press is dropped, including a Cancel that follows an Up for the same
        // finger.
        if (!known || !it->second.held) continue;
        it->second.held = false;
        it->second.up = true;
        it->second.cancelled = e.phase == PointerPhase::Cancel;
        break;
    }
    PointerState& p = it->second;
    // Adds up the movement of the whole frame: from x = 10, moves to 14 and 20 give 4 + 6 = 10. It
    // has to come before the position is overwritten.
    p.delta += e.position - p.position;
    p.position = e.position;
    lastPointer_ = e.pointerId;
    lastPosition_ = e.position;
    frameEvents_.push_back(e);
  }
  pointerQueue_.clear();
}

bool InputSystem::anyKey() const {
  return std::any_of(keys_.begin(), keys_.end(), [](uint8_t k) { return k & kHeld; });
}

bool InputSystem::anyKeyDown() const {
  return std::any_of(keys_.begin(), keys_.end(), [](uint8_t k) { return k & kDown; });
}

// The result points into pointers_, so it must not be kept across frames: beginFrame erases
// fingers that were lifted.
const PointerState* InputSystem::pointer(int id) const {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? nullptr : &it->second;
}

const PointerState* InputSystem::lastPointer() const {
  // The last finger may have been erased since, in which case this returns null. lastPosition_ is
  // stored separately and stays readable.
  return lastPointer_ ? pointer(*lastPointer_) : nullptr;
}

bool InputSystem::anyPointerDown() const {
  return std::any_of(pointers_.begin(), pointers_.end(), [](auto& e) { return e.second.down; });
}
bool InputSystem::anyPointerHeld() const {
  return std::any_of(pointers_.begin(), pointers_.end(), [](auto& e) { return e.second.held; });
}
bool InputSystem::anyPointerUp() const {
  return std::any_of(pointers_.begin(), pointers_.end(), [](auto& e) { return e.second.up; });
}

static Touch touchOf(const PointerState& p) {
  // The release is tested first, so a tap that starts and ends within one frame is reported as
  // Ended and never as Began.
  TouchPhase phase = p.up                      ? (p.cancelled ? TouchPhase::Canceled : TouchPhase::Ended)
                     : p.down                  ? TouchPhase::Began
                     : p.delta != glm::vec2(0) ? TouchPhase::Moved
                                               : TouchPhase::Stationary;
  return {p.id, p.position, p.delta, phase};
}

// Fingers lifted this frame are included so that callers get to see Ended or Canceled. The list is
// in ascending id order, as the map is.
std::vector<Touch> InputSystem::touches() const {
  std::vector<Touch> out;
  for (auto& [id, p] : pointers_)
    if (id != kMousePointer && (p.held || p.up)) out.push_back(touchOf(p));
  return out;
}

std::optional<Touch> InputSystem::touch(int fingerId) const {
  // The mouse is never reported as a touch, even when its id is asked for directly.
  const PointerState* p = fingerId == kMousePointer ? nullptr : pointer(fingerId);
  if (!p || !(p->held || p->up)) return std::nullopt;
  return touchOf(*p);
}

// ---- Input ------------------------------------------------------------------------------------

static const InputSystem* currentInput() {
  // The accessors below share this lookup. With no current world or no InputSystem they return
  // false, zero or an empty result, and do not install one.
  World* w = World::currentOrNull();
  return w ? w->system<InputSystem>() : nullptr;
}

bool Input::getKey(KeyCode k) {
  auto* in = currentInput();
  return in && in->key(k);
}
bool Input::getKeyDown(KeyCode k) {
  auto* in = currentInput();
  return in && in->keyDown(k);
}
bool Input::getKeyUp(KeyCode k) {
  auto* in = currentInput();
  return in && in->keyUp(k);
}
bool Input::anyKey() {
  auto* in = currentInput();
  // Pointers count as keys here, so a "press any key" check also accepts a touch or a mouse
  // button.
  return in && (in->anyKey() || in->anyPointerHeld());
}
bool Input::anyKeyDown() {
  auto* in = currentInput();
  return in && (in->anyKeyDown() || in->anyPointerDown());
}
glm::vec2 Input::pointerPosition() {
  auto* in = currentInput();
  // This is the position of whichever pointer reported last, mouse or finger, and it stays after a
  // finger lifts.
  return in ? in->lastPosition() : glm::vec2(0);
}
bool Input::pointerDown() {
  auto* in = currentInput();
  return in && in->anyPointerDown();
}
bool Input::pointerHeld() {
  auto* in = currentInput();
  return in && in->anyPointerHeld();
}
bool Input::pointerUp() {
  auto* in = currentInput();
  return in && in->anyPointerUp();
}
const PointerState* Input::pointer(int id) {
  auto* in = currentInput();
  return in ? in->pointer(id) : nullptr;
}
int Input::touchCount() {
  auto* in = currentInput();
  // Includes fingers lifted this frame, so the count drops one frame after the release.
  return in ? int(in->touches().size()) : 0;
}
std::vector<Touch> Input::touches() {
  auto* in = currentInput();
  return in ? in->touches() : std::vector<Touch>{};
}
std::optional<Touch> Input::touch(int fingerId) {
  auto* in = currentInput();
  return in ? in->touch(fingerId) : std::nullopt;
}
glm::vec2 Input::scrollDelta() {
  auto* in = currentInput();
  return in ? in->scrollDelta() : glm::vec2(0);
}
// Unlike the accessors above, this creates the input systems if the current world has none, and so
// needs a current world.
InputSystem& Input::system() {
  return installInput(World::current());
}

}  // namespace ft
