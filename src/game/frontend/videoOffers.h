// Shows the buttons that offer a rewarded video (cash, an unlock, a continue) only while the ad
// manager has a rewarded video it can play: an offer that could not be kept is not shown.
#pragma once

#include <vector>

#include "platform/object.h"

namespace game {

class videoOffers : public ft::Component {
 public:
  std::vector<ft::Ref<ft::GameObject>> offers;

  void onEnable() override;
  void lateUpdate() override;

  // True when the ad manager runs, ads are on and one of its networks holds a rewarded video.
  static bool rewardedReady();

 private:
  void refresh();
};

}  // namespace game
