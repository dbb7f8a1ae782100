/*
 * Drives the HUD: which panel is up, whether the controls show, what the objective reads, and how
 * the buttons pause, resume or leave the level. On waking it either opens the objective, which
 * OK_gameplayStart() later closes, or brings up the controls at once. Pause and result panels go
 * through hideShowPanels(), which picks one child of `panels` by index. It works hand in hand with
 * gameController, which calls it to show results and is called back when the watch-video offer is
 * taken or lapses.
 */
#include "game/core/gameUIController.h"

#include "game/ads/ZEPAdsManager.h"
#include "game/core/gameController.h"
#include "game/core/playerPrefz.h"
#include "game/core/statics_.h"
#include "game/core/timeController.h"
#include "game/frontend/partnerCalls.h"
#include "game/player/bridgeUtils.h"
#include "game/presentation/cutscene_camOnly.h"
#include "game/presentation/moduleAfterEffects.h"
#include "game/services/ZEPAnalyticsManager.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/vehicles.h"
#include "platform/world.h"

namespace game {

ft::Ref<gameUIController> gameUIController::instance;
bool gameUIController::steeringWheelInput = false;

namespace {
constexpr glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// An empty reference is skipped, so a scene may leave out HUD objects that are switched through
// here.
void show(const ft::Ref<ft::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}

void tint(const ft::Ref<ft::GameObject>& o, glm::vec4 c) {
  if (!o) return;
  if (auto* g = o->getComponent<ft::Graphic>()) g->color = c;
}

// The chosen option carries a mark of its own (its child "Chosen"), not only a tint.
void markChosen(const ft::Ref<ft::GameObject>& o, bool chosen) {
  if (!o) return;
  if (auto* mark = o->transform().find("Chosen")) mark->gameObject().setActive(chosen);
}

// The level number the HUD's events carry: the stored current level of level mode.
std::string levelTag() {
  return std::to_string(playerPrefz::getCurrentLevel(1));
}
}  // namespace

// ---- scene entry -------------------------------------------------------------------------------

void gameUIController::awake() {
  // A second HUD leaves before changing the time scale or a panel. Its removal does not unhook the
  // first one, because onDestroy() clears the pointer only for the registered HUD.
  if (instance && instance.get() != this) {
    ft::log::error("gameUIController: a second HUD on {} removes itself", gameObject().path());
    ft::destroy(gameObject());
    return;
  }
  instance = this;
  ft::Time::setTimeScale(1.0f);
  show(loadingImg, true);
  // The objective opens the level in mode 1 with the switch on; otherwise the player gets the
  // controls straight away.
  if (startFromObjective && statics_::MODE == 1) {
    startSequence(objectiveSequence());
  } else {
    show(loadingImg, false);
    ft::Time::setTimeScale(1.0f);
    show(objectivePanel, false);
    showControls();
  }
}

void gameUIController::onDestroy() {
  if (instance.get() == this) instance.reset();
}

ft::Sequence gameUIController::objectiveSequence() {
  hideControls();
  co_await ft::wait(0.01);
  show(loadingImg, false);
  // The objective is held back in one case: level 100 with its starting cutscene not yet closed.
  // startingCutsceneClose() then shows the panel itself and sets startCutscene1, so a later start
  // of level 100 opens with the objective like the others.
  if (!(!statics_::startCutscene1 && playerPrefz::getCurrentLevel(1) == 100)) {
    show(objectivePanel, true);
    hideControls();
  }
}

void gameUIController::start() {
  // 0 is the steering wheel and 1 the left and right buttons; another stored value leaves the
  // scheme and its tints as they are.
  const int scheme = playerPrefz::getstrbutton();
  if (scheme == 0)
    SteeringOn();
  else if (scheme == 1)
    LeftRightButtons();
}

void gameUIController::update() {
  if (!timeText) return;
  std::string shown = gameController::minutesSeconds(timeController::timeI);
  // The text is set only when the string differs, so frames within the same second leave it alone.
  if (timeText->text() != shown) timeText->setText(std::move(shown));
}

// ---- objective ---------------------------------------------------------------------------------

std::size_t gameUIController::typedLength(const std::string& text) {
  // Counts UTF-8 characters, not bytes. Continuation bytes have the form 10xxxxxx, which the mask
  // 0xC0 reduces to 0x80, so just the first byte of each character counts: "añ" has 3 bytes and
  // gives 2.
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Stops at the first byte of the character after the wanted ones, so a multi-byte character is not
// cut in half. For "añb" and count 2 the loop breaks at index 3, where b starts, and the first 3
// bytes, "añ", are returned. A count at or past the length returns the whole text.
std::string gameUIController::typedPrefix(const std::string& text, std::size_t count) {
  std::size_t seen = 0, i = 0;
  for (; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == count) break;
      ++seen;
    }
  }
  return text.substr(0, i);
}

