// Keys and pointers: queued events, per-frame edges, touches.
#include "../ui/ui_fixture.h"

namespace fttest {
namespace {

using ft::Input;
using ft::KeyCode;

// Checks the key names, then how queued key, touch and mouse events turn into state that holds for
// a frame. Pushing an event only queues it; the next frame applies the queue and works out what is
// held and which edges occurred. The static Input calls read that state from the current world and
// report nothing pressed when there is none. Edges last for one frame, so the Keys tests go frame
// by frame.
TEST(KeyNames, EveryKeyRoundTripsAndAliasesResolve) {
  for (int i = 1; i < int(KeyCode::Count); ++i) {
    auto k = KeyCode(i);
    // This also proves the names distinct: if two keys shared one, the lookup could return only
    // one of them and the other would fail.
    EXPECT_EQ(ft::keyFromName(ft::keyName(k)), k) << ft::keyName(k);
  }
  struct Case {
    const char* name;
    KeyCode key;
  };
  // Case does not matter and some keys have short names. An unknown or empty name gives None
  // instead of an error.
  const Case cases[] = {
      {"Escape", KeyCode::Escape}, {"escape", KeyCode::Escape}, {"esc", KeyCode::Escape},
      {"a", KeyCode::A},           {"7", KeyCode::Alpha7},      {"Alpha0", KeyCode::Alpha0},
      {"F12", KeyCode::F12},       {"Enter", KeyCode::Return},  {"left", KeyCode::LeftArrow},
      {"SPACE", KeyCode::Space},   {"Nope", KeyCode::None},     {"", KeyCode::None},
      {"None", KeyCode::None},     {"77", KeyCode::None}};
  for (const Case& c : cases) EXPECT_EQ(ft::keyFromName(c.name), c.key) << c.name;
}

TEST(InputWithoutAWorld, ReadsAsNothingPressed) {
  // A world left over from another test would answer the reads below and make them meaningless.
  ASSERT_EQ(ft::World::currentOrNull(), nullptr);
  EXPECT_FALSE(Input::getKey(KeyCode::Space));
  EXPECT_FALSE(Input::pointerDown());
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(ft::Controls::getButton("Jump"));
  EXPECT_EQ(ft::Controls::getAxis("Horizontal"), 0.0f);
}

class Keys : public UiWorld {};

TEST_F(Keys, EdgesBelongToTheFrameAfterTheEvent) {
  struct Step {
    int push;  // +1 down, -1 up, 0 nothing
    bool held, down, up;
  };
  const Step steps[] = {
      {+1, true, true, false},                              // pressed since the last frame
      {0, true, false, false},                              // still held
      {+1, true, false, false},                             // a repeated report while held is no new press
      {-1, false, false, true},                             // released
      {0, false, false, false}, {-1, false, false, false},  // a release of a key that is not held is ignored
  };
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(n++);
    bool before = Input::getKey(KeyCode::W);
    if (s.push) input->pushKey(KeyCode::W, s.push > 0);
    EXPECT_EQ(Input::getKey(KeyCode::W), before);  // queued events wait for the next frame
    frame();
    EXPECT_EQ(Input::getKey(KeyCode::W), s.held);
    EXPECT_EQ(Input::getKeyDown(KeyCode::W), s.down);
    EXPECT_EQ(Input::getKeyUp(KeyCode::W), s.up);
  }
  EXPECT_FALSE(Input::anyKey());
}

TEST_F(Keys, ATapBetweenFramesIsDownAndUpInOneFrame) {
  input->pushKey(KeyCode::Escape, true);
  input->pushKey(KeyCode::Escape, false);
  frame();
  EXPECT_TRUE(Input::getKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::getKeyUp(KeyCode::Escape));
  // Both edges are reported, but the key ends the frame up, so code that polls only getKey misses
  // such a tap.
  EXPECT_FALSE(Input::getKey(KeyCode::Escape));
  EXPECT_TRUE(Input::backPressed());
  EXPECT_TRUE(Input::anyKeyDown());
  frame();
  EXPECT_FALSE(Input::backPressed());
  EXPECT_FALSE(Input::anyKeyDown());
}

TEST_F(Keys, TouchesByFingerAndTheirPhases) {
  press({10, 10}, 0);
  press({500, 300}, 1);
  frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::touch(0)->phase, ft::TouchPhase::Began);
  EXPECT_EQ(Input::touch(1)->position, glm::vec2(500, 300));
  EXPECT_TRUE(Input::pointerDown());
  // With two fingers down, the pointer is the one pressed last.
  EXPECT_EQ(Input::pointerPosition(), glm::vec2(500, 300));

  move({510, 290}, 1);
  // Moves within one frame add up to a single delta: from (500, 300) to (520, 280) is (20, -20).
  move({520, 280}, 1);
  frame();
  EXPECT_FALSE(Input::pointerDown());
  EXPECT_TRUE(Input::pointerHeld());
  EXPECT_EQ(Input::touch(0)->phase, ft::TouchPhase::Stationary);
  EXPECT_EQ(Input::touch(1)->phase, ft::TouchPhase::Moved);
  EXPECT_EQ(Input::touch(1)->deltaPosition, glm::vec2(20, -20));

  release({12, 12}, 0);
  move({5, 5}, 7);     // a finger that is not touching: ignored
  release({5, 5}, 8);  // likewise
  frame();
  // A lifted finger can still be read for one frame, as Ended, and is gone in the next.
  EXPECT_EQ(Input::touch(0)->phase, ft::TouchPhase::Ended);
  EXPECT_TRUE(Input::pointerUp());
  EXPECT_FALSE(Input::touch(7).has_value());
  frame();
  EXPECT_FALSE(Input::touch(0).has_value());
  EXPECT_EQ(Input::touchCount(), 1);

  // The mouse is a pointer but not a touch.
  press({40, 40});
  frame();
  // Finger 1 is still down and is the one touch counted; the mouse is found by its own pointer id.
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_TRUE(Input::pointer(ft::kMousePointer)->held);
  EXPECT_EQ(Input::pointer(ft::kMousePointer)->pressPosition, glm::vec2(40, 40));
}

TEST_F(Keys, LosingFocusReleasesEverythingHeldOrQueued) {
  input->pushKey(KeyCode::LeftShift, true);
  press({100, 100}, 3);
  frame();
  input->pushKey(KeyCode::Space, true);  // queued, not applied yet
  // The release goes in behind what is already queued instead of dropping it, so Space goes down
  // and up within the next frame.
  input->releaseAll();
  frame();
  EXPECT_TRUE(Input::getKeyUp(KeyCode::LeftShift));
  EXPECT_FALSE(Input::getKey(KeyCode::Space));
  EXPECT_TRUE(Input::getKeyDown(KeyCode::Space));  // it did go down before the release
  // Canceled, not Ended, so a touch cut off this way can be told from a lifted finger.
  EXPECT_EQ(Input::touch(3)->phase, ft::TouchPhase::Canceled);
  EXPECT_FALSE(Input::anyKey());
  EXPECT_EQ(input->queuedEvents(), 0u);
}

}  // namespace
}  // namespace fttest
