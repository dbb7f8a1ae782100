// Virtual buttons and axes: keyboard mappings, scripts, the gamepad and the on-screen controls.
#include <cmath>

#include "../ui/ui_fixture.h"

namespace fttest {
namespace {

using ft::Controls;
using ft::KeyCode;

// Feeds named buttons and axes from several sources and checks what a frame makes of them. Queued
// keys, script setters, gamepad setters and pressed on-screen components all end up under the same
// names, which are read back through the static Controls calls. What is fed shows only after the
// next frame, so the tests feed, run a frame and then read. OnScreen adds a canvas to hold the
// controls. The InputSettings tests build worlds of their own, because the pack's mappings are
// read when the input is installed.
class ControlsTest : public UiWorld {
 protected:
  void key(KeyCode k, bool down) { input->pushKey(k, down); }
  ft::ControlsSystem& controls() { return *world->system<ft::ControlsSystem>(); }
};

TEST_F(ControlsTest, ButtonEdgesFromKeysAndScriptsAcrossFrames) {
  struct Frame {
    const char* feed;  // what happens before the frame
    bool held, down, up;
  };
  // The same sequence through the keyboard (Space is Jump) and through a script setter.
  const Frame frames[] = {
      {"press", true, true, false}, {"", true, false, false},   {"release", false, false, true},
      {"", false, false, false},    {"tap", true, true, false}, {"", false, false, true},
  };
  // Both passes share one world, so the sequence must end with Jump let go; otherwise the second
  // pass would not start with a down edge.
  for (bool script : {false, true}) {
    SCOPED_TRACE(script ? "script" : "keyboard");
    int n = 0;
    for (const Frame& f : frames) {
      SCOPED_TRACE(n++);
      std::string feed = f.feed;
      auto set = [&](bool down) {
        if (script)
          Controls::setButton("Jump", down);
        else
          key(KeyCode::Space, down);
      };
      // A tap sets and clears the button before one frame. The button still reads as held and down
      // in that frame and as up in the next, whereas a raw key tapped like this has both edges in
      // one frame and is never held.
      if (feed == "press" || feed == "tap") set(true);
      if (feed == "release" || feed == "tap") set(false);
      frame();
      EXPECT_EQ(Controls::getButton("Jump"), f.held);
      EXPECT_EQ(Controls::getButtonDown("Jump"), f.down);
      EXPECT_EQ(Controls::getButtonUp("Jump"), f.up);
    }
  }
  // A name without any source reads as not held and is no error.
  EXPECT_FALSE(Controls::getButton("NobodyFeedsThis"));
}

TEST_F(ControlsTest, AxesTakeTheLargestMagnitudeSource) {
  key(KeyCode::D, true);
  frame();
  EXPECT_EQ(Controls::getAxis("Horizontal"), 1.0f);
  key(KeyCode::LeftArrow, true);  // both directions held cancel out
  frame();
  EXPECT_EQ(Controls::getAxis("Horizontal"), 0.0f);
  key(KeyCode::D, false);
  frame();
  EXPECT_EQ(Controls::getAxis("Horizontal"), -1.0f);
  key(KeyCode::LeftArrow, false);
  // Setter values stay until changed. The gamepad's -0.6 beats 0.3 by magnitude and keeps its
  // sign; once the pad is cleared, 0.3 is back without being set again.
  Controls::setAxis("Horizontal", 0.3f);
  controls().setGamepadAxis("Horizontal", -0.6f);
  frame();
  EXPECT_FLOAT_EQ(Controls::getAxis("Horizontal"), -0.6f);
  controls().clearGamepad();
  frame();
  EXPECT_FLOAT_EQ(Controls::getAxis("Horizontal"), 0.3f);
  Controls::setAxis("Horizontal", 4.0f);  // clamped
  frame();
  EXPECT_EQ(Controls::getAxis("Horizontal"), 1.0f);
  key(KeyCode::W, true);
  frame();
  EXPECT_EQ(Controls::getAxis("Vertical"), 1.0f);
}

TEST_F(ControlsTest, GamepadButtonsLetGoWhenThePadIsLost) {
  controls().setGamepadButton("Fire1", true);
  frame();
  EXPECT_TRUE(Controls::getButtonDown("Fire1"));
  // Losing the pad counts as a release, so code that waits for the up edge still gets it.
  controls().clearGamepad();
  frame();
  EXPECT_TRUE(Controls::getButtonUp("Fire1"));
}

TEST(InputSettings, PackMappingsReplaceTheDefaultsByName) {
  auto pack = ft::Pack::empty();
  // Each name given here replaces the default entry of that name: Jump loses Space, and Vertical
  // loses W. Names the pack leaves out, such as Horizontal, keep their defaults, and action1 is
  // simply added. The settings must be in place before installInput reads them.
  pack->settings.values["input"] = ft::json::parse(R"({
      "buttons": {"Jump": ["J"], "action1": ["E", "Return"]},
      "axes": {"Vertical": {"positive": ["Q"]}}})");
  ft::World w(pack);
  ft::InputSystem& in = ft::installInput(w);
  in.pushKey(KeyCode::Space, true);
  in.pushKey(KeyCode::W, true);
  in.pushKey(KeyCode::D, true);
  // Return is the second key in action1's list; one key of the list is enough to press the button.
  in.pushKey(KeyCode::Return, true);
  w.frame(1.0 / 60);
  EXPECT_FALSE(Controls::getButton("Jump"));  // Space no longer jumps
  EXPECT_TRUE(Controls::getButtonDown("action1"));
  EXPECT_EQ(Controls::getAxis("Vertical"), 0.0f);    // W is not mapped any more
  EXPECT_EQ(Controls::getAxis("Horizontal"), 1.0f);  // the other defaults stay
  in.pushKey(KeyCode::J, true);
  in.pushKey(KeyCode::Q, true);
  w.frame(1.0 / 60);
  EXPECT_TRUE(Controls::getButtonDown("Jump"));
  EXPECT_EQ(Controls::getAxis("Vertical"), 1.0f);