void gameUIController::setObjectiveText(std::string obj) {
  if (!typing) {
    if (objectiveText) objectiveText->setText(obj);
    return;
  }
  // Two typewriters would write to the same text in turn, so the running one is stopped before its
  // successor starts.
  stopSequence(typing_);
  typing_ = startSequence(typewriter(std::move(obj)));
}

// The text is taken by value because it has to last through the waits, long after the caller has
// returned.
ft::Sequence gameUIController::typewriter(std::string obj) {
  ft::Time::setTimeScale(1.0f);
  if (objectiveText) objectiveText->setText("");
  co_await ft::wait(1.5);
  show(panelTYP, true);
  const std::size_t n = typedLength(obj);
  // For "Hi" this shows "H", then "Hi", with a wait after each. An empty objective skips the loop
  // and goes straight to the button.
  for (std::size_t i = 1; i <= n; ++i) {
    if (objectiveText) objectiveText->setText(typedPrefix(obj, i));
    co_await ft::wait(speedTyping);
  }
  // Comes after the last character; objectiveBack() takes this button being active as the sign
  // that the objective may be confirmed.
  show(buttonTYP, true);
}

void gameUIController::OK_gameplayStart() {
  show(objectivePanel, false);
  ft::Time::setTimeScale(1.0f);
  // Starting play shares the resume path, so it also unpauses the audio, calls pauseDelegate with
  // false and sends the resume event, even the first time.
  resumeButton();
  statics_::GAMEPLAY_STARTED = true;
  // The hub's camera-only cutscene ends its intro.
  if (bridgeUtils::instance) {
    // A cutscene_camOnly is called directly; a component of another type is asked by method name.
    ft::Component* intro = bridgeUtils::instance->cutScr.get();
    if (auto* shot = dynamic_cast<cutscene_camOnly*>(intro))
      shot->okButton();
    else
      partner::callOn(intro, "okButton");
  }
}

// With typing on and no buttonTYP in the scene, this does nothing.
void gameUIController::objectiveBack() {
  // The objective closes the way its confirm does, once the confirm is there to press.
  if (!typing || (buttonTYP && buttonTYP->activeInHierarchy())) OK_gameplayStart();
}

// Brings the objective back in mid-play as a kind of pause. OK_gameplayStart() undoes it through
// resumeButton(). Once the level has ended it does nothing, so a result panel stays up.
void gameUIController::showObjectiveQues() {
  if (gameController::GamePlayOver) return;
  show(objectivePanel, true);
  if (gameController::instance && gameController::instance->pauseDelegate)
    gameController::instance->pauseDelegate(true);
  ft::Time::setTimeScale(0.001f);
  hideShowPanels(orderPause);
  hideControls();
}

// ---- panels and controls -----------------------------------------------------------------------

