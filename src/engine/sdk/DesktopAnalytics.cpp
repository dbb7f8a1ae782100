/*
 * Records analytics events and posts them as JSON in batches from a worker thread. logEvent keeps
 * each event in memory, writes it to the log file if there is one and queues it if a worker runs.
 * The worker takes batches from the queue, posts them without holding the mutex and puts a failed
 * batch back. The queue, counters and flags are shared under mutex_; wake_ rouses the worker and
 * attemptDone_ answers flushNow. events_ and log_ are used without the mutex, so logEvent must not
 * run on two threads at once.
 */
#include "engine/sdk/DesktopAnalytics.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "engine/sdk/HttpTransfer.h"
#include "platform/log.h"

namespace ft {

namespace {

using json = nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

// Events of one post at most; a longer backlog goes out in several posts.
constexpr std::size_t kMaxBatch = 200;
constexpr double kFirstRetrySeconds = 5.0;

std::string dumpJson(const json& j) {
  // Event names are not checked by the game: bad UTF-8 is replaced rather than refused.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string utcNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// libcurl's global set-up should run once and before other use of the library, however many
// objects are created.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Claims the whole body as handled: a different count would make libcurl abort the transfer, and
// with no callback it would print the body to stdout.
std::size_t discardBody(char*, std::size_t size, std::size_t n, void*) {
  return size * n;
}

bool isLoopbackHost(std::string_view host) {
  return host == "localhost" || host == "[::1]" || host == "::1" || host.starts_with("127.");
}

}  // namespace

// Returns an empty text for a usable address, otherwise the reason. The reasons never quote the
// address, so the caller can log them.
std::string DesktopAnalytics::endpointProblem(std::string_view url) {
  initCurlOnce();
  CURLU* u = curl_url();
  if (!u) return "cannot parse addresses (out of memory)";
  std::string problem;
  // libcurl wants a terminated string, which a string_view does not promise.
  std::string text(url);
  if (curl_url_set(u, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
    problem = "not a well-formed address";
  } else {
    char* scheme = nullptr;
    char* host = nullptr;
    curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(u, CURLUPART_HOST, &host, 0);
    std::string s = scheme ? scheme : "";
    std::string h = host ? host : "";
    if (s == "https") {
      if (h.empty()) problem = "the address names no host";
    } else if (s == "http") {
      if (!isLoopbackHost(h)) problem = "plain http is only allowed to this machine; use https";
    } else {
      problem = "the scheme must be https";
    }
    // Both strings were allocated by libcurl and are the caller's to free; a null is accepted.
    curl_free(scheme);
    curl_free(host);
  }
  curl_url_cleanup(u);
  return problem;
}

// One event gives {"app": ..., "version": ..., "events": [{"name": ..., "time": ...}]}, with the
// events in queue order.
std::string DesktopAnalytics::batchBody(std::string_view identifier, std::string_view version,
                                        const std::vector<Event>& events) {
  json list = json::array();
  for (const Event& e : events) list.push_back({{"name", e.name}, {"time", e.realTime}});
  return dumpJson({{"app", identifier}, {"version", version}, {"events", std::move(list)}});
}

DesktopAnalytics::DesktopAnalytics(Options options) : opt_(std::move(options)) {
  if (!opt_.logFile.empty()) {
    std::error_code ec;
    // The error code is ignored because a folder that could not be made shows up as a failed open
    // just below.
    std::filesystem::create_directories(opt_.logFile.parent_path(), ec);
    log_.open(opt_.logFile, std::ios::app);
    if (!log_)
      log::error("analytics: cannot write the event log {}; events are kept in memory only",
                 opt_.logFile.string());
  }
  if (!opt_.endpoint.empty()) {
    // The address itself is not logged: it may carry a key.
    if (std::string why = endpointProblem(opt_.endpoint); !why.empty()) {
      log::error("analytics: the endpoint setting is refused ({}); events are not posted", why);
      // No worker is started on this path. The other methods take a worker that is not joinable to
      // mean that nothing is posted.
      opt_.endpoint.clear();
    } else {
      initCurlOnce();
      opt_.batchSize = std::max<std::size_t>(1, opt_.batchSize);
      // Comes last because the worker reads opt_ without a lock: the options must be final by now
      // and stay unchanged while it runs.
      worker_ = std::thread([this] { run(); });
    }
  }
}

// Setting stop_ under the mutex means the worker cannot miss it between its test and its sleep.
// The join waits for a post already on its way and for one last attempt of at most kMaxBatch
// events, so it can take as long as those transfers.
DesktopAnalytics::~DesktopAnalytics() {
  if (worker_.joinable()) {
    {
      std::lock_guard lk(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
  }
}

// Without a clock of its own, time is in seconds since the first such call in the process, a start
// shared by all objects.
double DesktopAnalytics::now() const {
  if (opt_.clock) return opt_.clock();
  static const auto start = SteadyClock::now();
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

void DesktopAnalytics::setCollectionEnabled(bool on) {
  collecting_ = on;
}

void DesktopAnalytics::logEvent(std::string_view name) {
  // An event logged while collection is off is dropped entirely; it is not made up for later.
  if (!collecting_) return;
  Event e{std::string(name), now()};
  events_.push_back(e);
  if (log_) {
    log_ << dumpJson({{"name", e.name}, {"time", e.realTime}, {"utc", utcNow()}}) << '\n';
    log_.flush();
  }
  if (!worker_.joinable()) return;
  bool wake = false;
  {
    std::lock_guard lk(mutex_);
    if (pending_.empty())
      oldestPendingAt_ = std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
    pending_.push_back(std::move(e));
    if (pending_.size() > opt_.maxPending) {
      pending_.pop_front();
      if (failed_ == 0 || pending_.size() == opt_.maxPending)
        log::error(
            "analytics: more than {} events wait to be posted; the oldest are dropped (the log keeps them)",
            opt_.maxPending);
    }
    wake = pending_.size() >= opt_.batchSize;
  }
  if (wake) wake_.notify_all();
}

// Blocks until the queue has been posted or one attempt has failed, and returns true only for the
// former. With no worker there is nothing to wait for.
bool DesktopAnalytics::flushNow() {
  if (!worker_.joinable()) return true;
  std::unique_lock lk(mutex_);
  // Taken under the lock, so only failures from now on end the wait, including that of a post
  // already on its way.
  const std::size_t failedBefore = failed_;
  flushRequested_ = true;
  wake_.notify_all();
  // Done when nothing waits and no post is on its way, or when an attempt failed meanwhile.
  attemptDone_.wait(lk, [&] { return (pending_.empty() && !inFlight_) || failed_ != failedBefore; });
  flushRequested_ = false;
  return pending_.empty() && !inFlight_;
}

std::size_t DesktopAnalytics::pendingCount() const {
  std::lock_guard lk(mutex_);
  return pending_.size();
}
std::size_t DesktopAnalytics::postedEvents() const {
  std::lock_guard lk(mutex_);
  return posted_;
}
std::size_t DesktopAnalytics::failedPosts() const {
  std::lock_guard lk(mutex_);
  return failed_;
}

void DesktopAnalytics::run() {
  auto steadyNow = [] {
    return std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
  };
  double retryAt = 0;
  double backoff = 0;
  std::unique_lock lk(mutex_);
  for (;;) {
    // A stop or a flush overrides the pause after a failure; without either, retryAt must have
    // passed before size or age counts.
    auto due = [&] {
      if (pending_.empty()) return false;
      if (stop_ || flushRequested_) return true;
      if (steadyNow() < retryAt) return false;
      return pending_.size() >= opt_.batchSize || steadyNow() - oldestPendingAt_ >= opt_.flushIntervalSeconds;
    };
    while (!due() && !stop_) {
      if (pending_.empty()) {
        wake_.wait(lk);
      } else {
        double at = std::max(retryAt, oldestPendingAt_ + opt_.flushIntervalSeconds);
        // The lower limit of 10 ms avoids a busy loop when the moment has just passed. Waking
        // early is harmless, since due() is asked again.
        wake_.wait_for(lk, std::chrono::duration<double>(std::max(0.01, at - steadyNow())));
      }
    }
    if (pending_.empty()) break;  // stopping with nothing left

    // Read before the lock is released: if the stop arrives during the post, this round is not the
    // last and the remaining events still get their attempt.
    const bool last = stop_;
    // A flush of 450 events goes out as 200, 200 and 50, because flushRequested_ stays set until
    // the queue is empty.
    std::size_t n = std::min(pending_.size(), kMaxBatch);
    std::vector<Event> batch(pending_.begin(), pending_.begin() + std::ptrdiff_t(n));
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(n));
    // Set before unlocking, or flushNow could see an empty queue and report success while the
    // batch is still under way.
    inFlight_ = true;
    // Lets logEvent add events during a slow transfer.
    lk.unlock();
    std::string problem;
    bool ok = post(batchBody(opt_.identifier, opt_.version, batch), problem);
    if (!ok) log::error("analytics: posting {} events failed: {}", n, problem);
    lk.lock();
    inFlight_ = false;
    if (ok) {
      // posted_ counts events, whereas failed_ below counts posts.
      posted_ += n;
      backoff = 0;
      retryAt = 0;
      if (pending_.empty()) flushRequested_ = false;
    } else {
      // Put the batch back in front, in order, and try again later.
      pending_.insert(pending_.begin(), batch.begin(), batch.end());
      while (pending_.size() > opt_.maxPending) pending_.pop_front();
      // This change is what releases a waiting flushNow.
      ++failed_;
      // With a limit of 60 seconds the pauses are 5, 10, 20, 40, 60 and then 60 again; a success
      // starts over. The first pause is not held to the limit.
      backoff = backoff == 0 ? kFirstRetrySeconds : std::min(backoff * 2, opt_.retryMaxSeconds);
      retryAt = steadyNow() + backoff;
      // Left set, the flag would make due() true at once and defeat the pause.
      flushRequested_ = false;
    }
    attemptDone_.notify_all();
    if (last) break;  // one last attempt at shutdown, then stop
  }
  attemptDone_.notify_all();
}

// Succeeds only if the transfer completes and the status is 2xx; otherwise problem says why.
bool DesktopAnalytics::post(const std::string& body, std::string& problem) {
  CURL* c = curl_easy_init();
  if (!c) {
    problem = "cannot start a transfer";
    return false;
  }
  char error[CURL_ERROR_SIZE] = {};
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(c, CURLOPT_URL, opt_.endpoint.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  // libcurl keeps only the pointer, so body has to live until the transfer ends. The explicit size
  // on the next line spares it from looking for a terminator.
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
  http::setSafeTransfer(c, opt_.connectTimeoutMs, opt_.totalTimeoutMs);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discardBody);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(c);
  if (rc != CURLE_OK) {
    // The buffer may stay empty on an error, in which case the general text for the code is used.
    problem = error[0] ? error : curl_easy_strerror(rc);
    return false;
  }
  if (status < 200 || status > 299) {
    problem = "the server answered " + std::to_string(status);
    return false;
  }
  return true;
}

}  // namespace ft
