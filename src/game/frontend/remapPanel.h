// The controls panel of the settings: key and gamepad rebinding, the touch control size and hand
// presets, the UI text size, and a way back to the control chooser. Every change is stored in the
// player's settings file at once.
//
// Rebinding: a row's key (or pad) button starts listening; the next key pressed (the next pad button)
// becomes the only one of that action; Escape (Start or Back on a pad) cancels. A key that another
// action also uses is kept on both and the status line and both rows name the conflict, so the player
// can move the other one. Keys the pack itself gives to two actions (Space: Jump on foot, the
// handbrake in a vehicle) are not shown as conflicts.
#pragma once

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace game {

class remapPanel : public ft::Component {
 public:
  // One entry per row: an action ("Jump", or an axis side such as "Horizontal-") and the row's texts.
  std::vector<std::string> actions;
  std::vector<ft::Ref<ft::Text>> keyTexts;  // the row's key button label
  std::vector<ft::Ref<ft::Text>> padTexts;  // the row's pad button label (none for axis rows)
  ft::Ref<ft::Text> status;                 // the prompt and the conflicts
  // The presets' button labels, marked with a bullet when chosen: small, medium, large; right, left.
  std::vector<ft::Ref<ft::Text>> sizeTexts;
  std::vector<ft::Ref<ft::Text>> handTexts;
  ft::Ref<ft::Text> textScaleText;  // the UI text size, as a percentage

  int listening = -1;      // the row waiting for a key or a pad button, -1: none
  bool listenPad = false;  // that row waits for a pad button

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;

  void listenKey(int row);
  void listenGamepad(int row);
  void cancel();
  // The back key with the panel on top: stops listening, else closes the panel.
  void back();
  // Takes the player's bindings away: the pack's keys and the default pad buttons again.
  void resetBindings();
  void setTouchSize(std::string preset);  // small, medium, large
  void setHand(std::string hand);         // right, left
  void textBigger();
  void textSmaller();
  void chooseControls();  // opens the control chooser
  // Redraws every row, the presets and the status line from the settings in use.
  void refresh();

  // The action names of this row's conflicts ("" when none), e.g. "also Jump".
  std::string conflictsOf(int row) const;
  // Binds `key` to the row's action now (what a key press while listening does).
  void bindKey(int row, ft::KeyCode key);
  void bindKeyNamed(int row, std::string key);
  void bindPad(int row, std::string padButton);

 private:
  void setStatus(const std::string& text);
  void storeBindings();
  std::vector<std::string> labelsOf(const std::vector<ft::Ref<ft::Text>>& texts) const;
  std::vector<std::string> sizeNames_, handNames_;
  bool armed_ = false;  // listening began in an earlier frame (the click's own frame is skipped)
  std::string lastStatus_;
};

}  // namespace game
