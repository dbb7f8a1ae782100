/*
 * Plays the part of two ad networks in memory: requests go into a bounded call log, and the
 * callbacks given with them are kept for the fire and finish methods to call. With autoFill on,
 * initialize, load and show call those methods themselves, so the outcome arrives before the
 * request returns; with it off, the owner plays each step. RecordingPlumo tracks ads by id,
 * RecordingVexa keeps listeners by unit name. Callbacks are copied out under mutex_ and called
 * after it is released, so they may call back into the same object.
 */
#include "engine/sdk/RecordingAds.h"

#include <algorithm>

namespace ft {

namespace {
// Adds first and trims from the front, so the newest calls survive. It takes no lock; the callers
// hold theirs.
void keepLast(std::deque<std::string>& log, std::string call, std::size_t limit) {
  log.push_back(std::move(call));
  while (log.size() > limit) log.pop_front();
}
}  // namespace

// ---- first network ------------------------------------------------------------------------------

void RecordingPlumo::record(std::string call) {
  keepLast(calls_, std::move(call), kCallLog);
}

// Call with mutex_ held and drop the pointer before releasing it. Destroyed ads are still found
// until they are erased, so callers that need a live ad must test destroyed as well.
RecordingPlumo::Ad* RecordingPlumo::find(AdId id) {
  auto it = ads_.find(id);
  return it == ads_.end() ? nullptr : &it->second;
}

const RecordingPlumo::Ad* RecordingPlumo::find(AdId id) const {
  auto it = ads_.find(id);
  return it == ads_.end() ? nullptr : &it->second;
}

void RecordingPlumo::initialize(std::function<void(std::optional<std::map<std::string, std::string>>)> done) {
  {
    std::lock_guard lk(mutex_);
    record("initialize");
    initDone_ = std::move(done);
  }
  // Outside the block above because finishInitialize takes the lock again.
  if (autoFill) finishInitialize(true);
}

void RecordingPlumo::setRequestConfiguration(std::vector<std::string> ids, bool childDirected) {
  std::lock_guard lk(mutex_);
  testDevices_ = std::move(ids);
  record(std::string("requestConfiguration childDirected=") + (childDirected ? "true" : "false"));
}

void RecordingPlumo::setPauseOnBackground(bool pause) {
  std::lock_guard lk(mutex_);
  record(std::string("pauseOnBackground ") + (pause ? "true" : "false"));
}

PlumoSdk::AdId RecordingPlumo::load(AdFormat format, std::string unit, PlumoAdEvents events,
                                    BannerPosition position) {
  AdId id;
  {
    std::lock_guard lk(mutex_);
    id = nextId_++;
    record("load " + std::string(adFormatName(format)) + " " + unit);
    ++loads_[format];
    ads_.emplace(id, Ad{id, format, std::move(unit), position, std::move(events)});
  }
  // The loaded callback runs before load returns, so the caller does not have the id yet when it
  // hears of it.
  if (autoFill) fireLoaded(id);
  return id;
}

bool RecordingPlumo::isReady(AdId id) const {
  std::lock_guard lk(mutex_);
  const Ad* a = find(id);
  return a && a->ready && !a->destroyed;
}

// A banner or medium rectangle just becomes visible and fires no events. The other formats use up
// their readiness, and isReady stays false until fireLoaded is called again. An unknown id is
// logged but not counted.
void RecordingPlumo::show(AdId id) {
  AdFormat format = AdFormat::Banner;
  {
    std::lock_guard lk(mutex_);
    record("show " + std::to_string(id));
    Ad* a = find(id);
    if (!a) return;
    format = a->format;
    ++shows_[format];
    if (format == AdFormat::Banner || format == AdFormat::MediumRectangle) {
      a->visible = true;
      return;
    }
    a->ready = false;
  }
  if (!autoFill) return;
  fireOpening(id);
  fireImpression(id);
  // The reward comes before the close, so a Rewarded ad plays opening, impression, earnedReward,
  // closed, and a closed handler already knows the reward was earned.
  if (format == AdFormat::Rewarded) fireEarnedReward(id);
  if (format == AdFormat::RewardedInterstitial) firePaid(id);
  fireClosed(id);
}

void RecordingPlumo::hide(AdId id) {
  std::lock_guard lk(mutex_);
  record("hide " + std::to_string(id));
  if (Ad* a = find(id)) a->visible = false;
}

void RecordingPlumo::destroy(AdId id) {
  std::lock_guard lk(mutex_);
  record("destroy " + std::to_string(id));
  Ad* a = find(id);
  // A second destroy is logged and nothing more; otherwise the id would enter destroyed_ twice and
  // push out another ad early.
  if (!a || a->destroyed) return;
  a->destroyed = true;
  a->visible = false;
  a->events = {};  // its listeners are let go: no event reaches a destroyed ad
  destroyed_.push_back(id);
  // Destroyed ads stay readable through ad() for a while. Beyond kKeptAds the one destroyed
  // longest ago is erased; live ads are not touched.
  while (destroyed_.size() > kKeptAds) {
    ads_.erase(destroyed_.front());
    destroyed_.pop_front();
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
  return {calls_.begin(), calls_.end()};
}

// Returns a copy, which stays valid after the lock is gone but does not follow later changes. An
// unknown or erased id gives a default Ad.
RecordingPlumo::Ad RecordingPlumo::ad(AdId id) const {
  std::lock_guard lk(mutex_);
  const Ad* a = find(id);
  return a ? *a : Ad{};
}

// Ids rise with each load, so walking the map backwards meets the newest ad first. 0 means no live
// ad of this format.
PlumoSdk::AdId RecordingPlumo::latest(AdFormat format) const {
  std::lock_guard lk(mutex_);
  for (auto it = ads_.rbegin(); it != ads_.rend(); ++it)
    if (it->second.format == format && !it->second.destroyed) return it->first;
  return 0;
}

int RecordingPlumo::loadCount(AdFormat format) const {
  std::lock_guard lk(mutex_);
  auto it = loads_.find(format);
  return it == loads_.end() ? 0 : it->second;
}

int RecordingPlumo::showCount(AdFormat format) const {
  std::lock_guard lk(mutex_);
  auto it = shows_.find(format);
  return it == shows_.end() ? 0 : it->second;
}

std::vector<std::string> RecordingPlumo::testDevices() const {
  std::lock_guard lk(mutex_);
  return testDevices_;
}

// Copies the callbacks so that the fire methods can call them without the lock. An unknown or
// destroyed ad gives an empty set, which turns each fire method into a no-op.
PlumoAdEvents RecordingPlumo::eventsOf(AdId id) const {
  std::lock_guard lk(mutex_);
  const Ad* a = find(id);
  if (!a || a->destroyed) return {};
  return a->events;
}

void RecordingPlumo::finishInitialize(bool ok) {
  std::function<void(std::optional<std::map<std::string, std::string>>)> done;
  {
    std::lock_guard lk(mutex_);
    // Copied and not moved, so the outcome can be played more than once.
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
    Ad* a = find(id);
    if (!a || a->destroyed) return;
    // Set before the callback runs, so a handler that asks isReady gets true. If the ad is
    // destroyed between the two steps, eventsOf returns nothing and the handler is not called.
    a->ready = true;
  }
  if (auto f = eventsOf(id).loaded) f();
}
// Only reports the failure; the ad's ready flag is left as it was.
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

void RecordingVexa::record(std::string call) {
  keepLast(calls_, std::move(call), RecordingPlumo::kCallLog);
}

void RecordingVexa::initialize(std::string gameId, bool testMode, InitListener listener) {
  {
    std::lock_guard lk(mutex_);
    // Logged before gameId is moved into the member, after which its text could be gone.
    record("initialize " + gameId + (testMode ? " test" : ""));
    gameId_ = std::move(gameId);
    init_ = std::move(listener);
  }
  if (autoFill) finishInitialize(true);
}

void RecordingVexa::load(std::string unit, LoadListener listener) {
  {
    std::lock_guard lk(mutex_);
    record("load " + unit);
    ++loadCounts_[unit];
    // One listener is kept per unit, so loading a unit again replaces the earlier listener while
    // the count goes on rising.
    loads_[unit] = std::move(listener);
  }
  if (autoFill) fireLoaded(unit);
}

void RecordingVexa::show(std::string unit, ShowListener listener) {
  {
    std::lock_guard lk(mutex_);
    record("show " + unit);
    ++showCounts_[unit];
    shows_[unit] = std::move(listener);
  }
  // A full run is start and then COMPLETED; for another ending, turn autoFill off and call
  // fireComplete with the state wanted.
  if (autoFill) {
    fireStart(unit);
    fireComplete(unit, CompletionState::COMPLETED);
  }
}

std::vector<std::string> RecordingVexa::calls() const {
  std::lock_guard lk(mutex_);
  return {calls_.begin(), calls_.end()};
}

// Uses find so that asking about a unit never loaded gives 0 without adding an entry.
int RecordingVexa::loadCount(std::string_view unit) const {
  std::lock_guard lk(mutex_);
  auto it = loadCounts_.find(unit);
  return it == loadCounts_.end() ? 0 : it->second;
}

int RecordingVexa::showCount(std::string_view unit) const {
  std::lock_guard lk(mutex_);
  auto it = showCounts_.find(unit);
  return it == showCounts_.end() ? 0 : it->second;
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
  // At most one of the two callbacks is called, and one that was not set is skipped.
  if (ok && l.complete) l.complete();
  if (!ok && l.failed) l.failed(std::move(error), std::move(message));
}

// The listener stays stored, so an event can be fired repeatedly. A unit with no listener leaves l
// empty and nothing is called. The other fire methods of this class follow the same pattern.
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
// Show events look in shows_, not loads_, so they reach nobody until show has been called for the
// unit.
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
