// Calls between game components: optional plug-ins by type name, partners in the build through
// their static instance.
#include "frontend_fixture.h"
#include "game/core/gameUIController.h"
#include "game/frontend/mainMenu.h"
#include "game/frontend/partnerCalls.h"
#include "game/frontend/popups_menu.h"
#include "game/player/bridgeUtils.h"

namespace {

// An optional plug-in as a build that has one registers it.
class FuelStoreProbe : public ft::Component {
 public:
  int litres = 0;
  std::string grade;
  void refill(int l, std::string g) {
    litres += l;
    grade = std::move(g);
  }
};

// A camera-only cutscene as the hub holds it.
class IntroProbe : public ft::Component {
 public:
  int ended = 0;
  void okButton() { ++ended; }
};

std::size_t linesWith(std::string_view needle) {
  std::size_t n = 0;
  for (auto& l : ft::log::captured()) n += l.text.find(needle) != std::string::npos;
  return n;
}

}  // namespace

FT_COMPONENT(FuelStoreProbe) {
  t.method("refill", &FuelStoreProbe::refill);
}
FT_COMPONENT(IntroProbe) {
  t.method("okButton", &IntroProbe::okButton);
}

namespace fttest {

class PartnerCalls : public FrontendWorld {};

TEST_F(PartnerCalls, OptionalPluginsAreCalledByNameAndMissingMethodsAreReportedOnce) {
  scene(R"({"objects": [{"name": "Fuel", "active": false, "components": [{"type": "FuelStoreProbe"}]}]})");
  // Not in the build, or in the build but not running: skipped without a word.
  EXPECT_FALSE(game::partner::call("noSuchPlugin", "refill", 3));
  EXPECT_FALSE(game::partner::call("FuelStoreProbe", "refill", 3, "diesel"));
  EXPECT_EQ(linesWith("FuelStoreProbe"), 0u);

  at("/Fuel").setActive(true);
  EXPECT_TRUE(game::partner::call("FuelStoreProbe", "refill", 30, "diesel"));
  auto& fuel = get<FuelStoreProbe>("/Fuel");
  EXPECT_EQ(fuel.litres, 30);
  EXPECT_EQ(fuel.grade, "diesel");

  // A type that is in the build but lacks the method is the caller's fault: named, logged once.
  EXPECT_FALSE(game::partner::call("FuelStoreProbe", "drain"));
  EXPECT_FALSE(game::partner::call("FuelStoreProbe", "drain"));
  EXPECT_EQ(linesWith("FuelStoreProbe has no method 'drain'"), 1u);
  // So are arguments the method cannot take; nothing runs.
  EXPECT_FALSE(game::partner::call("FuelStoreProbe", "refill", 5));
  EXPECT_EQ(linesWith("FuelStoreProbe.refill(int, string) with 1 argument"), 1u);
  EXPECT_FALSE(game::partner::call("FuelStoreProbe", "refill", "lots", "petrol"));
  EXPECT_EQ(fuel.litres, 30);
  EXPECT_EQ(fuel.grade, "diesel");
}

TEST_F(PartnerCalls, TheObjectiveConfirmEndsTheIntroTheHubHolds) {
  scene(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "gameUIController"}]},
    {"name": "Hub", "components": [{"type": "bridgeUtils", "cutScr": "/Intro@IntroProbe"}]},
    {"name": "Intro", "components": [{"type": "IntroProbe"}]},
    {"name": "OtherIntro", "components": [{"type": "IntroProbe"}]},
    {"name": "Fuel", "components": [{"type": "FuelStoreProbe"}]}]})");
  frame();
  get<game::gameUIController>("/Canvas").OK_gameplayStart();
  EXPECT_EQ(get<IntroProbe>("/Intro").ended, 1);
  EXPECT_EQ(get<IntroProbe>("/OtherIntro").ended, 0) << "only the hub's cutscene";

  // A hub that holds something else as its cutscene: the missing method is named.
  get<game::bridgeUtils>("/Hub").cutScr = &get<FuelStoreProbe>("/Fuel");
  get<game::gameUIController>("/Canvas").OK_gameplayStart();
  EXPECT_EQ(linesWith("FuelStoreProbe has no method 'okButton'"), 1u);
}

TEST_F(PartnerCalls, MenusReachTheHudThroughItsInstance) {
  scene(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "gameUIController", "GP_things": ["/Controls"],
                                       "Steering": "/Wheel", "LeftRightButton": "/Arrows"}]},
    {"name": "Controls"}, {"name": "Wheel"}, {"name": "Arrows"},
    {"name": "Hints", "components": [{"type": "popups_menu", "parentPanel": "/Panel"}]},
    {"name": "Panel", "children": [{"name": "A", "active": false}]},
    {"name": "Menu", "components": [{"type": "mainMenu"}]}]})");
  frame();
  ASSERT_EQ(game::gameUIController::instance.get(), &get<game::gameUIController>("/Canvas"));
  auto& hints = get<game::popups_menu>("/Hints");
  hints.panelActive();
  EXPECT_FALSE(at("/Controls").activeSelf()) << "a hint hides the driving controls";
  hints.ok_button();
  EXPECT_TRUE(at("/Controls").activeSelf());

  auto& menu = get<game::mainMenu>("/Menu");
  menu.LeftRightButtonsSetting();
  EXPECT_FALSE(game::gameUIController::steeringWheelInput);
  menu.SteeringOnsetting();
  EXPECT_TRUE(game::gameUIController::steeringWheelInput);
  menu.LeftRightButtonsSetting();
  EXPECT_FALSE(game::gameUIController::steeringWheelInput);

  // Without a HUD the menus skip it.
  ft::destroy(at("/Canvas"));
  frame();
  EXPECT_FALSE(game::gameUIController::instance);
  hints.panelActive();
  menu.SteeringOnsetting();
}

}  // namespace fttest
