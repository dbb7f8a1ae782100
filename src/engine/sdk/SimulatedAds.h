// Simulated ad networks for the desktop game: house ads drawn over the game as full-screen
// overlays (a countdown, a skip button and, once the countdown ran out, a close button) and
// banner strips at the network's positions. Fill, load latency and show failures are set per
// format. Like a real network's, their events come from a thread of their own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <queue>
#include <random>
#include <thread>
#include <vector>

#include "platform/ads.h"
#include "platform/reflect.h"  // json

namespace ft {

struct SimulatedFormat {
  double fill = 1.0;         // share of loads that fill (0..1)
  int latencyMs = 400;       // from the load to its answer
  double showFailure = 0.0;  // share of shows that fail to present
  float seconds = 5.0f;      // the countdown of a full-screen ad
};

// The networks' settings: {"interstitial": {"fill": 0.8, "latencyMs": 300, "showFailure": 0,
// "seconds": 5}, "rewarded": {...}, ...} by format name (banner, mediumRectangle, interstitial,
// rewarded, rewardedInterstitial, appOpen, vexaInterstitial, vexaRewarded). Unknown names or
// values of the wrong type throw DecodeError naming the field.
std::map<std::string, SimulatedFormat> simulatedFormatsFromJson(const json& j);

// The thread the events come from: runs each posted task at its time.
class SimulatedAdThread {
 public:
  SimulatedAdThread();
  ~SimulatedAdThread();
  void after(int ms, std::function<void()> task);

 private:
  using Clock = std::chrono::steady_clock;
  struct Task {
    Clock::time_point due;
    std::uint64_t order;
    std::function<void()> fn;
    bool operator>(const Task& o) const { return due != o.due ? due > o.due : order > o.order; }
  };
  void run();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::priority_queue<Task, std::vector<Task>, std::greater<Task>> tasks_;
  std::uint64_t next_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

class SimulatedPlumo final : public PlumoSdk {
 public:
  explicit SimulatedPlumo(std::map<std::string, SimulatedFormat> formats = {}, unsigned seed = 1);
  void initialize(std::function<void(std::optional<std::map<std::string, std::string>>)> done) override;
  void setRequestConfiguration(std::vector<std::string>, bool) override {}
  void setPauseOnBackground(bool) override {}
  AdId load(AdFormat format, std::string unit, PlumoAdEvents events, BannerPosition position) override;
  bool isReady(AdId ad) const override;
  void show(AdId ad) override;
  void hide(AdId ad) override;
  void destroy(AdId ad) override;
  std::string responseInfo(AdId ad) const override;
  void setAppStateListener(std::function<void(AppState)> listener) override;
  // The window's focus changes (main loop): reported as background and foreground.
  void applicationFocus(bool focused) override;

 private:
  struct Ad {
    AdFormat format;
    BannerPosition position;
    PlumoAdEvents events;
    bool ready = false;
    bool destroyed = false;
  };
  SimulatedFormat format(AdFormat f) const;
  bool roll(double chance);
  std::map<std::string, SimulatedFormat> formats_;
  mutable std::mutex mutex_;
  std::mt19937 rng_;
  std::map<AdId, Ad> ads_;
  AdId next_ = 1;
  std::function<void(AppState)> appState_;
  SimulatedAdThread thread_;  // last: stops first, before the ads it reports on go
};

class SimulatedVexa final : public VexaSdk {
 public:
  explicit SimulatedVexa(std::map<std::string, SimulatedFormat> formats = {}, unsigned seed = 2);
  void initialize(std::string gameId, bool testMode, InitListener listener) override;
  void load(std::string unit, LoadListener listener) override;
  void show(std::string unit, ShowListener listener) override;

 private:
  SimulatedFormat format(const std::string& unit) const;
  bool roll(double chance);
  std::map<std::string, SimulatedFormat> formats_;
  std::mutex mutex_;
  std::mt19937 rng_;
  std::map<std::string, bool> filled_;
  SimulatedAdThread thread_;
};

// Draws a full-screen house ad over the game (main loop). `finished(watched)` runs when it is
// closed: watched is true when the countdown ran to its end.
void showSimulatedOverlay(std::string title, float seconds, bool skippable,
                          std::function<void(bool watched)> finished);
// Shows or removes a banner strip for `id` at `position`.
void showSimulatedBanner(std::uint64_t id, BannerPosition position, bool rect);
void hideSimulatedBanner(std::uint64_t id);

}  // namespace ft
