// The ad placements of one scene, put in the scene as data: while the scene runs it may ask for the
// consent panel, keep the play-time interstitial loop going (until the level is over), and show the
// cross-promotion icon, banner and banner object placed for its screen. All are taken back when the
// scene ends. Without the ad manager or the cross-promotion controller those parts do nothing.
#pragma once

#include "game/services/CrossPromoClientController.h"
#include "platform/object.h"

namespace game {

class adPlacements : public ft::Component {
 public:
  ScreeName screen = ScreeName::MainMenu;
  bool checkConsent = false;
  bool crossPromotion = false;
  float playTimeMinutes = 0;  // 0: no play-time interstitials in this scene

  void start() override;
  void update() override;
  void onDisable() override;

 private:
  void stopPlayTime();
  bool playTimeRunning_ = false;
  bool crossPromotionShown_ = false;
};

}  // namespace game
