// The panel stack behind the back rule: panels close newest first whatever their order in the
// list, a panel that opens is raised above the other raised panels (never above what stays over
// them), results and loading screens hold, a covered panel hides its window, and the back key,
// the phone's back key (Escape) on release and a gamepad's B on its press all run it, unless a
// screen drawn over it (an ad) takes the presses.
#include <gtest/gtest.h>

#include "frontend_fixture.h"
#include "game/frontend/panelStack.h"
#include "platform/input.h"
#include "platform/log.h"

namespace fttest {
namespace {

class PanelStack : public FrontendWorld {
 protected:
  game::panelStack& open() {
    scene(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}, {"type": "panelStack",
        "panels": [{"panel": "/Canvas/B"},
                   {"panel": "/Canvas/A", "hideWhenCovered": "/Canvas/A/Window"},
                   {"panel": "/Canvas/Custom", "onClose": [{"target": "/Flag@panelSwitch", "method": "SetActive", "arg": true}]},
                   {"panel": "/Canvas/Result", "closable": false, "raise": false},
                   {"panel": "/Canvas/Loading", "closable": false, "raise": false}],
        "onBack": [{"target": "/Asked@panelSwitch", "method": "SetActive", "arg": true}]}],
       "children": [
        {"name": "A", "active": false, "children": [{"name": "Window"}]},
        {"name": "B", "active": false},
        {"name": "Custom", "active": false},
        {"name": "Result", "active": false},
        {"name": "Loading", "active": false}]},
      {"name": "Flag", "active": false, "components": [{"type": "panelSwitch"}]},
      {"name": "Asked", "active": false, "components": [{"type": "panelSwitch"}]}]})");
    frame();
    return get<game::panelStack>("/Canvas");
  }
  void show(const char* path, bool on) { at(path).setActive(on); }
  bool shown(const char* path) { return at(path).activeSelf(); }
  int index(const char* path) { return at(path).transform().siblingIndex(); }
};

TEST_F(PanelStack, ClosesTheNewestFirstThenRunsTheScreensOwnBack) {
  game::panelStack& s = open();
  show("/Canvas/A", true);
  frame();
  show("/Canvas/B", true);
  frame();
  EXPECT_EQ(s.top(), &at("/Canvas/B"));
  s.back();
  EXPECT_FALSE(shown("/Canvas/B"));
  EXPECT_TRUE(shown("/Canvas/A"));
  s.back();
  EXPECT_FALSE(shown("/Canvas/A"));
  EXPECT_FALSE(shown("/Asked"));
  s.back();  // nothing open: the screen's own step
  EXPECT_TRUE(shown("/Asked"));
  EXPECT_EQ(s.top(), nullptr);

  // A panel with its own close runs that instead of being switched off.
  show("/Canvas/Custom", true);
  s.back();
  EXPECT_TRUE(shown("/Flag"));
  EXPECT_TRUE(shown("/Canvas/Custom"));
}

TEST_F(PanelStack, AnOpeningPanelIsRaisedAboveTheOthersButNotAboveWhatStaysOver) {
  game::panelStack& s = open();
  show("/Canvas/B", true);
  frame();
  show("/Canvas/A", true);  // A sits before B among the children: it is raised above B
  frame();
  EXPECT_GT(index("/Canvas/A"), index("/Canvas/B"));
  EXPECT_GT(index("/Canvas/Result"), index("/Canvas/A"));
  EXPECT_EQ(index("/Canvas/Loading"), 4);
  // Two panels opening in one frame stack in the order of the list.
  s.back();
  s.back();
  show("/Canvas/A", true);
  show("/Canvas/B", true);
  frame();
  EXPECT_EQ(s.top(), &at("/Canvas/A"));
  EXPECT_EQ(s.openCount(), 2);
}

TEST_F(PanelStack, PanelsThatAreNotClosableHoldTheBackKey) {
  game::panelStack& s = open();
  show("/Canvas/A", true);
  show("/Canvas/Result", true);
  frame();
  s.back();
  EXPECT_TRUE(shown("/Canvas/Result"));
  EXPECT_TRUE(shown("/Canvas/A"));
  EXPECT_FALSE(shown("/Asked"));
  // Once the result goes, the panel under it is on top again.
  show("/Canvas/Result", false);
  s.back();
  EXPECT_FALSE(shown("/Canvas/A"));
}

TEST_F(PanelStack, ACoveredPanelHidesItsWindowUntilItIsOnTopAgain) {
  game::panelStack& s = open();
  show("/Canvas/A", true);
  frame();
  EXPECT_TRUE(shown("/Canvas/A/Window"));
  show("/Canvas/B", true);
  frame();
  EXPECT_FALSE(shown("/Canvas/A/Window"));
  s.back();
  EXPECT_TRUE(shown("/Canvas/A/Window"));
  // Closed while covered, it opens next time with its window.
  show("/Canvas/B", true);
  frame();
  show("/Canvas/A", false);
  show("/Canvas/B", false);
  frame();
  EXPECT_TRUE(shown("/Canvas/A/Window"));
}

