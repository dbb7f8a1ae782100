// The gameplay hub: one per gameplay scene, it holds the navigation widgets and a few mission
// components so that missions reach them without searching the scene. Every reference may be empty
// in a scene that does not use it.
#pragma once

#include "platform/object.h"

namespace game {

class distanceNavBar;
class directionArrowMod;
class FarmingGameController;

class bridgeUtils : public ft::Component {
 public:
  static ft::Ref<bridgeUtils> instance;
  ft::Ref<distanceNavBar> distanceScr;
  // Mission components of the police-dog and cutscene levels, by their scene path and type
  // ("/Dog@BombDiffuse"); callers check the type they expect.
  ft::Ref<ft::Component> bombDiffScr;
  ft::Ref<ft::Component> aidboxScr;
  ft::Ref<directionArrowMod> directionScr;
  ft::Ref<ft::Component> cutScr;
  ft::Ref<ft::Component> farmMatsScr;
  ft::Ref<FarmingGameController> farmingContScr;

  void awake() override;
  void onDestroy() override;
};

}  // namespace game
