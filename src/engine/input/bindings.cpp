// Gamepad button mappings and the rebinding of keys and pad buttons to virtual buttons and axes.
#include <algorithm>

#include "platform/input.h"

namespace ft {

GamepadMap GamepadMap::defaults() {
  GamepadMap m;
  // One pad button may drive several virtual buttons at once, so a single press of "a" feeds both
  // Jump and Submit.
  m.buttons["a"] = {"Jump", "Submit"};
  m.buttons["b"] = {"Fire2", "Cancel"};
  m.buttons["x"] = {"Fire1"};
  m.buttons["y"] = {"fly"};
  m.buttons["leftshoulder"] = {"action1"};
  m.buttons["rightshoulder"] = {"action2"};
  // An empty list keeps the stick button in the map with no action on it.
  m.buttons["leftstick"] = {};
  m.buttons["rightstick"] = {};
  return m;
}

const std::vector<std::string>& GamepadMap::buttonNames() {
  static const std::vector<std::string> names{
      "a", "b", "x", "y", "leftshoulder", "rightshoulder", "leftstick", "rightstick"};
  return names;
}

bool GamepadMap::isButtonName(std::string_view name) {
  const auto& n = buttonNames();
  return std::find(n.begin(), n.end(), name) != n.end();
}

namespace {

// "Horizontal-" -> ("Horizontal", -1); "Jump" -> ("Jump", 0).
std::pair<std::string_view, int> splitAction(std::string_view action) {
  // A lone "-" or "+" stays a plain button name, because stripping the sign would leave an empty
  // axis name.
  if (action.size() > 1 && (action.back() == '-' || action.back() == '+'))
    return {action.substr(0, action.size() - 1), action.back() == '-' ? -1 : 1};
  return {action, 0};
}

bool has(const std::vector<KeyCode>& keys, KeyCode k) {
  return std::find(keys.begin(), keys.end(), k) != keys.end();
}

}  // namespace

std::vector<KeyCode> Binding::keysOf(const InputMap& map, std::string_view action) {
  auto [name, side] = splitAction(action);
  if (side == 0) {
    auto it = map.buttons.find(name);
    return it == map.buttons.end() ? std::vector<KeyCode>{} : it->second;
  }
  auto it = map.axes.find(name);
  // An unknown name gives an empty list here as it does for buttons, so callers cannot tell it
  // from an action with no keys.
  if (it == map.axes.end()) return {};
  return side < 0 ? it->second.negative : it->second.positive;
}

// Both sides of an axis count as separate actions: binding "Horizontal-" to D reports
// "Horizontal+" as a conflict. Only the action being bound is left out of the result.
std::vector<std::string> Binding::keyConflicts(const InputMap& map, std::string_view action, KeyCode key) {
  std::vector<std::string> out;
  if (key == KeyCode::None) return out;
  for (auto& [name, keys] : map.buttons)
    if (name != action && has(keys, key)) out.push_back(name);
  for (auto& [name, axis] : map.axes) {
    if (has(axis.negative, key) && name + "-" != action) out.push_back(name + "-");
    if (has(axis.positive, key) && name + "+" != action) out.push_back(name + "+");
  }
  return out;
}

// Replaces the action's whole key list, and reports conflicts without removing them. On the
// default map, binding "Jump" to A leaves Jump with A alone and returns "Horizontal-", which still
// has A too.
std::vector<std::string> Binding::bindKey(InputMap& map, std::string_view action, KeyCode key) {
  auto [name, side] = splitAction(action);
  if (side == 0) {
    map.buttons[std::string(name)] = {key};
  } else {
    // An axis the map does not name yet starts empty on both sides.
    InputMap::Axis& a = map.axes[std::string(name)];
    (side < 0 ? a.negative : a.positive) = {key};
  }
  return keyConflicts(map, action, key);
}

std::vector<std::string> Binding::padButtonsOf(const GamepadMap& map, std::string_view action) {
  std::vector<std::string> out;
  for (auto& [pad, actions] : map.buttons)
    if (std::find(actions.begin(), actions.end(), action) != actions.end()) out.push_back(pad);
  return out;
}

std::vector<std::string> Binding::bindPad(GamepadMap& map, std::string_view action,
                                          std::string_view padButton) {
  // Taking the action off every pad button first keeps it on one button at most, and keeps it out
  // of the displaced list when it is bound again to the button it already had.
  for (auto& [pad, actions] : map.buttons) std::erase(actions, action);
  std::vector<std::string>& mine = map.buttons[std::string(padButton)];
  // Copied before the overwrite so the caller learns what lost this button. With the defaults,
  // moving Jump to "b" leaves "a" with Submit and returns Fire2 and Cancel.
  std::vector<std::string> displaced = mine;
  mine = {std::string(action)};
  return displaced;
}

}  // namespace ft
