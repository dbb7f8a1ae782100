// The delivery levels of the farm: with the trailer behind the tractor the player follows a route
// of checkpoints through the town; the goods appear on the trailer at a given checkpoint or after a
// loading cutscene, an unloading cutscene takes them off again, and the route's last checkpoint
// passes the level. One per farm scene. The farming tool hand-over starts a delivery with a goods
// type; the vehicle's contact dispatcher reports each marker contact.
#pragma once

#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/sequence.h"

namespace game {

class FGLevel;

// The cutscene part of a farm level's record (the level's FGLevel, which the farming missions
// own), copied when a delivery step starts. Every field is empty or false when the level has no
// record.
struct FarmLevelCutscenes {
  FGLevel* record = nullptr;
  ft::Ref<ft::GameObject> Cutscne;  // loading
  float CutsceneTime = 12.0f;
  bool PlayCutscene = false;
  ft::Ref<ft::GameObject> CutscneonDrop;  // unloading
  float CutscenedropTime = 12.0f;
  bool PlayCutsceneOnlast = false;
  ft::Ref<ft::GameObject> Vehicle;

  // The record on child `level` - 1 of the farm's level parent: the farming controller's
  // `levels_transform`, or the level objects the level controller switches when the scene has no
  // farming controller.
  static FarmLevelCutscenes ofLevel(int level);
  static ft::Transform* levelParent();
};

// The farming controller's task text (through the hub's farmingContScr).
void setFarmTask(const std::string& msg);

class TransportLevel : public ft::Component {
 public:
  static ft::Ref<TransportLevel> instance;

  ft::Ref<ft::Transform> levelCPoints;  // the active route: its children, in order
  ft::Ref<ft::Transform> particles;     // the checkpoint marker (carries the "trigger2" trigger)
  ft::Ref<ft::Transform> GOODS;         // goods on the main trailer: child t is goods type t
  int currentGoods = 0;
  int index = 0;              // checkpoints reached so far
  bool TurnOffGoods = false;  // the goods come with the loading cutscene, not at enableGOODS
  int enableGOODS = 0;        // the checkpoint count at which the goods appear
  ft::Ref<ft::GameObject> Trailer;
  std::vector<ft::Ref<ft::GameObject>> trailors;
  std::vector<ft::Ref<ft::Transform>> goods;  // further carriers: child t is goods type t
  std::vector<ft::Ref<ft::Transform>> ExtraCheckpoints;
  int Checkpointselect = 0;
  ft::Ref<FGLevel> currentLevelData;
  int lvlno = 0;

  void awake() override;
  void start() override;
  void onDestroy() override;

  void StartLevel(int typ);
  void triggered();
  void setCheckp();
  void PlayCut();
  void PlayCutLast();

  // The route of goods type `typ` on level `level` (nullptr: the default route stays).
  ft::Transform* routeFor(int typ, int level) const;
  // Shows or hides goods type `t` on the trailer and on every further carrier.
  void showGoods(int t, bool shown);

 private:
  ft::Sequence loading(FarmLevelCutscenes cut);
  ft::Sequence unloading(FarmLevelCutscenes cut);
  void levelStep(const FarmLevelCutscenes& cut);
};

}  // namespace game
