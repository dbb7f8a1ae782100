// Calls into components that other parts of the game bring (the ad manager, the gameplay HUD),
// reached by their registered type name so that the menus work the same whether or not those
// parts are in the build or the scene. A partner that is absent is skipped: every call reports
// whether it reached one.
//
// The ad manager is the running component of type "ZEPAdsManager". A rewarded video is asked for
// by calling its method "ShowRewardedVideo" with the asking component as the argument; when the
// video ends the manager calls the asker's method "OnRewardedComplete" with true when the reward
// was earned.
#pragma once

#include <string_view>

#include "platform/reflect.h"

namespace game::partner {

// The first active and enabled component of the registered type `typeName`, or nullptr.
ft::Component* find(std::string_view typeName);
// Calls `method` on that component; false (and nothing happens) when it is absent or does not
// have the method.
bool call(std::string_view typeName, std::string_view method, const ft::Arg& arg = {});

inline constexpr std::string_view kAdsManager = "ZEPAdsManager";
inline constexpr std::string_view kHud = "gameUIController";

inline bool adsManagerPresent() {
  return find(kAdsManager) != nullptr;
}
inline bool showInterstitial() {
  return call(kAdsManager, "ShowInterstitial");
}
inline bool showBanners() {
  return call(kAdsManager, "showBanners");
}
// `asker` must register a method "OnRewardedComplete(bool)".
inline bool showRewardedVideo(ft::Component& asker) {
  return call(kAdsManager, "ShowRewardedVideo", ft::Arg(&asker));
}

}  // namespace game::partner
