// The ad placements of one screen, put in the scene as data: while the screen shows it may show the
// consent strip, keep the play-time interstitial loop going (until the level is over), and show the
// cross-promotion icon (with the main menu's "New games" tile) and banner placed for its screen.
//
// The placements never stand in a control's way: they sit where the screen has no control, and
// they step aside while a modal panel of the screen's panel stack is open (one whose backdrop takes
// the screen's presses: a dialog, the pause, a result), coming back when it closes. Placements inside a panel
// (the loading screens) take over while that panel shows. Everything is taken back when the screen ends.
// Without the ad manager or the cross-promotion controller those parts do nothing; with the manager's `cp_on`
// off no promotion shows.
#pragma once

#include <vector>

#include "game/services/CrossPromoClientController.h"
#include "platform/object.h"

namespace game {

class panelStack;

class adPlacements : public ft::Component {
 public:
  ScreeName screen = ScreeName::MainMenu;
  bool checkConsent = false;
  bool crossPromotion = false;
  bool showBanner = true;     // with crossPromotion: the banner too, not only the icon
  float playTimeMinutes = 0;  // 0: no play-time interstitials in this scene

  void onEnable() override;
  void start() override;
  void update() override;
  void onDisable() override;

  // True while this screen's placements are on show (not stepped aside, not taken over).
  bool onShow() const;

 private:
  void startPlayTime();
  void stopPlayTime();
  bool coveredByAPanel() const;
  void apply(bool show);
  std::vector<ft::Ref<panelStack>> stacks_;
  bool playTimeRunning_ = false;
};

}  // namespace game
