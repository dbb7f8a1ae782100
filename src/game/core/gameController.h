// The level controller of the gameplay scene: it sets a level up when the scene opens and is the one
// place where a level ends. Every mission reports its success or failure here; the first report of
// a level wins and later ones are ignored.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace game {

class gameUIController;

// One level of the level table: the seconds loaded into the level timer and the objective text.
struct levelData {
  int time = 0;
  std::string description;
};

// The levels of one mode.
struct levelsD {
  std::vector<levelData> lData;
};

class gameController : public ft::Component {
 public:
  // Why a level failed; picks the result panel.
  enum failiures {
    nothingJustFail = 0,
    timeFail = 1,
    healthFail = 2,
    crashFail = 3,
    drowned = 4,
    score = 5,
    text = 6
  };
  // Told true when play is paused or interrupted, false when it resumes.
  using singleDelegate = std::function<void(bool)>;

  static ft::Ref<gameController> instance;
  std::vector<levelsD> LD;
  // The running level has ended (passed or failed).
  static bool GamePlayOver;
  ft::Ref<gameUIController> ui_controller;
  int MODE_LEVELS = 1;
  // The levels of the level grid (1..gridLevels): passing one opens the next. Levels after them are
  // started from panels of their own and open nothing when passed. 0: every level opens the next.
  int gridLevels = 0;
  int currentLevel = 0;
  std::vector<int> EnemyArray1;
  int enemyKilled = 0;
  int enemyTotal = 100;
  std::vector<ft::Ref<ft::GameObject>> players;
  ft::Ref<ft::GameObject> currentPlayer;
  singleDelegate pauseDelegate;
  const ft::AudioClip* Tractorsound = nullptr;
  const ft::AudioClip* bgmusic = nullptr;
  ft::Ref<ft::AudioSource> bgSound;
  std::vector<const ft::AudioClip*> soundsList;  // 0: fail jingle, 1: pass jingle
  ft::Ref<ft::AudioSource> buttonSound;
  ft::Ref<ft::GameObject> levels_objs_toActive;
  float soundVol = 1.0f;
  ft::Ref<ft::Transform> levelsTransforms;
  bool levelThings = false;
  bool useLevelStartPositions = false;
  ft::Ref<ft::Transform> levelStartPositions;
  ft::Ref<ft::Text> levelCompleteText;
  ft::Ref<ft::Text> TimetakenText;
  std::string textFail;
  ft::Ref<ft::GameObject> rateUsPanel;
  bool watchVideo = false;

  void awake() override;
  void start() override;
  void onDestroy() override;

  // ---- level end
  void LevelPassed();
  void LevelPassed(float time);
  void LevelPassed_delay(float time1);
  void invokePass();
  void LevelPassedFunctionsOnly();
  void LevelFailed(failiures condition);
  void LevelFailed();
  void LevelFailedOLD();
  void LevelFailed(float delay);
  void LevelFailed_watchVideo();
  void delayGameOver(float time1, std::string msg);
  void delayGameOver(float time1, failiures conditon);
  void watchVideoCancelButton();
  void resumeFromVideo();
  void watchVideoTime() {}
  void commonGamePlayOver();
  void gpEndCommon(bool val);
  void highScores1();

  // ---- counters, sound and set-up
  void setEnemyTotal(int num) { enemyTotal = num; }
  void oneEnemyDown() { ++enemyKilled; }
  void rateButtonYes();
  void playButtonSound();
  void soundLow();
  void recoverSound();
  void muteAListener();
  void setPosition(ft::Transform* trans);
  void levels_obj_set();
  void init1();
  void all_static_zero();
  // What pauseDelegate is bound to at scene entry: it does nothing.
  void example(bool) {}

  // The debug-log label of a score-mode high score of `coins` in mode `mode` (empty below 50).
  static std::string highScoreLabel(int mode, int coins);
  // "m:s" without leading zeros, as the pass panel and the timer show remaining seconds.
  static std::string minutesSeconds(int seconds);
  // The number of levels in this scene's level table (0 when the table has no entry for
  // MODE_LEVELS).
  int levelCount() const;
  // The pass reward of a level.
  static int rewardFor(int level) { return level * 50 + 150; }

 private:
  ft::Sequence startSequence_();
  ft::Sequence afterGameSeconds(float seconds, std::function<void()> fn);
  void playAtMainCamera(const ft::AudioClip* clip);
  void unlockNextLevel();
  const levelData* levelRecord(int level) const;
  // The bookkeeping of this level end (ad, analytics, rate-us) ran; cleared when play resumes, so
  // that re-showing the fail panel of the same end does not count the failure twice.
  bool endReported_ = false;
};

}  // namespace game
