// The motorbike kit: puts the rider character onto a motorbike of the bike kit, in place of the
// bike's own rider model, and switches on the bike's camera, HUD and control.
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/vehicles.h"

namespace game {

class controller_kit_msk : public ft::Component {
 public:
  ft::Ref<ft::GameObject> folderBikes;              // parent of all motorbikes
  ft::Ref<ft::GameObject> sitPlayer;                // the rider put onto a bike
  ft::Ref<ft::GameObject> mskCamera;                // the bike camera object (optional)
  ft::Ref<ft::GameObject> mskCanvas;                // the bike HUD (optional)
  std::vector<ft::Ref<ft::BikeController>> bConts;  // found under folderBikes at start

  void start() override;

  void changePlayer(ft::GameObject* bike);
  // Mounts `player` on `bikeG`.
  void changePlayer(ft::GameObject* bikeG, ft::GameObject* player);
  // Switches on the "Components" and "Sounds" children of the bike's first child.
  void moreSetting(ft::GameObject* bike);
  // Adds to `destination` a component of the type of `source` with every field value copied over;
  // nullptr (with an error line) when either is missing or the type cannot be made.
  static ft::Component* CopyComponent1(ft::Component* source, ft::GameObject* destination);
};

}  // namespace game
