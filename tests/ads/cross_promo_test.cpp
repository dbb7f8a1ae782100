// The cross-promotion icon and banner: the cycles, the switch, the hide button, the placements.
#include "ads_fixture.h"
#include "game/ads/adPlacements.h"
#include "game/core/gameController.h"
#include "game/services/CrossPromoClientController.h"
#include "platform/ui.h"

namespace adstest {
namespace {

// Three icon entries with the middle one off, so the cycle has a turn to skip. The first two
// placement entries are empty, so the position (40, -60) and size (150, 120) that the tests look
// for can only come from the third. Hide has no Button component, which is why its handler is
// called directly.
constexpr const char* kPromo = R"({"objects": [{"name": "Promo", "components": [
    {"type": "CrossPromoClientController",
     "IconData": [{"url": "https://store.test/a"}, {"url": "https://store.test/b", "On": false},
                  {"url": "https://store.test/c"}],
     "bannerData": [{"url": "https://store.test/banner"}],
     "_crossPromoModel": [{}, {}, {"_screenName": "GamePlay", "hideButtonShowstatus": "NO",
                                   "iconPosition": [40, -60, 0], "iconSize": [150, 120]}],
     "_crossPromoBtn": "/Promo/Panel/Icon@Button", "_CrossPromoPannel": "/Promo/Panel",
     "_hideButton": "/Promo/Panel/Hide", "BannerAd": "/Promo/Banner"}],
   "children": [
     {"name": "Panel", "components": [{"type": "RectTransform"}], "children": [
       {"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
       {"name": "Hide", "components": [{"type": "RectTransform"}]}]},
     {"name": "Banner", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]}]})";

class CrossPromo : public AdsWorld {
 protected:
  game::CrossPromoClientController& promo() {
    // Dereferences both lookups unchecked, so loadPromo must have run first.
    return *world->findByPath("/Promo")->getComponent<game::CrossPromoClientController>();
  }
  // The switch is set before the scene text is loaded, so the controller already finds it on its
  // first frame, which is the one stepped here.
  void loadPromo(bool cpOn) {
    load();
    manager().cp_on = cpOn;
    world->loadSceneFromText(kPromo, "promo.json", 1);
    frames(1);
  }
};

TEST_F(CrossPromo, IconCycleSkipsEntriesThatAreOffAndKeepsThePreviousOne) {
  loadPromo(true);
  std::vector<std::string> shown;
  // Each sample is taken before its 60 frames are stepped, so shown[s] is the address after s
  // seconds.
  for (int second = 0; second < 20; ++second) {
    shown.push_back(promo().currentURL);
    frames(60);
  }
  auto at = [&](int s) { return shown[s].substr(shown[s].size() - 1); };
  // Entry 0 for 10 s (the skipped turn keeps it), entry 2 for 5 s, then entry 0 again.
  EXPECT_EQ(at(1) + at(6) + at(11) + at(16), "aaca");
  EXPECT_EQ(promo().currentURL1, "https://store.test/banner");
  world->findByPath("/Promo/Panel/Icon")->getComponent<ft::Button>()->click();
  ASSERT_FALSE(device->openedUrls().empty());
}

TEST_F(CrossPromo, SwitchedOffItHidesBothAndRunsNoCycle) {
  loadPromo(false);
  // Six seconds is longer than one turn, so a running cycle would have filled currentURL by now.
  frames(60 * 6);
  EXPECT_EQ(world->findByPath("/Promo/Panel")->transform().localScale().x, 0.0f);
  EXPECT_EQ(world->findByPath("/Promo/Banner")->transform().localScale().x, 0.0f);
  EXPECT_EQ(promo().currentURL, "");
}

TEST_F(CrossPromo, HideButtonKeepsThePanelAwayForEightSeconds) {
  loadPromo(true);
  promo().HideBtnClick();
  // Seven seconds lies inside the eight of the hiding but past a five-second icon turn, so a cycle
  // that reopened the panel would be caught.
  frames(60 * 7);
  EXPECT_FALSE(world->findByPath("/Promo/Panel")->activeSelf());  // the cycle does not reopen it
  // Nine seconds in total, one past the end of the hiding.
  frames(60 * 2);
  EXPECT_TRUE(world->findByPath("/Promo/Panel")->activeSelf());
  EXPECT_TRUE(world->findByPath("/Promo/Panel/Hide")->activeSelf());
}

