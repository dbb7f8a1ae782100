// Feeds SDL's keyboard, mouse, touch and game controller events into a world's input systems:
// keys into the InputSystem (the phone's back button is Escape), the mouse as pointer kMousePointer
// and its wheel as scroll notches (the axis "Mouse ScrollWheel"),
// fingers as pointers 0, 1, 2, ... (the lowest free id while touching), and game controllers into
// the ControlsSystem's named buttons and axes:
//   left stick, d-pad      Horizontal, Vertical (up is +)
//   right / left trigger   Vertical +/- (accelerate and brake)
//   the buttons            the ControlsSystem's GamepadMap (input.h; the player rebinds them), by default
//                          A Jump and Submit, B Fire2 and Cancel, X Fire1, Y fly, left shoulder
//                          action1, right shoulder action2
//   Start and Back         the Escape key (pause, back)
// Every button press is also noted by its SDL name (ControlsSystem::noteGamepadPress) for the rebind
// screen and the last-device switch.
#pragma once

#include <SDL.h>

#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input.h"

namespace ft::render {

// The engine key of an SDL key (KeyCode::None for keys the engine does not name).
KeyCode keyFromSdl(SDL_Keycode k);

class SdlInput {
 public:
  // Loads the community game controller mappings from the first file found of: the pack's
  // gamecontrollerdb.txt, $SDL_GAMECONTROLLERCONFIG_FILE (read by SDL itself), the distribution's copy;
  // then the player's own `userFolder`/gamecontrollerdb.txt (the settings folder,
  // $XDG_CONFIG_HOME/fieldtown), whose mappings replace earlier ones for the same controller.
  static void loadControllerMappings(const std::filesystem::path& packRoot,
                                     const std::filesystem::path& userFolder = {});

  // `pixelsPerPoint` turns window coordinates into drawable pixels (HiDPI); `drawable` is the
  // drawable size in pixels (touch coordinates are fractions of it). Returns true when it used the event.
  bool handle(const SDL_Event& e, World& w, glm::vec2 pixelsPerPoint, glm::ivec2 drawable);
  // Releases every finger and the mouse (focus lost).
  void reset();

 private:
  int fingerSlot(SDL_FingerID id, bool create);
  void gamepadAxis(ControlsSystem& c);
  std::map<SDL_FingerID, int> fingers_;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  std::map<std::string, std::vector<std::string>> padHeld_;  // pad button -> the virtual buttons it holds
  float stickX_ = 0, stickY_ = 0, dpadX_ = 0, dpadY_ = 0, rt_ = 0, lt_ = 0;
};

}  // namespace ft::render
