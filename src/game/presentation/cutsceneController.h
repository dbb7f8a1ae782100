// The numbered cutscenes of the current level. A mission flow asks whether another cutscene is
// available and, if so, plays it and is called back when it is over: this is the one way a mission
// waits for a cutscene. A cutscene shows its camera for `length` game seconds (5) while the level
// clock stands still; the player may skip it. Whatever way it ends (its time is over, it is skipped,
// or the level ends during it) the cutscene camera and object are hidden again and the level clock
// is left as it was before the cutscene; after a level end the callback waits until play goes on
// (a continue after a video) and never runs while a result panel is shown. The HUD parts it lists
// are out of the picture while it plays.
#pragma once

#include <functional>
#include <vector>

#include "platform/events.h"
#include "platform/object.h"

namespace game {

class cutsceneController : public ft::Component {
 public:
  using OnTaskComplete = std::function<void()>;

  static ft::Ref<cutsceneController> instance;

  ft::Ref<ft::GameObject> cam;           // the cutscene camera, shown only while one plays
  int index = 0;                         // cutscenes played in this level; the next one's number
  ft::Ref<ft::Transform> levelsObjects;  // child n - 1: level n's cutscenes, in order
  int clevel = 0;                        // the current level, read when the scene starts
  ft::Ref<ft::Transform> tempTrans;      // the cutscene being played
  ft::Ref<ft::GameObject> skipButton;    // shown while a cutscene plays; its click skips it
  float length = 5.0f;                   // game seconds a cutscene lasts
  ft::EventList onCutsceneEnd;           // scene wiring run after every cutscene's callback
  // Hidden while a cutscene plays (the HUD's timer, cash and counters), then each shown again as
  // it was when the cutscene began.
  std::vector<ft::Ref<ft::GameObject>> hideDuring;

  void awake() override;
  void onDestroy() override;

  bool cutsceneAvailable() const;
  void playCutscene(OnTaskComplete callback);
  // Plays the next cutscene, if there is one, with no callback (scene wiring).
  void playNext();
  // Ends the cutscene that plays now, as if its time were over; nothing when none plays.
  void skipCutscene();
  bool playing() const { return playing_; }

 private:
  ft::Transform* levelGroup() const;
  ft::Sequence play(OnTaskComplete callback);
  void hideView();

  bool playing_ = false;
  bool skipped_ = false;
  std::vector<ft::Ref<ft::GameObject>> hidden_;  // of hideDuring, those that were shown
};

}  // namespace game
