// The garbage run: a timed score run in the town with the collection truck. A checkpoint is put
// beside one of the town's bins; driving into it holds the truck while the loading plays, pays, and
// draws the next bin. On the run's first level every bin is simply emptied; on the others each load
// is then taken to the drop point, which pays more and adds time. The run has no winning end: it
// lasts until the level timer runs out.
#pragma once

#include <random>
#include <vector>

#include "game/city/dustbins.h"
#include "platform/object.h"
#include "platform/sequence.h"
#include "platform/ui.h"

namespace game {

class checkpoints_game : public ft::Component {
 public:
  static ft::Ref<checkpoints_game> instance;
  // The run's level: 1 collects only, 2 and above deliver too. Set when the run wakes.
  static int mode;
  // 1: the next contact is a pick-up; 2: it is a delivery.
  static int state;

  ft::Ref<ft::Transform> primary;      // kept for scene data; the run does not use it
  ft::Ref<ft::Transform> checkPoint1;  // the pick-up checkpoint, moved beside the drawn bin
  ft::Ref<ft::Transform> checkPoint2;  // the drop point
  ft::Ref<ft::Text> scoreText;         // bins emptied
  ft::Ref<ft::GameObject> ExtraTimeText;
  ft::Ref<ft::Text> cashText;  // the stored cash and "$"
  std::vector<dustbins> allBins;
  dustbins currentBin;
  ft::Ref<ft::GameObject> Arrow;  // its first child carries the lookAtScript
  ft::Ref<ft::GameObject> animTruck;
  int score = 0;
  int earned = 0;  // cash paid in this run
  // The pack's level number of the run's first level (levels before it belong to other missions).
  int firstLevel = 1;
  // Shown while the run is on (the score panel), hidden in every other level.
  ft::Ref<ft::GameObject> hud;
  // 0: a new seed each run; any other number, set before the first bin is drawn (0.3 s into the
  // run), makes the bins and the pay come in the same order every run.
  int randomSeed = 0;

  void awake() override;
  void start() override;
  void onDestroy() override;

  // The player reached the visible checkpoint (the scene's anyTrigger calls it).
  void inTrigger();
  void lookThat(ft::Transform* trans);
  void extraTimeFunc();
  void extraTimeFalse();
  void addCash(int maxValue);
  void targetNext();
  int getRandomDustbin();
  void getPrimaryPoints();
  void trueAllBins();
  void setTime();
  // A pick-up or delivery is being handled (the truck is held).
  bool busy() const { return busy_; }

  // Where the pick-up checkpoint goes for a bin: 5 m to its right and 1.2 m ahead.
  static glm::vec3 checkpointBeside(const ft::Transform& bin);

 private:
  ft::Sequence startRun();
  ft::Sequence pickUp();
  ft::Sequence delivery();
  int draw(int lo, int hi);  // a whole number in lo..hi
  void refreshCash();
  bool busy_ = false;
  bool seeded_ = false;
  std::mt19937 rng_;
};

}  // namespace game
