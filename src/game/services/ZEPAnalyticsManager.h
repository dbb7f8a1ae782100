// Sends the game's named analytics events (launch, menu buttons, level start, pause, resume,
// restart, exit, next, complete, failed, the app going to the background and back, quit) to the
// analytics service. Every event is a bare name; numbers such as the level are part of the name.
// It lives on the plug-in object of the start-up scene, which is kept for the whole run; callers
// reach it through `instance` and skip sending when there is none.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "platform/object.h"

namespace ft {
class AnalyticsSdk;
}

namespace game {

class ZEPAnalyticsManager : public ft::Component {
 public:
  enum class ZEPAnalyticsEvent : int {
    GameLaunch = 0,
    PlayBtn = 1,
    SettingsBtn = 2,
    RateUsBtn = 3,
    RateUsInGame = 4,
    RateUsYes = 5,
    RateUsNo = 6,
    MoreGamesBtn = 7,
    ExitBtn = 8,
    HelpBtn = 9,
    ShopOpen = 10,
    WatchVideoUnlockLvl = 11,
    WatchVideoEarnCoins = 12,
    PlayerPurchased = 13,
    PlayerSelect = 14,
    VehiclePurchased = 15,
    VehicleSelect = 16,
    WeaponPurchased = 17,
    WeaponSelect = 18,
    ToolPurchased = 19,
    ToolSelect = 20,
    ItemPurchased = 21,
    ItemSelect = 22,
    LevelPlay = 24,
    LevelFailed = 25,
    LevelComplete = 26,
    GameModeSelected = 27,
    OnApplicationPause = 28,
    OnApplicationResume = 29,
    OnApplicationQuit = 30,
  };

  // The service, once its dependency check reported it available (empty before and otherwise).
  ft::AnalyticsSdk* app = nullptr;
  static inline ft::Ref<ZEPAnalyticsManager> instance;
  bool isFromAwake = false;
  bool ForDebug = false;  // also write every event name to the information log

  void awake() override;
  void start() override;
  void onApplicationPause(bool paused) override;
  void onApplicationQuit() override;

  void LogEvent(const std::string& logdata);
  void LogEvent(ZEPAnalyticsEvent stage);
  void LogEvent(ZEPAnalyticsEvent stage, int Value);
  void EditorDebugEvent(const std::string& message);

  // The value's own name ("PlayBtn"); "unrecognized" for a number that names no value.
  static std::string eventName(ZEPAnalyticsEvent stage);
  // Prefix, number and suffix for the numbered events ("level-12-complete"); "unrecognized" for
  // the others.
  static std::string getStringFromEventType(ZEPAnalyticsEvent stage, int number);
  // "GameLaunch_Identifier<id>_Version<version>".
  static std::string launchEventName(std::string_view identifier, std::string_view version);

  // Sends `name` through the running manager, if there is one; returns whether it was sent.
  static bool send(const std::string& name);
  static bool send(ZEPAnalyticsEvent stage);
  static bool send(ZEPAnalyticsEvent stage, int value);

 private:
  void sendName(const std::string& name);

  // The outcome of the dependency check; it may arrive on another thread, so it only lands here
  // and the main loop picks it up.
  struct Check {
    std::atomic<int> state{0};  // 0 pending, 1 available, 2 not available
  };
  std::shared_ptr<Check> check_;
};

}  // namespace game
