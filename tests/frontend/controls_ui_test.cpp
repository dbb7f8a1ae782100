// The controls a player sets: the first-run chooser, the touch presets and the switch that hides the
// on-screen controls for a keyboard or a gamepad, the rebind screen, and the help after three fails.
#include <filesystem>

#include <gtest/gtest.h>

#include "frontend_fixture.h"
#include "game/core/playerPrefz.h"
#include "game/frontend/controlsChooser.h"
#include "game/frontend/levelHelp.h"
#include "game/frontend/remapPanel.h"
#include "game/frontend/touchControls.h"
#include "game/player/bridgeUtils.h"
#include "game/player/directionArrowMod.h"
#include "game/utils/ScaleEffectCustom.h"
#include "platform/input.h"
#include "platform/settings.h"

namespace fttest {
namespace {

namespace fs = std::filesystem;
using ft::KeyCode;

// Gives the tests a fixed screen, a settings file of their own and input helpers that let frames
// pass between press and release. Settings and services that a scene reads at loading must be put
// in place before scene() is called.
class ControlsUi : public FrontendWorld {
 protected:
  fs::path settingsFile;
  void SetUp() override {
    FrontendWorld::SetUp();
    // The expected positions depend on this size; the middle of the screen is at x = 640, y = 360.
    ft::Screen::set(*world, 1280, 720);
    settingsFile = packDir / "config" / "settings.json";
  }
  // The player's settings file, as the window build has one.
  ft::SettingsFile& useSettingsFile() {
    // The world shares ownership, so the returned reference stays valid after the local pointer is
    // gone. Call this before scene(), because the chooser decides at the start whether to open by
    // whether such a file is there.
    auto f = std::make_shared<ft::SettingsFile>(settingsFile);
    f->load();
    world->provide<ft::SettingsFile>(f);
    return *f;
  }
  // Reads the file again through a separate object, so the tests see what was really written and
  // not the values held in memory. An error text from load() fails the test.
  ft::PlayerSettings reread() {
    ft::SettingsFile f(settingsFile);
    EXPECT_EQ(f.load(), "");
    return f.values();
  }
  ft::ControlsSystem& controls() { return *world->system<ft::ControlsSystem>(); }
  // Gives screen coordinates, the same kind that tapAt() and pushPointer() take.
  glm::vec2 centre(std::string_view path) { return get<ft::RectTransform>(path).screenRect().center(); }
  // Press and release get a frame each, so the controls see the pointer held down for one frame
  // before it is lifted.
  void tapAt(glm::vec2 p) {
    auto& in = *world->system<ft::InputSystem>();
    in.pushPointer(0, ft::PointerPhase::Down, p);
    frame();
    in.pushPointer(0, ft::PointerPhase::Up, p);
    frame();
  }
  // Steps a frame after each change, as tapAt() does, so a component that looks for a press once a
  // frame cannot miss it.
  void tapKey(KeyCode k) {
    auto& in = *world->system<ft::InputSystem>();
    in.pushKey(k, true);
    frame();
    in.pushKey(k, false);
    frame();
  }
};

// ---- touch presets and the device switch ---------------------------------------------------------

constexpr const char* kControls =
    R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
  "children": [{"name": "Controls", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "touchControls"}],
    "children": [{"name": "Car", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
      "children": [
        {"name": "SteerLeft", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [110, 110], "sizeDelta": [130, 130]},
          {"type": "Image", "color": [1, 1, 1, 0.4]}, {"type": "ControlAxisButton", "axis": "Horizontal", "value": -1}],
         "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "<", "raycastTarget": false}]}]},
        {"name": "SteerRight", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [270, 110], "sizeDelta": [130, 130]},
          {"type": "Image"}, {"type": "ControlAxisButton", "axis": "Horizontal", "value": 1}]},
        {"name": "Gas", "components": [{"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-110, 120], "sizeDelta": [130, 170]},
          {"type": "Image"}, {"type": "ControlButton", "button": "Gas"}]},
        {"name": "Brake", "components": [{"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-270, 100], "sizeDelta": [130, 130]},
          {"type": "Image"}, {"type": "ControlButton", "button": "Brake"}, {"type": "ScaleEffectCustom"}]},
        {"name": "Stick", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [200, -200], "sizeDelta": [200, 200]},
          {"type": "Image"}, {"type": "Joystick", "radius": 80}]}]}]}]}]})";

