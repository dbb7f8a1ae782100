#include "engine/sdk/RecordingAds.h"

#include <algorithm>

namespace ft {

// ---- first network ------------------------------------------------------------------------------

void RecordingPlumo::initialize(std::function<void(std::optional<std::map<std::string, std::string>>)> done) {
  {
    std::lock_guard lk(mutex_);
    calls_.push_back("initialize");
    initDone_ = std::move(done);
  }
  if (autoFill) finishInitialize(true);
}

void RecordingPlumo::setRequestConfiguration(std::vector<std::string> ids, bool childDirected) {
  std::lock_guard lk(mutex_);
  testDevices_ = std::move(ids);
  calls_.push_back(std::string("requestConfiguration childDirected=") + (childDirected ? "true" : "false"));
}

void RecordingPlumo::setPauseOnBackground(bool pause) {
  std::lock_guard lk(mutex_);
  calls_.push_back(std::string("pauseOnBackground ") + (pause ? "true" : "false"));
}

PlumoSdk::AdId RecordingPlumo::load(AdFormat format, std::string unit, PlumoAdEvents events,
                                    BannerPosition position) {
  AdId id;
  {
    std::lock_guard lk(mutex_);
    id = ads_.size() + 1;
    calls_.push_back("load " + std::string(adFormatName(format)) + " " + unit);
    ads_.push_back(Ad{id, format, std::move(unit), position, std::move(events)});
  }
  if (autoFill) fireLoaded(id);
  return id;
}

bool RecordingPlumo::isReady(AdId id) const {
  std::lock_guard lk(mutex_);
  return id > 0 && id <= ads_.size() && ads_[id - 1].ready && !ads_[id - 1].destroyed;
}

void RecordingPlumo::show(AdId id) {
  AdFormat format = AdFormat::Banner;
  {
    std::lock_guard lk(mutex_);
    calls_.push_back("show " + std::to_string(id));
    if (id == 0 || id > ads_.size()) return;
    Ad& a = ads_[id - 1];
    format = a.format;
    if (format == AdFormat::Banner || format == AdFormat::MediumRectangle) {
      a.visible = true;
      return;
    }
    a.ready = false;
  }
  if (!autoFill) return;
  fireOpening(id);
  fireImpression(id);
  if (format == AdFormat::Rewarded) fireEarnedReward(id);
  if (format == AdFormat::RewardedInterstitial) firePaid(id);
  fireClosed(id);
}

void RecordingPlumo::hide(AdId id) {
  std::lock_guard lk(mutex_);
  calls_.push_back("hide " + std::to_string(id));
  if (id > 0 && id <= ads_.size()) ads_[id - 1].visible = false;
}

void RecordingPlumo::destroy(AdId id) {
  std::lock_guard lk(mutex_);
  calls_.push_back("destroy " + std::to_string(id));
  if (id > 0 && id <= ads_.size()) {
    ads_[id - 1].destroyed = true;
    ads_[id - 1].visible = false;
  }
}

std::string RecordingPlumo::responseInfo(AdId id) const {
  return "recorded ad " + std::to_string(id);
}

void RecordingPlumo::setAppStateListener(std::function<void(AppState)> listener) {
  std::lock_guard lk(mutex_);
  appState_ = std::move(listener);
}

std::vector<std::string> RecordingPlumo::calls() const {
  std::lock_guard lk(mutex_);
  return calls_;
}

RecordingPlumo::Ad RecordingPlumo::ad(AdId id) const {
  std::lock_guard lk(mutex_);
  if (id == 0 || id > ads_.size()) return {};
  return ads_[id - 1];
}

PlumoSdk::AdId RecordingPlumo::latest(AdFormat format) const {
  std::lock_guard lk(mutex_);
  for (auto it = ads_.rbegin(); it != ads_.rend(); ++it)
    if (it->format == format && !it->destroyed) return it->id;
  return 0;
}

int RecordingPlumo::loadCount(AdFormat format) const {
  std::lock_guard lk(mutex_);
  return static_cast<int>(
      std::count_if(ads_.begin(), ads_.end(), [&](const Ad& a) { return a.format == format; }));
}

int RecordingPlumo::showCount(AdFormat format) const {
  std::lock_guard lk(mutex_);
  int n = 0;
  for (const std::string& c : calls_)
    if (c.starts_with("show ")) {
      AdId id = std::stoull(c.substr(5));
      if (id > 0 && id <= ads_.size() && ads_[id - 1].format == format) ++n;
    }
  return n;
}

std::vector<std::string> RecordingPlumo::testDevices() const {
  std::lock_guard lk(mutex_);
  return testDevices_;
}

PlumoAdEvents RecordingPlumo::eventsOf(AdId id) const {
  std::lock_guard lk(mutex_);
  if (id == 0 || id > ads_.size() || ads_[id - 1].destroyed) return {};
  return ads_[id - 1].events;
}

void RecordingPlumo::finishInitialize(bool ok) {
  std::function<void(std::optional<std::map<std::string, std::string>>)> done;
  {
    std::lock_guard lk(mutex_);
    done = initDone_;
  }
  if (!done) return;
  if (ok)
    done(std::map<std::string, std::string>{{"recorded", "ready"}});
  else
    done(std::nullopt);
}

void RecordingPlumo::fireLoaded(AdId id) {
  {
    std::lock_guard lk(mutex_);
    if (id == 0 || id > ads_.size() || ads_[id - 1].destroyed) return;
    ads_[id - 1].ready = true;
  }
  if (auto f = eventsOf(id).loaded) f();
}
void RecordingPlumo::fireFailedToLoad(AdId id, std::string message) {
  if (auto f = eventsOf(id).failedToLoad) f(std::move(message));
}
void RecordingPlumo::fireOpening(AdId id) {
  if (auto f = eventsOf(id).opening) f();
}
void RecordingPlumo::fireClosed(AdId id) {
  if (auto f = eventsOf(id).closed) f();
}
void RecordingPlumo::fireImpression(AdId id) {
  if (auto f = eventsOf(id).impression) f();
}
void RecordingPlumo::fireFailedToShow(AdId id, std::string message) {
  if (auto f = eventsOf(id).failedToShow) f(std::move(message));
}
void RecordingPlumo::firePaid(AdId id, std::string currency, double value) {
  if (auto f = eventsOf(id).paid) f(std::move(currency), value);
}
void RecordingPlumo::fireEarnedReward(AdId id, double amount) {
  if (auto f = eventsOf(id).earnedReward) f(amount);
}
void RecordingPlumo::fireAppState(AppState state) {
  std::function<void(AppState)> f;
  {
    std::lock_guard lk(mutex_);
    f = appState_;
  }
  if (f) f(state);
}

// ---- second network -----------------------------------------------------------------------------

void RecordingVexa::initialize(std::string gameId, bool testMode, InitListener listener) {
  {
    std::lock_guard lk(mutex_);
    calls_.push_back("initialize " + gameId + (testMode ? " test" : ""));
    gameId_ = std::move(gameId);
    init_ = std::move(listener);
  }
  if (autoFill) finishInitialize(true);
}

void RecordingVexa::load(std::string unit, LoadListener listener) {
  {
    std::lock_guard lk(mutex_);
    calls_.push_back("load " + unit);
    loads_[unit] = std::move(listener);
  }
  if (autoFill) fireLoaded(unit);
}

void RecordingVexa::show(std::string unit, ShowListener listener) {
  {
    std::lock_guard lk(mutex_);
    calls_.push_back("show " + unit);
    shows_[unit] = std::move(listener);
  }
  if (autoFill) {
    fireStart(unit);
    fireComplete(unit, CompletionState::COMPLETED);
  }
}

std::vector<std::string> RecordingVexa::calls() const {
  std::lock_guard lk(mutex_);
  return calls_;
}

int RecordingVexa::loadCount(std::string_view unit) const {
  std::lock_guard lk(mutex_);
  const std::string want = "load " + std::string(unit);
  return static_cast<int>(std::count(calls_.begin(), calls_.end(), want));
}

int RecordingVexa::showCount(std::string_view unit) const {
  std::lock_guard lk(mutex_);
  const std::string want = "show " + std::string(unit);
  return static_cast<int>(std::count(calls_.begin(), calls_.end(), want));
}

std::string RecordingVexa::gameId() const {
  std::lock_guard lk(mutex_);
  return gameId_;
}

void RecordingVexa::finishInitialize(bool ok, std::string error, std::string message) {
  InitListener l;
  {
    std::lock_guard lk(mutex_);
    l = init_;
  }
  if (ok && l.complete) l.complete();
  if (!ok && l.failed) l.failed(std::move(error), std::move(message));
}

void RecordingVexa::fireLoaded(const std::string& unit) {
  LoadListener l;
  {
    std::lock_guard lk(mutex_);
    if (auto it = loads_.find(unit); it != loads_.end()) l = it->second;
  }
  if (l.loaded) l.loaded(unit);
}
void RecordingVexa::fireLoadFailed(const std::string& unit, std::string error, std::string message) {
  LoadListener l;
  {
    std::lock_guard lk(mutex_);
    if (auto it = loads_.find(unit); it != loads_.end()) l = it->second;
  }
  if (l.failed) l.failed(unit, std::move(error), std::move(message));
}
void RecordingVexa::fireShowFailed(const std::string& unit, std::string error, std::string message) {
  ShowListener l;
  {
    std::lock_guard lk(mutex_);
    if (auto it = shows_.find(unit); it != shows_.end()) l = it->second;
  }
  if (l.failed) l.failed(unit, std::move(error), std::move(message));
}
void RecordingVexa::fireStart(const std::string& unit) {
  ShowListener l;
  {
    std::lock_guard lk(mutex_);
    if (auto it = shows_.find(unit); it != shows_.end()) l = it->second;
  }
  if (l.start) l.start(unit);
}
void RecordingVexa::fireComplete(const std::string& unit, CompletionState state) {
  ShowListener l;
  {
    std::lock_guard lk(mutex_);
    if (auto it = shows_.find(unit); it != shows_.end()) l = it->second;
  }
  if (l.complete) l.complete(unit, state);
}

}  // namespace ft
