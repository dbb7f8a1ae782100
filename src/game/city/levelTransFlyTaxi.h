// The step engine of one taxi level (on the level's child of the taxi flow). The level runs its
// steps in order: each step hands control to a walker or a vehicle of the roster and puts the
// matching marker at its place; reaching it (through its sub-points, if it has them) ends the step,
// an optional cutscene plays, and the next step begins. After the last step the level passes.
//
// The level child's children: child 0 holds the trigger objects (one per step when the steps are
// built from them), child 2 one patient object per patient (the patient counter's people).
#pragma once

#include <vector>

#include "game/city/flowSh.h"
#include "platform/events.h"
#include "platform/object.h"

namespace game {

class levelTransFlyTaxi : public ft::Component {
 public:
  bool cutsceneInStart = false;
  bool autoTriggersSet = false;
  bool ignoreQdk = false;  // a walking-only level: vehicles are never switched
  std::vector<strPoses> startPositions;
  std::vector<flowSh> transitions;
  int index = 0;
  ft::Ref<ft::GameObject> trigVehicle, trigPlayer;
  int ttcc = 0;  // patients served
  int tempSubpointsIndex = 0;
  bool use_subPoints = false;
  // Scene wiring run when a step has ended (after its cutscene), once `index` names the next step:
  // the levels with patients call tryToCloseCutscenes here.
  ft::EventList stepEnded;

  void start() override;

  void triggered(ft::GameObject* oth);
  void tryToCloseCutscenes();
  int getTotalNoTrigs() const;
  void etc_triggerActive(int i, bool val);

  void initTask();
  void triggerAccepted();
  void nextFunc();
  // True between an accepted step and the start of the next one (its cutscene plays).
  bool betweenSteps() const { return between_; }

 private:
  ft::Sequence levelStart();
  ft::Sequence passSoon();
  const flowSh* step() const;
  ft::GameObject* markerOf(const flowSh& s) const;
  ft::Transform* group(int child) const;
  void showFares() const;

  bool between_ = false;
};

}  // namespace game
