// The placements of the ads on the screens: the `expect tappable` check that scenario scripts run
// on every screen, the placements stepping aside for modal panels and a loading screen taking
// them over, the cross-promotion switched off, and entries that name the promoted game.
#include <sstream>

#include "ads_fixture.h"
#include "engine/harness/ScriptRunner.h"
#include "game/ads/adPlacements.h"
#include "game/services/CrossPromoClientController.h"
#include "platform/ui.h"

namespace adstest {
namespace {

// A screen with a button, a modal dialog (its backdrop takes presses) and a panel of the screen
// without a backdrop, both in its panel stack; a strip of another canvas drawn over the screen.
constexpr const char* kScreen = R"({"objects": [
  {"name": "Canvas", "layer": "UI", "components": [{"type": "Canvas"}, {"type": "RectTransform"},
     {"type": "panelStack", "panels": [{"panel": "/Canvas/Dialog"}, {"panel": "/Canvas/Grid"}]}],
   "children": [
     {"name": "Play", "components": [{"type": "RectTransform", "sizeDelta": [200, 60], "anchoredPosition": [0, -200]},
                                     {"type": "Image"}, {"type": "Button"}]},
     {"name": "Step", "active": false, "components": [{"type": "RectTransform", "sizeDelta": [300, 100], "anchoredPosition": [0, -200]}, {"type": "Image"}]},
     {"name": "Grid", "active": false, "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
      "children": [{"name": "Level1", "components": [{"type": "RectTransform", "sizeDelta": [100, 100]}, {"type": "Image"}, {"type": "Button"}]}]},
     {"name": "Dialog", "active": false, "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}],
      "children": [{"name": "Yes", "components": [{"type": "RectTransform", "sizeDelta": [200, 60], "anchoredPosition": [0, 100]}, {"type": "Image"}, {"type": "Button"}]},
                   {"name": "Placements", "components": [{"type": "adPlacements", "screen": "Loading", "crossPromotion": true}]}]}]},
  {"name": "Over", "layer": "UI", "components": [{"type": "Canvas", "sortingOrder": 10}, {"type": "RectTransform"}],
   "children": [{"name": "Strip", "active": false, "components": [{"type": "RectTransform", "sizeDelta": [400, 80], "anchoredPosition": [0, -200]},
                                                                {"type": "Image"}]}]},
  {"name": "Promo", "layer": "UI", "components": [{"type": "Canvas", "sortingOrder": 20}, {"type": "RectTransform"},
    {"type": "CrossPromoClientController", "IconData": [{"url": "https://store.test/a"}],
     "_crossPromoModel": [{"anchor": [0, 1], "iconPosition": [10, -10, 0], "iconSize": [80, 80]},
                          {"anchor": [1, 0], "iconPosition": [-10, 10, 0], "iconSize": [60, 60]}],
     "_crossPromoBtn": "/Promo/Panel@Button", "_CrossPromoPannel": "/Promo/Panel", "newGamesTile": "/Tile"}],
   "children": [{"name": "Panel", "active": false, "layer": "UI",
                 "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]},
  {"name": "Tile", "active": false},
  {"name": "Screen", "components": [{"type": "adPlacements", "screen": "MainMenu", "checkConsent": true, "crossPromotion": true}]}
]})";

class Placements : public AdsWorld {
 protected:
  void loadScreen(bool cpOn = true) {
    load();
    ft::installUI(*world);
    manager().cp_on = cpOn;
    world->loadSceneFromText(kScreen, "screen.json", 1);
    frames(2);
  }
  ft::GameObject& at(const char* path) { return *world->findByPath(path); }
  bool shown(const char* path) { return at(path).activeInHierarchy(); }
  // Runs `expect tappable`; returns the error ("" when it passed).
  std::string tappable() {
    std::ostringstream out;
    ft::ScriptRunner runner(*world, &out);
    return runner.runText("expect tappable") ? "" : runner.error();
  }
};

TEST_F(Placements, TappableNamesWhatCoversAControlButLeavesOutControlsUnderAnOpenPanel) {
  loadScreen();
  EXPECT_EQ(tappable(), "");
  at("/Over/Strip").setActive(true);  // drawn over Play, by another canvas
  std::string error = tappable();
  EXPECT_NE(error.find("/Canvas/Play is covered"), std::string::npos) << error;
  EXPECT_NE(error.find("/Over/Strip@Image"), std::string::npos) << error;
  at("/Over/Strip").setActive(false);
  // A step of the screen's own canvas laid over Play is the screen's doing.
  at("/Canvas/Step").setActive(true);
  EXPECT_EQ(tappable(), "");
  at("/Canvas/Step").setActive(false);
  // The dialog covers Play on purpose; its own button and the promotion over it are looked at.
  at("/Canvas/Dialog").setActive(true);
  frames(1);
  EXPECT_EQ(tappable(), "");
  at("/Over/Strip").getComponent<ft::RectTransform>()->anchoredPosition = {0,
                                                                           100};  // over the dialog's button
  at("/Over/Strip").setActive(true);
  error = tappable();
  EXPECT_NE(error.find("/Canvas/Dialog/Yes is covered"), std::string::npos) << error;
}

TEST_F(Placements, StepAsideForAModalPanelAndComeBack) {
  loadScreen();
  EXPECT_TRUE(shown("/Plugins/Consent"));
  EXPECT_TRUE(shown("/Promo/Panel"));
  EXPECT_TRUE(shown("/Tile"));
  EXPECT_EQ(at("/Promo/Panel").getComponent<ft::RectTransform>()->anchorMin, glm::vec2(0, 1));
  EXPECT_EQ(device->openedUrls().size(), 0u);
  at("/Promo/Panel").getComponent<ft::Button>()->click();
  ASSERT_EQ(device->openedUrls().size(), 1u);

  // A panel of the screen without a backdrop (a level grid) leaves them be.
  at("/Canvas/Grid").setActive(true);
  frames(1);
  EXPECT_TRUE(shown("/Promo/Panel"));
  EXPECT_TRUE(shown("/Plugins/Consent"));
  at("/Canvas/Grid").setActive(false);

  // A modal dialog sends them away; the placement inside it (a loading screen's) takes over.
  at("/Canvas/Dialog").setActive(true);
  frames(1);
  EXPECT_FALSE(shown("/Plugins/Consent"));
  EXPECT_FALSE(shown("/Tile"));
  EXPECT_TRUE(shown("/Promo/Panel"));
  EXPECT_EQ(at("/Promo/Panel").getComponent<ft::RectTransform>()->anchorMin, glm::vec2(1, 0));
  EXPECT_TRUE(at("/Canvas/Dialog/Placements").getComponent<game::adPlacements>()->onShow());

  // Closed, the screen's own placements come back as they were.
  at("/Canvas/Dialog").setActive(false);
  frames(1);
  EXPECT_TRUE(shown("/Plugins/Consent"));
  EXPECT_TRUE(shown("/Tile"));
  EXPECT_EQ(at("/Promo/Panel").getComponent<ft::RectTransform>()->anchorMin, glm::vec2(0, 1));
  EXPECT_TRUE(at("/Screen").getComponent<game::adPlacements>()->onShow());

  // Consent given: it stays away. The screen ends: everything goes.
  manager().AcceptGDPR();
  at("/Canvas/Dialog").setActive(true);
  frames(1);
  at("/Canvas/Dialog").setActive(false);
  frames(1);
  EXPECT_FALSE(shown("/Plugins/Consent"));
  at("/Screen").setActive(false);
  EXPECT_FALSE(shown("/Promo/Panel"));
  EXPECT_FALSE(shown("/Tile"));
}

TEST_F(Placements, WithTheCrossPromotionOffNothingIsPromoted) {
  loadScreen(false);
  EXPECT_TRUE(shown("/Plugins/Consent"));
  EXPECT_FALSE(shown("/Promo/Panel"));
  EXPECT_FALSE(shown("/Tile"));
  EXPECT_EQ(tappable(), "");
  // A configuration that turns it on, and off again, while the screen shows.
  manager().cp_on = true;
  frames(1);
  EXPECT_TRUE(shown("/Promo/Panel"));
  manager().cp_on = false;
  frames(1);
  EXPECT_FALSE(shown("/Promo/Panel"));
  EXPECT_FALSE(shown("/Tile"));
  EXPECT_TRUE(shown("/Plugins/Consent"));
}

// Entries that name their game get the store address from the pack's settings, and the running
// game leaves its own entry out.
TEST_F(Placements, EntriesNamingTheirGameTakeTheStorePageAndLeaveTheRunningGameOut) {
  constexpr const char* kEntries = R"({"objects": [{"name": "Promo", "components": [
      {"type": "CrossPromoClientController",
       "IconData": [{"app": "org.test.self"}, {"app": "org.test.other"}, {"url": "https://given.test/x", "app": "org.test.third"}],
       "bannerData": [{"app": "org.test.other"}]}]}]})";
  device->setApplicationIdentifier("org.test.self");
  load();
  for (bool withPage : {true, false}) {
    SCOPED_TRACE(withPage);
    ft::log::clearCapture();
    if (withPage)
      pack->settings.values["storeDetailsPage"] = "https://store.test/details?id=";
    else
      pack->settings.values.erase("storeDetailsPage");
    world->loadSceneFromText(kEntries, "entries.json", 1);
    frames(1);
    auto& promo = *world->findByPath("/Promo")->getComponent<game::CrossPromoClientController>();
    ASSERT_EQ(promo.IconData.size(), 2u);
    EXPECT_EQ(promo.IconData[0].app, "org.test.other");
    EXPECT_EQ(promo.IconData[0].url, withPage ? "https://store.test/details?id=org.test.other" : "");
    EXPECT_EQ(promo.IconData[1].url, "https://given.test/x");
    EXPECT_EQ(promo.currentURL1, withPage ? "https://store.test/details?id=org.test.other" : "");
    EXPECT_EQ(ft::log::capturedContains("storeDetailsPage"), !withPage);
  }
}

}  // namespace
}  // namespace adstest