void gameUIController::hideShowPanels(int num) {
  // The watch-video offer lapses only while it is on screen: once another panel replaces it (or
  // play resumed), its countdown must not end the level any more.
  if (num != orderFail + 2) stopSequence(countdown_);
  if (!panels) return;
  ft::Transform& p = panels->transform();
  // An index without a child closes every panel; the callers that pass 100 rely on this to clear
  // the screen.
  for (std::size_t i = 0; i < p.childCount(); ++i)
    p.child(i)->gameObject().setActive(static_cast<int>(i) == num);
}

void gameUIController::setDialogueBar(bool shown) {
  // The flag is passed on as it is, not inverted, although the callee's name begins with "hide".
  if (moduleAfterEffects::instance) moduleAfterEffects::instance->hideFB(shown);
}

void gameUIController::hideControls() {
  for (auto& o : GP_things) show(o, false);
  setDialogueBar(false);
}

void gameUIController::showControls() {
  for (auto& o : GP_things) show(o, true);
  setDialogueBar(true);
}

void gameUIController::controls_UI_active(int index, bool bo) {
  // An index outside the list is ignored, so a caller may ask for a control that this scene does
  // not list.
  if (index < 0 || index >= static_cast<int>(controls_UI.size())) return;
  show(controls_UI[index], bo);
}

// Unlike hideControls() and showControls(), this leaves the dialogue bar as it is.
void gameUIController::hideShowThingsGP(bool b) {
  for (auto& o : GP_things) show(o, b);
}

void gameUIController::hideShowThingsPauseMenu(bool b) {
  for (auto& o : PauseMenu_things) show(o, b);
}

// ---- control scheme ----------------------------------------------------------------------------

void gameUIController::tintChoice(bool steeringActive) {
  // Grey stands for the option in use and white for the one still to choose.
  tint(Steering, steeringActive ? kGrey : kWhite);
  tint(LeftRightButton, steeringActive ? kWhite : kGrey);
  markChosen(Steering, steeringActive);
  markChosen(LeftRightButton, !steeringActive);
}

// The scheme lives both in the static flag and in the vehicle settings, so the two have to change
// together. Nothing is stored here; STeeringoN() does the saving. LeftRightButtons() is the mirror
// image.
void gameUIController::SteeringOn() {
  steeringWheelInput = true;
  if (auto* kit = ft::VehicleSettings::instance()) kit->setUseSteeringWheel(true);
  tintChoice(true);
}

void gameUIController::LeftRightButtons() {
  tintChoice(false);
  steeringWheelInput = false;
  if (auto* kit = ft::VehicleSettings::instance()) kit->setUseSteeringWheel(false);
}

void gameUIController::applyStoredScheme() {
  // start() is the one place that maps the stored number to a scheme, so a choice made in mid-play
  // takes the same path as scene entry.
  start();
}

void gameUIController::STeeringoN() {
  // Saved first, because applyStoredScheme() reads the number back from the store to choose the
  // scheme. BUttonsoN() follows the same order with 1.
  playerPrefz::setstrbutton(0);
  tintChoice(true);
  applyStoredScheme();
}

void gameUIController::BUttonsoN() {
  playerPrefz::setstrbutton(1);
  tintChoice(false);
  applyStoredScheme();
}

// ---- pause and resume --------------------------------------------------------------------------

void gameUIController::pauseButton() {
  // After the level has ended, the button does no more than hide the dialogue bar, so the pause
  // panel cannot replace the result panel.
  if (!gameController::GamePlayOver) {
    ft::log::info("AD And Analytics");
    if (auto* ads = ZEPAdsManager::instance.get()) ads->ShowInterstitial();
    ZEPAnalyticsManager::send("Level-" + levelTag() + "-Pause");
    ft::AudioListener::setPause(true);
    if (gameController::instance && gameController::instance->pauseDelegate)
      gameController::instance->pauseDelegate(true);
    ft::Time::setTimeScale(0.0001f);
    hideShowPanels(orderPause);
    hideControls();
    for (auto& o : PauseMenu_things) show(o, true);
  }
  setDialogueBar(false);
}

