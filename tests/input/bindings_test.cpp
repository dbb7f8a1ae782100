// Rebinding keys and pad buttons, the player's bindings over the pack's, and the device switch that
// the on-screen controls follow.
#include <gtest/gtest.h>

#include "../ui/ui_fixture.h"
#include "platform/settings.h"

namespace fttest {
namespace {

using ft::Binding;
using ft::InputDevice;
using ft::KeyCode;
using Names = std::vector<std::string>;

TEST(Binding, AKeyBindsOneActionAndNamesTheOthersItAlsoDrives) {
  ft::InputMap m = ft::InputMap::defaults();
  struct Case {
    const char* action;
    KeyCode key;
    Names conflicts;
  } cases[] = {
      {"Jump", KeyCode::J, {}},                    // a free key
      {"Handbrake", KeyCode::J, {"Jump"}},         // now shared with Jump
      {"Horizontal-", KeyCode::W, {"Vertical+"}},  // a key of another axis
      {"Horizontal+", KeyCode::Q, {}},             // the other side of the axis keeps its keys
      {"Fire1", KeyCode::Q, {"Horizontal+"}},
      {"Submit", KeyCode::Return, {}},  // binding a key to the action that has it is no conflict
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    EXPECT_EQ(Binding::bindKey(m, c.action, c.key), c.conflicts);
    EXPECT_EQ(Binding::keysOf(m, c.action), std::vector<KeyCode>{c.key});
  }
  EXPECT_EQ(m.axes["Horizontal"].negative, std::vector<KeyCode>{KeyCode::W});
  EXPECT_EQ(m.axes["Horizontal"].positive, std::vector<KeyCode>{KeyCode::Q});
  EXPECT_EQ(Binding::keyConflicts(m, "Jump", KeyCode::J), Names{"Handbrake"});
  EXPECT_TRUE(Binding::keysOf(m, "Nothing").empty());
  // An axis no map names yet gets that one side.
  Binding::bindKey(m, "Throttle+", KeyCode::T);
  EXPECT_EQ(m.axes["Throttle"].positive, std::vector<KeyCode>{KeyCode::T});
  EXPECT_TRUE(m.axes["Throttle"].negative.empty());
}

TEST(Binding, APadButtonHoldsOnlyTheActionGivenToIt) {
  ft::GamepadMap m = ft::GamepadMap::defaults();
  EXPECT_EQ(Binding::padButtonsOf(m, "Jump"), Names{"a"});
  // x held Fire1: that is shown as displaced; a keeps Submit but loses Jump.
  EXPECT_EQ(Binding::bindPad(m, "Jump", "x"), Names{"Fire1"});
  EXPECT_EQ(m.buttons["x"], Names{"Jump"});
  EXPECT_EQ(m.buttons["a"], Names{"Submit"});
  EXPECT_EQ(Binding::padButtonsOf(m, "Jump"), Names{"x"});
  EXPECT_TRUE(Binding::padButtonsOf(m, "Fire1").empty());
  // A free button displaces nothing.
  EXPECT_EQ(Binding::bindPad(m, "Fire1", "leftstick"), Names{});
}

class BindingsWorld : public UiWorld {
 protected:
  ft::ControlsSystem& controls() { return *world->system<ft::ControlsSystem>(); }
};

TEST_F(BindingsWorld, ThePlayersKeysReplaceThePacksForTheNamesTheyGiveOnly) {
  ft::InputMap pack = ft::InputMap::defaults();
  pack.buttons["Handbrake"] = {KeyCode::Space};
  controls().setInputMap(pack);
  ft::PlayerSettings& s = ft::Settings::get();
  s.keys.buttons["Jump"] = {KeyCode::J};
  s.pad["a"] = {"Handbrake"};
  ft::Settings::applyBindings(*world);

  input->pushKey(KeyCode::J, true);
  frame();
  EXPECT_TRUE(controls().button("Jump"));
  EXPECT_FALSE(controls().button("Handbrake"));
  input->pushKey(KeyCode::J, false);
  input->pushKey(KeyCode::Space, true);  // Space left Jump for the pack's Handbrake
  frame();
  EXPECT_FALSE(controls().button("Jump"));
  EXPECT_TRUE(controls().button("Handbrake"));
  EXPECT_EQ(controls().packMap().buttons.at("Jump"), std::vector<KeyCode>{KeyCode::Space});
  // The pad: the player's button over the defaults, the other buttons as they were.
  EXPECT_EQ(controls().gamepadMap().buttons.at("a"), Names{"Handbrake"});
  EXPECT_EQ(controls().gamepadMap().buttons.at("x"), Names{"Fire1"});
  // A new pack mapping keeps the player's keys over it.
  controls().setInputMap(ft::InputMap::defaults());
  EXPECT_EQ(controls().inputMap().buttons.at("Jump"), std::vector<KeyCode>{KeyCode::J});
}

TEST_F(BindingsWorld, TheLastDeviceFollowsKeysPadsAndTouchesButNotTheBackKey) {
  EXPECT_EQ(controls().lastDevice(), InputDevice::Touch);
  struct Step {
    const char* what;
    InputDevice device;
    bool changed;
  } steps[] = {
      {"key W", InputDevice::Keyboard, true},       {"key W", InputDevice::Keyboard, false},
      {"touch", InputDevice::Touch, true},          {"escape", InputDevice::Touch, false},
      {"F12", InputDevice::Touch, false},           {"pad a", InputDevice::Gamepad, true},
      {"stick", InputDevice::Gamepad, false},       {"script", InputDevice::Gamepad, false},
      {"small stick", InputDevice::Gamepad, false}, {"key W", InputDevice::Keyboard, true},
      {"stick", InputDevice::Gamepad, true},        {"mouse", InputDevice::Touch, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    std::string w = s.what;
    auto tapKey = [&](KeyCode k) {
      input->pushKey(k, true);
      input->pushKey(k, false);
    };
    if (w == "key W") tapKey(KeyCode::W);
    if (w == "escape") tapKey(KeyCode::Escape);
    if (w == "F12") tapKey(KeyCode::F12);
    if (w == "touch") {
      press(at(600, 300), 0);
      release(at(600, 300), 0);
    }
    if (w == "mouse") press(at(10, 10));
    if (w == "pad a") controls().noteGamepadPress("a");
    if (w == "stick") controls().setGamepadAxis("Horizontal", 0.9f);
    if (w == "small stick") controls().setGamepadAxis("Horizontal", 0.2f);
    if (w == "script") controls().setButton("Jump", true);
    frame();
    EXPECT_EQ(controls().lastDevice(), s.device);
    EXPECT_EQ(controls().deviceChanged(), s.changed);
  }
  frame();
  EXPECT_FALSE(controls().deviceChanged());
}

TEST_F(BindingsWorld, APadPressIsReadBackForOneFrame) {
  controls().noteGamepadPress("y");
  EXPECT_EQ(controls().gamepadPress(), "");  // not before the next frame
  frame();
  EXPECT_EQ(controls().gamepadPress(), "y");
  frame();
  EXPECT_EQ(controls().gamepadPress(), "");
}

}  // namespace
}  // namespace fttest

namespace fttest {
namespace {

TEST_F(BindingsWorld, ASwallowedKeyIsHiddenFromItsPressUntilAfterItsRelease) {
  input->pushKey(KeyCode::Escape, true);
  frame();
  ASSERT_TRUE(input->keyDown(KeyCode::Escape));
  input->swallowKey(KeyCode::Escape);
  EXPECT_FALSE(input->keyDown(KeyCode::Escape));  // at once, for the rest of this frame
  frame();
  EXPECT_FALSE(input->key(KeyCode::Escape));
  EXPECT_FALSE(controls().buttonUp("Cancel"));  // the button the key feeds lets go without a release
  input->pushKey(KeyCode::Escape, false);
  frame();
  EXPECT_FALSE(input->keyUp(KeyCode::Escape));  // the release is hidden too
  EXPECT_FALSE(controls().buttonUp("Cancel"));
  input->pushKey(KeyCode::Escape, true);
  frame();
  EXPECT_TRUE(input->keyDown(KeyCode::Escape));  // the next press is seen again
  // A tap within one frame, swallowed in that frame, hides its up and leaves the next one alone.
  input->pushKey(KeyCode::J, true);
  input->pushKey(KeyCode::J, false);
  frame();
  input->swallowKey(KeyCode::J);
  EXPECT_FALSE(input->keyUp(KeyCode::J));
  input->pushKey(KeyCode::J, true);
  frame();
  EXPECT_TRUE(input->keyDown(KeyCode::J));
}

}  // namespace
}  // namespace fttest
