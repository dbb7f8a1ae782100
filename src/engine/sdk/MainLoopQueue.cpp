/*
 * Lets any thread hand work to the main loop: post stores a function under a lock, and a system
 * run at the start of the frame calls what has gathered. installMainLoopQueue sets up both for a
 * World. The two text helpers at the end name ad formats and shorten ids.
 */
#include <algorithm>

#include "platform/ads.h"
#include "platform/frame_order.h"
#include "platform/world.h"

namespace ft {

void MainLoopQueue::post(std::function<void()> fn) {
  if (!fn) return;
  std::lock_guard lk(mutex_);
  pending_.push_back(std::move(fn));
}

// The list is swapped out so the functions run without the lock. One of them may therefore call
// post; its work waits for the next runPending.
std::size_t MainLoopQueue::runPending() {
  std::vector<std::function<void()>> now;
  {
    std::lock_guard lk(mutex_);
    now.swap(pending_);
  }
  for (auto& fn : now) fn();
  return now.size();
}

std::size_t MainLoopQueue::pendingCount() const {
  std::lock_guard lk(mutex_);
  return pending_.size();
}

namespace {

// Runs the posted work first thing in the frame, before input, so the components see it this frame.
class MainLoopPump final : public System {
 public:
  explicit MainLoopPump(std::shared_ptr<MainLoopQueue> q) : queue_(std::move(q)) {}
  int order() const override { return SystemOrder::Input - 1; }
  void beginFrame(World&) override { queue_->runPending(); }

 private:
  std::shared_ptr<MainLoopQueue> queue_;
};

}  // namespace

// Repeated calls return the same queue, so only one pump is added.
MainLoopQueue& installMainLoopQueue(World& w) {
  if (auto* q = w.service<MainLoopQueue>()) return *q;
  auto q = std::make_shared<MainLoopQueue>();
  w.provide<MainLoopQueue>(q);
  w.addSystem(std::make_shared<MainLoopPump>(q));
  return *q;
}

std::string_view adFormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Banner:
      return "banner";
    case AdFormat::MediumRectangle:
      return "medium rectangle";
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
    case AdFormat::RewardedInterstitial:
      return "rewarded interstitial";
    case AdFormat::AppOpen:
      return "app open";
  }
  return "?";
}

// Keeps four characters and the length: "banner-unit" becomes "bann…(11)".
std::string redactedId(std::string_view id) {
  if (id.empty()) return "(none)";
  return std::string(id.substr(0, std::min<std::size_t>(4, id.size()))) + "…(" + std::to_string(id.size()) +
         ")";
}

}  // namespace ft
