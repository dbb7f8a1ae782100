// Presses, clicks, colour tints and scene-wired click lists of buttons; scrollbar drags.
#include <string>
#include <vector>

#include "ui_fixture.h"

namespace fttest {

// A click target for scene-wired event lists.
class ClickLog final : public ft::Component {
 public:
  // The scene-wired call and the code listener both append here, so one comparison checks their
  // order as well as their number.
  std::vector<std::string> entries;
  void hit(int n) { entries.push_back("scene " + std::to_string(n)); }
};

// Registers the type and its method by name, which lets scene JSON refer to "ClickLog" and "hit".
FT_COMPONENT(ClickLog) {
  t.method("hit", &ClickLog::hit);
}

namespace {

// One button covers x 100 to 300 and y 100 to 180 in at() coordinates, with a listener that counts
// its clicks. Points such as (150, 120) are on it and (600, 600) is off it.
class Buttons : public UiWorld {
 protected:
  ft::GameObject* ui = nullptr;
  ft::Button* play = nullptr;
  int clicks = 0;
  void SetUp() override {
    UiWorld::SetUp();
    ui = &canvas("Canvas");
    play = &button("Play", *ui, 100, 100, 200, 80);
    play->onClick.addListener([this] { ++clicks; });
  }
  glm::vec4 tint() const { return play->getComponent<ft::Image>()->tint(); }
};

// The pointer id for touch-like presses. Calls that leave the id out act as the mouse, which also
// hovers.
const int kFinger = 0;

TEST_F(Buttons, PressThenReleaseOverItClicksOnce) {
  press(at(150, 120), kFinger);
  frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(play->state(), ft::SelectionState::Pressed);
  EXPECT_EQ(tint(), play->pressedColor);
  EXPECT_EQ(world->system<ft::UISystem>()->pressedBy(kFinger), play);
  move(at(160, 130), kFinger);  // moving on the button keeps the press
  frame();
  release(at(160, 130), kFinger);
  frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(play->state(), ft::SelectionState::Normal);
  EXPECT_EQ(tint(), play->normalColor);
  // A further frame with no input must not repeat the click.
  frame();
  EXPECT_EQ(clicks, 1);

  // A tap shorter than a frame (down and up between two frames) is a click as well.
  press(at(150, 120), kFinger);
  release(at(150, 120), kFinger);
  frame();
  EXPECT_EQ(clicks, 2);
}

TEST_F(Buttons, ReleasingOffTheButtonDoesNotClick) {
  press(at(150, 120), kFinger);
  frame();
  move(at(600, 600), kFinger);
  frame();
  EXPECT_EQ(play->state(), ft::SelectionState::Normal);  // dragged off: no longer shown pressed
  // state() is what the button shows, while held() tells whether the pointer still belongs to it;
  // dragging off changes only the first.
  EXPECT_TRUE(play->held());
  release(at(600, 600), kFinger);
  frame();
  EXPECT_EQ(clicks, 0);

  // Dragging back on before the release clicks after all.
  press(at(150, 120), kFinger);
  move(at(600, 600), kFinger);
  // (290, 170) is just inside the button's far corner at (300, 180). All three events fall between
  // two frames, and the button ends up pressed as if the pointer had never left.
  move(at(290, 170), kFinger);
  frame();
  EXPECT_EQ(play->state(), ft::SelectionState::Pressed);
  release(at(290, 170), kFinger);
  frame();
  EXPECT_EQ(clicks, 1);
}

// Other covers x 500 to 700, so the press begins on Play and ends on Other. Neither may click: one
// lacks the release, the other the press.
TEST_F(Buttons, APressGoesOnlyToTheControlItBeganOn) {
  ft::Button& other = button("Other", *ui, 500, 100, 200, 80);
  int otherClicks = 0;
  other.onClick.addListener([&] { ++otherClicks; });
  press(at(150, 120), kFinger);
  move(at(550, 120), kFinger);
  release(at(550, 120), kFinger);
  frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(otherClicks, 0);
  // A cancelled pointer (focus lost) never clicks.
  press(at(150, 120), kFinger);
  frame();
  // This ends the hold with the pointer still over the button, where an ordinary release would
  // have clicked.
  input->releaseAll();
  frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(play->held());
}

TEST_F(Buttons, NonInteractableButtonsNeitherClickNorPassThePressOn) {
  ft::Button& below = button("Below", *ui, 0, 0, 600, 400);
  // Below was created after Play and would lie on top of it; index 0 puts it underneath, so it can
  // show whether a press leaks through.
  below.transform().setSiblingIndex(0);
  int belowClicks = 0;
  below.onClick.addListener([&] { ++belowClicks; });
  play->setInteractable(false);
  // The disabled colour applies at once, with no frame in between.
  EXPECT_EQ(tint(), play->disabledColor);
  press(at(150, 120), kFinger);
  release(at(150, 120), kFinger);
  frame();
  EXPECT_EQ(clicks, 0);
  // A non-interactable button still blocks the press from what lies under it.
  EXPECT_EQ(belowClicks, 0);
  EXPECT_FALSE(play->click());

  // Made non-interactable while held: the press is dropped.
  play->setInteractable(true);
  press(at(150, 120), kFinger);
  frame();
  play->setInteractable(false);
  // Interactable again before the release, so only the dropped press can explain the missing
  // click.
  play->setInteractable(true);
  release(at(150, 120), kFinger);
  frame();
  EXPECT_EQ(clicks, 0);

  // Inactive buttons take no presses and click() does nothing.
  play->gameObject().setActive(false);
  press(at(150, 120), kFinger);
  release(at(150, 120), kFinger);
  frame();
  EXPECT_FALSE(play->click());
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(belowClicks, 1);  // with the top button gone the press reaches the one below
}

TEST_F(Buttons, TheMouseHighlightsWhatItHovers) {
  move(at(150, 120));
  frame();
  EXPECT_EQ(play->state(), ft::SelectionState::Highlighted);
  EXPECT_EQ(tint(), play->highlightedColor);
  press(at(150, 120));
  frame();
  EXPECT_EQ(play->state(), ft::SelectionState::Pressed);
  release(at(150, 120));
  frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(play->state(), ft::SelectionState::Highlighted);  // still under the mouse
  // The mouse must leave the button before the highlight goes; the release alone did not clear it.
  move(at(700, 500));
  frame();
  EXPECT_EQ(play->state(), ft::SelectionState::Normal);
}

TEST_F(Buttons, SceneWiredCallsRunBeforeCodeListeners) {
  world->loadSceneFromText(R"({"objects": [
    {"name": "Log", "components": [{"type": "ClickLog"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [640, 360]}], "children": [
      {"name": "Play", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [50, 50], "sizeDelta": [100, 40]},
        {"type": "Image", "color": [1, 0, 0, 1]},
        {"type": "Button", "pressedColor": [0.5, 0.5, 0.5, 1],
         "onClick": [{"target": "/Log", "method": "hit", "arg": 2}]}]}]}]})",
                           "buttons.json");
  ft::GameObject* playObject = world->findByPath("/Canvas/Play");
  ASSERT_NE(playObject, nullptr);
  auto* sceneButton = playObject->getComponent<ft::Button>();
  auto* log = world->findByPath("/Log")->getComponent<ClickLog>();
  // "scene 2" must come out ahead of "code", which also shows that the wired "arg" of 2 reaches
  // hit().
  sceneButton->onClick.addListener([log] { log->entries.push_back("code"); });
  // The canvas is scaled 2x: canvas (50..150, 50..90) is pixels (100..300) x (540..620) from the top.
  press({120, 600}, kFinger);
  frame();
  // The tint is kept apart from the image's own colour: the image is red, yet tint() is the plain
  // grey pressedColor.
  EXPECT_EQ(playObject->getComponent<ft::Image>()->tint(), glm::vec4(0.5f, 0.5f, 0.5f, 1));
  release({120, 600}, kFinger);
  frame();
  EXPECT_EQ(log->entries, (std::vector<std::string>{"scene 2", "code"}));
}