TEST_F(CrossPromo, PlacementForAScreenComesFromItsEntry) {
  loadPromo(true);
  promo().ShowIcons(game::ScreeName::GamePlay);
  auto* r = world->findByPath("/Promo/Panel")->getComponent<ft::RectTransform>();
  EXPECT_EQ(r->anchoredPosition, glm::vec2(40, -60));
  EXPECT_EQ(r->sizeDelta, glm::vec2(150, 120));
  // The entry's "NO" for hideButtonShowstatus keeps the button inactive while the panel itself is
  // shown at full scale.
  EXPECT_FALSE(world->findByPath("/Promo/Panel/Hide")->activeSelf());
  EXPECT_EQ(world->findByPath("/Promo/Panel")->transform().localScale().x, 1.0f);
}

// A scene's placements: the consent panel, the play-time loop until the level is over, and the
// cross-promotion placed for the scene's screen, all taken back when the scene ends.
TEST_F(CrossPromo, AScenesPlacementsRunWhileItRunsAndEndWithIt) {
  loadPromo(true);
  ft::GameObject& warning = world->createObject("Warning");
  // Both objects start inactive, so finding one active later means the placements or the manager
  // switched it on.
  warning.setActive(false);
  ft::GameObject& rectBanner = world->createObject("CrossPromoUI");
  rectBanner.setActive(false);
  manager().AdShowPanelWarning = &warning;
  manager().CrossPromoUI = &rectBanner;
  ft::GameObject& scene = world->createObject("Placements");
  // The object is inactive while the component is added and its fields are filled in. Activating
  // it afterwards starts the placements with the finished settings.
  scene.setActive(false);
  auto& placements = scene.addComponent<game::adPlacements>();
  placements.screen = game::ScreeName::GamePlay;
  placements.checkConsent = true;
  placements.crossPromotion = true;
  placements.playTimeMinutes = 1;
  scene.setActive(true);
  frames(1);
  EXPECT_TRUE(world->findByPath("/Plugins/Consent")->activeSelf());  // never accepted
  EXPECT_EQ(world->findByPath("/Promo/Panel")->getComponent<ft::RectTransform>()->sizeDelta,
            glm::vec2(150, 120));
  EXPECT_TRUE(rectBanner.activeSelf());
  // About 54 seconds of the 60 have passed, just before the countdown at 55. The next two seconds
  // reach 56, inside it, and five more reach 61, past its end.
  frames(60 * 54);
  EXPECT_FALSE(warning.activeSelf());
  frames(60 * 2);
  EXPECT_TRUE(warning.activeSelf());  // the last five seconds of the minute count down
  frames(60 * 5);
  EXPECT_FALSE(warning.activeSelf());

  game::gameController::GamePlayOver = true;  // the level ends: no countdown over its result
  // Longer than a whole play-time minute, so a loop that ignored the end of the level would have
  // begun a countdown by now.
  frames(60 * 65);
  EXPECT_FALSE(warning.activeSelf());
  EXPECT_FALSE(manager().isCounting);
  // The flag is static and outlives this test, so it has to be put back for the tests after it as
  // well.
  game::gameController::GamePlayOver = false;  // continued after a video: the loop goes on
  frames(1);
  EXPECT_TRUE(manager().isCounting);

  // No frame is stepped before the checks, so everything must be taken back within this call.
  scene.setActive(false);
  EXPECT_EQ(world->findByPath("/Promo/Panel")->transform().localScale().x, 0.0f);
  EXPECT_EQ(world->findByPath("/Promo/Banner")->transform().localScale().x, 0.0f);
  EXPECT_FALSE(rectBanner.activeSelf());
}

}  // namespace
}  // namespace adstest
