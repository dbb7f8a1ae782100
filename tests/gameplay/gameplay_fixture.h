// A small gameplay scene for the level-flow tests: the level controller with a three-level table,
// the HUD with its numbered panels, the level timer, the level data and the analytics manager on a
// recording service. Time advances by stepping frames. A stand-in for the ad manager and the cash
// display can be added; without them the level plays as in a scene that has neither.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/recording_backend.h"
#include "engine/sdk/RecordingAds.h"
#include "engine/store/MemoryStore.h"
#include "game/ads/ZEPAdsManager.h"
#include "game/core/cashHandler.h"
#include "game/core/gameController.h"
#include "game/core/gameUIController.h"
#include "game/core/levelDesignerGeneric.h"
#include "game/core/statics_.h"
#include "game/core/timeController.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/reflect.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace game::test {

// Watches the game's ad manager (on recording networks that never fill). For every interstitial
// the level asks for it notes how many analytics events had been sent by then, so a test can tell
// which event followed the ad.
struct AdsWatch {
  std::shared_ptr<ft::RecordingAnalytics> analytics;
  std::vector<std::size_t> eventsBeforeAd;
  ft::Ref<ZEPAdsManager> manager;

  int interstitials() const { return static_cast<int>(eventsBeforeAd.size()); }
  // The name of the first event sent after interstitial `i` ("" when none came after it).
  std::string eventAfterAd(std::size_t i) const {
    if (!analytics || i >= eventsBeforeAd.size()) return {};
    const auto& sent = analytics->sentEvents();
    return eventsBeforeAd[i] < sent.size() ? sent[eventsBeforeAd[i]].name : std::string();
  }
};

// Registered under the game's names only while the game has no components of those names.
inline void registerStandIns() {
  static const bool done = [] {
    return true;
  }();
  (void)done;
}

inline constexpr std::string_view kLevelScene = R"({"objects": [
  {"name": "Analytics", "components": [{"type": "ZEPAnalyticsManager"}]},
  {"name": "GameController", "components": [{"type": "gameController",
     "LD": [{"lData": [{"time": 30, "description": "one"}, {"time": 65, "description": "two"},
                       {"time": 600, "description": "three"}]}],
     "ui_controller": "/Canvas@gameUIController", "levels_objs_toActive": "/Levels",
     "levelCompleteText": "/Canvas/Panels/Pass/Reward@Text", "TimetakenText": "/Canvas/Panels/Pass/Time@Text",
     "rateUsPanel": "/Canvas/RateUs"}]},
  {"name": "Timer", "components": [{"type": "timeController"}]},
  {"name": "LevelData", "components": [{"type": "levelDesignerGeneric",
     "levelData": [{}, {"cAttr": {"cars": 2}}, {}]}]},
  {"name": "Levels", "children": [{"name": "L1", "active": false}, {"name": "L2", "active": false},
                                  {"name": "L3", "active": false}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"},
     {"type": "gameUIController", "typing": false, "panels": "/Canvas/Panels", "total_vc_seconds": 2,
      "levelFailedMessage": "/Canvas/Panels/FailMessage/Text@Text", "countdown_text": "/Canvas/Count@Text",
      "objectiveText": "/Canvas/Objective@Text"}],
   "children": [
     {"name": "Panels", "children": [
       {"name": "Pause", "active": false},
       {"name": "Pass", "active": false, "children": [{"name": "Reward", "components": [{"type": "Text"}]},
                                     {"name": "Time", "components": [{"type": "Text"}]}]},
       {"name": "Fail", "active": false, "children": [{"name": "TextFailedMessage", "components": [{"type": "Text"}]}]},
       {"name": "FailMessage", "active": false, "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
       {"name": "WatchVideo", "active": false}]},
     {"name": "Count", "components": [{"type": "Text"}]},
     {"name": "Objective", "components": [{"type": "Text"}]},
     {"name": "RateUs", "active": false}]}
]})";

class LevelWorld {
 public:
  explicit LevelWorld(int level = 1, int mode = 1) {
    ft::log::setQuiet(true);
    statics_::resetSession();
    statics_::MODE = mode;
    timeController::time = 100;
    timeController::timeI = 100;
    world = std::make_unique<ft::World>(ft::Pack::empty("farm"));
    store = std::make_shared<ft::MemoryStore>();
    world->provide<ft::Store>(store);
    analytics = std::make_shared<ft::RecordingAnalytics>();
    world->provide<ft::AnalyticsSdk>(analytics);
    ft::installUI(*world);
    ft::installAudio(*world, std::make_shared<ft::RecordingAudioBackend>());
    store->setInt("OPENLEVELS", 1);
    store->setInt("CURRENTLEVEL1", level);
    registerStandIns();
  }

  // A plug-in ad manager that stays across scene loads.
  AdsWatch& addAdsManager() {
    world->provide<ft::PlumoSdk>(std::make_shared<ft::RecordingPlumo>());
    world->provide<ft::VexaSdk>(std::make_shared<ft::RecordingVexa>());
    ft::GameObject& o = world->createObject("Ads");
    world->dontDestroyOnLoad(o);
    auto& m = o.addComponent<ZEPAdsManager>();
    adsWatch_ = std::make_unique<AdsWatch>();
    adsWatch_->analytics = analytics;
    adsWatch_->manager = &m;
    m.requestObserver = [w = adsWatch_.get()](const char* request) {
      if (std::string_view(request).starts_with("ShowInterstitial"))
        w->eventsBeforeAd.push_back(w->analytics ? w->analytics->sentEvents().size() : 0);
    };
    return *adsWatch_;
  }
  // The gameplay cash display: a text that shows the stored cash.
  cashHandler& addCashDisplay() {
    ft::GameObject& o = world->createObject("Cash");
    auto& text = o.addComponent<ft::Text>();
    auto& cash = o.addComponent<cashHandler>();
    cash.myCash = &text;
    cash.refresh();
    return cash;
  }

  // Loads the scene (after the test has set the store up) and runs its first frame.
  void load(std::string_view scene = kLevelScene) {
    world->loadSceneFromText(scene, "level.json", 3);
    frames(1);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world->frame(1.0 / 60.0);
  }
  void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

  gameController& gc() const { return *gameController::instance; }
  gameUIController& hud() const { return *gameUIController::instance; }
  ft::GameObject& at(std::string_view path) const { return *world->findByPath(path); }
  std::string textAt(std::string_view path) const { return at(path).getComponent<ft::Text>()->text(); }
  bool shown(std::string_view path) const { return at(path).activeInHierarchy(); }
  int eventCount(std::string_view name) const {
    int n = 0;
    for (auto& e : analytics->sentEvents()) n += e.name == name;
    return n;
  }
  // The one panel shown, by name ("" when none is).
  std::string shownPanel() const {
    std::string which;
    for (auto& c : at("/Canvas/Panels").children())
      if (c->activeSelf()) which += c->name();
    return which;
  }

  template <class T>
  T& addStandIn(std::string_view object, std::string_view type) {
    ft::GameObject& o = world->createObject(std::string(object));
    auto* c = dynamic_cast<T*>(&o.addComponent(*ft::findComponentType(type)));
    if (!c) throw std::runtime_error("the game has its own " + std::string(type) + " now: use it here");
    return *c;
  }

  std::unique_ptr<ft::World> world;
  std::unique_ptr<AdsWatch> adsWatch_;
  std::shared_ptr<ft::MemoryStore> store;
  std::shared_ptr<ft::RecordingAnalytics> analytics;
};

}  // namespace game::test
