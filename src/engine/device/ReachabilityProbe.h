// Whether the internet answers, found out by trying it: a worker thread opens a connection to an
// address (connect only: no request is sent) right away and then every `interval`, each try bounded
// by `timeoutMs`, and keeps the last answer for the main thread. The game never waits on it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace ft {

class ReachabilityProbe {
 public:
  struct Options {
    std::string url;  // https:// or http://; anything else never answers
    std::chrono::milliseconds interval{30000};
    long timeoutMs = 3000;
  };

  explicit ReachabilityProbe(Options options);
  ~ReachabilityProbe();  // stops the worker, cutting short a try under way
  ReachabilityProbe(const ReachabilityProbe&) = delete;
  ReachabilityProbe& operator=(const ReachabilityProbe&) = delete;

  // The last try's answer; nothing until the first try has ended.
  std::optional<bool> lastAnswer() const;
  // Starts a try now instead of at the next interval.
  void probeNow();

 private:
  void run();
  bool tryOnce() const;

  Options options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::atomic<bool> abort_{false};  // read by a try under way
  bool asked_ = false;
  std::optional<bool> answer_;
  std::thread worker_;
};

}  // namespace ft
