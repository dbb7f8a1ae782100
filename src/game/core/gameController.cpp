/*
 * Sets up a level at scene entry, then turns the first pass or fail report into the end of that
 * level. awake() claims the instance, resets the run's state and reads the level's record; start()
 * launches the remaining set-up as a sequence. The pass and fail routes are gated by GamePlayOver
 * and finish in gpEndCommon(), which does the counting, the ad and the analytics once per end.
 * Resuming after the video offer clears both guards, so the level can end again.
 */
#include "game/core/gameController.h"

#include <algorithm>

#include "game/ads/ZEPAdsManager.h"
#include "game/core/cashHandler.h"
#include "game/core/gameUIController.h"
#include "game/core/levelDesignerGeneric.h"
#include "game/core/playerPrefz.h"
#include "game/core/statics_.h"
#include "game/core/timeController.h"
#include "game/frontend/adszManager.h"
#include "game/frontend/levelHelp.h"
#include "game/frontend/partnerCalls.h"
#include "game/player/fuelHandling.h"
#include "game/services/ZEPAnalyticsManager.h"
#include "platform/log.h"
#include "platform/world.h"

namespace game {

ft::Ref<gameController> gameController::instance;
bool gameController::GamePlayOver = false;

// ---- scene entry -------------------------------------------------------------------------------

void gameController::awake() {
  // A missing or non-positive stored level becomes 1 first, because currentLevel is read from the
  // store below and used as a 1-based index.
  if (playerPrefz::getCurrentLevel(MODE_LEVELS) <= 0) playerPrefz::setCurrentLevel(MODE_LEVELS, 1);
  adszManager::commonInEveryAwake();
  ft::AudioListener::setPause(false);
  // A duplicate leaves before it reaches the resets below; GamePlayOver is static, so resetting it
  // here would reopen a level the first controller had already ended.
  if (instance && instance.get() != this) {
    ft::log::error("gameController: a second level controller on {} removes itself", gameObject().path());
    ft::destroy(gameObject());
    return;
  }
  instance = this;
  // GamePlayOver outlives the scene. Without this reset, a level opened after an ended one would
  // ignore its pass and fail reports.
  all_static_zero();
  currentLevel = playerPrefz::getCurrentLevel(MODE_LEVELS);
  // The 1-based level becomes a child index, so level 3 takes child 2. A null child leaves the
  // player where the scene placed it.
  if (useLevelStartPositions && levelStartPositions) {
    if (auto* pose = levelStartPositions->child(static_cast<std::size_t>(currentLevel - 1));
        currentLevel >= 1 && pose)
      setPosition(pose);
  }
  // Without a record the timer and the objective are left untouched; levelRecord() has logged the
  // reason.
  if (const levelData* r = levelRecord(currentLevel)) {
    timeController::time = static_cast<float>(r->time);
    timeController::timeI = r->time;
    const std::string objective = levelHelp::objective(r->description, MODE_LEVELS, currentLevel);
    if (ui_controller) ui_controller->setObjectiveText(objective);
    statics_::levelObjective = objective;
  }
  if (levels_objs_toActive) levels_obj_set();
  pauseDelegate = [this](bool b) { example(b); };
  // The footstep agent and the dialogue module find the player through the session state.
  if (currentPlayer) statics_::currentPlayer = currentPlayer;
}

// Mode and level are both 1-based and checked before use: mode 1, level 3 reads LD[0].lData[2].
// The result points into LD, so it must not be kept across a change to those vectors.
const levelData* gameController::levelRecord(int level) const {
  if (MODE_LEVELS < 1 || MODE_LEVELS > static_cast<int>(LD.size())) {
    ft::log::error("gameController: the level table has no entry for mode levels {} ({} entries)",
                   MODE_LEVELS, LD.size());
    return nullptr;
  }
  const auto& levels = LD[MODE_LEVELS - 1].lData;
  if (level < 1 || level > static_cast<int>(levels.size())) {
    ft::log::error("gameController: level {} is not in the level table ({} levels)", level, levels.size());
    return nullptr;
  }
  return &levels[level - 1];
}

// Makes the same mode check as levelRecord() but logs nothing. The HUD compares the next level
// with this count, so 0 sends its next-level button to the main menu.
int gameController::levelCount() const {
  if (MODE_LEVELS < 1 || MODE_LEVELS > static_cast<int>(LD.size())) return 0;
  return static_cast<int>(LD[MODE_LEVELS - 1].lData.size());
}

void gameController::start() {
  startSequence(startSequence_());
}

ft::Sequence gameController::startSequence_() {
  ft::Time::setTargetFrameRate(300);
  init1();
  co_await ft::wait(0.01);
  levelHelp::showTheWay(MODE_LEVELS, currentLevel);  // after the level's own set-up
  if (statics_::MODE == 10) ft::log::error("ADD ananlytics");
}

void gameController::onDestroy() {
  // A duplicate that removed itself comes through here as well; clearing the pointer for it would
  // hide the controller that is still running.
  if (instance.get() == this) instance.reset();
}

void gameController::init1() {
  if (levelThings && levelsTransforms) {
    // The level comes from the store here, while levels_obj_set() uses the currentLevel read in
    // awake(). The two agree as long as nothing writes the stored level in between.
    const int level = playerPrefz::getCurrentLevel(MODE_LEVELS);
    for (std::size_t i = 0; i < levelsTransforms->childCount(); ++i)
      levelsTransforms->child(i)->gameObject().setActive(static_cast<int>(i) + 1 == level);
  }
  if (statics_::music) {
    if (bgSound) {
      bgSound->loop = true;
      bgSound->play();
      // Remembers the music's own volume as the base that soundLow() scales and recoverSound()
      // restores.
      soundVol = bgSound->volume;
    }
    // Brings the listener back after muteAListener(), which the end of an earlier level schedules.
    ft::AudioListener::setVolume(1.0f);
  } else {
    if (bgSound) bgSound->setEnabled(false);
    ft::AudioListener::setVolume(0.0f);
  }
}

void gameController::levels_obj_set() {
  // Tested again because the method is also registered for calls by name, apart from the guarded
  // call in awake().
  if (!levels_objs_toActive) return;
  ft::Transform& parent = levels_objs_toActive->transform();
  for (std::size_t i = 0; i < parent.childCount(); ++i)
    parent.child(i)->gameObject().setActive(static_cast<int>(i) + 1 == currentLevel);
}

void gameController::all_static_zero() {
  // This flag and endReported_ are cleared together: the first admits a new end report, the second
  // lets gpEndCommon() book it.
  GamePlayOver = false;
  enemyKilled = 0;
  enemyTotal = 100;
  statics_::GAMEPLAY_STARTED = false;
  endReported_ = false;
}

void gameController::setPosition(ft::Transform* trans) {
  if (!trans) return;
  const glm::vec3 p = trans->position();
  const glm::quat q = trans->rotation();
  ft::log::info("setPos({:.2f}, {:.2f}, {:.2f})", p.x, p.y, p.z);
  if (!currentPlayer) return;
  currentPlayer->transform().setPosition(p);
  currentPlayer->transform().setRotation(q);
}

// ---- helpers -----------------------------------------------------------------------------------

ft::Sequence gameController::afterGameSeconds(float seconds, std::function<void()> fn) {
  // fn was taken by value and so lives in the coroutine frame during the wait; a reference could
  // dangle once the caller had returned.
  co_await ft::wait(seconds);
  fn();
}

void gameController::playAtMainCamera(const ft::AudioClip* clip) {
  if (!clip) return;
  // The origin serves as the position when the tag is not declared or no object carries it.
  glm::vec3 at{0.0f};
  if (ft::World::current().settings().hasTag("MainCamera"))
    if (auto* cam = ft::findWithTag("MainCamera")) at = cam->transform().position();
  ft::AudioSource::playClipAtPoint(clip, at);
}

std::string gameController::minutesSeconds(int seconds) {
  // 125 gives 125 / 60 = 2 and 125 % 60 = 5, hence "2:5".
  return std::to_string(seconds / 60) + ":" + std::to_string(seconds % 60);
}

void gameController::unlockNextLevel() {
  if (gridLevels > 0 && currentLevel > gridLevels) return;
  // The stored number is raised here but not lowered: passing level 5 with 5 open writes 6, while
  // replaying level 2 changes nothing.
  if (playerPrefz::getOpenLevels() <= currentLevel) playerPrefz::setOpenLevels(currentLevel + 1);
}

// Tells the camera object by message name that the run has ended, so this class needs no type from
// the receiving side. Without a declared tag or a tagged object nothing is sent.
void gameController::commonGamePlayOver() {
  if (!ft::World::current().settings().hasTag("MainCamera")) return;
  if (auto* cam = ft::findWithTag("MainCamera")) cam->sendMessage("GP_over");
}

// ---- pass --------------------------------------------------------------------------------------

void gameController::LevelPassed() {
  if (GamePlayOver) return;
  if (bgSound) bgSound->stop();
  if (soundsList.size() > 1) playAtMainCamera(soundsList[1]);
  // Raised before the HUD, the camera message and the payment, so a report set off by one of them
  // returns at the gate and does not pay the reward again.
  GamePlayOver = true;
  if (ui_controller) {
    ui_controller->hideShowPanels(ui_controller->orderPass);
    ui_controller->hideControls();
  }
  commonGamePlayOver();
  ft::log::info("Rate Us panel is Active");
  unlockNextLevel();
  // Level 3 pays 3 * 50 + 150 = 300.
  const int reward = rewardFor(currentLevel);
  if (levelCompleteText) levelCompleteText->setText(std::to_string(reward));
  if (TimetakenText) TimetakenText->setText(minutesSeconds(timeController::timeI));
  // Gameplay pays cash only through the cash display, which stores it and redraws; a scene without
  // one shows the reward but pays nothing.
  if (auto* cash = cashHandler::instance.get()) cash->addCash(reward);
  gpEndCommon(true);
}

void gameController::LevelPassed(float time) {
  LevelPassed_delay(time);
}

void gameController::LevelPassed_delay(float time1) {
  // GamePlayOver is tested when the delay runs out, not when it starts, so a failure reported in
  // the meantime wins over the pending pass.
  startSequence(afterGameSeconds(time1, [this] { LevelPassed(); }));
}

void gameController::invokePass() {
  gameObject().sendMessage("LevelPassed");
  // The player is skipped when it is this very object, which has just received the message.
  if (currentPlayer && currentPlayer.get() != &gameObject()) currentPlayer->sendMessage("LevelPassed");
}

// A pass without the show: it opens the next level and does the bookkeeping, but brings up no
// result panel, sends no camera message and pays no reward.
void gameController::LevelPassedFunctionsOnly() {
  if (GamePlayOver) return;
  GamePlayOver = true;
  unlockNextLevel();
  ft::AudioListener::setPause(true);
  gpEndCommon(true);
}

// ---- fail --------------------------------------------------------------------------------------

void gameController::LevelFailed(failiures condition) {
  if (GamePlayOver) return;
  if (bgSound) bgSound->stop();
  if (!soundsList.empty()) playAtMainCamera(soundsList[0]);
  commonGamePlayOver();
  ft::log::info("failed");
  GamePlayOver = true;
  if (ui_controller) {
    // Running out of time and a missed score share the plain fail panel. The last two kinds end
    // the level without a panel, leaving the screen to whoever reported them.
    switch (condition) {
      case timeFail:
      case score:
        ui_controller->hideShowPanels(ui_controller->orderFail);
        ui_controller->hideControls();
        break;
      case healthFail:
        ui_controller->healthFail();
        break;
      case drowned:
        ui_controller->drownFail();
        break;
      case text:
        // textFail must hold the message before this kind is reported; the delayGameOver()
        // overload with a message sets it just before failing.
        ui_controller->Fail_text(textFail);
        break;
      case nothingJustFail:
      case crashFail:
        break;
    }
  }
  startSequence(afterGameSeconds(1.0f, [this] { muteAListener(); }));
  // Slows the game to a thousandth while the result is up. The HUD's scene changes and
  // resumeFromVideo() put the scale back to 1.
  ft::Time::setTimeScale(0.001f);
  gpEndCommon(false);
}

void gameController::LevelFailed() {
  // A failure reported without a kind counts as running out of time.
  LevelFailed(timeFail);
}
void gameController::LevelFailedOLD() {
  LevelFailed(timeFail);
}

// This overload waits and then takes the watch-video route, unlike the one with a kind, which ends
// the level at once. A plain int argument also lands here, since an int converts to float but not
// to the enum.
void gameController::LevelFailed(float delay) {
  startSequence(afterGameSeconds(delay, [this] { LevelFailed_watchVideo(); }));
}

// Differs from LevelFailed(failiures) in keeping time at normal speed, in choosing the plain fail
// panel without a kind, and in recording a high score when the mode is 2.
void gameController::LevelFailed_watchVideo() {
  if (GamePlayOver) return;
  GamePlayOver = true;
  watchVideo = true;
  ft::Time::setTimeScale(1.0f);
  if (bgSound) bgSound->stop();
  if (!soundsList.empty()) playAtMainCamera(soundsList[0]);
  commonGamePlayOver();
  ft::log::info("failed");
  if (statics_::MODE == 2) highScores1();
  if (ui_controller) {
    ui_controller->hideShowPanels(ui_controller->orderFail);
    ui_controller->hideControls();
  }
  gpEndCommon(false);
  startSequence(afterGameSeconds(1.0f, [this] { muteAListener(); }));
}

void gameController::delayGameOver(float time1, std::string msg) {
  startSequence(afterGameSeconds(time1, [this, msg] {
    // Written only when the delay ends, so a pending call does not disturb the text of a failure
    // shown before it. LevelFailed(text) reads it straight away.
    textFail = msg;
    LevelFailed(text);
  }));
}

void gameController::delayGameOver(float time1, failiures conditon) {
  startSequence(afterGameSeconds(time1, [this, conditon] { LevelFailed(conditon); }));
}

void gameController::watchVideoCancelButton() {
  // Lowered so that LevelFailed_watchVideo() can run again for an end that has already happened.
  // endReported_ keeps its value, which stops gpEndCommon() from booking that end twice.
  GamePlayOver = false;
  LevelFailed_watchVideo();
}

// Reopens an ended level: the HUD returns, the fuel is refilled, and in mode 1 the level timer is
// started with 40.
void gameController::resumeFromVideo() {
  partner::call("uiAdditionalBmx", "giveReward");
  if (ui_controller) {
    ui_controller->hideShowPanels(100);
    ui_controller->showControls();
  }
  if (auto* fuel = fuelHandling::instance.get()) fuel->refill();
  if (statics_::MODE == 1 && timeController::instance) timeController::instance->startTimerLevel(40.0f);
  // Both guards have to go. With endReported_ left set, the next end would show its panel but skip
  // the counting, the ad and the analytics.
  GamePlayOver = false;
  endReported_ = false;
  ft::Time::setTimeScale(1.0f);
  if (bgSound) bgSound->play();
}

// ---- end bookkeeping ---------------------------------------------------------------------------

void gameController::gpEndCommon(bool val) {
  const int mode = statics_::MODE;
  // Started before the endReported_ test, so an end that is shown again still silences the
  // listener.
  startSequence(afterGameSeconds(1.0f, [this] { muteAListener(); }));
  // The fail panel of a timed-out level can be shown again for the same end (the watch-video offer
  // declined); that end was already counted and must not be reported twice.
  if (endReported_) return;
  endReported_ = true;
  if (val)
    levelHelp::passed(MODE_LEVELS, currentLevel);
  else
    levelHelp::failed(MODE_LEVELS, currentLevel);
  if (val) playerPrefz::addSession(mode);
  // The level result is reported with the level-end ad, after it: without an ad manager neither
  // the ad nor the event happens.
  if (auto* ads = ZEPAdsManager::instance.get()) {
    if (val)
      ads->ShowInterstitial();
    else
      ads->ShowInterstitial(ZEPAdsManager::AdsLocation::OnFailure);
    ZEPAnalyticsManager::send(val ? ZEPAnalyticsManager::ZEPAnalyticsEvent::LevelComplete
                                  : ZEPAnalyticsManager::ZEPAnalyticsEvent::LevelFailed,
                              currentLevel);
  }
  // The count is read after addSession() above. A count of 6 gives 6 % 3 = 0 and opens the panel,
  // 7 gives 1 and does not. This step does not depend on the ad manager.
  if (val && playerPrefz::getSession(mode) % 3 == 0 && rateUsPanel) rateUsPanel->setActive(true);
}

// Integer division rounds down to the hundred: 257 gives 257 / 100 * 100 = 200. Scores from 50 to
// 100 share the label 50, 2998 still gives 2900, and from 2999 on the label is 3000.
std::string gameController::highScoreLabel(int mode, int coins) {
  const std::string head = "mode_" + std::to_string(mode) + "_highScore_";
  if (coins < 50) return {};
  if (coins <= 100) return head + "50";
  if (coins <= 2998) return head + std::to_string(coins / 100 * 100);
  return head + "3000";
}

void gameController::highScores1() {
  if (!levelDesignerGeneric::instance) {
    ft::log::error("gameController: no level data in this scene, so no coins to record as a high score");
    return;
  }
  const int c = levelDesignerGeneric::instance->currentCoins;
  const int mode = statics_::MODE;
  // A tie or a lower result leaves the stored score alone. The label below describes this run's
  // coins, whether or not they beat the record.
  if (playerPrefz::getHIGHSCORE(mode) < c) playerPrefz::setHIGHSCORE(mode, c);
  if (std::string label = highScoreLabel(mode, c); !label.empty()) ft::log::info("{}", label);
}

// ---- sound -------------------------------------------------------------------------------------

void gameController::rateButtonYes() {
  statics_::rateUsS();
}

void gameController::playButtonSound() {
  if (statics_::sound && buttonSound) buttonSound->play();
}

void gameController::soundLow() {
  // A soundVol of 0.8 gives 0.2. Scaling from soundVol, not from the current volume, keeps
  // repeated calls from lowering the music further. When calls overlap, the first recovery to fall
  // due ends the dip.
  if (bgSound) bgSound->volume = soundVol * 0.25f;
  startSequence(afterGameSeconds(2.0f, [this] { recoverSound(); }));
}

void gameController::recoverSound() {
  if (bgSound) bgSound->volume = soundVol;
}

void gameController::muteAListener() {
  ft::AudioListener::setVolume(0.0f);
}

// ---- reflection --------------------------------------------------------------------------------

FT_RECORD(levelData) {
  t.field("time", &levelData::time);
  t.field("description", &levelData::description);
}

FT_RECORD(levelsD) {
  t.field("lData", &levelsD::lData);
}

// The variable exists so that registerEnum() runs during static initialisation. The names and
// numbers repeat the enum by hand, so a new kind must be added in both places.
[[maybe_unused]] static const bool kFailiuresNames =
    ft::registerEnum<gameController::failiures>({{"nothingJustFail", 0},
                                                 {"timeFail", 1},
                                                 {"healthFail", 2},
                                                 {"crashFail", 3},
                                                 {"drowned", 4},
                                                 {"score", 5},
                                                 {"text", 6}});

FT_COMPONENT(gameController) {
  t.staticField("instance", &gameController::instance);
  t.field("LD", &gameController::LD);
  t.staticField("GamePlayOver", &gameController::GamePlayOver);
  t.field("ui_controller", &gameController::ui_controller);
  t.field("MODE_LEVELS", &gameController::MODE_LEVELS);
  t.field("gridLevels", &gameController::gridLevels);
  t.runtimeField("currentLevel", &gameController::currentLevel);
  t.field("EnemyArray1", &gameController::EnemyArray1);
  t.runtimeField("enemyKilled", &gameController::enemyKilled);
  t.field("enemyTotal", &gameController::enemyTotal);
  t.field("players", &gameController::players);
  t.field("currentPlayer", &gameController::currentPlayer);
  t.field("Tractorsound", &gameController::Tractorsound);
  t.field("bgmusic", &gameController::bgmusic);
  t.field("bgSound", &gameController::bgSound);
  t.field("soundsList", &gameController::soundsList);
  t.field("buttonSound", &gameController::buttonSound);
  t.field("levels_objs_toActive", &gameController::levels_objs_toActive);
  t.runtimeField("soundVol", &gameController::soundVol);
  t.field("levelsTransforms", &gameController::levelsTransforms);
  t.field("levelThings", &gameController::levelThings);
  t.field("useLevelStartPositions", &gameController::useLevelStartPositions);
  t.field("levelStartPositions", &gameController::levelStartPositions);
  t.field("levelCompleteText", &gameController::levelCompleteText);
  t.field("TimetakenText", &gameController::TimetakenText);
  t.field("textFail", &gameController::textFail);
  t.field("rateUsPanel", &gameController::rateUsPanel);
  t.runtimeField("watchVideo", &gameController::watchVideo);

  // Level ends. Overloads get their own names so that scenes and scripts can tell them apart.
  t.method("LevelPassed", static_cast<void (gameController::*)()>(&gameController::LevelPassed));
  t.method("LevelPassed_delay", &gameController::LevelPassed_delay);
  t.method("invokePass", &gameController::invokePass);
  t.method("LevelPassedFunctionsOnly", &gameController::LevelPassedFunctionsOnly);
  t.method("LevelFailed", static_cast<void (gameController::*)()>(&gameController::LevelFailed));
  t.method("LevelFailedKind",
           static_cast<void (gameController::*)(gameController::failiures)>(&gameController::LevelFailed));
  t.method("LevelFailedAfter", static_cast<void (gameController::*)(float)>(&gameController::LevelFailed));
  t.method("LevelFailedOLD", &gameController::LevelFailedOLD);
  t.method("LevelFailed_watchVideo", &gameController::LevelFailed_watchVideo);
  t.method("watchVideoCancelButton", &gameController::watchVideoCancelButton);
  t.method("resumeFromVideo", &gameController::resumeFromVideo);
  t.method("watchVideoTime", &gameController::watchVideoTime);
  t.method("commonGamePlayOver", &gameController::commonGamePlayOver);
  t.method("gpEndCommon", &gameController::gpEndCommon);
  t.method("highScores1", &gameController::highScores1);
  t.method("setEnemyTotal", &gameController::setEnemyTotal);
  t.method("oneEnemyDown", &gameController::oneEnemyDown);
  t.method("rateButtonYes", &gameController::rateButtonYes);
  t.method("playButtonSound", &gameController::playButtonSound);
  t.method("soundLow", &gameController::soundLow);
  t.method("recoverSound", &gameController::recoverSound);
  t.method("muteAListener", &gameController::muteAListener);
  t.method("setPosition", &gameController::setPosition);
  t.method("levels_obj_set", &gameController::levels_obj_set);
  t.method("init1", &gameController::init1);
  t.method("all_static_zero", &gameController::all_static_zero);
  t.method("example", &gameController::example);
}

}  // namespace game
