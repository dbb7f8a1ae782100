// The analytics SDK facade: a dependency check, a collection switch and events by name.
// The engine provides a recording form; the game's desktop form writes a local log and may post
// batches to a configured endpoint.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ft {

class AnalyticsSdk {
 public:
  struct Event {
    std::string name;
    double realTime = 0;  // seconds since start-up when it was sent
  };
  virtual ~AnalyticsSdk() = default;
  // Calls `done(true)` when the SDK can be used; may call it from another thread.
  virtual void checkDependencies(std::function<void(bool available)> done) = 0;
  virtual void setCollectionEnabled(bool on) = 0;
  virtual void logEvent(std::string_view name) = 0;
  // The events sent so far in this run, oldest first (every form keeps them for the harness).
  virtual const std::vector<Event>& sentEvents() const = 0;
};

// Keeps events in memory only; the default in tests and headless runs without a configured log.
class RecordingAnalytics : public AnalyticsSdk {
 public:
  void checkDependencies(std::function<void(bool)> done) override { done(true); }
  void setCollectionEnabled(bool on) override { collecting_ = on; }
  void logEvent(std::string_view name) override;
  const std::vector<Event>& sentEvents() const override { return events_; }
  bool collecting() const { return collecting_; }

 private:
  bool collecting_ = true;
  std::vector<Event> events_;
};

}  // namespace ft