// Loads the same layout under three presets, checks the result, then returns to the default preset
// in the same scene. The second half matters as much as the first, since it shows that presets do
// not build on one another.
TEST_F(ControlsUi, SizeAndHandPresetsLayTheControlsOutMirroredInOrder) {
  struct Case {
    const char* size;
    bool left;
    float scale;
    // Offsets are those of the scene times the scale: small gives 110 * 0.8 = 88 and 270 * 0.8 =
    // 216. Mirroring also swaps the two offsets of a pair. SteerLeft moves to the right edge with
    // -270 * 1.25 = -337.5 and SteerRight gets -110 * 1.25 = -137.5, so left remains left of
    // right.
    float steerLeftX, steerRightX, gasX, brakeX;  // anchored x
    float anchorSteer, anchorPedals;              // the anchors' x
  } cases[] = {
      {"medium", false, 1.0f, 110, 270, -110, -270, 0, 1},
      {"small", false, 0.8f, 88, 216, -88, -216, 0, 1},
      // Mirrored, steering goes right and the pedals left; left stays left of right, brake of gas.
      {"large", true, 1.25f, -337.5f, -137.5f, 337.5f, 137.5f, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size + std::string(c.left ? " left" : " right"));
    // Set before the scene is loaded, so the layout is already adjusted when the checks run, with
    // no call to apply() by the test.
    ft::Settings::get().touchSize = c.size;
    ft::Settings::get().leftHanded = c.left;
    scene(kControls, 3);
    frame();
    auto x = [&](const char* n) {
      return get<ft::RectTransform>(std::string("/Canvas/Controls/Car/") + n).anchoredPosition.x;
    };
    EXPECT_FLOAT_EQ(x("SteerLeft"), c.steerLeftX);
    EXPECT_FLOAT_EQ(x("SteerRight"), c.steerRightX);
    EXPECT_FLOAT_EQ(x("Gas"), c.gasX);
    EXPECT_FLOAT_EQ(x("Brake"), c.brakeX);
    EXPECT_FLOAT_EQ(get<ft::RectTransform>("/Canvas/Controls/Car/SteerLeft").anchorMin.x, c.anchorSteer);
    EXPECT_FLOAT_EQ(get<ft::RectTransform>("/Canvas/Controls/Car/Gas").anchorMax.x, c.anchorPedals);
    EXPECT_FLOAT_EQ(at("/Canvas/Controls/Car/Gas").transform().localScale().x, c.scale);
    // The radius in the scene is 80 and must follow the size, giving 64, 80 and 100 for the three
    // cases; otherwise the stick's travel would no longer fit its picture.
    EXPECT_FLOAT_EQ(get<ft::Joystick>("/Canvas/Controls/Car/Stick").radius, 80 * c.scale);
    // Compares places on the screen and not offsets, because offsets from different anchors cannot
    // be compared directly.
    EXPECT_LT(centre("/Canvas/Controls/Car/SteerLeft").x, centre("/Canvas/Controls/Car/SteerRight").x);
    EXPECT_LT(centre("/Canvas/Controls/Car/Brake").x, centre("/Canvas/Controls/Car/Gas").x);
    // Beyond 640 is the right half of the screen, where steering belongs in the left-handed layout
    // and not in the others.
    EXPECT_EQ(centre("/Canvas/Controls/Car/SteerLeft").x > 640, c.left);
    // Back to the prefab's layout, from whatever was applied before.
    ft::Settings::get().touchSize = "medium";
    ft::Settings::get().leftHanded = false;
    // apply() must work from the layout the scene came with, not from the current one. Starting
    // from the small preset's 88 at scale 1 would leave 88, not the 110 expected below.
    get<game::touchControls>("/Canvas/Controls").apply();
    EXPECT_FLOAT_EQ(x("SteerLeft"), 110);
    EXPECT_FLOAT_EQ(get<ft::RectTransform>("/Canvas/Controls/Car/SteerLeft").anchorMin.x, 0);
    // A pulsing control pulses around the size it was given last.
    for (int f = 0; f < 30; ++f) frame();
    // OrigVec is the scale the pulse is built on. In the large case it has to come down from 1.25
    // to 1, or the control would keep swelling past the limit of 1.1 checked next. The small
    // addition there allows for float rounding.
    EXPECT_FLOAT_EQ(get<game::ScaleEffectCustom>("/Canvas/Controls/Car/Brake").OrigVec.x, 1.0f);
    EXPECT_LE(at("/Canvas/Controls/Car/Brake").transform().localScale().x, 1.1f + 1e-4f);
  }
}

