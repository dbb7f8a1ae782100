// SDL events through the window's input: mouse and fingers press UI buttons (their scene click
// lists run), keys reach the key queries, and game controller events feed the named controls.
#include "gl_fixture.h"

namespace fttest {
namespace {

class SdlEvents : public RenderWorld {
 protected:
  ft::render::WindowEvents events;
  void send(const SDL_Event& e) { testWindow()->handle(e, *world, events); }
  float volume() { return world->findByPath("/Canvas/Volume")->getComponent<ft::Scrollbar>()->value(); }
  ft::ControlsSystem& controls() { return *world->system<ft::ControlsSystem>(); }
};

SDL_Event mouseButton(Uint32 type, glm::vec2 p) {
  SDL_Event e{};
  e.type = type;
  e.button.which = 0;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = int(p.x);
  e.button.y = int(p.y);
  return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, glm::vec2 p, glm::vec2 screen) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = p.x / screen.x;
  e.tfinger.y = p.y / screen.y;
  return e;
}

SDL_Event key(Uint32 type, SDL_Keycode k) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = k;
  return e;
}

TEST_F(SdlEvents, MouseClickOnAButtonRunsItsClickList) {
  load(1);
  glm::vec2 play = rectOf("/Canvas/Play").center();
  // A press that leaves the button before the release is no click.
  send(mouseButton(SDL_MOUSEBUTTONDOWN, play));
  frame();
  send(mouseButton(SDL_MOUSEBUTTONUP, {20, 700}));
  frame();
  EXPECT_EQ(volume(), 0.0f);

  send(mouseButton(SDL_MOUSEBUTTONDOWN, play));
  frame();
  send(mouseButton(SDL_MOUSEBUTTONUP, play));
  frame();
  EXPECT_EQ(volume(), 1.0f);
}

TEST_F(SdlEvents, TouchesPressButtonsWithSmallFingerIds) {
  load(1);
  glm::vec2 play = rectOf("/Canvas/Play").center();
  glm::vec2 screen(size);
  // A first finger rests elsewhere; the second taps Play. SDL's large finger ids become 0 and 1.
  send(finger(SDL_FINGERDOWN, 9001, {1000, 600}, screen));
  send(finger(SDL_FINGERDOWN, 4242, play, screen));
  frame();
  ASSERT_NE(world->system<ft::InputSystem>()->touch(1), std::nullopt);
  EXPECT_EQ(int(world->system<ft::InputSystem>()->touches().size()), 2);
  send(finger(SDL_FINGERUP, 4242, play, screen));
  frame();
  EXPECT_EQ(volume(), 1.0f);

  // A finger lifted frees its id for the next one.
  world->findByPath("/Canvas/Volume")->getComponent<ft::Scrollbar>()->setValue(0);
  frame();
  send(finger(SDL_FINGERDOWN, 5555, play, screen));
  frame();
  EXPECT_NE(world->system<ft::InputSystem>()->touch(1), std::nullopt);
  send(finger(SDL_FINGERUP, 5555, play, screen));
  frame();
  EXPECT_EQ(volume(), 1.0f);
  // Motion of a finger never seen going down is ignored.
  send(finger(SDL_FINGERMOTION, 123, play, screen));
  frame();
  EXPECT_EQ(int(world->system<ft::InputSystem>()->touches().size()), 1);
}

TEST_F(SdlEvents, KeysReachKeyQueriesAndKeyboardAxes) {
  load(1);
  send(key(SDL_KEYDOWN, SDLK_ESCAPE));
  send(key(SDL_KEYDOWN, SDLK_d));
  frame();
  EXPECT_TRUE(ft::Input::backPressed());
  EXPECT_EQ(controls().axis("Horizontal"), 1.0f);
  send(key(SDL_KEYUP, SDLK_ESCAPE));
  send(key(SDL_KEYUP, SDLK_d));
  send(key(SDL_KEYDOWN, SDLK_AC_BACK));  // a phone's back button
  frame();
  EXPECT_TRUE(ft::Input::getKeyDown(ft::KeyCode::Escape));
  EXPECT_EQ(controls().axis("Horizontal"), 0.0f);
  // F12 asks the loop for a screenshot.
  events = {};
  send(key(SDL_KEYDOWN, SDLK_F12));
  EXPECT_TRUE(events.screenshot);
}

TEST_F(SdlEvents, WindowEventsReachTheLoop) {
  load(1);
  struct Case {
    Uint8 event;
    bool ft::render::WindowEvents::*flag;
  } cases[] = {{SDL_WINDOWEVENT_FOCUS_LOST, &ft::render::WindowEvents::focusLost},
               {SDL_WINDOWEVENT_FOCUS_GAINED, &ft::render::WindowEvents::focusGained},
               {SDL_WINDOWEVENT_SIZE_CHANGED, &ft::render::WindowEvents::resized},
               {SDL_WINDOWEVENT_CLOSE, &ft::render::WindowEvents::quit}};
  for (auto& c : cases) {
    events = {};
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = c.event;
    send(e);
    EXPECT_TRUE(events.*c.flag) << int(c.event);
  }
}

TEST_F(SdlEvents, GameControllerFeedsNamedButtonsAndAxes) {
  load(1);
  auto axis = [&](Uint8 a, Sint16 v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = a;
    e.caxis.value = v;
    send(e);
  };
  auto button = [&](Uint8 b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = b;
    send(e);
  };
  axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);  // pushed up
  button(SDL_CONTROLLER_BUTTON_A, true);
  frame();
  EXPECT_EQ(controls().axis("Horizontal"), -1.0f);
  EXPECT_NEAR(controls().axis("Vertical"), 1.0f, 1e-4);
  EXPECT_TRUE(controls().buttonDown("Jump"));

  // A stick at rest within the dead zone reads 0; the right trigger accelerates (Vertical +).
  axis(SDL_CONTROLLER_AXIS_LEFTX, 3000);
  axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  button(SDL_CONTROLLER_BUTTON_A, false);
  button(SDL_CONTROLLER_BUTTON_START, true);
  frame();
  EXPECT_EQ(controls().axis("Horizontal"), 0.0f);
  EXPECT_NEAR(controls().axis("Vertical"), 1.0f, 1e-4);
  EXPECT_TRUE(controls().buttonUp("Jump"));
  EXPECT_TRUE(ft::Input::backPressed()) << "Start is the back key";
}

TEST_F(SdlEvents, TheMouseWheelFeedsTheScrollWheelAxisForOneFrame) {
  load(1);
  auto wheel = [](float y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.which = which;
    e.wheel.y = int(y);
    e.wheel.preciseY = y;
    e.wheel.direction = direction;
    return e;
  };
  send(wheel(2));
  send(wheel(0.5f));  // a smooth wheel's fraction
  frame();
  EXPECT_FLOAT_EQ(ft::Controls::getAxis(ft::kScrollWheelAxis), 0.25f);
  EXPECT_FLOAT_EQ(ft::Input::scrollDelta().y, 2.5f);
  frame();
  EXPECT_EQ(ft::Controls::getAxis(ft::kScrollWheelAxis), 0.0f) << "one frame per turn";
  send(wheel(1, SDL_MOUSEWHEEL_FLIPPED));  // "natural" scrolling reports the other way round
  frame();
  EXPECT_FLOAT_EQ(ft::Controls::getAxis(ft::kScrollWheelAxis), -0.1f);
  send(wheel(3, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID));  // a touch screen's copy is not a wheel
  frame();
  EXPECT_EQ(ft::Controls::getAxis(ft::kScrollWheelAxis), 0.0f);
}

}  // namespace
}  // namespace fttest
