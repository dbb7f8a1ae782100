/*
 * Turns game events into plain name strings and hands them to the analytics service. Enum events
 * become names through eventName or, with a number, through getStringFromEventType, and every
 * route ends in sendName, which looks the service up on each call. The static send overloads go
 * through `instance`. start() also runs a dependency check, whose outcome a sequence picks up to
 * set `app` and switch collection on.
 */
#include "game/services/ZEPAnalyticsManager.h"

#include "platform/analytics.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/sequence.h"
#include "platform/world.h"

namespace game {

using Ev = ZEPAnalyticsManager::ZEPAnalyticsEvent;

namespace {

// Must stay in step with the enum, including the gap at 23, since both eventName and the enum
// registration read it. As a function-local static it is built on the first call, so the
// registration during static initialization finds it ready.
const std::vector<std::pair<std::string, int>>& eventNames() {
  static const std::vector<std::pair<std::string, int>> names = {
      {"GameLaunch", 0},
      {"PlayBtn", 1},
      {"SettingsBtn", 2},
      {"RateUsBtn", 3},
      {"RateUsInGame", 4},
      {"RateUsYes", 5},
      {"RateUsNo", 6},
      {"MoreGamesBtn", 7},
      {"ExitBtn", 8},
      {"HelpBtn", 9},
      {"ShopOpen", 10},
      {"WatchVideoUnlockLvl", 11},
      {"WatchVideoEarnCoins", 12},
      {"PlayerPurchased", 13},
      {"PlayerSelect", 14},
      {"VehiclePurchased", 15},
      {"VehicleSelect", 16},
      {"WeaponPurchased", 17},
      {"WeaponSelect", 18},
      {"ToolPurchased", 19},
      {"ToolSelect", 20},
      {"ItemPurchased", 21},
      {"ItemSelect", 22},
      {"LevelPlay", 24},
      {"LevelFailed", 25},
      {"LevelComplete", 26},
      {"GameModeSelected", 27},
      {"OnApplicationPause", 28},
      {"OnApplicationResume", 29},
      {"OnApplicationQuit", 30},
  };
  return names;
}

// Returned as an ordinary name, so an event without a match is still sent, under this one.
const char* kUnrecognized = "unrecognized";

// `state` is taken by value so that the coroutine's frame owns a share while it is suspended; the
// raw pointer in the wait condition relies on that.
ft::Sequence applyWhenChecked(ZEPAnalyticsManager& self, std::shared_ptr<std::atomic<int>> state,
                              ft::AnalyticsSdk* sdk) {
  // The check may already have answered, in which case there is nothing to wait for.
  if (state->load() == 0) {
    // A named awaiter: the compiler must not be left to destroy a temporary holding the condition.
    auto answered = ft::waitUntil([flag = state.get()] { return flag->load() != 0; });
    co_await answered;
  }
  if (state->load() == 1) {
    // `app` stays null until this point, and appReady reports exactly that.
    self.app = sdk;
    sdk->setCollectionEnabled(true);
  } else {
    // Just `app` and the collection switch are affected; sendName does not look at `app`.
    ft::log::error("analytics: could not resolve all dependencies: Unavailable");
  }
}

}  // namespace

// A linear search by number: 24 gives "LevelPlay", while 23 matches no entry and gives
// "unrecognized".
std::string ZEPAnalyticsManager::eventName(ZEPAnalyticsEvent stage) {
  for (auto& [name, value] : eventNames())
    if (value == int(stage)) return name;
  return kUnrecognized;
}

// Each numbered case sets both prefix and suffix, so the join at the end never meets a null:
// VehicleSelect with 3 gives "vehicle-3-selected".
std::string ZEPAnalyticsManager::getStringFromEventType(ZEPAnalyticsEvent stage, int number) {
  const char* prefix = nullptr;
  const char* suffix = nullptr;
  switch (stage) {
    case Ev::PlayerPurchased:
      prefix = "player-", suffix = "-purchased";
      break;
    case Ev::PlayerSelect:
      prefix = "player-", suffix = "-selected";
      break;
    case Ev::VehiclePurchased:
      prefix = "vehicle-", suffix = "-purchased";
      break;
    case Ev::VehicleSelect:
      prefix = "vehicle-", suffix = "-selected";
      break;
    case Ev::WeaponPurchased:
      prefix = "weapon-", suffix = "-purchased";
      break;
    case Ev::WeaponSelect:
      prefix = "weapon-", suffix = "-selected";
      break;
    case Ev::ToolPurchased:
      prefix = "tool-", suffix = "-purchased";
      break;
    case Ev::ToolSelect:
      prefix = "tool-", suffix = "-selected";
      break;
    case Ev::ItemPurchased:
      prefix = "item-", suffix = "-purchased";
      break;
    case Ev::ItemSelect:
      prefix = "item-", suffix = "-selected";
      break;
    case Ev::LevelPlay:
      prefix = "level-", suffix = "-play";
      break;
    case Ev::LevelFailed:
      prefix = "level-", suffix = "-failed";
      break;
    case Ev::LevelComplete:
      prefix = "level-", suffix = "-complete";
      break;
    case Ev::GameModeSelected:
      prefix = "gamemode-", suffix = "-selected";
      break;
    // Events that carry no number land here, so PlayBtn with any number gives "unrecognized".
    default:
      return kUnrecognized;
  }
  return prefix + std::to_string(number) + suffix;
}

// Nothing separates a label from its value: identifier "abc" and version "1.2" give
// "GameLaunch_Identifierabc_Version1.2".
std::string ZEPAnalyticsManager::launchEventName(std::string_view identifier, std::string_view version) {
  return eventName(Ev::GameLaunch) + "_Identifier" + std::string(identifier) + "_Version" +
         std::string(version);
}

void ZEPAnalyticsManager::awake() {
  // Claimed in awake() so that send() already works for objects whose start() runs before this
  // one's.
  if (!instance)
    instance = this;
  else if (instance.get() != this)
    ft::log::info("a second analytics manager is ignored: {}", gameObject().path());
  isFromAwake = true;
}

void ZEPAnalyticsManager::start() {
  ft::World& w = world();
  if (auto* sdk = w.service<ft::AnalyticsSdk>()) {
    // Shared by the callback and the sequence, so whichever finishes last releases it.
    auto state = std::make_shared<std::atomic<int>>(0);
    // The check may finish on another thread: it only records the outcome.
    sdk->checkDependencies([state](bool available) { state->store(available ? 1 : 2); });
    startSequence(applyWhenChecked(*this, state, sdk));
  }
  // The launch event does not wait for the check.
  LogEvent(launchEventName(w.device().applicationIdentifier(), w.device().version()));
}

void ZEPAnalyticsManager::onApplicationPause(bool paused) {
  LogEvent(paused ? Ev::OnApplicationPause : Ev::OnApplicationResume);
}

void ZEPAnalyticsManager::onApplicationQuit() {
  LogEvent(Ev::OnApplicationQuit);
}

void ZEPAnalyticsManager::LogEvent(const std::string& logdata) {
  sendName(logdata);
}
void ZEPAnalyticsManager::LogEvent(ZEPAnalyticsEvent stage) {
  sendName(eventName(stage));
}
void ZEPAnalyticsManager::LogEvent(ZEPAnalyticsEvent stage, int Value) {
  sendName(getStringFromEventType(stage, Value));
}

void ZEPAnalyticsManager::EditorDebugEvent(const std::string& message) {
  // The message is passed as an argument, not as the format, so braces in it are printed as they
  // are.
  if (ForDebug) ft::log::info("{}", message);
}

void ZEPAnalyticsManager::sendName(const std::string& name) {
  // Events sent before the dependency check has finished still go to the service.
  if (auto* sdk = world().service<ft::AnalyticsSdk>()) sdk->logEvent(name);
  // Runs with or without a service, so with ForDebug on the names can be followed in the log
  // either way.
  EditorDebugEvent(name);
}

// True means that a manager was there to take the name; sendName reports nothing back about the
// service.
bool ZEPAnalyticsManager::send(const std::string& name) {
  ZEPAnalyticsManager* m = instance.get();
  if (!m) return false;
  m->LogEvent(name);
  return true;
}
// Resolves the name first, so that the string overload alone deals with `instance`.
bool ZEPAnalyticsManager::send(ZEPAnalyticsEvent stage) {
  return send(eventName(stage));
}
bool ZEPAnalyticsManager::send(ZEPAnalyticsEvent stage, int value) {
  return send(getStringFromEventType(stage, value));
}

// The constant exists for its initializer, which registers the names at program start; nothing
// reads it.
[[maybe_unused]] static const bool kEventNamesRegistered = ft::registerEnum<Ev>(eventNames());

FT_COMPONENT(ZEPAnalyticsManager) {
  t.field("ForDebug", &ZEPAnalyticsManager::ForDebug);
  t.runtimeField("isFromAwake", &ZEPAnalyticsManager::isFromAwake);
  // Computed from `app` on each read, so scripts see the state without getting the pointer.
  t.property<bool>(
      "appReady", [](const ZEPAnalyticsManager& m) { return m.app != nullptr; }, nullptr);
  t.staticField("instance", &ZEPAnalyticsManager::instance);
  // LogEvent has three overloads; the cast picks the string one for calls by name.
  t.method("LogEvent",
           static_cast<void (ZEPAnalyticsManager::*)(const std::string&)>(&ZEPAnalyticsManager::LogEvent));
  t.method("EditorDebugEvent", &ZEPAnalyticsManager::EditorDebugEvent);
}

}  // namespace game
