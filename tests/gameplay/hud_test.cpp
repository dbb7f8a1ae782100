// The HUD's objective typewriter and its level-leaving buttons.
#include <gtest/gtest.h>

#include "gameplay_fixture.h"

namespace game::test {
namespace {

TEST(Typewriter, TypesWholeCharactersThenShowsTheConfirmButton) {
  LevelWorld w(1);
  w.load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"},
      {"type": "gameUIController", "speedTyping": 0.5, "objectiveText": "/Canvas/Text@Text",
       "panelTYP": "/Canvas/Typed", "buttonTYP": "/Canvas/OK"}],
    "children": [{"name": "Text", "components": [{"type": "Text", "text": "old"}]},
                 {"name": "Typed", "active": false}, {"name": "OK", "active": false}]}]})");
  gameUIController& hud = *gameUIController::instance;
  hud.setObjectiveText("Café!");
  EXPECT_EQ(w.textAt("/Canvas/Text"), "");
  w.seconds(1.4);
  EXPECT_FALSE(w.shown("/Canvas/Typed"));
  std::vector<std::string> seen;
  for (int i = 0; i < 6; ++i) {
    w.seconds(0.5);
    seen.push_back(w.textAt("/Canvas/Text"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"C", "Ca", "Caf", "Café", "Café!", "Café!"}));
  EXPECT_TRUE(w.shown("/Canvas/Typed"));
  EXPECT_TRUE(w.shown("/Canvas/OK"));

  // A new objective replaces one still being typed.
  hud.setObjectiveText("abc");
  hud.setObjectiveText("xy");
  w.seconds(1.5 + 0.5 * 3);
  EXPECT_EQ(w.textAt("/Canvas/Text"), "xy");
}

TEST(LeavingTheLevel, NextLevelStoresItAndStopsAfterTheLastOne) {
  {
    LevelWorld w(2);
    w.load();
    w.hud().nextLevelButton();
    EXPECT_EQ(w.store->getInt("CURRENTLEVEL1"), 3);
    EXPECT_EQ(w.eventCount("Level-3-to-Next-"), 1);
  }

  // Level 3 is the last of the fixture's table: Next goes back to the menu and keeps level 3.
  LevelWorld last(3);
  last.load();
  last.hud().nextLevelButton();
  EXPECT_EQ(last.store->getInt("CURRENTLEVEL1"), 3);
  EXPECT_EQ(last.eventCount("Level-3-to-MainMenu-"), 1);
  EXPECT_EQ(last.eventCount("Level-4-to-Next-"), 0);
}

TEST(LeavingTheLevel, ALevelBeyondTheTableIsRefusedWithALine) {
  LevelWorld w(9);
  ft::log::clearCapture();
  w.load();
  EXPECT_TRUE(ft::log::capturedContains("level 9 is not in the level table (3 levels)"));
  EXPECT_FLOAT_EQ(timeController::time, 100.0f);
}

}  // namespace
}  // namespace game::test
