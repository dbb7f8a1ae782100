// The second network's rewarded video on its own unit (`_androidAdUnitId`): loads it, retries a
// failed load after 2, 4, 8, 16, 32 and then every 64 seconds, shows it, pays the manager's reward
// callback when the video was watched to the end, and loads the next one.
#pragma once

#include <string>

#include "platform/ads.h"
#include "platform/object.h"

namespace game {

class RewardedAdsListener : public ft::Component {
 public:
  bool isAdAvailable = false;
  std::string _androidAdUnitId = "Rewarded_Android";
  std::string _adUnitId;
  int intrRetryAttempt = 0;

  void awake() override;
  void start() override;
  void LoadAd();
  void Vexa_ShowAd();
  bool IsAdAvailable() const { return isAdAvailable; }

  // The network's events, on the main loop.
  void OnAdLoaded(const std::string& unit);
  void OnAdFailedToLoad(const std::string& unit, const std::string& error, const std::string& message);
  void OnAdShowFailure(const std::string& unit, const std::string& error, const std::string& message);
  void OnAdShowComplete(const std::string& unit, ft::VexaSdk::CompletionState state);
};

}  // namespace game
