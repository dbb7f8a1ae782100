// The second network's interstitial: loads the manager's `vexa_Inter_ID` unit, retries a failed
// load after 2, 4, 8, 16, 32 and then every 64 seconds, shows it and loads the next one.
#pragma once

#include "platform/ads.h"
#include "platform/object.h"

namespace game {

class VexaInterListner : public ft::Component {
 public:
  bool _isavailable = false;
  int intrRetryAttempt = 0;

  void LoadAd();
  void ShowAd();
  bool IsAvailable() const { return _isavailable; }

  // The network's events, on the main loop.
  void OnAdLoaded(const std::string& unit);
  void OnAdFailedToLoad(const std::string& unit, const std::string& error, const std::string& message);
  void OnAdShowFailure(const std::string& unit, const std::string& error, const std::string& message);
  void OnAdShowComplete(const std::string& unit, ft::VexaSdk::CompletionState state);

  // The wait before retry `attempt` (1-based): 2^min(6, attempt) seconds.
  static float retryDelay(int attempt);

 private:
  std::string unit() const;
};

}  // namespace game
