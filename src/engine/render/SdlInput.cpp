/*
 * Translates SDL events into calls on a world's InputSystem and ControlsSystem, remembering
 * between events just what a single event does not tell. handle() is the entry: keys pass through
 * keyFromSdl(), touches through fingerSlot(), while sticks, triggers and d-pad first land in
 * member floats that gamepadAxis() then merges into two axes. Those floats are one set shared by
 * every open controller. The mappings are loaded apart from this, by a static call that touches no
 * instance.
 */
#include "engine/render/SdlInput.h"

#include <cmath>
#include <filesystem>

#include "platform/log.h"

namespace ft::render {

// The four ranges are mapped by offset, so they hold only while KeyCode lists A to Z, Alpha0 to 9,
// F1 to F12 and Keypad1 to 9 without gaps and in SDL's order. For example SDLK_c is 2 past SDLK_a
// and becomes KeyCode::A + 2. Keypad 0 needs its own case below because SDL numbers it after
// keypad 9.
KeyCode keyFromSdl(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return KeyCode(int(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (k - SDLK_F1));
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return KeyCode(int(KeyCode::Keypad1) + (k - SDLK_KP_1));
  switch (k) {
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_RETURN:
      return KeyCode::Return;
    case SDLK_ESCAPE:
    // Android reports its back button as this key.
    case SDLK_AC_BACK:
      return KeyCode::Escape;
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_DELETE:
      return KeyCode::Delete;
    case SDLK_INSERT:
      return KeyCode::Insert;
    case SDLK_HOME:
      return KeyCode::Home;
    case SDLK_END:
      return KeyCode::End;
    case SDLK_PAGEUP:
      return KeyCode::PageUp;
    case SDLK_PAGEDOWN:
      return KeyCode::PageDown;
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_LSHIFT:
      return KeyCode::LeftShift;
    case SDLK_RSHIFT:
      return KeyCode::RightShift;
    case SDLK_LCTRL:
      return KeyCode::LeftControl;
    case SDLK_RCTRL:
      return KeyCode::RightControl;
    case SDLK_LALT:
      return KeyCode::LeftAlt;
    case SDLK_RALT:
      return KeyCode::RightAlt;
    case SDLK_MINUS:
      return KeyCode::Minus;
    case SDLK_EQUALS:
      return KeyCode::Equals;
    case SDLK_COMMA:
      return KeyCode::Comma;
    case SDLK_PERIOD:
      return KeyCode::Period;
    case SDLK_SLASH:
      return KeyCode::Slash;
    case SDLK_BACKSLASH:
      return KeyCode::Backslash;
    case SDLK_SEMICOLON:
      return KeyCode::Semicolon;
    case SDLK_QUOTE:
      return KeyCode::Quote;
    case SDLK_LEFTBRACKET:
      return KeyCode::LeftBracket;
    case SDLK_RIGHTBRACKET:
      return KeyCode::RightBracket;
    case SDLK_BACKQUOTE:
      return KeyCode::BackQuote;
    case SDLK_KP_0:
      return KeyCode::Keypad0;
    case SDLK_KP_ENTER:
      return KeyCode::KeypadEnter;
    case SDLK_KP_PLUS:
      return KeyCode::KeypadPlus;
    case SDLK_KP_MINUS:
      return KeyCode::KeypadMinus;
    default:
      return KeyCode::None;
  }
}

void SdlInput::loadControllerMappings(const std::filesystem::path& packRoot,
                                      const std::filesystem::path& userFolder) {
  auto add = [](const std::filesystem::path& p) {
    // With an error code the check returns false for an unreadable path instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) return false;
    int n = SDL_GameControllerAddMappingsFromFile(p.string().c_str());
    if (n < 0)
      log::error("{}: cannot read the game controller mappings ({})", p.string(), SDL_GetError());
    else
      log::info("{} game controller mappings from {}", n, p.string());
    // True means the file exists, even if SDL could not read it, so a broken file still ends the
    // search below.
    return true;
  };
  // In order of preference: only the first existing file is loaded, so the pack's copy wins over
  // the system's.
  std::vector<std::filesystem::path> candidates;
  if (!packRoot.empty()) candidates.push_back(packRoot / "gamecontrollerdb.txt");
  candidates.push_back("/usr/share/sdl2/gamecontrollerdb.txt");
  candidates.push_back("/usr/share/games/gamecontrollerdb.txt");
  for (auto& p : candidates)
    if (add(p)) break;
  // The player's own mappings come last: a mapping for a controller replaces an earlier one.
  if (!userFolder.empty()) add(userFolder / "gamecontrollerdb.txt");
}

// Gives the pointer number of a touching finger. Without `create` an unknown finger yields -1 and
// nothing is stored; with it the finger takes the lowest number no other finger holds.
int SdlInput::fingerSlot(SDL_FingerID id, bool create) {
  if (auto it = fingers_.find(id); it != fingers_.end()) return it->second;
  if (!create) return -1;
  int slot = 0;
  // Tries 0, 1, 2, ... against all held slots: with 0 and 2 taken, 0 is refused and 1 is free, so
  // the new finger becomes pointer 1.
  for (bool taken = true; taken; ++slot) {
    taken = false;
    for (auto& [_, s] : fingers_) taken |= s == slot;
    if (!taken) break;
  }
  fingers_[id] = slot;
  return slot;
}

// Forgets the finger slots and the axis values without sending anything to the input systems. A
// finger still touching afterwards is ignored until it goes down again, since only a down event
// creates a slot.
void SdlInput::reset() {
  fingers_.clear();
  stickX_ = stickY_ = dpadX_ = dpadY_ = rt_ = lt_ = 0;
}

// Recomputes both axes from the stored values, so it must run after each change to them. A pressed
// d-pad direction overrides the stick on its axis. The triggers take over the vertical axis only
// when their difference is larger: right trigger 1.0 against stick 0.5 gives 1.0, and both
// triggers fully pressed cancel out, leaving the stick.
void SdlInput::gamepadAxis(ControlsSystem& c) {
  // Sticks and triggers resting slightly off centre read as zero. Values from 0.2 up pass
  // unscaled, so the output jumps from 0 to 0.2.
  auto dead = [](float v) { return std::abs(v) < 0.2f ? 0.0f : v; };
  float h = std::abs(dpadX_) > 0 ? dpadX_ : dead(stickX_);
  float triggers = dead(rt_) - dead(lt_);
  float v = std::abs(dpadY_) > 0 ? dpadY_ : dead(stickY_);
  if (std::abs(triggers) > std::abs(v)) v = triggers;
  c.setGamepadAxis("Horizontal", h);
  c.setGamepadAxis("Vertical", v);
}

bool SdlInput::handle(const SDL_Event& e, World& w, glm::vec2 ppp, glm::ivec2 drawable) {
  InputSystem& in = installInput(w);
  // A world with its own ControlsSystem gets the events; otherwise they go to the one
  // Controls::system() returns.
  ControlsSystem* cs = w.system<ControlsSystem>();
  ControlsSystem& controls = cs ? *cs : Controls::system();
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat counts as used but is not pushed, so a held key gives one press and one
      // release.
      if (e.key.repeat) return true;
      KeyCode k = keyFromSdl(e.key.keysym.sym);
      if (k == KeyCode::None) return false;
      in.pushKey(k, e.type == SDL_KEYDOWN);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // SDL also makes mouse events out of touches. They are dropped here and in the motion and
      // wheel cases, or one finger would act both as a finger and as the mouse.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      in.pushPointer(kMousePointer, e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up,
                     glm::vec2(float(e.button.x), float(e.button.y)) * ppp);
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      in.pushPointer(kMousePointer, PointerPhase::Move,
                     glm::vec2(float(e.motion.x), float(e.motion.y)) * ppp);
      return true;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
      // Smooth wheels and touchpads report fractions of a notch; "natural" scrolling reports flipped.
      glm::vec2 notches(e.wheel.preciseX, e.wheel.preciseY);
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      in.pushScroll(notches);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      glm::vec2 p(e.tfinger.x * float(drawable.x), e.tfinger.y * float(drawable.y));
      int slot = fingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (slot < 0) return false;  // a finger that went down before we looked
      PointerPhase ph = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                        : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                 : PointerPhase::Move;
      in.pushPointer(slot, ph, p);
      // Only after the Up was pushed, so the slot becomes free for the next finger once this
      // pointer has ended.
      if (ph == PointerPhase::Up) fingers_.erase(e.tfinger.fingerId);
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        // On adding, `which` is a device index, but on removal it is the instance id. The map is
        // therefore keyed by the instance id, or the removal below would not find the pad.
        pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
        log::info("game controller connected: {}",
                  SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
      }
      // The held buttons and axis values are not kept per pad, so removing one clears them for
      // all; otherwise a direction held while unplugging would stay pressed.
      controls.clearGamepad();
      padHeld_.clear();
      stickX_ = stickY_ = dpadX_ = dpadY_ = rt_ = lt_ = 0;
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      // SDL's range is -32768 to 32767, so the lowest value would give slightly less than -1
      // without the max.
      float v = std::max(-1.0f, float(e.caxis.value) / 32767.0f);
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          stickX_ = v;
          break;
        case SDL_CONTROLLER_AXIS_LEFTY:
          // SDL's stick Y grows downward, while Vertical is positive upward.
          stickY_ = -v;
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
          rt_ = v;
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
          lt_ = v;
          break;
        default:
          return false;
      }
      gamepadAxis(controls);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      const char* sdlName = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(e.cbutton.button));
      // SDL returns null for a button it has no name for; the empty name is then not noted.
      const std::string padName = sdlName ? sdlName : "";
      // Noted before the button is sorted out below, so Start, Back and the d-pad are reported
      // too.
      if (down && !padName.empty()) controls.noteGamepadPress(padName);
      if (GamepadMap::isButtonName(padName)) {
        // A release lets go of what the press held, even if the button was rebound in between.
        if (down) {
          // Copies the binding list at the press. If a button bound to Jump is rebound to Fire1
          // while held, its release still lets go of Jump. An unbound button holds an empty list
          // and counts as used all the same.
          auto it = controls.gamepadMap().buttons.find(padName);
          padHeld_[padName] =
              it == controls.gamepadMap().buttons.end() ? std::vector<std::string>{} : it->second;
          for (auto& name : padHeld_[padName]) controls.setGamepadButton(name, true);
        } else if (auto it = padHeld_.find(padName); it != padHeld_.end()) {
          for (auto& name : it->second) controls.setGamepadButton(name, false);
          padHeld_.erase(it);
        }
        return true;
      }
      // The buttons outside the GamepadMap have fixed meanings. Start and Back return after the
      // shared gamepadAxis() call, which then merely sends the unchanged axes again.
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_START:
        case SDL_CONTROLLER_BUTTON_BACK:
          in.pushKey(KeyCode::Escape, down);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
          dpadX_ = down ? -1.0f : 0.0f;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
          dpadX_ = down ? 1.0f : 0.0f;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
          dpadY_ = down ? 1.0f : 0.0f;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
          dpadY_ = down ? -1.0f : 0.0f;
          break;
        default:
          return false;
      }
      gamepadAxis(controls);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace ft::render
