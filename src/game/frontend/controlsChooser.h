// The control chooser: on the first run (no control scheme in the player's settings file) the main
// menu opens it over everything else; the player picks touch buttons, the on-screen steering wheel,
// the keyboard or a gamepad. The choice is stored in the settings file, and for the two touch
// schemes also as the driving-control setting of the progress store ("steeringbutton": 0 wheel,
// 1 buttons) that the HUD applies. Settings opens it again with `open`.
#pragma once

#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/ui.h"

namespace game {

class controlsChooser : public ft::Component {
 public:
  static inline ft::Ref<controlsChooser> instance;

  ft::Ref<ft::GameObject> panel;  // the chooser shown over the menu (default: this object)
  // The option buttons in the order buttons, wheel, keyboard, gamepad; the chosen one's label is
  // marked with a bullet.
  std::vector<ft::Ref<ft::Text>> labels;

  static const std::vector<std::string>& schemes();  // buttons, wheel, keyboard, gamepad

  void awake() override;
  void start() override;
  void onDestroy() override;
  // Shows the chooser with the current choice marked.
  void open();
  void close();
  // Stores `scheme` (one of schemes()); an unknown name is an error line and changes nothing.
  void choose(std::string scheme);

 private:
  void mark();
  std::vector<std::string> names_;  // the labels' own texts
};

}  // namespace game
