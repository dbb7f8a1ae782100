// The HUD's objective typewriter and its level-leaving buttons.
#include <gtest/gtest.h>

#include "gameplay_fixture.h"

namespace game::test {
namespace {

TEST(Typewriter, TypesWholeCharactersThenShowsTheConfirmButton) {
  LevelWorld w(1);
  // Unlike the fixture's scene, this one leaves typing switched on, at half a second per
  // character.
  w.load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"},
      {"type": "gameUIController", "speedTyping": 0.5, "objectiveText": "/Canvas/Text@Text",
       "panelTYP": "/Canvas/Typed", "buttonTYP": "/Canvas/OK"}],
    "children": [{"name": "Text", "components": [{"type": "Text", "text": "old"}]},
                 {"name": "Typed", "active": false}, {"name": "OK", "active": false}]}]})");
  gameUIController& hud = *gameUIController::instance;
  hud.setObjectiveText("Café!");
  EXPECT_EQ(w.textAt("/Canvas/Text"), "");
  // Offsets the samples below to 1.9, 2.4, up to 4.4 seconds, so each falls between two characters
  // rather than on the frame that adds one.
  w.seconds(1.4);
  EXPECT_FALSE(w.shown("/Canvas/Typed"));
  std::vector<std::string> seen;
  for (int i = 0; i < 6; ++i) {
    w.seconds(0.5);
    seen.push_back(w.textAt("/Canvas/Text"));
  }
  // The é takes two bytes in UTF-8, so typing byte by byte would show a broken character after
  // "Caf". The sixth sample adds no text; it leaves time for the confirm button.
  EXPECT_EQ(seen, (std::vector<std::string>{"C", "Ca", "Caf", "Café", "Café!", "Café!"}));
  EXPECT_TRUE(w.shown("/Canvas/Typed"));
  EXPECT_TRUE(w.shown("/Canvas/OK"));

  // A new objective replaces one still being typed.
  hud.setObjectiveText("abc");
  hud.setObjectiveText("xy");
  // Long enough for both letters; a first run still going would mix its own letters in.
  w.seconds(1.5 + 0.5 * 3);
  EXPECT_EQ(w.textAt("/Canvas/Text"), "xy");
}

TEST(LeavingTheLevel, NextAndMainMenuReportAfterTheirAdOnlyWithAnAdManager) {
  struct Case {
    int level;
    bool menu;  // the Main menu button, else Next
    int levelAfter;
    // Next moves the stored level on first, so leaving level 2 reports 3.
    const char* event;
  };
  // Level 3 is the last of the fixture's table: Next goes back to the menu and keeps level 3.
  for (const Case& c : {Case{2, false, 3, "Level-3-to-Next-"}, Case{3, false, 3, "Level-3-to-MainMenu-"},
                        Case{2, true, 2, "Level-2-to-MainMenu-"}}) {
    for (bool withAds : {false, true}) {
      SCOPED_TRACE(std::string(c.event) + (withAds ? " with ads" : " without ads"));
      LevelWorld w(c.level);
      w.load();
      AdsWatch* ads = withAds ? &w.addAdsManager() : nullptr;
      if (c.menu)
        w.hud().mainMenuButton();
      else
        w.hud().nextLevelButton();
      EXPECT_EQ(w.store->getInt("CURRENTLEVEL1"), c.levelAfter);
      if (ads) {
        // Must be an ASSERT: it ends the test before eventsBeforeAd[0] is read from an empty list.
        ASSERT_EQ(ads->interstitials(), 1);
        EXPECT_EQ(ads->eventAfterAd(0), c.event);
        // Exactly one event follows the ad.
        EXPECT_EQ(w.analytics->sentEvents().size(), ads->eventsBeforeAd[0] + 1);
      } else {
        EXPECT_EQ(w.eventCount(c.event), 0);
      }
    }
  }
}

TEST(LeavingTheLevel, ALevelBeyondTheTableIsRefusedWithALine) {
  LevelWorld w(9);
  // Cleared before the load, because entering the level is what logs the refusal.
  ft::log::clearCapture();
  w.load();
  EXPECT_TRUE(ft::log::capturedContains("level 9 is not in the level table (3 levels)"));
  // Still the 100 set by the LevelWorld constructor; an accepted level would have loaded its table
  // time, such as 65 for level 2.
  EXPECT_FLOAT_EQ(timeController::time, 100.0f);
}

}  // namespace
}  // namespace game::test
