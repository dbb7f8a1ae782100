// The desktop form of the analytics service. Every event is appended, with its time, as one JSON
// line to a local log file in the pack's data folder. When an endpoint is configured (off by
// default) the events are also posted in batches as JSON over HTTPS by a worker thread, so the
// frame loop never waits for the network.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/analytics.h"

namespace ft {

class DesktopAnalytics final : public AnalyticsSdk {
 public:
  struct Options {
    std::filesystem::path logFile;  // appended to; empty: no local log
    std::string endpoint;           // empty: nothing is posted
    std::string identifier;         // the application's identifier and version, sent with each batch
    std::string version;
    std::size_t batchSize = 20;          // post once this many events wait
    double flushIntervalSeconds = 30.0;  // ... or once the oldest waiting event is this old
    double retryMaxSeconds = 300.0;      // the longest wait between retries of a failed post
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 10000;
    std::size_t maxPending = 10000;  // beyond this the oldest unsent events are dropped (the log keeps them)
    std::function<double()> clock;   // real seconds since start-up (empty: a steady clock)
  };

  explicit DesktopAnalytics(Options options);
  // Makes one last attempt to post what is waiting, then stops the worker.
  ~DesktopAnalytics() override;

  // The service needs nothing that can be missing: always available, answered at once.
  void checkDependencies(std::function<void(bool)> done) override { done(true); }
  void setCollectionEnabled(bool on) override;
  void logEvent(std::string_view name) override;
  const std::vector<Event>& sentEvents() const override { return events_; }

  // Why an endpoint address is refused (empty when it is usable): https for any host; plain http
  // only for this machine (local test servers).
  static std::string endpointProblem(std::string_view url);
  // The JSON body of one batch.
  static std::string batchBody(std::string_view identifier, std::string_view version,
                               const std::vector<Event>& events);

  bool posting() const { return worker_.joinable(); }
  // Asks the worker to post what waits now and blocks until that attempt is over (tests and
  // shutdown only; never called from the frame loop). Returns whether nothing is left waiting.
  bool flushNow();
  std::size_t pendingCount() const;
  std::size_t postedEvents() const;
  std::size_t failedPosts() const;

 private:
  void run();
  bool post(const std::string& body, std::string& problem);
  double now() const;

  Options opt_;
  std::vector<Event> events_;  // main thread only
  bool collecting_ = true;
  std::ofstream log_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable attemptDone_;
  std::deque<Event> pending_;
  double oldestPendingAt_ = 0;
  bool stop_ = false;
  bool flushRequested_ = false;
  bool inFlight_ = false;  // a batch is being posted
  std::size_t posted_ = 0;
  std::size_t failed_ = 0;
  std::thread worker_;
};

}  // namespace ft
