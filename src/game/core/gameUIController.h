// The gameplay HUD: the timer display, the objective panel with its typewriter, the control scheme
// choice, the pause menu, the numbered result panels, the per-vehicle control sets, the starting
// cutscene overlay and the buttons that leave the level.
#pragma once

#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace game {

// The open-world mission result of panel 10.
struct openWorldUI {
  ft::Ref<ft::GameObject> missionComplete;
  void func1() {}
};

// Buttons that only some games of the pack use.
struct thisGameButtons {
  ft::Ref<ft::GameObject> pickUpButton;
};

class gameUIController : public ft::Component {
 public:
  static ft::Ref<gameUIController> instance;
  // The vehicle kit's steering-wheel input switch (on: steer with the wheel, off: left/right
  // buttons). The driving kit reads it when it takes input.
  static bool steeringWheelInput;

  ft::Ref<ft::Text> timeText;
  std::vector<ft::Ref<ft::GameObject>> GP_things;
  std::vector<ft::Ref<ft::GameObject>> PauseMenu_things;
  ft::Ref<ft::GameObject> panels;
  int orderPause = 0;
  int orderPass = 1;
  int orderFail = 2;
  ft::Ref<ft::Image> healthBar;
  ft::Ref<ft::GameObject> objectivePanel;
  ft::Ref<ft::GameObject> loadinScreen;
  ft::Ref<ft::Text> objectiveText;
  ft::Ref<ft::Text> levelFailedMessage;
  ft::Ref<ft::GameObject> Steering;
  ft::Ref<ft::GameObject> LeftRightButton;
  bool typing = true;
  float speedTyping = 1.0f;
  ft::Ref<ft::GameObject> panelTYP;
  ft::Ref<ft::GameObject> buttonTYP;
  bool startFromObjective = false;
  ft::Ref<ft::GameObject> fireButton;
  ft::Ref<ft::GameObject> autoFireButton;
  const ft::Sprite* autoFire1 = nullptr;
  const ft::Sprite* autoFire2 = nullptr;
  ft::Ref<ft::GameObject> loadingImg;
  std::string arrayC;
  ft::Ref<ft::Text> TextColl1, TextColl2, TextColl3;
  ft::Ref<ft::GameObject> textGo3;
  int total_vc_seconds = 0;
  ft::Ref<ft::Text> countdown_text;
  bool watchVideoBool = false;
  ft::Ref<ft::GameObject> TextFailMessage;
  ft::Ref<ft::GameObject> RewardText;
  ft::Ref<ft::GameObject> actionButton;
  openWorldUI openWorld_UI;
  thisGameButtons thisGameControls;
  std::vector<ft::Ref<ft::GameObject>> controls_UI;  // 0 on foot, 1 car, 2 tractor and motorbike
  ft::Ref<ft::GameObject> sCutscene1;
  ft::EventList beforeCutsceneOverwrite;
  ft::EventList afterCutsceneOverwrite;

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  // ---- called from code
  void setObjectiveText(std::string obj);
  void hideShowPanels(int num);
  void hideControls();
  void showControls();
  void healthFail();
  void drownFail();
  void Fail_text(std::string msg);
  void controls_UI_active(int index, bool bo);
  void SteeringOn();
  void LeftRightButtons();
  void startingCutsceneClose();

  // ---- buttons and scene events
  void OK_gameplayStart();
  void showObjectiveQues();
  // The back key on the objective panel: its confirm, once the confirm is shown.
  void objectiveBack();
  void pauseButton();
  void resumeButton();
  void restartButton();
  void mainMenuButton();
  void nextLevelButton();
  void STeeringoN();
  void BUttonsoN();
  void win();
  void timeFail();
  void Fail_score();
  void Fail_watchVideo_panel();
  // Takes the watch-video offer: asks the ad manager for a rewarded video.
  void watchVideoOffer();
  // The ad manager's answer: true when the reward was earned (play resumes).
  void OnRewardedComplete(bool earned);
  void setRewardText(std::string msg);
  void setTextFailMessage(std::string msg);
  void autoFireF2(bool bVal);
  void showActionButton();
  void actionHideShow(bool b);
  void thisGameSetThisButton(ft::GameObject* go, bool bo);
  void startingCutsceneOn();
  void openWorld_missionComplete();
  void openWorld_missionFailed();
  void loadingFunction(bool b_enable);
  void changeScene(int number);
  void hideShowThingsGP(bool b);
  void hideShowThingsPauseMenu(bool b);
  void skipButton() {}
  void autoFireFunction() {}
  void AutonButton() {}
  void targetButton() {}

  // The text the typewriter shows after `count` characters (whole UTF-8 characters).
  static std::string typedPrefix(const std::string& text, std::size_t count);
  // The number of characters the typewriter writes for `text`.
  static std::size_t typedLength(const std::string& text);

 private:
  ft::Sequence objectiveSequence();
  ft::Sequence typewriter(std::string obj);
  ft::Sequence watchVideoCountdown();
  ft::Sequence toMainMenu();
  void tintChoice(bool steeringActive);
  void applyStoredScheme();
  void setDialogueBar(bool shown);
  ft::SequenceHandle typing_;
  ft::SequenceHandle countdown_;
};

}  // namespace game