// Reverses pauseButton(): time, audio, pause-menu objects, controls, panels and the delegate.
// OK_gameplayStart() and openWorld_missionComplete() also return to play through here.
void gameUIController::resumeButton() {
  ft::Time::setTimeScale(1.0f);
  ft::AudioListener::setPause(false);
  for (auto& o : PauseMenu_things) show(o, false);
  showControls();
  hideShowPanels(100);
  if (gameController::instance && gameController::instance->pauseDelegate)
    gameController::instance->pauseDelegate(false);
  setDialogueBar(true);
  ZEPAnalyticsManager::send("Level-" + levelTag() + "-Resume");
}

// ---- leaving the level -------------------------------------------------------------------------

// A level started afresh (restart, next level, back to the menu) begins at its start, not at a
// checkpoint of an earlier run.
static void forgetCheckpoint() {
  // Both values outlive the scene, so they have to be reset by hand before it is left.
  statics_::bmx_continueFromCP = false;
  statics_::bmx_checkpointNumber = -1;
}

// The stored level is not changed, so the gameplay scene opens on the same level again.
void gameUIController::restartButton() {
  forgetCheckpoint();
  ft::AudioListener::setPause(false);
  changeScene(statics_::scene_number_gamePlay);
  ZEPAnalyticsManager::send("Level-" + levelTag() + "-Restart");
}

void gameUIController::mainMenuButton() {
  // Leaving the level is reported with its ad, after it; no ad manager, neither.
  if (auto* ads = ZEPAdsManager::instance.get()) {
    ads->ShowInterstitial();
    ZEPAnalyticsManager::send("Level-" + levelTag() + "-to-MainMenu-");
  }
  forgetCheckpoint();
  show(loadinScreen, true);
  ft::AudioListener::setPause(false);
  ft::Time::setTimeScale(1.0f);
  startSequence(toMainMenu());
}

ft::Sequence gameUIController::toMainMenu() {
  // Waits in real time, so the loading screen stays up equally long whatever the time scale.
  co_await ft::waitReal(2.0);
  changeScene(statics_::scene_number_mainMenu);
}

void gameUIController::nextLevelButton() {
  ft::AudioListener::setPause(false);
  // With 10 levels in the table, passing level 10 gives next = 11, and 11 > 10 leads to the menu
  // with the stored level still at 10. Without a controller the test is skipped.
  const int next = playerPrefz::getCurrentLevel(1) + 1;
  // Past the last level of the table there is no next level to play: back to the main menu.
  if (auto* gc = gameController::instance.get(); gc && next > gc->levelCount()) {
    ft::log::info("gameUIController: level {} was the last one", next - 1);
    mainMenuButton();
    return;
  }
  forgetCheckpoint();
  // Stored before the scene loads, since the controller reads its level from the store when it
  // wakes.
  playerPrefz::setCurrentLevel(1, next);
  changeScene(statics_::scene_number_gamePlay);
  if (auto* ads = ZEPAdsManager::instance.get()) {
    ads->ShowInterstitial();
    ZEPAnalyticsManager::send("Level-" + std::to_string(next) + "-to-Next-");
  }
}

// The scene changes of this class meet here, so a time scale left near zero by a pause or a
// failure is back at 1 before the next scene loads.
void gameUIController::changeScene(int number) {
  ft::Time::setTimeScale(1.0f);
  show(loadingImg, true);
  ft::SceneManager::loadScene(number);
}

void gameUIController::loadingFunction(bool b_enable) {
  show(loadingImg, b_enable);
}

// ---- result panels -----------------------------------------------------------------------------

void gameUIController::win() {
  hideShowPanels(orderPass);
  hideControls();
}

void gameUIController::timeFail() {
  hideShowPanels(orderFail);
  hideControls();
}

void gameUIController::Fail_score() {
  timeFail();
}

