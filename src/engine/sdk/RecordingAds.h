// Recording forms of the two ad networks for tests and headless runs. They keep the listeners of
// the ads alive and a log of the latest calls, and a test fires the networks' events by hand, from
// any thread. With `autoFill` set they answer by themselves, at once and on the calling thread:
// every load fills and every ad shown plays to its end (the headless game's networks). What they
// keep is bounded, so a headless run of any length does not grow: the log holds the last
// kCallLog calls, a destroyed ad lets go of its listeners, and only the last kKeptAds destroyed ads
// are remembered; the counts cover every call.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ads.h"

namespace ft {

class RecordingPlumo final : public PlumoSdk {
 public:
  struct Ad {
    AdId id = 0;
    AdFormat format = AdFormat::Banner;
    std::string unit;
    BannerPosition position = BannerPosition::Bottom;
    PlumoAdEvents events;
    bool ready = false;
    bool visible = false;
    bool destroyed = false;
  };

  std::atomic<bool> autoFill{false};
  static constexpr std::size_t kCallLog = 10000;
  static constexpr std::size_t kKeptAds = 1000;

  void initialize(std::function<void(std::optional<std::map<std::string, std::string>>)> done) override;
  void setRequestConfiguration(std::vector<std::string> testDeviceIds, bool childDirected) override;
  void setPauseOnBackground(bool pause) override;
  AdId load(AdFormat format, std::string unit, PlumoAdEvents events, BannerPosition position) override;
  bool isReady(AdId ad) const override;
  void show(AdId ad) override;
  void hide(AdId ad) override;
  void destroy(AdId ad) override;
  std::string responseInfo(AdId ad) const override;
  void setAppStateListener(std::function<void(AppState)> listener) override;

  // What was asked, oldest first: "load interstitial UNIT", "show 3", "hide 2", "destroy 1", ...
  std::vector<std::string> calls() const;
  Ad ad(AdId id) const;  // a copy; id 0 when unknown or forgotten
  // The newest ad of a format that is not destroyed (0 when none).
  AdId latest(AdFormat format) const;
  int loadCount(AdFormat format) const;
  int showCount(AdFormat format) const;
  std::vector<std::string> testDevices() const;

  // The network's events; each may be fired from any thread.
  void finishInitialize(bool ok);
  void fireLoaded(AdId id);
  void fireFailedToLoad(AdId id, std::string message = "no fill");
  void fireOpening(AdId id);
  void fireClosed(AdId id);
  void fireImpression(AdId id);
  void fireFailedToShow(AdId id, std::string message = "show failed");
  void firePaid(AdId id, std::string currency = "USD", double value = 0.01);
  void fireEarnedReward(AdId id, double amount = 1);
  void fireAppState(AppState state);

 private:
  PlumoAdEvents eventsOf(AdId id) const;
  void record(std::string call);  // with mutex_ held
  Ad* find(AdId id);              // with mutex_ held
  const Ad* find(AdId id) const;
  mutable std::mutex mutex_;
  AdId nextId_ = 1;
  std::map<AdId, Ad> ads_;
  std::deque<AdId> destroyed_;  // oldest first
  std::map<AdFormat, int> loads_, shows_;
  std::deque<std::string> calls_;
  std::vector<std::string> testDevices_;
  std::function<void(std::optional<std::map<std::string, std::string>>)> initDone_;
  std::function<void(AppState)> appState_;
};

class RecordingVexa final : public VexaSdk {
 public:
  std::atomic<bool> autoFill{false};

  void initialize(std::string gameId, bool testMode, InitListener listener) override;
  void load(std::string unit, LoadListener listener) override;
  void show(std::string unit, ShowListener listener) override;

  std::vector<std::string> calls()
      const;  // "initialize GAME test", "load UNIT", "show UNIT": the last kCallLog
  int loadCount(std::string_view unit) const;
  int showCount(std::string_view unit) const;
  std::string gameId() const;

  void finishInitialize(bool ok, std::string error = "INTERNAL_ERROR", std::string message = "simulated");
  void fireLoaded(const std::string& unit);
  void fireLoadFailed(const std::string& unit, std::string error = "NO_FILL",
                      std::string message = "no fill");
  void fireShowFailed(const std::string& unit, std::string error = "NOT_READY",
                      std::string message = "not ready");
  void fireStart(const std::string& unit);
  void fireComplete(const std::string& unit, CompletionState state);

 private:
  void record(std::string call);  // with mutex_ held
  mutable std::mutex mutex_;
  std::deque<std::string> calls_;
  std::map<std::string, int, std::less<>> loadCounts_, showCounts_;
  std::string gameId_;
  InitListener init_;
  std::map<std::string, LoadListener> loads_;
  std::map<std::string, ShowListener> shows_;
};

}  // namespace ft