TEST_F(PanelStack, TheBackKeysRunItOnRelease) {
  open();
  auto& input = *world->system<ft::InputSystem>();
  show("/Canvas/A", true);
  frame();
  input.pushKey(ft::KeyCode::Escape, true);
  frame();
  EXPECT_TRUE(shown("/Canvas/A"));  // pressed, not yet released
  input.pushKey(ft::KeyCode::Escape, false);
  frame();
  EXPECT_FALSE(shown("/Canvas/A"));

  // A gamepad's B.
  show("/Canvas/B", true);
  frame();
  auto& controls = *world->system<ft::ControlsSystem>();
  controls.noteGamepadPress("a");
  frame();
  EXPECT_TRUE(shown("/Canvas/B"));
  controls.noteGamepadPress("b");
  frame();
  EXPECT_FALSE(shown("/Canvas/B"));

  // An Escape that a control took for itself (the rebind screen cancelling) goes no further,
  // though the keyboard's Escape also drives "Cancel".
  show("/Canvas/A", true);
  frame();
  input.pushKey(ft::KeyCode::Escape, true);
  frame();
  input.swallowKey(ft::KeyCode::Escape);
  input.pushKey(ft::KeyCode::Escape, false);
  frame();
  EXPECT_TRUE(shown("/Canvas/A"));
}

TEST_F(PanelStack, TheBackKeyIsNotItsOwnWhileAScreenOverItTakesThePresses) {
  open();
  // A full-screen ad on a canvas drawn above: back does not reach the screen under it.
  ft::GameObject& ad = world->createObject("Ad");
  ad.addComponent<ft::Canvas>().sortingOrder = 1000;
  ad.addComponent<ft::RectTransform>();
  ft::GameObject& backdrop = world->createObject("Backdrop");
  backdrop.transform().setParent(&ad.transform());
  auto& r = backdrop.addComponent<ft::RectTransform>();
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  r.sizeDelta = {0, 0};
  backdrop.addComponent<ft::Image>();
  auto& input = *world->system<ft::InputSystem>();
  auto tapBack = [&] {
    input.pushKey(ft::KeyCode::Escape, true);
    frame();
    input.pushKey(ft::KeyCode::Escape, false);
    frame();
  };
  tapBack();
  EXPECT_FALSE(shown("/Asked"));
  ad.setActive(false);
  tapBack();
  EXPECT_TRUE(shown("/Asked"));
}

// A level's own dialogs join the shared canvas's stack: back closes them newest first with the
// canvas's panels, running their own close.
TEST_F(PanelStack, PanelsAddedByALevelCloseWithTheOthers) {
  scene(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}, {"type": "panelStack",
      "panels": [{"panel": "/Canvas/A"}],
      "onBack": [{"target": "/Asked@panelSwitch", "method": "SetActive", "arg": true}]}],
     "children": [{"name": "Offer", "active": false}, {"name": "NoCash", "active": false}, {"name": "A", "active": false}]},
    {"name": "Level", "components": [{"type": "panelStackEntries", "stack": "/Canvas@panelStack",
      "panels": [{"panel": "/Canvas/Offer"},
                 {"panel": "/Canvas/NoCash", "onClose": [{"target": "/Flag@panelSwitch", "method": "SetActive", "arg": true}]}]}]},
    {"name": "Orphan", "components": [{"type": "panelStackEntries", "panels": [{"panel": "/Canvas/Offer"}]}]},
    {"name": "Flag", "active": false, "components": [{"type": "panelSwitch"}]},
    {"name": "Asked", "active": false, "components": [{"type": "panelSwitch"}]}]})");
  frame();
  game::panelStack& s = get<game::panelStack>("/Canvas");
  EXPECT_EQ(s.panels.size(), 3u) << "added once, by the entries that name a stack";
  EXPECT_TRUE(ft::log::capturedContains("/Orphan@panelStackEntries: field 'stack'"));
  show("/Canvas/A", true);
  frame();
  show("/Canvas/Offer", true);
  frame();
  EXPECT_EQ(s.top(), &at("/Canvas/Offer"));
  EXPECT_GT(index("/Canvas/Offer"), index("/Canvas/A")) << "raised like the canvas's own";
  s.back();
  EXPECT_FALSE(shown("/Canvas/Offer"));
  EXPECT_TRUE(shown("/Canvas/A"));
  show("/Canvas/NoCash", true);
  frame();
  s.back();
  EXPECT_TRUE(shown("/Flag")) << "its own close ran";
  show("/Canvas/NoCash", false);
  s.back();
  EXPECT_FALSE(shown("/Canvas/A"));
  EXPECT_FALSE(shown("/Asked"));
}

}  // namespace
}  // namespace fttest