void gameUIController::healthFail() {
  // The panel is opened first; setTextFailMessage() may then have to look up the text object by
  // name.
  hideShowPanels(orderFail);
  setTextFailMessage("Player is dead !");
  hideControls();
}

void gameUIController::drownFail() {
  hideShowPanels(orderFail);
  setTextFailMessage("Player is drowned !");
  hideControls();
}

void gameUIController::Fail_text(std::string msg) {
  if (levelFailedMessage) levelFailedMessage->setText(std::move(msg));
  // The fail panels sit next to each other. If orderFail is 3, child 3 is the plain panel, child 4
  // this one with a message, and child 5 the watch-video offer.
  hideShowPanels(orderFail + 1);
  hideControls();
}

void gameUIController::Fail_watchVideo_panel() {
  hideShowPanels(orderFail + 2);
  hideControls();
  // hideShowPanels() leaves the countdown alone for this panel, so a repeated call must stop the
  // old one here, or two would run at once.
  stopSequence(countdown_);
  countdown_ = startSequence(watchVideoCountdown());
}

ft::Sequence gameUIController::watchVideoCountdown() {
  // Zero is shown for a second too: a total of 5 counts 5, 4, 3, 2, 1, 0 and lasts 6 seconds. The
  // wait is in real time, so a slowed game does not stretch it.
  for (int n = total_vc_seconds; n >= 0; --n) {
    if (countdown_text) countdown_text->setText(std::to_string(n));
    co_await ft::waitReal(1.0);
  }
  // While a video is being watched, the decision is left to OnRewardedComplete().
  if (!watchVideoBool && gameController::instance) gameController::instance->watchVideoCancelButton();
}

void gameUIController::watchVideoOffer() {
  auto* ads = ZEPAdsManager::instance.get();
  if (!ads) {
    ft::log::error("gameUIController: no rewarded video, the ad manager is not running");
    return;
  }
  // Set before the video is requested, so a countdown that runs out during it does not end the
  // level.
  watchVideoBool = true;
  // The result may arrive after this HUD has gone with its scene, so the callback holds a
  // reference it can test instead of a bare this.
  ads->ShowRewardedVideo([self = ft::Ref<gameUIController>(this)](bool earned) {
    if (self) self->OnRewardedComplete(earned);
  });
}

void gameUIController::OnRewardedComplete(bool earned) {
  if (earned) {
    watchVideoBool = false;
    // With watchVideoBool false again, a countdown left running could still run out and end the
    // level that is being resumed.
    stopSequence(countdown_);
    if (gameController::instance) gameController::instance->resumeFromVideo();
    return;
  }
  // No reward: the offer is declined. When its countdown already ran out it could not end the
  // level then (the video was playing), so it ends now.
  watchVideoBool = false;
  // A countdown that is still running keeps the offer open and will end the level itself when it
  // reaches zero.
  if (!ft::World::current().sequenceRunning(countdown_) && gameController::instance)
    gameController::instance->watchVideoCancelButton();
}

void gameUIController::openWorld_missionComplete() {
  ft::Time::setTimeScale(1.0f);
  hideShowPanels(10);
  showControls();
  resumeButton();
}

// A failed open-world mission does not end the level; the player goes back to play just as after a
// completed one.
void gameUIController::openWorld_missionFailed() {
  openWorld_missionComplete();
}

// The object is looked up by name when the reference is empty and then kept, so later calls skip
// the search. If it is not found, or has no text component, the message is dropped.
void gameUIController::setTextFailMessage(std::string msg) {
  if (!TextFailMessage)
    if (auto* o = ft::find("TextFailedMessage")) TextFailMessage = o;
  if (!TextFailMessage) return;
  if (auto* t = TextFailMessage->getComponent<ft::Text>()) t->setText(std::move(msg));
}

void gameUIController::setRewardText(std::string msg) {
  if (!RewardText) return;
  if (auto* t = RewardText->getComponent<ft::Text>()) t->setText(std::move(msg));
}

// ---- buttons of some games ---------------------------------------------------------------------