// Follows one layer through a key press, a touch, a pad press and another touch. Hiding is done
// through the alpha of pictures and texts while the objects stay active, so a hidden control can
// still receive the touch that brings the layer back.
TEST_F(ControlsUi, OnScreenControlsHideForKeysAndPadsAndComeBackAtTheFirstTouch) {
  scene(kControls, 3);
  frame();
  auto& layer = get<game::touchControls>("/Canvas/Controls");
  auto& steer = get<ft::Image>("/Canvas/Controls/Car/SteerLeft");
  auto& label = get<ft::Text>("/Canvas/Controls/Car/SteerLeft/Label");
  EXPECT_TRUE(layer.shown);

  tapKey(KeyCode::W);
  EXPECT_FALSE(layer.shown);
  EXPECT_EQ(steer.color.w, 0.0f);
  EXPECT_EQ(label.color.w, 0.0f);
  tapKey(KeyCode::Escape);  // the back key (also a phone's) does not count as a keyboard player
  EXPECT_FALSE(layer.shown);

  // The touch that brings them back presses the control under it too.
  auto& in = *world->system<ft::InputSystem>();
  in.pushPointer(0, ft::PointerPhase::Down, centre("/Canvas/Controls/Car/SteerLeft"));
  frame();
  EXPECT_TRUE(layer.shown);
  // The alpha returns to the value of the scene, 0.4 for this picture and 1 for the label, so the
  // layer has to remember each one and cannot simply set 1.
  EXPECT_FLOAT_EQ(steer.color.w, 0.4f);
  EXPECT_FLOAT_EQ(label.color.w, 1.0f);
  // The finger is still down, and after one more frame the axis carries the -1 that the scene
  // gives SteerLeft.
  frame();
  EXPECT_EQ(controls().axis("Horizontal"), -1.0f);
  in.pushPointer(0, ft::PointerPhase::Up, centre("/Canvas/Controls/Car/SteerLeft"));
  frame();

  // Reports a pad button by name directly to the controls, so no gamepad is needed.
  controls().noteGamepadPress("a");
  frame();
  EXPECT_FALSE(layer.shown);
  // The middle of the screen, away from the controls at its edges: a touch anywhere brings the
  // layer back, not just one on a control.
  tapAt({640, 360});
  EXPECT_TRUE(layer.shown);
  // The HUD's own switching of the control sets is left alone.
  EXPECT_TRUE(at("/Canvas/Controls/Car").activeSelf());
}

TEST_F(ControlsUi, APlayerWhoChoseKeysOrAPadStartsWithoutOnScreenControls) {
  for (const char* scheme : {"keyboard", "gamepad", "buttons"}) {
    SCOPED_TRACE(scheme);
    // The scheme is in place before loading and no key or pad is pressed, so the starting state
    // comes from the stored choice alone.
    ft::Settings::get().scheme = scheme;
    scene(kControls, 3);
    frame();
    EXPECT_EQ(get<game::touchControls>("/Canvas/Controls").shown, std::string(scheme) == "buttons");
  }
}

// ---- the first-run chooser ---------------------------------------------------------------------------

