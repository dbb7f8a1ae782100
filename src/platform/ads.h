// The two ad networks as services, and the queue that hands work from their threads to the main
// loop.
//
// The first network (Plumo) serves banners, medium rectangles, interstitials, rewarded videos,
// rewarded interstitials and app-open ads; the second (Vexa) interstitial and rewarded videos by
// ad unit. Both may call their listeners on a thread of their own, at any time after the call that
// gave the listener: a listener must only hand its work to the main loop (MainLoopQueue::post).
// The window build provides simulated networks (engine/sdk/SimulatedAds.h) whose ads are drawn over
// the game; tests and headless runs use RecordingAds (engine/sdk/RecordingAds.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ft {

class World;

// Work posted from any thread, run on the main loop at the start of the next frame (in the order
// it was posted). Safe to post to from any thread while the queue lives.
class MainLoopQueue : public std::enable_shared_from_this<MainLoopQueue> {
 public:
  void post(std::function<void()> fn);
  // Runs what was posted before this call (work posted meanwhile waits for the next call). Main
  // loop only. Returns how many ran.
  std::size_t runPending();
  std::size_t pendingCount() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
};

// Provides a MainLoopQueue to `w` (once) and runs it at the start of every frame.
MainLoopQueue& installMainLoopQueue(World& w);

enum class AdFormat { Banner, MediumRectangle, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
std::string_view adFormatName(AdFormat f);

// The first network's banner positions.
enum class BannerPosition {
  Top = 0,
  Bottom = 1,
  TopLeft = 2,
  TopRight = 3,
  BottomLeft = 4,
  BottomRight = 5,
  Center = 6
};

enum class AppState { Background, Foreground };

// The first network's events for one ad. Any of them may be empty; all may come on any thread.
struct PlumoAdEvents {
  std::function<void()> loaded;
  std::function<void(std::string message)> failedToLoad;
  std::function<void()> opening;  // presented
  std::function<void()> closed;   // dismissed
  std::function<void()> impression;
  std::function<void(std::string message)> failedToShow;
  std::function<void(std::string currency, double value)> paid;
  std::function<void(double amount)> earnedReward;
};

class PlumoSdk {
 public:
  using AdId = std::uint64_t;  // 0 is never an ad
  virtual ~PlumoSdk() = default;
  // `done` gets the adapters' status by name, or nothing when initialisation failed.
  virtual void initialize(std::function<void(std::optional<std::map<std::string, std::string>>)> done) = 0;
  virtual void setRequestConfiguration(std::vector<std::string> testDeviceIds, bool childDirected) = 0;
  virtual void setPauseOnBackground(bool pause) = 0;
  // Creates an ad of `format` for `unit` and starts loading it (banners: at `position`).
  virtual AdId load(AdFormat format, std::string unit, PlumoAdEvents events,
                    BannerPosition position = BannerPosition::Bottom) = 0;
  virtual bool isReady(AdId ad) const = 0;
  virtual void show(AdId ad) = 0;
  virtual void hide(AdId ad) = 0;  // banners only
  virtual void destroy(AdId ad) = 0;
  virtual std::string responseInfo(AdId ad) const = 0;
  // Foreground and background changes of the application; may come on any thread.
  virtual void setAppStateListener(std::function<void(AppState)> listener) = 0;
  // The window's focus changed (told on the main loop by the world, see World::applicationFocus),
  // for a network that cannot watch the application's state by itself.
  virtual void applicationFocus(bool /*focused*/) {}
};

class VexaSdk {
 public:
  enum class CompletionState { SKIPPED = 0, COMPLETED = 1, UNKNOWN = 2 };
  struct InitListener {
    std::function<void()> complete;
    std::function<void(std::string error, std::string message)> failed;
  };
  struct LoadListener {
    std::function<void(std::string unit)> loaded;
    std::function<void(std::string unit, std::string error, std::string message)> failed;
  };
  struct ShowListener {
    std::function<void(std::string unit, std::string error, std::string message)> failed;
    std::function<void(std::string unit)> start;
    std::function<void(std::string unit)> click;
    std::function<void(std::string unit, CompletionState state)> complete;
  };
  virtual ~VexaSdk() = default;
  virtual void initialize(std::string gameId, bool testMode, InitListener listener) = 0;
  virtual void load(std::string unit, LoadListener listener) = 0;
  virtual void show(std::string unit, ShowListener listener) = 0;
};

// An id or key shortened for a log line: its first four characters and its length.
std::string redactedId(std::string_view id);

}  // namespace ft