  // With "defaults" false the map starts empty, so only "fly" is left and there are no axes.
  auto m = ft::InputMap::fromSettings(
      ft::json::parse(R"({"input": {"defaults": false, "buttons": {"fly": ["F"]}}})"));
  EXPECT_TRUE(m.axes.empty());
  EXPECT_EQ(m.buttons.size(), 1u);
  EXPECT_EQ(m.buttons["fly"], std::vector<KeyCode>{KeyCode::F});
}

TEST(InputSettings, BadMappingsAreRefusedWithTheirPlace) {
  struct Case {
    const char* input;
    const char* message;
  };
  // Each message names the path to the bad entry, down to the index within a list, so a pack's
  // author can find it.
  const Case cases[] = {
      {R"({"buttons": {"Jump": ["Spcae"]}})", "input.buttons.Jump[0]: unknown key 'Spcae'"},
      {R"({"buttons": {"Jump": "Space"}})", "input.buttons.Jump: expected a list"},
      {R"({"buttons": ["Jump"]})", "input.buttons: expected an object"},
      {R"({"axes": {"Horizontal": {"left": ["A"]}}})", "input.axes.Horizontal.left: unknown entry"},
      {R"({"axes": {"Horizontal": {"negative": [1]}}})",
       "input.axes.Horizontal.negative[0]: expected a key name"},
      {R"({"axes": {"Horizontal": ["A", "D"]}})", "input.axes.Horizontal: expected {"},
      {R"({"defaults": "yes"})", "input.defaults: expected true or false"},
      {R"({"buton": {}})", "input.buton: unknown entry"},
      {R"("WASD")", "input: expected an object"},
  };
  for (const Case& c : cases) {
    try {
      ft::InputMap::fromSettings(ft::json{{"input", ft::json::parse(c.input)}});
      // Without this an accepted mapping would pass unnoticed, since the check on the message runs
      // only in the catch.
      ADD_FAILURE() << c.input << " was accepted";
    } catch (const ft::DecodeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  auto pack = ft::Pack::empty();
  pack->settings.values["input"] = ft::json::parse(R"({"buttons": {"Jump": ["Spcae"]}})");
  ft::World w(pack);
  // Installing is all or nothing: after the throw the world has neither the input system nor the
  // controls system.
  EXPECT_THROW(ft::installInput(w), ft::DecodeError);
  EXPECT_EQ(w.system<ft::InputSystem>(), nullptr);
  EXPECT_EQ(w.system<ft::ControlsSystem>(), nullptr);
}

// ---- on-screen controls ------------------------------------------------------------------------

class OnScreen : public ControlsTest {
 protected:
  ft::GameObject* ui = nullptr;
  void SetUp() override {
    // The base set-up comes first, because the canvas is built in its world.
    ControlsTest::SetUp();
    ui = &canvas("Canvas");
  }
  // Adds the control to the object that carries the image, so the image's rectangle is the area a
  // pointer can press.
  template <class C>
  C& control(const std::string& name, float x, float y, float w, float h) {
    ft::Image& img = box(name, *ui, x, y, w, h);
    return img.gameObject().addComponent<C>();
  }
};

TEST_F(OnScreen, AxisButtonsSteerWhileHeld) {
  auto& left = control<ft::ControlAxisButton>("Left", 0, 0, 100, 100);
  // What the button feeds to its axis while held. No axis is named, so both buttons drive
  // Horizontal by default.
  left.value = -1.0f;
  auto& right = control<ft::ControlAxisButton>("Right", 200, 0, 100, 100);
  right.value = 0.5f;
  press(at(250, 50), 0);
  frame();
  EXPECT_EQ(Controls::getAxis("Horizontal"), 0.5f);
  press(at(50, 50), 1);  // a second finger on the other button: the larger magnitude wins
  frame();
  EXPECT_EQ(Controls::getAxis("Horizontal"), -1.0f);
  // Holds are kept per finger: lifting finger 1 frees only the left button, and finger 0 still
  // gives 0.5.
  release(at(50, 50), 1);
  frame();
  EXPECT_EQ(Controls::getAxis("Horizontal"), 0.5f);
  key(KeyCode::A, true);  // the keyboard is one more source
  frame();
  EXPECT_EQ(Controls::getAxis("Horizontal"), -1.0f);
  key(KeyCode::A, false);
  release(at(250, 50), 0);
  frame();
  EXPECT_EQ(Controls::getAxis("Horizontal"), 0.0f);
}

TEST_F(OnScreen, ControlButtonsHoldUntilReleasedAndTapsLastOneFrame) {
  auto& fly = control<ft::ControlButton>("Fly", 0, 0, 100, 100);
  fly.button = "fly";
  press(at(50, 50), 0);
  frame();
  EXPECT_TRUE(Controls::getButtonDown("fly"));
  move(at(600, 600), 0);  // sliding off does not let go
  frame();
  EXPECT_TRUE(Controls::getButton("fly"));
  EXPECT_FALSE(Controls::getButtonDown("fly"));
  release(at(600, 600), 0);
  frame();
  EXPECT_TRUE(Controls::getButtonUp("fly"));

  // Both events are queued before one frame, yet the hold lasts for that frame and the up edge
  // comes in the next, as with a tapped key.
  press(at(50, 50), 0);
  release(at(50, 50), 0);
  frame();
  EXPECT_TRUE(Controls::getButtonDown("fly"));
  frame();
  EXPECT_TRUE(Controls::getButtonUp("fly"));

  // Switched off while held, it lets go.
  press(at(50, 50), 0);
  frame();
  fly.gameObject().setActive(false);
  frame();
  EXPECT_TRUE(Controls::getButtonUp("fly"));
  release(at(50, 50), 0);
  // Switching the control back on does not bring the old hold back; it takes a new press.
  fly.gameObject().setActive(true);
  frame();
  EXPECT_FALSE(Controls::getButton("fly"));
}

TEST_F(OnScreen, JoystickAxesFollowTheDragInCanvasUnits) {
  ft::Screen::set(*world, 2560, 1440);  // the canvas scales 2x: canvas units are 2 pixels
  // Turns canvas units with y up into screen pixels with y down: (200, 200) becomes (400, 1040).
  auto px = [](float x, float y) { return glm::vec2(2 * x, 1440 - 2 * y); };
  auto& stick = control<ft::Joystick>("Stick", 100, 100, 200, 200);  // centre (200, 200)
  // Anchored to the middle of the stick, so an anchoredPosition of zero is the rest position.
  ft::GameObject& knob = element("Knob", stick.gameObject(), {0.5f, 0.5f}, {0, 0}, {40, 40});
  stick.handle = knob.getComponent<ft::RectTransform>();
  stick.radius = 50;

  struct Step {
    glm::vec2 to;  // canvas units
    glm::vec2 axes;
  };
  // An axis is the drag from the centre divided by the radius, with the length limited to 1. A
  // drag of 25 gives 25 / 50 = 0.5. For (10, 210) the drag is (-190, 10), about 190.26 long, which
  // gives -0.9986 and 0.0526.
  const Step steps[] = {
      {{200, 200}, {0, 0}},
      {{225, 200}, {0.5f, 0}},
      {{200, 150}, {0, -1}},                     // down is negative
      {{200, 500}, {0, 1}},                      // clamped to the radius
      {{300, 300}, {0.70710678f, 0.70710678f}},  // clamped along the diagonal
      {{10, 210}, {-0.9986178f, 0.0525588f}},    // outside the rect: still tracked while held
  };
  // The press inside the rectangle ties finger 0 to the stick; the moves below count only because
  // of it.
  press(px(200, 200), 0);
  for (const Step& s : steps) {
    move(px(s.to.x, s.to.y), 0);
    frame();
    EXPECT_NEAR(Controls::getAxis("Horizontal"), s.axes.x, 1e-5f) << s.to.x << "," << s.to.y;
    EXPECT_NEAR(Controls::getAxis("Vertical"), s.axes.y, 1e-5f) << s.to.x << "," << s.to.y;
    // The knob follows the limited value, not the finger: an axis of 0.5 puts it 25 units out, and
    // it never goes beyond 50.
    EXPECT_NEAR(stick.handle->anchoredPosition.x, s.axes.x * 50, 1e-3f);
  }
  release(px(10, 210), 0);
  frame();
  EXPECT_EQ(Controls::getAxis("Horizontal"), 0.0f);
  EXPECT_EQ(stick.value(), glm::vec2(0));
  EXPECT_EQ(stick.handle->anchoredPosition, glm::vec2(0));

  // Presses outside its rect do not reach it.
  press(px(500, 500), 0);
  move(px(520, 500), 0);
  frame();
  EXPECT_EQ(Controls::getAxis("Horizontal"), 0.0f);
}

TEST_F(OnScreen, ControlsBuiltFromASceneFile) {
  // Fly sits in the bottom left corner and Stick in the bottom right. The stick's handle is a path
  // to a child that comes later in the text, so it can be resolved only once that child exists.
  // The knob is no raycast target, so a press on the stick's centre is not caught by it.
  world->loadSceneFromText(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Fly", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [100, 100]},
        {"type": "Image"}, {"type": "ControlButton", "button": "fly", "pressedColor": [1, 0, 0, 1]}]},
      {"name": "Stick", "components": [
        {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "sizeDelta": [200, 200]},
        {"type": "Image"},
        {"type": "Joystick", "horizontalAxis": "Steer", "radius": 80, "handle": "/Canvas/Stick/Knob"}],
       "children": [{"name": "Knob", "components": [{"type": "RectTransform"}, {"type": "Image", "raycastTarget": false}]}]}
    ]}]})",
                           "controls.json");
  auto* stick = world->findByPath("/Canvas/Stick")->getComponent<ft::Joystick>();
  ASSERT_NE(stick->handle.get(), nullptr);
  press(at(50, 50), 0);
  press(at(1180, 100), 1);  // the stick's centre
  // 40 units to the right with a radius of 80 gives 0.5, and the knob moves the same 40 units.
  move(at(1220, 100), 1);
  frame();
  EXPECT_TRUE(Controls::getButtonDown("fly"));
  // The pressed colour shows in the image's tint while the button is held.
  EXPECT_EQ(world->findByPath("/Canvas/Fly")->getComponent<ft::Image>()->tint(), glm::vec4(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(Controls::getAxis("Steer"), 0.5f);
  EXPECT_EQ(stick->handle->anchoredPosition, glm::vec2(40, 0));
}

TEST_F(ControlsTest, TheScrollWheelIsAnAxisForTheFrameItTurnedIn) {
  // Turns queued before a frame add up; the axis reads them for that frame only, beside a value a
  // script holds (the larger magnitude wins).
  Controls::setAxis(ft::kScrollWheelAxis, 0.05f);
  input->pushScroll({0.0f, 2.0f});
  input->pushScroll({1.0f, 1.0f});
  input->pushScroll({0.0f, std::nanf("")});  // ignored
  // The two good turns are merged into one queued event, and the NaN neither adds an event nor
  // spoils the sum.
  EXPECT_EQ(input->queuedEvents(), 1u);
  frame();
  // The vertical turns add up to 3, at 0.1 each, which beats the script's 0.05. The sideways turn
  // shows only in scrollDelta.
  EXPECT_FLOAT_EQ(Controls::getAxis(ft::kScrollWheelAxis), 0.3f);
  EXPECT_EQ(input->scrollDelta(), glm::vec2(1.0f, 3.0f));
  EXPECT_EQ(input->queuedEvents(), 0u);
  frame();
  EXPECT_FLOAT_EQ(Controls::getAxis(ft::kScrollWheelAxis), 0.05f);
  EXPECT_EQ(input->scrollDelta(), glm::vec2(0.0f));
  // -25 would give -2.5 before the limit.
  input->pushScroll({0.0f, -25.0f});
  frame();
  EXPECT_EQ(Controls::getAxis(ft::kScrollWheelAxis), -1.0f) << "clamped like every axis";
}

}  // namespace
}  // namespace fttest
