// The taxi levels' host. It holds the walker and vehicle roster (the operations that make walker n
// or vehicle n the controlled body, park the others and switch the camera rigs), the two movable
// markers (one for walkers, one for vehicles), the patient counter, and one child per level, each
// with its step engine (levelTransFlyTaxi); only the current level's child stays active. The scene
// reports an arrival at a marker with triggered(marker).
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/ui.h"

namespace game {

class levelTransFlyTaxi;

class taxi_game_flow : public ft::Component {
 public:
  static ft::Ref<taxi_game_flow> instance;

  ft::Ref<ft::GameObject> human_camera;        // the walkers' follow camera (smoothFollowPosition)
  ft::Ref<ft::Transform> players_;             // child i: walker i (Character_Controller)
  ft::Ref<ft::Transform> vehicles_;            // child i: vehicle i (CarController)
  std::vector<ft::Ref<ft::GameObject>> cams_;  // 0 the walking rig, 1 the driving rig
  ft::Ref<levelTransFlyTaxi> currentLevScr;    // the step engine of the current level
  ft::Ref<ft::GameObject> triggerPlayer;       // the marker for walkers
  ft::Ref<ft::GameObject> triggerVehicle;      // the marker for vehicles
  ft::Ref<ft::Text> patientCountText;          // served "/" total
  int svPC = 0;                                // the total the counter shows

  void awake() override;
  void onDestroy() override;

  // A marker was reached: handed to the current level's step engine.
  void triggered(ft::GameObject* oth);
  void setPC(int a, int b);
  void setPC(int a);

  // Control to walker `num` (-1: every walker stops, controls and cameras stay as they are). A
  // walker switched off while a vehicle was driven gets out beside that vehicle's door.
  void activeThisPlayer(int num);
  // Control to vehicle `num` (-1: every vehicle is parked, controls and cameras stay).
  void activeThisVehicle(int num);
  void activeThisCamera(int num);
  void disableAllPlayers();
  void disablePlayer(int index);
  void disableVehicle(int index);
  // Walker i to `pos` raised by 1 m, facing its yaw upright; indices outside the roster are ignored.
  void setPlayerPos(int i, ft::Transform* pos);
  // Vehicle i to `pos` raised by 2 m, then active or not; indices outside the roster are ignored.
  void setVehiclePos(int i, ft::Transform* pos, bool active);
  ft::GameObject* getVehicle(int i) const;
  ft::GameObject* getPlayer(int i) const;

  int playerCount() const;
  int vehicleCount() const;

 private:
  ft::Sequence introCutscene();
  ft::Ref<ft::GameObject> leftVehicle_;  // the vehicle driven last, which a walker gets out of
};

}  // namespace game
