// The taxi levels' flow. This holds its walker and vehicle roster: the operations that make walker
// n or vehicle n the controlled body, park the others and switch the camera rigs. The taxi step
// engine that calls them comes later.
#pragma once

#include <vector>

#include "platform/object.h"

namespace game {

class taxi_game_flow : public ft::Component {
 public:
  static ft::Ref<taxi_game_flow> instance;

  ft::Ref<ft::GameObject> human_camera;        // the walkers' follow camera (smoothFollowPosition)
  ft::Ref<ft::Transform> players_;             // child i: walker i (Character_Controller)
  ft::Ref<ft::Transform> vehicles_;            // child i: vehicle i (CarController)
  std::vector<ft::Ref<ft::GameObject>> cams_;  // 0 the walking rig, 1 the driving rig

  void awake() override;
  void onDestroy() override;

  // Control to walker `num` (-1: every walker stops, controls and cameras stay as they are).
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
};

}  // namespace game
