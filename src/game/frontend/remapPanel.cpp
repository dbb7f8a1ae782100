/*
 * Edits the key and pad bindings, touch size, hand and text scale held in ft::Settings, and shows
 * them on the panel. listenKey and listenGamepad choose a row; update then waits for a press and
 * hands it to bindKey or bindPad. Those edit a copy of the current map, write the result to the
 * settings and call storeBindings, which applies and saves it. The row being rebound is kept in
 * listening, with -1 for none, and both update and back branch on it. Changes end in refresh,
 * which rewrites the texts from the current maps and settings.
 */
#include "game/frontend/remapPanel.h"

#include <algorithm>
#include <cmath>

#include "game/frontend/controlsChooser.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/settings.h"
#include "platform/world.h"

namespace game {

namespace {

// Put in front of the label of the chosen size or hand by refresh.
constexpr const char* kMark = "\xE2\x80\xA2 ";

// "Horizontal-" and "Horizontal+" are the two directions of an axis; a lone "-" counts as a button
// name.
bool isAxisAction(const std::string& a) {
  return a.size() > 1 && (a.back() == '-' || a.back() == '+');
}

std::string joinKeys(const std::vector<ft::KeyCode>& keys) {
  std::string out;
  for (ft::KeyCode k : keys) out += (out.empty() ? "" : ", ") + std::string(ft::keyName(k));
  return out.empty() ? "-" : out;
}

std::string join(const std::vector<std::string>& names, const char* empty = "-") {
  std::string out;
  for (auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? empty : out;
}

void setText(const ft::Ref<ft::Text>& t, const std::string& s) {
  if (auto* p = t.get()) p->setText(s);
}

// The actions `key` drives beside `action` that the pack does not share on purpose (the farm pack
// gives Space to Jump on foot and to the handbrake in a vehicle).
std::vector<std::string> newConflicts(const ft::ControlsSystem& c, const std::string& action,
                                      ft::KeyCode key) {
  // Conflicts in the current map minus those the pack's own map already has for this key, so only
  // overlaps made by rebinding remain.
  std::vector<std::string> out = ft::Binding::keyConflicts(c.inputMap(), action, key);
  const std::vector<std::string> shared = ft::Binding::keyConflicts(c.packMap(), action, key);
  std::erase_if(
      out, [&](const std::string& a) { return std::find(shared.begin(), shared.end(), a) != shared.end(); });
  return out;
}

}  // namespace

void remapPanel::awake() {
  // Read once, before refresh first writes to these texts: it puts the mark in front of the plain
  // names, and reading them back later would pile up marks.
  sizeNames_ = labelsOf(sizeTexts);
  handNames_ = labelsOf(handTexts);
}

std::vector<std::string> remapPanel::labelsOf(const std::vector<ft::Ref<ft::Text>>& texts) const {
  std::vector<std::string> out;
  for (auto& t : texts) out.push_back(t ? t->text() : std::string{});
  return out;
}

void remapPanel::onEnable() {
  // A reopened panel starts idle and without the message of its last use.
  listening = -1;
  lastStatus_.clear();
  refresh();
}

void remapPanel::onDisable() {
  listening = -1;
}

void remapPanel::listenKey(int row) {
  if (row < 0 || row >= int(actions.size())) return;
  listening = row;
  listenPad = false;
  // Makes update skip its next run, so the press that clicked the row is not taken as the new key.
  armed_ = false;
  setStatus("Press the new key for " + actions[std::size_t(row)] + " (Esc cancels)");
}

void remapPanel::listenGamepad(int row) {
  // Axis directions are refused here and in bindPad; refresh shows a fixed text for them instead
  // of a pad button.
  if (row < 0 || row >= int(actions.size()) || isAxisAction(actions[std::size_t(row)])) return;
  listening = row;
  listenPad = true;
  armed_ = false;
  setStatus("Press the new gamepad button for " + actions[std::size_t(row)] + " (Start cancels)");
}

void remapPanel::cancel() {
  listening = -1;
  setStatus("");
}

void remapPanel::back() {
  if (listening >= 0) {
    ft::Input::system().swallowKey(ft::KeyCode::Escape);  // read below as the cancel already done
    return cancel();
  }
  // Not listening here, so this only clears the status line before the panel closes.
  cancel();
  gameObject().setActive(false);
}

void remapPanel::update() {
  if (listening < 0) return;
  if (!armed_) {  // the frame of the click that began listening
    armed_ = true;
    return;
  }
  auto* controls = world().system<ft::ControlsSystem>();
  if (listenPad) {
    const std::string pad = controls ? controls->gamepadPress() : std::string{};
    // These two end the listening, so they cannot be chosen by pressing them.
    if (pad == "start" || pad == "back") return cancel();
    // A press that is not a button name is ignored and the panel goes on listening.
    if (ft::GamepadMap::isButtonName(pad)) bindPad(listening, pad);
    return;
  }
  // The key that cancels or is bound goes no further (Escape would also go back a screen).
  ft::InputSystem& in = ft::Input::system();
  if (in.keyDown(ft::KeyCode::Escape)) {
    in.swallowKey(ft::KeyCode::Escape);
    return cancel();
  }
  // If several keys go down in one frame, the one with the lowest code wins.
  for (int k = 1; k < int(ft::KeyCode::Count); ++k)
    if (in.keyDown(ft::KeyCode(k))) {
      in.swallowKey(ft::KeyCode(k));
      return bindKey(listening, ft::KeyCode(k));
    }
}

void remapPanel::bindKey(int row, ft::KeyCode key) {
  if (row < 0 || row >= int(actions.size()) || key == ft::KeyCode::None) return;
  ft::World& w = world();
  // Must come before the system lookup below, whose result is used without a null check.
  ft::installInput(w);
  const std::string& action = actions[std::size_t(row)];
  ft::InputMap map = w.system<ft::ControlsSystem>()->inputMap();
  ft::Binding::bindKey(map, action, key);
  // The player's file keeps the whole entry of that button or axis.
  ft::PlayerSettings& s = ft::Settings::get();
  if (isAxisAction(action)) {
    // "Horizontal-" becomes "Horizontal"; the stored entry covers both directions, not just the
    // one rebound.
    const std::string axis = action.substr(0, action.size() - 1);
    s.keys.axes[axis] = map.axes[axis];
  } else {
    s.keys.buttons[action] = map.buttons[action];
  }
  storeBindings();
  listening = -1;
  // Looked up after storeBindings, so it tests the bindings now in force. A conflict is only
  // reported; the new key stays bound.
  const std::vector<std::string> conflicts = newConflicts(*w.system<ft::ControlsSystem>(), action, key);
  std::string msg = action + ": " + std::string(ft::keyName(key));
  if (!conflicts.empty()) msg += " - also used by " + join(conflicts) + ": change that one too?";
  setStatus(msg);
  refresh();
}

// Binds by key name without listening first; an unknown name is logged and changes nothing.
void remapPanel::bindKeyNamed(int row, std::string key) {
  ft::KeyCode k = ft::keyFromName(key);
  if (k == ft::KeyCode::None) {
    ft::log::error("remapPanel: no key named '{}'", key);
    return;
  }
  bindKey(row, k);
}

void remapPanel::bindPad(int row, std::string padButton) {
  if (row < 0 || row >= int(actions.size())) return;
  const std::string& action = actions[std::size_t(row)];
  if (isAxisAction(action) || !ft::GamepadMap::isButtonName(padButton)) return;
  ft::World& w = world();
  ft::installInput(w);
  ft::GamepadMap map = w.system<ft::ControlsSystem>()->gamepadMap();
  std::vector<std::string> displaced = ft::Binding::bindPad(map, action, padButton);
  // The row's own action may be among the displaced ones; the message should name only the others.
  std::erase(displaced, action);
  // Stores the whole button table, since the actions that lost their button changed too.
  ft::Settings::get().pad = map.buttons;
  storeBindings();
  listening = -1;
  std::string msg = action + ": pad " + padButton;
  if (!displaced.empty()) msg += " - " + join(displaced) + " now has no pad button";
  setStatus(msg);
  refresh();
}

void remapPanel::storeBindings() {
  ft::Settings::applyBindings(world());
  ft::Settings::save();
}

void remapPanel::resetBindings() {
  ft::PlayerSettings& s = ft::Settings::get();
  // Emptying the player's overrides is what brings the defaults back. Touch size, hand and text
  // scale are left as they are.
  s.keys = {};
  s.pad.clear();
  storeBindings();
  listening = -1;
  setStatus("Keys and pad buttons are back to the defaults");
  refresh();
}

void remapPanel::setTouchSize(std::string preset) {
  // An unknown preset is refused before it can reach the saved settings.
  if (!ft::PlayerSettings::validTouchSize(preset)) {
    ft::log::error("remapPanel: no touch control size '{}' (small, medium or large)", preset);
    return;
  }
  ft::Settings::get().touchSize = preset;
  ft::Settings::save();
  refresh();
}

void remapPanel::setHand(std::string hand) {
  if (hand != "left" && hand != "right") {
    ft::log::error("remapPanel: no hand '{}' (left or right)", hand);
    return;
  }
  ft::Settings::get().leftHanded = hand == "left";
  ft::Settings::save();
  refresh();
}

void remapPanel::textBigger() {
  float& t = ft::Settings::get().textScale;
  // Moves in quarter steps and snaps stray values to the grid: 1.1 gives 1.35 * 4 = 5.4, rounded
  // to 5, so 1.25. The maximum caps the result.
  t = std::min(ft::PlayerSettings::kMaxTextScale, std::round((t + 0.25f) * 4.0f) / 4.0f);
  ft::Settings::save();
  refresh();
}

void remapPanel::textSmaller() {
  float& t = ft::Settings::get().textScale;
  // The same grid downwards: 1.1 gives 0.85 * 4 = 3.4, rounded to 3, so 0.75, but not below the
  // minimum.
  t = std::max(ft::PlayerSettings::kMinTextScale, std::round((t - 0.25f) * 4.0f) / 4.0f);
  ft::Settings::save();
  refresh();
}

void remapPanel::chooseControls() {
  if (auto* c = controlsChooser::instance.get()) c->open();
}

// Gathers the conflicts of all keys of the row's action, naming each other action once; empty when
// there are none.
std::string remapPanel::conflictsOf(int row) const {
  if (row < 0 || row >= int(actions.size())) return {};
  auto* controls = world().system<ft::ControlsSystem>();
  if (!controls) return {};
  const std::string& action = actions[std::size_t(row)];
  std::vector<std::string> all;
  for (ft::KeyCode k : ft::Binding::keysOf(controls->inputMap(), action))
    for (auto& c : newConflicts(*controls, action, k))
      if (std::find(all.begin(), all.end(), c) == all.end()) all.push_back(c);
  return all.empty() ? std::string{} : "also " + join(all);
}

void remapPanel::refresh() {
  ft::World& w = world();
  ft::installInput(w);
  const ft::ControlsSystem& c = *w.system<ft::ControlsSystem>();
  for (std::size_t i = 0; i < actions.size(); ++i) {
    std::string keys = joinKeys(ft::Binding::keysOf(c.inputMap(), actions[i]));
    std::string conflict = conflictsOf(int(i));
    // The text lists may be shorter than actions; rows without a text are skipped. A conflict
    // reads like "! Space (also Jump)".
    if (i < keyTexts.size())
      setText(keyTexts[i], conflict.empty() ? keys : "! " + keys + " (" + conflict + ")");
    if (i < padTexts.size())
      setText(padTexts[i], isAxisAction(actions[i])
                               ? "stick / d-pad"
                               : join(ft::Binding::padButtonsOf(c.gamepadMap(), actions[i])));
  }
  const ft::PlayerSettings& s = ft::Settings::get();
  static const char* sizes[] = {"small", "medium", "large"};
  // Texts are matched to presets by position: small, medium, large. The sizeNames_ bound skips
  // texts added after awake, which have no stored name.
  for (std::size_t i = 0; i < sizeTexts.size() && i < 3 && i < sizeNames_.size(); ++i)
    setText(sizeTexts[i], (s.touchSize == sizes[i] ? kMark : "") + sizeNames_[i]);
  // Position 0 is the right hand and 1 the left, so the mark goes to 1 exactly when leftHanded is
  // set.
  for (std::size_t i = 0; i < handTexts.size() && i < 2 && i < handNames_.size(); ++i)
    setText(handTexts[i], ((i == 1) == s.leftHanded ? kMark : "") + handNames_[i]);
  // A scale of 1.25 shows as "125%".
  setText(textScaleText, std::to_string(int(std::lround(s.textScale * 100.0f))) + "%");
  setText(status, lastStatus_);
}

void remapPanel::setStatus(const std::string& text) {
  // Kept so that refresh can write the same message again.
  lastStatus_ = text;
  setText(status, text);
}

FT_COMPONENT(remapPanel) {
  t.field("actions", &remapPanel::actions);
  t.field("keyTexts", &remapPanel::keyTexts);
  t.field("padTexts", &remapPanel::padTexts);
  t.field("status", &remapPanel::status);
  t.field("sizeTexts", &remapPanel::sizeTexts);
  t.field("handTexts", &remapPanel::handTexts);
  t.field("textScaleText", &remapPanel::textScaleText);
  t.field("listening", &remapPanel::listening);
  t.method("back", &remapPanel::back);
  t.field("listenPad", &remapPanel::listenPad);
  t.method("listenKey", &remapPanel::listenKey);
  t.method("listenGamepad", &remapPanel::listenGamepad);
  t.method("cancel", &remapPanel::cancel);
  t.method("resetBindings", &remapPanel::resetBindings);
  t.method("setTouchSize", &remapPanel::setTouchSize);
  t.method("setHand", &remapPanel::setHand);
  t.method("textBigger", &remapPanel::textBigger);
  t.method("textSmaller", &remapPanel::textSmaller);
  t.method("chooseControls", &remapPanel::chooseControls);
  t.method("refresh", &remapPanel::refresh);
  t.method("bindKeyNamed", &remapPanel::bindKeyNamed);
  t.method("bindPad", &remapPanel::bindPad);
}

}  // namespace game
