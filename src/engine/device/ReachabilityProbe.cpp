/*
 * The constructor starts one worker, which alternates between a connection try and a wait that
 * ends at the interval, on a request or at shutdown. The mutex guards the answer and both wake
 * flags. A separate atomic lets the destructor interrupt a try before it joins the thread.
 */
#include "engine/device/ReachabilityProbe.h"

#include <curl/curl.h>

#include "engine/sdk/HttpTransfer.h"
#include "platform/log.h"

namespace ft {
namespace {
int abortWhenAsked(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0;
}
}  // namespace

ReachabilityProbe::ReachabilityProbe(Options options) : options_(std::move(options)) {
  worker_ = std::thread([this] { run(); });
}

ReachabilityProbe::~ReachabilityProbe() {
  {
    std::lock_guard lk(mutex_);
    stopping_ = true;
  }
  abort_ = true;
  wake_.notify_all();
  worker_.join();
}

std::optional<bool> ReachabilityProbe::lastAnswer() const {
  std::lock_guard lk(mutex_);
  return answer_;
}

void ReachabilityProbe::probeNow() {
  {
    std::lock_guard lk(mutex_);
    asked_ = true;
  }
  wake_.notify_all();
}

void ReachabilityProbe::run() {
  std::unique_lock lk(mutex_);
  while (!stopping_) {
    // A try can block for its whole timeout, so the lock is released to let lastAnswer() and
    // probeNow() return meanwhile.
    lk.unlock();
    const bool ok = tryOnce();
    lk.lock();
    if (answer_ != ok)
      log::info("internet reachability: the probe {}", ok ? "connected" : "could not connect");
    answer_ = ok;
    asked_ = false;
    wake_.wait_for(lk, options_.interval, [this] { return stopping_ || asked_; });
  }
}

bool ReachabilityProbe::tryOnce() const {
  CURL* c = curl_easy_init();
  if (!c) return false;
  curl_easy_setopt(c, CURLOPT_URL, options_.url.c_str());
  http::setSafeTransfer(c, options_.timeoutMs, options_.timeoutMs);
  curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
  // libcurl calls the progress function only while this option is 0; otherwise abort_ would go
  // unread.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, abortWhenAsked);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&abort_));
  const CURLcode rc = curl_easy_perform(c);
  curl_easy_cleanup(c);
  return rc == CURLE_OK;
}

}  // namespace ft