constexpr const char* kChooser =
    R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
  "children": [{"name": "Chooser", "components": [{"type": "RectTransform"}, {"type": "controlsChooser", "panel": "/Canvas/Chooser/Panel",
      "labels": ["/Canvas/Chooser/Panel/B@Text", "/Canvas/Chooser/Panel/W@Text", "/Canvas/Chooser/Panel/K@Text", "/Canvas/Chooser/Panel/G@Text"]}],
    "children": [{"name": "Panel", "active": false, "components": [{"type": "RectTransform"}], "children": [
      {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Buttons"}]},
      {"name": "W", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Wheel"}]},
      {"name": "K", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Keyboard"}]},
      {"name": "G", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Gamepad"}]}]}]}]}]})";

// Starts with no scheme stored. The panel is inactive in the scene text, so finding it active
// after a frame means that the chooser opened it.
TEST_F(ControlsUi, TheChooserOpensOnTheFirstRunAndStoresTheChoice) {
  useSettingsFile();
  scene(kChooser);
  frame();
  EXPECT_TRUE(at("/Canvas/Chooser/Panel").activeSelf());
  auto& chooser = get<game::controlsChooser>("/Canvas/Chooser");
  chooser.choose("wheel");
  EXPECT_FALSE(at("/Canvas/Chooser/Panel").activeSelf());
  // The steering choice is also kept in playerPrefz, with 0 for the wheel and 1 for the buttons,
  // so choose() has two places to keep in step.
  EXPECT_EQ(game::playerPrefz::getstrbutton(), 0);
  EXPECT_EQ(reread().scheme, "wheel");
  chooser.open();
  // Opening again puts a mark and a space before the label of the stored scheme and leaves the
  // others with their own text.
  EXPECT_EQ(get<ft::Text>("/Canvas/Chooser/Panel/W").text(), "\xE2\x80\xA2 Wheel");
  EXPECT_EQ(get<ft::Text>("/Canvas/Chooser/Panel/B").text(), "Buttons");
  chooser.choose("buttons");
  EXPECT_EQ(game::playerPrefz::getstrbutton(), 1);
  chooser.choose("gamepad");  // the touch scheme stays as it was for the pad and keyboard
  EXPECT_EQ(game::playerPrefz::getstrbutton(), 1);
  EXPECT_EQ(reread().scheme, "gamepad");
  // An unknown name changes nothing: the file still says "gamepad" and the log names the rejected
  // word.
  chooser.choose("mouse");
  EXPECT_EQ(reread().scheme, "gamepad");
  EXPECT_TRUE(ft::log::capturedContains("no control scheme 'mouse'"));

  // Chosen once, the menu does not ask again.
  scene(kChooser);
  frame();
  EXPECT_FALSE(at("/Canvas/Chooser/Panel").activeSelf());
}

TEST_F(ControlsUi, WithoutASettingsFileOfThePlayersTheChooserStaysClosed) {
  // The same scene as in the test before, but useSettingsFile() was not called. Opening here would
  // put a panel in front of runs that have no player to close it.
  scene(kChooser);  // memory-only settings: headless runs and scripts
  frame();
  EXPECT_FALSE(at("/Canvas/Chooser/Panel").activeSelf());
}

// ---- the rebind screen ---------------------------------------------------------------------------

constexpr const char* kRemap =
    R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
  "children": [{"name": "Remap", "components": [{"type": "RectTransform"}, {"type": "remapPanel",
      "actions": ["Jump", "Handbrake", "Horizontal-"],
      "keyTexts": ["/Canvas/Remap/K0@Text", "/Canvas/Remap/K1@Text", "/Canvas/Remap/K2@Text"],
      "padTexts": ["/Canvas/Remap/P0@Text", "/Canvas/Remap/P1@Text", "/Canvas/Remap/P2@Text"],
      "status": "/Canvas/Remap/Status@Text", "sizeTexts": ["/Canvas/Remap/S@Text", "/Canvas/Remap/M@Text", "/Canvas/Remap/L@Text"],
      "textScaleText": "/Canvas/Remap/Scale@Text"}],
    "children": [
      {"name": "K0", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
      {"name": "K1", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
      {"name": "K2", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
      {"name": "P0", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
      {"name": "P1", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
      {"name": "P2", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
      {"name": "S", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Small"}]},
      {"name": "M", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Medium"}]},
      {"name": "L", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Large"}]},
      {"name": "Scale", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
      {"name": "Status", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]}]})";

// Walks one panel through key, axis and pad changes, each building on the last, so the order of
// the blocks matters. Row numbers follow the actions list of the scene: 0 is Jump, 1 is Handbrake
// and 2 is the negative side of Horizontal.
TEST_F(ControlsUi, RebindingTakesTheNextKeyShowsConflictsAndIsStored) {
  useSettingsFile();
  scene(kRemap);
  frame();
  auto& panel = get<game::remapPanel>("/Canvas/Remap");
  auto text = [&](const char* n) { return get<ft::Text>(std::string("/Canvas/Remap/") + n).text(); };
  // With nothing changed yet the rows show the default bindings. The axis row has a fixed text in
  // the pad column, because it takes no pad button.
  EXPECT_EQ(text("K0"), "Space");
  EXPECT_EQ(text("P0"), "a");
  EXPECT_EQ(text("P2"), "stick / d-pad");
  EXPECT_EQ(text("M"), "\xE2\x80\xA2 Medium");

  panel.listenKey(0);
  frame();  // the frame of the click itself
  tapKey(KeyCode::J);
  // No row is waiting once a key has been taken; -1 stands for none, so the next key plays its
  // normal part again.
  EXPECT_EQ(panel.listening, -1);
  EXPECT_EQ(text("K0"), "J");
  // The new key replaces the old list and does not join it, so Space no longer jumps. The next
  // line checks that the same list has reached the file.
  EXPECT_EQ(controls().inputMap().buttons.at("Jump"), std::vector<KeyCode>{KeyCode::J});
  EXPECT_EQ(reread().keys.buttons.at("Jump"), std::vector<KeyCode>{KeyCode::J});

  // The same key for a second action: kept on both, and both rows and the status say so.
  panel.listenKey(1);
  frame();
  tapKey(KeyCode::J);
  EXPECT_EQ(text("K0"), "! J (also Handbrake)");
  EXPECT_EQ(text("K1"), "! J (also Jump)");
  EXPECT_NE(text("Status").find("also used by Jump"), std::string::npos) << text("Status");

  // Escape cancels and keeps the binding; an axis side keeps the other side's keys.
  panel.listenKey(1);
  frame();
  tapKey(KeyCode::Escape);
  EXPECT_EQ(panel.listening, -1);
  // Still J from the step before: cancelling neither clears the row nor binds Escape.
  EXPECT_EQ(controls().inputMap().buttons.at("Handbrake"), std::vector<KeyCode>{KeyCode::J});
  panel.listenKey(2);
  frame();
  tapKey(KeyCode::Z);
  // Z replaces the keys of the negative side. The file must hold the positive side too, with D and
  // the right arrow, or steering right would be lost at the next start.
  EXPECT_EQ(controls().inputMap().axes.at("Horizontal").negative, std::vector<KeyCode>{KeyCode::Z});
  EXPECT_EQ(reread().keys.axes.at("Horizontal").positive,
            (std::vector<KeyCode>{KeyCode::D, KeyCode::RightArrow}));

  // A pad button; an axis row takes none.
  panel.listenGamepad(0);
  frame();
  // As with keys, a frame has to pass after the press before the panel has taken it.
  controls().noteGamepadPress("y");
  frame();
  EXPECT_EQ(text("P0"), "y");
  // Pad bindings are stored the other way round from keys: the button is the key of the map and
  // the actions are its value. Giving y to Jump therefore takes it from its former action, which
  // the status line reports as left without a button.
  EXPECT_EQ(reread().pad.at("y"), std::vector<std::string>{"Jump"});
  EXPECT_NE(text("Status").find("fly now has no pad button"), std::string::npos) << text("Status");
  // The refusal comes at once, with no frame needed: listening never leaves -1 for this row.
  panel.listenGamepad(2);
  EXPECT_EQ(panel.listening, -1);

  panel.resetBindings();
  EXPECT_EQ(text("K0"), "Space");
  EXPECT_EQ(text("P0"), "a");
  // A reset leaves the maps in the file empty instead of writing the defaults out, while the rows
  // above show the defaults again.
  EXPECT_TRUE(reread().keys.buttons.empty());
  EXPECT_TRUE(reread().pad.empty());
}

// Uses the settings part of the same panel. Each change has to show in the labels and also be
// found in the file read back at the end.
TEST_F(ControlsUi, PresetsAndTextSizeAreStoredAndMarked) {
  useSettingsFile();
  scene(kRemap);
  frame();
  auto& panel = get<game::remapPanel>("/Canvas/Remap");
  panel.setTouchSize("large");
  panel.setHand("left");
  EXPECT_EQ(get<ft::Text>("/Canvas/Remap/L").text(), "\xE2\x80\xA2 Large");
  EXPECT_EQ(get<ft::Text>("/Canvas/Remap/M").text(), "Medium");
  for (int i = 0; i < 6; ++i) panel.textBigger();
  EXPECT_EQ(get<ft::Text>("/Canvas/Remap/Scale").text(), "200%");  // held at the largest
  // Goes down from the 200% reached above and ends at 75%, which the file holds as the factor
  // 0.75.
  for (int i = 0; i < 8; ++i) panel.textSmaller();
  EXPECT_EQ(get<ft::Text>("/Canvas/Remap/Scale").text(), "75%");
  // Not a known size, so "large" from before must still be in the file.
  panel.setTouchSize("huge");
  ft::PlayerSettings s = reread();
  EXPECT_EQ(s.touchSize, "large");
  EXPECT_TRUE(s.leftHanded);
  EXPECT_FLOAT_EQ(s.textScale, 0.75f);
}

// ---- help after three fails ---------------------------------------------------------------------------

TEST_F(ControlsUi, ThreeFailsOfOneLevelBringTheTipAndTheArrowUntilItIsPassed) {
  using game::levelHelp;
  // The counts are reached through static calls and belong to no scene, so fails from an earlier
  // test could remain. The call at the end clears this test's own.
  levelHelp::reset();
  const std::string goal = "Plough the field";
  // Each round checks before it adds a fail, so the help is shown to be absent after none, one and
  // two fails. The third fail is added last and makes it due.
  for (int fail = 1; fail <= 3; ++fail) {
    EXPECT_FALSE(levelHelp::due(1, 4)) << fail;
    EXPECT_EQ(levelHelp::objective(goal, 1, 4), goal);
    levelHelp::failed(1, 4);
  }
  EXPECT_TRUE(levelHelp::due(1, 4));
  // The tip goes on a line of its own below the goal, which itself stays unchanged.
  EXPECT_EQ(levelHelp::objective(goal, 1, 4), goal + "\n" + levelHelp::kTip);
  EXPECT_FALSE(levelHelp::due(1, 5));  // another level, another mode: their own counts
  EXPECT_FALSE(levelHelp::due(2, 4));

  // showTheWay() is given a mode and a level but no arrow; the scene links one through the
  // directionScr field of bridgeUtils. The head starts inactive, so seeing it active later is the
  // work of that call.
  scene(
      R"({"objects": [{"name": "Hub", "components": [{"type": "bridgeUtils", "directionScr": "/Arrow@directionArrowMod"}]},
    {"name": "Arrow", "components": [{"type": "directionArrowMod", "target": "/Goal", "toLock": "/Arrow/Head"}],
     "children": [{"name": "Head", "active": false}]},
    {"name": "Goal", "position": [10, 0, 0]}]})");
  frame();
  auto& arrow = get<game::directionArrowMod>("/Arrow");
  levelHelp::showTheWay(1, 5);  // not due: nothing shown
  EXPECT_FALSE(arrow.act);
  levelHelp::showTheWay(1, 4);
  EXPECT_TRUE(arrow.act);
  EXPECT_TRUE(at("/Arrow/Head").activeSelf());

  // Passing the level drops its count, so the help is no longer due and three new fails would be
  // needed.
  levelHelp::passed(1, 4);
  EXPECT_FALSE(levelHelp::due(1, 4));
  levelHelp::reset();
}

}  // namespace
}  // namespace fttest