// A click target that does not exist fails while the scene loads, not later when someone clicks.
TEST_F(Buttons, BadClickWiringRefusesTheScene) {
  EXPECT_THROW(world->loadSceneFromText(R"({"objects": [{"name": "B", "components": [
                 {"type": "Button", "onClick": [{"target": "/Nobody", "method": "hit"}]}]}]})",
                                        "bad.json"),
               ft::LoadError);
}

// The track is 400 wide from x = 100 and the handle takes a quarter of it, 100. That leaves 300 of
// travel, the divisor in the drag sums below.
class Scrollbars : public UiWorld {
 protected:
  ft::Scrollbar* bar = nullptr;
  ft::RectTransform* handle = nullptr;
  int changes = 0;
  void SetUp() override {
    UiWorld::SetUp();
    ft::GameObject& ui = canvas("Canvas");
    ft::Image& track = box("Bar", ui, 100, 100, 400, 40);
    bar = &track.gameObject().addComponent<ft::Scrollbar>();
    ft::GameObject& h = world->createObject("Handle", &track.transform());
    handle = &h.addComponent<ft::RectTransform>();
    handle->stretch();
    h.addComponent<ft::Image>();
    bar->handleRect = handle;
    bar->setSize(0.25f);
    // Added after setSize, so the count covers only what a test itself does.
    bar->onValueChanged.addListener([this] { ++changes; });
  }
};