void gameUIController::autoFireF2(bool bVal) {
  // Automatic and manual fire exclude each other: switching the first on hides the fire button and
  // gives the toggle the autoFire1 sprite, switching it off does the reverse.
  statics_::AUTO_FIRE = bVal;
  show(fireButton, !bVal);
  if (autoFireButton)
    if (auto* img = autoFireButton->getComponent<ft::Image>()) img->sprite = bVal ? autoFire1 : autoFire2;
}

void gameUIController::showActionButton() {
  show(actionButton, true);
}
void gameUIController::actionHideShow(bool b) {
  show(actionButton, b);
}

void gameUIController::thisGameSetThisButton(ft::GameObject* go, bool bo) {
  if (go) go->setActive(bo);
}

// ---- starting cutscene -------------------------------------------------------------------------

void gameUIController::startingCutsceneOn() {
  ft::Time::setTimeScale(1.0f);
  show(sCutscene1, true);
  beforeCutsceneOverwrite.invoke();
}

void gameUIController::startingCutsceneClose() {
  show(sCutscene1, false);
  afterCutsceneOverwrite.invoke();
  // Marks the cutscene as seen; objectiveSequence() tests this flag on level 100.
  statics_::startCutscene1 = true;
  // Holds the game almost still behind the objective until OK_gameplayStart() sets the scale back
  // to 1.
  ft::Time::setTimeScale(0.00001f);
  show(objectivePanel, true);
  hideControls();
}

// ---- reflection --------------------------------------------------------------------------------

FT_RECORD(openWorldUI) {
  t.field("missionComplete", &openWorldUI::missionComplete);
}
FT_RECORD(thisGameButtons) {
  t.field("pickUpButton", &thisGameButtons::pickUpButton);
}

