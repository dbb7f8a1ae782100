/*
 * Plays the part of two ad networks on one machine. A load rolls against the format's fill and
 * posts its answer to the network's own thread, which marks the ad ready before it tells the
 * listener. A show uses up that readiness and draws on the calling thread; when the player closes
 * the overlay, its callback posts the closing events back to the network's thread. The caller and
 * that thread share the ad state, so each network guards it with its mutex_ and calls listeners
 * with the lock released, which lets a listener call straight back into the network.
 */
#include "engine/sdk/SimulatedAds.h"

#include <cmath>

#include "platform/log.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ft {

// ---- settings ------------------------------------------------------------------------------------

std::map<std::string, SimulatedFormat> simulatedFormatsFromJson(const json& j) {
  static const char* kNames[] = {"banner",           "mediumRectangle",      "interstitial",
                                 "rewarded",         "rewardedInterstitial", "appOpen",
                                 "vexaInterstitial", "vexaRewarded"};
  std::map<std::string, SimulatedFormat> out;
  // Null settings give an empty map, and each network then falls back to the defaults of
  // SimulatedFormat.
  if (j.is_null()) return out;
  if (!j.is_object()) throw DecodeError("expected an object of formats");
  for (const auto& entry : j.items()) {
    // Plain names, not structured bindings: the lambda below captures them (clang 14 cannot).
    const std::string& name = entry.key();
    const json& v = entry.value();
    if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames))
      throw DecodeError("field '" + name + "': unknown ad format");
    if (!v.is_object()) throw DecodeError("field '" + name + "': expected an object");
    // Starts from the defaults, so {"fill": 0.8} alone keeps latencyMs at 400 and seconds at 5.
    SimulatedFormat f;
    for (const auto& field : v.items()) {
      const std::string& key = field.key();
      const json& x = field.value();
      // Both ends of the range are allowed. A fill of 1.5 throws with "expected a number from
      // 0.000000 to 1.000000".
      auto number = [&](double lo, double hi) {
        if (!x.is_number() || x.get<double>() < lo || x.get<double>() > hi)
          throw DecodeError("field '" + name + "." + key + "': expected a number from " + std::to_string(lo) +
                            " to " + std::to_string(hi));
        return x.get<double>();
      };
      if (key == "fill")
        f.fill = number(0, 1);
      else if (key == "showFailure")
        f.showFailure = number(0, 1);
      else if (key == "latencyMs")
        f.latencyMs = static_cast<int>(number(0, 60000));
      else if (key == "seconds")
        f.seconds = static_cast<float>(number(0, 120));
      else
        throw DecodeError("field '" + name + "." + key + "': unknown field");
    }
    out[name] = f;
  }
  return out;
}

// ---- the networks' thread ------------------------------------------------------------------------

SimulatedAdThread::SimulatedAdThread() : thread_([this] { run(); }) {}