TEST_F(Scrollbars, DraggingTheHandleMovesTheValue) {
  EXPECT_EQ(handle->rect(), (ft::Rect{100, 100, 100, 40}));
  press(at(150, 120), kFinger);  // the handle's centre
  frame();
  EXPECT_EQ(bar->value(), 0.0f);
  move(at(300, 130), kFinger);  // handle centre to 300: (300 - 100 - 50) / 300
  frame();
  EXPECT_FLOAT_EQ(bar->value(), 0.5f);
  // The left edge is 100 + 0.5 * 300 = 250.
  EXPECT_EQ(handle->rect(), (ft::Rect{250, 100, 100, 40}));
  move(at(2000, 130), kFinger);
  frame();
  // (2000 - 100 - 50) / 300 is about 6.2, clamped to 1.
  EXPECT_FLOAT_EQ(bar->value(), 1.0f);
  release(at(2000, 130), kFinger);
  frame();
  // One change for each of the two moves; pressing the handle at its centre and releasing it add
  // none.
  EXPECT_EQ(changes, 2);

  // On the track away from the handle, the handle's centre jumps under the pointer.
  press(at(225, 120), kFinger);  // centre 225: (225 - 100 - 50) / 300
  frame();
  EXPECT_FLOAT_EQ(bar->value(), 0.25f);
  release(at(225, 120), kFinger);
  frame();
}

TEST_F(Scrollbars, DirectionsAndQuietChanges) {
  bar->direction = ft::ScrollbarDirection::TopToBottom;
  // The value is already 0, yet the call must still place the handle for the new direction.
  bar->setValueWithoutNotify(0.0f);
  // Anchors count upwards from the bottom, so a quarter-size handle at the top spans 0.75 to 1.
  EXPECT_EQ(handle->anchorMin, glm::vec2(0, 0.75f));  // value 0 is at the top
  EXPECT_EQ(handle->anchorMax, glm::vec2(1, 1));
  bar->direction = ft::ScrollbarDirection::RightToLeft;
  bar->setValueWithoutNotify(1.0f);
  // From right to left, value 1 is the left end, so the handle spans 0 to 0.25 across.
  EXPECT_EQ(handle->anchorMin, glm::vec2(0, 0));
  EXPECT_EQ(handle->anchorMax, glm::vec2(0.25f, 1));
  EXPECT_EQ(changes, 0);
  // 7 clamps to 1, the value the bar already holds.
  bar->setValue(7.0f);  // clamped; unchanged value: no event
  EXPECT_EQ(changes, 0);
  bar->setValue(0.5f);
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace fttest