FT_COMPONENT(gameUIController) {
  t.staticField("instance", &gameUIController::instance);
  t.staticField("steeringWheelInput", &gameUIController::steeringWheelInput);
  t.field("timeText", &gameUIController::timeText);
  t.field("GP_things", &gameUIController::GP_things);
  t.field("PauseMenu_things", &gameUIController::PauseMenu_things);
  t.field("panels", &gameUIController::panels);
  t.field("orderPause", &gameUIController::orderPause);
  t.field("orderPass", &gameUIController::orderPass);
  t.field("orderFail", &gameUIController::orderFail);
  t.field("healthBar", &gameUIController::healthBar);
  t.field("objectivePanel", &gameUIController::objectivePanel);
  t.field("loadinScreen", &gameUIController::loadinScreen);
  t.field("objectiveText", &gameUIController::objectiveText);
  t.field("levelFailedMessage", &gameUIController::levelFailedMessage);
  t.field("Steering", &gameUIController::Steering);
  t.field("LeftRightButton", &gameUIController::LeftRightButton);
  t.field("typing", &gameUIController::typing);
  t.field("speedTyping", &gameUIController::speedTyping);
  t.field("panelTYP", &gameUIController::panelTYP);
  t.field("buttonTYP", &gameUIController::buttonTYP);
  t.field("startFromObjective", &gameUIController::startFromObjective);
  t.field("fireButton", &gameUIController::fireButton);
  t.field("autoFireButton", &gameUIController::autoFireButton);
  t.field("autoFire1", &gameUIController::autoFire1);
  t.field("autoFire2", &gameUIController::autoFire2);
  t.field("loadingImg", &gameUIController::loadingImg);
  t.field("arrayC", &gameUIController::arrayC);
  t.field("TextColl1", &gameUIController::TextColl1);
  t.field("TextColl2", &gameUIController::TextColl2);
  t.field("TextColl3", &gameUIController::TextColl3);
  t.field("textGo3", &gameUIController::textGo3);
  t.field("total_vc_seconds", &gameUIController::total_vc_seconds);
  t.field("countdown_text", &gameUIController::countdown_text);
  t.field("watchVideoBool", &gameUIController::watchVideoBool);
  t.field("TextFailMessage", &gameUIController::TextFailMessage);
  t.field("RewardText", &gameUIController::RewardText);
  t.field("actionButton", &gameUIController::actionButton);
  t.field("openWorld_UI", &gameUIController::openWorld_UI);
  t.field("thisGameControls", &gameUIController::thisGameControls);
  t.field("controls_UI", &gameUIController::controls_UI);
  t.field("sCutscene1", &gameUIController::sCutscene1);
  t.field("beforeCutsceneOverwrite", &gameUIController::beforeCutsceneOverwrite);
  t.field("afterCutsceneOverwrite", &gameUIController::afterCutsceneOverwrite);

  // Callers by name use the quoted strings, odd spellings such as STeeringoN and BUttonsoN
  // included, so renaming a C++ method must leave its string as it is.
  t.method("setObjectiveText", &gameUIController::setObjectiveText);
  t.method("hideShowPanels", &gameUIController::hideShowPanels);
  t.method("hideControls", &gameUIController::hideControls);
  t.method("showControls", &gameUIController::showControls);
  t.method("healthFail", &gameUIController::healthFail);
  t.method("drownFail", &gameUIController::drownFail);
  t.method("Fail_text", &gameUIController::Fail_text);
  t.method("SteeringOn", &gameUIController::SteeringOn);
  t.method("LeftRightButtons", &gameUIController::LeftRightButtons);
  t.method("startingCutsceneClose", &gameUIController::startingCutsceneClose);
  t.method("OK_gameplayStart", &gameUIController::OK_gameplayStart);
  t.method("showObjectiveQues", &gameUIController::showObjectiveQues);
  t.method("pauseButton", &gameUIController::pauseButton);
  t.method("resumeButton", &gameUIController::resumeButton);
  t.method("restartButton", &gameUIController::restartButton);
  t.method("mainMenuButton", &gameUIController::mainMenuButton);
  t.method("nextLevelButton", &gameUIController::nextLevelButton);
  t.method("STeeringoN", &gameUIController::STeeringoN);
  t.method("BUttonsoN", &gameUIController::BUttonsoN);
  t.method("win", &gameUIController::win);
  t.method("timeFail", &gameUIController::timeFail);
  t.method("Fail_score", &gameUIController::Fail_score);
  t.method("Fail_watchVideo_panel", &gameUIController::Fail_watchVideo_panel);
  t.method("watchVideoOffer", &gameUIController::watchVideoOffer);
  t.method("objectiveBack", &gameUIController::objectiveBack);
  t.method("OnRewardedComplete", &gameUIController::OnRewardedComplete);
  t.method("setRewardText", &gameUIController::setRewardText);
  t.method("setTextFailMessage", &gameUIController::setTextFailMessage);
  t.method("autoFireF2", &gameUIController::autoFireF2);
  t.method("showActionButton", &gameUIController::showActionButton);
  t.method("actionHideShow", &gameUIController::actionHideShow);
  t.method("thisGameSetThisButton", &gameUIController::thisGameSetThisButton);
  t.method("startingCutsceneOn", &gameUIController::startingCutsceneOn);
  t.method("openWorld_missionComplete", &gameUIController::openWorld_missionComplete);
  t.method("openWorld_missionFailed", &gameUIController::openWorld_missionFailed);
  t.method("loadingFunction", &gameUIController::loadingFunction);
  t.method("changeScene", &gameUIController::changeScene);
  t.method("hideShowThingsGP", &gameUIController::hideShowThingsGP);
  t.method("hideShowThingsPauseMenu", &gameUIController::hideShowThingsPauseMenu);
  t.method("skipButton", &gameUIController::skipButton);
  t.method("autoFireFunction", &gameUIController::autoFireFunction);
  t.method("AutonButton", &gameUIController::AutonButton);
  t.method("targetButton", &gameUIController::targetButton);
}

}  // namespace game