// Tasks still queued are dropped; a task already running is waited for. stop_ is set under the
// lock so that run() cannot test it, miss the wake-up and then sleep for good. It must not run on
// the thread it joins.
SimulatedAdThread::~SimulatedAdThread() {
  {
    std::lock_guard lk(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

// May be called from any thread, also from inside a task. The running number settles equal due
// times, so tasks due at the same instant run in the order they were posted.
void SimulatedAdThread::after(int ms, std::function<void()> task) {
  {
    std::lock_guard lk(mutex_);
    tasks_.push(Task{Clock::now() + std::chrono::milliseconds(ms), next_++, std::move(task)});
  }
  wake_.notify_all();
}

void SimulatedAdThread::run() {
  std::unique_lock lk(mutex_);
  while (!stop_) {
    if (tasks_.empty()) {
      wake_.wait(lk);
      continue;
    }
    // A wait can end early, by chance or because a new task came in, so the top is looked at
    // afresh after each one. While the thread sleeps towards a task due in 400 ms, a task posted
    // with 0 ms wakes it and runs first.
    if (Clock::now() < tasks_.top().due) {
      wake_.wait_until(lk, tasks_.top().due);
      continue;
    }
    // Copied before the pop, because top() gives only a const reference and pop() destroys what it
    // refers to.
    auto fn = tasks_.top().fn;
    tasks_.pop();
    // The task runs unlocked, so it can call after() without a deadlock and other threads can post
    // meanwhile. A task must not throw: an exception leaving this thread ends the program.
    lk.unlock();
    fn();
    lk.lock();
  }
}

// ---- the overlays ----------------------------------------------------------------------------------

namespace {

// Callers pass anchors {0, 0} and {1, 1} with no size for a child that spans its parent, and two
// equal anchors with a size for a box pinned to one point.
GameObject& uiChild(GameObject& parent, std::string name, glm::vec2 anchorMin, glm::vec2 anchorMax,
                    glm::vec2 size = {0, 0}, glm::vec2 pos = {0, 0}) {
  GameObject& o = World::current().createObject(std::move(name), &parent.transform());
  auto& r = o.addComponent<RectTransform>();
  r.anchorMin = anchorMin;
  r.anchorMax = anchorMax;
  r.sizeDelta = size;
  r.anchoredPosition = pos;
  return o;
}

Text& label(GameObject& o, std::string text, int size) {
  auto& t = o.addComponent<Text>();
  t.setText(std::move(text));
  t.fontSize = size;
  t.alignment = TextAnchor::MiddleCenter;
  // Text takes no presses, so a button's label does not get in the way of the button under it.
  t.raycastTarget = false;
  return t;
}

GameObject& overlayRoot(std::string name, int order) {
  World& w = World::current();
  GameObject& root = w.createObject(std::move(name));
  // Keeps the overlay through a scene change; otherwise a running ad would vanish without calling
  // its finished callback.
  w.dontDestroyOnLoad(root);
  auto& c = root.addComponent<Canvas>();
  c.sortingOrder = order;
  root.addComponent<RectTransform>();
  return root;
}

}  // namespace

// Counts the house ad down in real time and ends it.
class SimulatedAdOverlay final : public Component {
 public:
  // Seconds left. Zero or less means the ad was watched to its end, which end() reports.
  float remaining = 5;
  bool skippable = true;
  Ref<Text> countdown;
  Ref<GameObject> closeButton;
  // Stays empty when the ad cannot be skipped.
  Ref<GameObject> skipButton;
  std::function<void(bool)> finished;

  void update() override {
    // Once the time is up nothing more happens here, so the switch from the skip button to the
    // close button is made once, in the frame that crosses zero.
    if (remaining <= 0) return;
    // Unscaled time keeps the countdown going while the game's own time is slowed or stopped.
    remaining -= Time::unscaledDeltaTime();
    if (remaining <= 0) {
      if (countdown) countdown->setText("Thanks for watching");
      if (closeButton) closeButton->setActive(true);
      if (skipButton) skipButton->setActive(false);
    } else if (countdown) {
      // Rounded up, so 4.2 seconds left reads "5 s" and the text does not show 0 while the ad
      // still runs.
      countdown->setText("Ad ends in " + std::to_string(static_cast<int>(std::ceil(remaining))) + " s");
    }
  }
  // Both buttons lead here, and ended_ lets only the first press count. The callback and the
  // result are taken out before the object is destroyed, so nothing reads the component after
  // that. A skip with 2 seconds left reports false.
  void end() {
    if (ended_) return;
    ended_ = true;
    auto f = std::move(finished);
    const bool watched = remaining <= 0;
    World::current().destroy(gameObject());
    if (f) f(watched);
  }

 private:
  bool ended_ = false;
};

FT_COMPONENT(SimulatedAdOverlay) {}

void showSimulatedOverlay(std::string title, float seconds, bool skippable,
                          std::function<void(bool)> finished) {
  GameObject& root = overlayRoot("SimulatedAd", 1000);
  GameObject& back = uiChild(root, "Backdrop", {0, 0}, {1, 1});
  back.addComponent<Image>().color = {0.05f, 0.07f, 0.12f, 0.96f};  // takes every press under it
  label(uiChild(back, "Title", {0.5f, 0.6f}, {0.5f, 0.6f}, {1000, 120}), std::move(title), 48);
  label(uiChild(back, "Tag", {0.5f, 0.45f}, {0.5f, 0.45f}, {800, 60}), "House ad (simulated network)", 24);
  Text& count = label(uiChild(back, "Countdown", {0.5f, 0.3f}, {0.5f, 0.3f}, {600, 60}), "", 30);
  auto& ov = root.addComponent<SimulatedAdOverlay>();
  ov.remaining = seconds;
  ov.skippable = skippable;
  ov.countdown = &count;
  ov.finished = std::move(finished);
  // The buttons hold a Ref instead of a plain pointer, so a press that arrives after the overlay
  // is gone does nothing.
  Ref<SimulatedAdOverlay> self(&ov);
  auto button = [&](const char* name, const char* text, glm::vec2 anchor) -> GameObject& {
    GameObject& b = uiChild(back, name, anchor, anchor, {200, 64});
    b.addComponent<Image>().color = {0.85f, 0.85f, 0.85f, 1};
    b.addComponent<Button>().onClick.addListener([self] {
      if (auto* o = self.get()) o->end();
    });
    GameObject& t = uiChild(b, "Text", {0, 0}, {1, 1});
    label(t, text, 26).color = {0.1f, 0.1f, 0.1f, 1};
    return b;
  };
  GameObject& close = button("Close", "Close", {0.92f, 0.9f});
  // Without a countdown update() returns at once and would not reveal the button, so it starts
  // visible here.
  close.setActive(seconds <= 0);
  ov.closeButton = &close;
  if (skippable) ov.skipButton = &button("Skip", "Skip", {0.92f, 0.1f});
  // Fills in the countdown text now instead of leaving it blank until the next update. It also
  // takes off one frame: 5 seconds less 0.016 is 4.984, which still reads "5 s".
  ov.update();
}

void showSimulatedBanner(std::uint64_t id, BannerPosition position, bool rect) {
  const std::string name = "SimulatedBanner" + std::to_string(id);
  // The name carries the id, so showing a banner that is already up keeps its strip and does not
  // stack a second one. hideSimulatedBanner builds the same name to find it.
  if (World::current().find(name)) return;
  GameObject& root = overlayRoot(name, 900);
  glm::vec2 a{0.5f, 0.0f};
  switch (position) {
    case BannerPosition::Top:
      a = {0.5f, 1};
      break;
    case BannerPosition::Bottom:
      a = {0.5f, 0};
      break;
    case BannerPosition::TopLeft:
      a = {0, 1};
      break;
    case BannerPosition::TopRight:
      a = {1, 1};
      break;
    case BannerPosition::BottomLeft:
      a = {0, 0};
      break;
    case BannerPosition::BottomRight:
      a = {1, 0};
      break;
    case BannerPosition::Center:
      a = {0.5f, 0.5f};
      break;
  }
  const glm::vec2 size = rect ? glm::vec2{300, 250} : glm::vec2{640, 100};
  GameObject& strip = uiChild(root, "Strip", a, a, size);
  // With the pivot equal to the anchor the strip lies inside the screen: at TopRight, {1, 1} puts
  // the strip's own top right corner on the screen's.
  strip.getComponent<RectTransform>()->pivot = a;
  strip.addComponent<Image>().color = {0.95f, 0.8f, 0.2f, 1};
  label(uiChild(strip, "Text", {0, 0}, {1, 1}), "Fieldtown: more games (simulated banner)", rect ? 20 : 26)
      .color = {0.1f, 0.1f, 0.1f, 1};
}

// Does nothing when there is no such strip, so it can be called for full-screen ads and for
// banners not shown.
void hideSimulatedBanner(std::uint64_t id) {
  if (auto* o = World::current().find("SimulatedBanner" + std::to_string(id))) World::current().destroy(*o);
}

// ---- first network -----------------------------------------------------------------------------------

SimulatedPlumo::SimulatedPlumo(std::map<std::string, SimulatedFormat> formats, unsigned seed)
    : formats_(std::move(formats)), rng_(seed) {}

// A format without settings gets the defaults. A new AdFormat needs a row in this table, or at()
// throws. formats_ is not changed after construction and is read without the lock.
SimulatedFormat SimulatedPlumo::format(AdFormat f) const {
  static const std::map<AdFormat, std::string> names = {
      {AdFormat::Banner, "banner"},
      {AdFormat::MediumRectangle, "mediumRectangle"},
      {AdFormat::Interstitial, "interstitial"},
      {AdFormat::Rewarded, "rewarded"},
      {AdFormat::RewardedInterstitial, "rewardedInterstitial"},
      {AdFormat::AppOpen, "appOpen"}};
  auto it = formats_.find(names.at(f));
  return it == formats_.end() ? SimulatedFormat{} : it->second;
}

// Draws from [0, 1), so a chance of 0 does not come true and a chance of 1 does. It takes mutex_,
// which is not recursive: call it without holding the lock.
bool SimulatedPlumo::roll(double chance) {
  std::lock_guard lk(mutex_);
  return std::uniform_real_distribution<double>(0, 1)(rng_) < chance;
}

void SimulatedPlumo::initialize(std::function<void(std::optional<std::map<std::string, std::string>>)> done) {
  thread_.after(200, [done] {
    if (done) done(std::map<std::string, std::string>{{"simulated", "ready"}});
  });
}

PlumoSdk::AdId SimulatedPlumo::load(AdFormat f, std::string, PlumoAdEvents events, BannerPosition position) {
  AdId id;
  {
    std::lock_guard lk(mutex_);
    id = next_++;
    // Stored before the answer is posted, so the task finds the ad. With a latency of 0 the
    // listener may hear the answer before the caller has received the id.
    ads_[id] = Ad{f, position, events};
  }
  const SimulatedFormat sf = format(f);
  // Rolled here and not in the task, so the draws follow the order of the calls and not that of
  // the answers.
  const bool fills = roll(sf.fill);
  thread_.after(sf.latencyMs, [this, id, fills, events] {
    {
      std::lock_guard lk(mutex_);
      auto it = ads_.find(id);
      // An ad destroyed while it was loading gets no answer.
      if (it == ads_.end() || it->second.destroyed) return;
      // Set before the event, so a listener that asks isReady() from loaded gets true.
      it->second.ready = fills;
    }
    if (fills && events.loaded) events.loaded();
    if (!fills && events.failedToLoad) events.failedToLoad("no fill (simulated)");
  });
  return id;
}

bool SimulatedPlumo::isReady(AdId id) const {
  std::lock_guard lk(mutex_);
  auto it = ads_.find(id);
  return it != ads_.end() && it->second.ready && !it->second.destroyed;
}

void SimulatedPlumo::show(AdId id) {
  Ad ad;
  {
    std::lock_guard lk(mutex_);
    auto it = ads_.find(id);
    if (it == ads_.end() || it->second.destroyed) return;
    ad = it->second;
    // One load serves one full-screen show, even when that show then fails by its roll. The copy
    // taken above keeps the earlier value of ready for the test below.
    if (ad.format != AdFormat::Banner && ad.format != AdFormat::MediumRectangle) it->second.ready = false;
  }
  if (ad.format == AdFormat::Banner || ad.format == AdFormat::MediumRectangle) {
    showSimulatedBanner(id, ad.position, ad.format == AdFormat::MediumRectangle);
    return;
  }
  const SimulatedFormat sf = format(ad.format);
  PlumoAdEvents e = ad.events;
  if (!ad.ready || roll(sf.showFailure)) {
    thread_.after(0, [e] {
      if (e.failedToShow) e.failedToShow("the ad could not be shown (simulated)");
    });
    return;
  }
  // Posted before the overlay is drawn, so these events come ahead of the closing ones.
  thread_.after(0, [e] {
    if (e.opening) e.opening();
    if (e.impression) e.impression();
  });
  const bool rewarded = ad.format == AdFormat::Rewarded || ad.format == AdFormat::RewardedInterstitial;
  const char* title = rewarded ? "Watch to the end for your reward" : "Fieldtown Farm: the new season";
  showSimulatedOverlay(title, sf.seconds, true, [this, e, format = ad.format](bool watched) {
    // The overlay calls this on the thread that runs the buttons, hence the hand-over. The reward
    // precedes closed, so a listener knows by then whether it was earned. A rewarded ad watched to
    // its end gives a reward of 1 and 0.02 USD; a skipped one gives no reward and 0.
    thread_.after(0, [e, format, watched] {
      if (watched && format == AdFormat::Rewarded && e.earnedReward) e.earnedReward(1);
      if (e.paid) e.paid("USD", watched ? 0.02 : 0.0);
      if (e.closed) e.closed();
    });
    (void)format;
  });
}

void SimulatedPlumo::hide(AdId id) {
  // Only the strip goes; the ad stays registered, so a later show() draws it again.
  hideSimulatedBanner(id);
}

void SimulatedPlumo::destroy(AdId id) {
  {
    std::lock_guard lk(mutex_);
    auto it = ads_.find(id);
    // Marked and not erased: a pending load and later calls see the flag and stop there.
    if (it != ads_.end()) it->second.destroyed = true;
  }
  // An ad may be destroyed when there is no world, and then there is no strip to remove either.
  if (World::currentOrNull()) hideSimulatedBanner(id);
}

std::string SimulatedPlumo::responseInfo(AdId id) const {
  return "simulated response " + std::to_string(id);
}

void SimulatedPlumo::setAppStateListener(std::function<void(AppState)> listener) {
  std::lock_guard lk(mutex_);
  appState_ = std::move(listener);
}

void SimulatedPlumo::applicationFocus(bool focused) {
  std::function<void(AppState)> f;
  {
    std::lock_guard lk(mutex_);
    f = appState_;
  }
  // The listener is called from the network's thread, using the copy taken when the focus changed,
  // even if another one is set meanwhile.
  if (f) thread_.after(0, [f, focused] { f(focused ? AppState::Foreground : AppState::Background); });
}

// ---- second network ------------------------------------------------------------------------------------

SimulatedVexa::SimulatedVexa(std::map<std::string, SimulatedFormat> formats, unsigned seed)
    : formats_(std::move(formats)), rng_(seed) {}

SimulatedFormat SimulatedVexa::format(const std::string& unit) const {
  // The unit's name decides, by exact case: "Rewarded_A" uses vexaRewarded, and a name without
  // "Rewarded" uses vexaInterstitial.
  const bool rewarded = unit.find("Rewarded") != std::string::npos;
  auto it = formats_.find(rewarded ? "vexaRewarded" : "vexaInterstitial");
  return it == formats_.end() ? SimulatedFormat{} : it->second;
}

bool SimulatedVexa::roll(double chance) {
  std::lock_guard lk(mutex_);
  return std::uniform_real_distribution<double>(0, 1)(rng_) < chance;
}

void SimulatedVexa::initialize(std::string, bool, InitListener l) {
  thread_.after(300, [l] {
    if (l.complete) l.complete();
  });
}

void SimulatedVexa::load(std::string unit, LoadListener l) {
  const SimulatedFormat sf = format(unit);
  const bool fills = roll(sf.fill);
  thread_.after(sf.latencyMs, [this, unit, l, fills] {
    {
      std::lock_guard lk(mutex_);
      // Readiness belongs to the unit and not to a single load, so the latest answer to arrive
      // stands.
      filled_[unit] = fills;
    }
    if (fills && l.loaded) l.loaded(unit);
    if (!fills && l.failed) l.failed(unit, "NO_FILL", "no fill (simulated)");
  });
}

void SimulatedVexa::show(std::string unit, ShowListener l) {
  bool ready;
  {
    std::lock_guard lk(mutex_);
    // A unit that has not been loaded reads as false. Clearing the flag means the next show needs
    // another load.
    ready = filled_[unit];
    filled_[unit] = false;
  }
  const SimulatedFormat sf = format(unit);
  if (!ready || roll(sf.showFailure)) {
    thread_.after(0, [unit, l] {
      if (l.failed) l.failed(unit, "NOT_READY", "no ad is loaded (simulated)");
    });
    return;
  }
  thread_.after(0, [unit, l] {
    if (l.start) l.start(unit);
  });
  const bool rewarded = unit.find("Rewarded") != std::string::npos;
  showSimulatedOverlay(rewarded ? "Watch to the end for your reward" : "Fieldtown Farm: the new season",
                       sf.seconds, true, [this, unit, l](bool watched) {
                         thread_.after(0, [unit, l, watched] {
                           // Here the watched flag becomes the completion state: a skip reports
                           // SKIPPED, a finished countdown COMPLETED.
                           if (l.complete)
                             l.complete(unit,
                                        watched ? CompletionState::COMPLETED : CompletionState::SKIPPED);
                         });
                       });
}

}  // namespace ft
