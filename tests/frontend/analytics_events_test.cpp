// The analytics manager: the event names it builds, the launch and application events, the
// dependency check and the debug echo.
#include <gtest/gtest.h>

#include "frontend_fixture.h"
#include "game/services/ZEPAnalyticsManager.h"

namespace fttest {
namespace {

using game::ZEPAnalyticsManager;
using Ev = ZEPAnalyticsManager::ZEPAnalyticsEvent;

// Covers the numbered form, which wraps the number in a prefix and suffix chosen by the event. The
// function is static, so no world or manager is needed.
TEST(AnalyticsEventNames, NumberedEventsPutTheNumberBetweenPrefixAndSuffix) {
  struct Case {
    Ev ev;
    const char* name;
  };
  const Case cases[] = {
      {Ev::PlayerPurchased, "player-3-purchased"},
      {Ev::PlayerSelect, "player-3-selected"},
      {Ev::VehiclePurchased, "vehicle-3-purchased"},
      {Ev::VehicleSelect, "vehicle-3-selected"},
      {Ev::WeaponPurchased, "weapon-3-purchased"},
      {Ev::WeaponSelect, "weapon-3-selected"},
      {Ev::ToolPurchased, "tool-3-purchased"},
      {Ev::ToolSelect, "tool-3-selected"},
      {Ev::ItemPurchased, "item-3-purchased"},
      {Ev::ItemSelect, "item-3-selected"},
      {Ev::LevelPlay, "level-3-play"},
      {Ev::LevelFailed, "level-3-failed"},
      {Ev::LevelComplete, "level-3-complete"},
      {Ev::GameModeSelected, "gamemode-3-selected"},
  };
  for (const Case& c : cases) EXPECT_EQ(ZEPAnalyticsManager::getStringFromEventType(c.ev, 3), c.name);
  EXPECT_EQ(ZEPAnalyticsManager::getStringFromEventType(Ev::LevelComplete, 12), "level-12-complete");
  // The number is written as it is, without clamping, so the minus sign follows the hyphen of the
  // prefix and gives two in a row.
  EXPECT_EQ(ZEPAnalyticsManager::getStringFromEventType(Ev::LevelFailed, -1), "level--1-failed");
  // Values without a numbered form.
  for (Ev ev : {Ev::GameLaunch, Ev::PlayBtn, Ev::OnApplicationQuit, static_cast<Ev>(23)})
    EXPECT_EQ(ZEPAnalyticsManager::getStringFromEventType(ev, 5), "unrecognized");
}

// The form without a number uses the value's own spelling, so ItemSelect is "ItemSelect" here but
// "item-3-selected" in the numbered form.
TEST(AnalyticsEventNames, PlainEventsAreTheValueNames) {
  struct Case {
    Ev ev;
    const char* name;
  };
  const Case cases[] = {
      {Ev::GameLaunch, "GameLaunch"},
      {Ev::PlayBtn, "PlayBtn"},
      {Ev::SettingsBtn, "SettingsBtn"},
      {Ev::ExitBtn, "ExitBtn"},
      {Ev::WatchVideoUnlockLvl, "WatchVideoUnlockLvl"},
      {Ev::ItemSelect, "ItemSelect"},
      {Ev::LevelPlay, "LevelPlay"},
      {Ev::LevelComplete, "LevelComplete"},
      {Ev::GameModeSelected, "GameModeSelected"},
      {Ev::OnApplicationPause, "OnApplicationPause"},
      {Ev::OnApplicationResume, "OnApplicationResume"},
      {Ev::OnApplicationQuit, "OnApplicationQuit"},
  };
  for (const Case& c : cases) EXPECT_EQ(ZEPAnalyticsManager::eventName(c.ev), c.name);
  // A value without a name gives the same fallback text as in the numbered form.
  EXPECT_EQ(ZEPAnalyticsManager::eventName(static_cast<Ev>(23)), "unrecognized");
  // The identifier and the version follow their labels directly, with no separator between label
  // and value.
  EXPECT_EQ(ZEPAnalyticsManager::launchEventName("org.fieldtown.farm", "1.2.3"),
            "GameLaunch_Identifierorg.fieldtown.farm_Version1.2.3");
}

// Builds a scene with one manager on "/Plugins". Tests that need another service must provide it
// before start(), because the dependency check and the launch event happen in there.
class AnalyticsManager : public FrontendWorld {
 protected:
  ZEPAnalyticsManager& start(bool forDebug = false) {
    // Set before the scene is loaded, since the launch event carries the version and goes out
    // during start().
    device->setVersion("2.0.1");
    // The flag is written into the scene text, so the manager has it from loading on and is not
    // changed while running.
    scene(
        std::string(
            R"({"objects": [{"name": "Plugins", "components": [{"type": "ZEPAnalyticsManager", "ForDebug": )") +
            (forDebug ? "true" : "false") + "}]}]}",
        0);
    frame();
    return get<ZEPAnalyticsManager>("/Plugins");
  }
};

TEST_F(AnalyticsManager, LaunchEventGoesOutAtStartAndCallersReachTheInstance) {
  EXPECT_FALSE(ZEPAnalyticsManager::send(Ev::PlayBtn));  // no manager yet: skipped
  ZEPAnalyticsManager& m = start();
  // The static pointer leads to the component in the scene. The fixture's own service has answered
  // the dependency check by now, so app is already set.
  EXPECT_EQ(ZEPAnalyticsManager::instance.get(), &m);
  EXPECT_TRUE(m.isFromAwake);
  EXPECT_EQ(m.app, analytics.get());
  ASSERT_FALSE(events().empty());
  EXPECT_EQ(events().front(), "GameLaunch_Identifierorg.fieldtown.test_Version2.0.1");

  // With a number the event takes the numbered form, and without one its plain name. GameLaunch
  // has no numbered form, so asking for one with 5 sends "unrecognized" instead of dropping the
  // event. A text goes out unchanged.
  m.LogEvent(Ev::LevelComplete, 12);
  m.LogEvent(Ev::LevelComplete);
  m.LogEvent(Ev::GameLaunch, 5);
  EXPECT_TRUE(ZEPAnalyticsManager::send("StartLevel-2-FromMainMenu"));
  EXPECT_EQ(events(), (std::vector<std::string>{"GameLaunch_Identifierorg.fieldtown.test_Version2.0.1",
                                                "level-12-complete", "LevelComplete", "unrecognized",
                                                "StartLevel-2-FromMainMenu"}));
}

TEST_F(AnalyticsManager, ApplicationPauseResumeAndQuitAreSent) {
  start();
  world->applicationPause(true);
  world->applicationPause(false);
  world->applicationQuit();
  std::vector<std::string> e = events();
  // The launch event sent by start() is at index 0, so the three application events begin at 1.
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[1], "OnApplicationPause");
  EXPECT_EQ(e[2], "OnApplicationResume");
  EXPECT_EQ(e[3], "OnApplicationQuit");
}

TEST_F(AnalyticsManager, DebugEchoWritesEachNameOnceOnlyWhenAsked) {
  ZEPAnalyticsManager& quiet = start(false);
  quiet.LogEvent("ping-quiet");
  EXPECT_FALSE(ft::log::capturedContains("ping-quiet"));

  // The static pointer still refers to the quiet manager. Clearing it lets the second start()
  // begin with no instance, as at program start.
  ZEPAnalyticsManager::instance.reset();
  ZEPAnalyticsManager& loud = start(true);
  loud.LogEvent("ping-loud");
  int lines = 0;
  // Each match adds one. Counting exact texts at Info level catches an echo written twice, which
  // capturedContains() would not notice.
  for (auto& l : ft::log::captured()) lines += l.text == "ping-loud" && l.level == ft::LogLevel::Info;
  EXPECT_EQ(lines, 1);
}

// A service whose dependency check answers later, from another thread, or not at all.
class SlowSdk : public ft::RecordingAnalytics {
 public:
  // Keeps the manager's callback unanswered until a test calls it, with the answer, the moment and
  // the thread of its choice.
  std::function<void(bool)> pending;
  void checkDependencies(std::function<void(bool)> done) override { pending = std::move(done); }
};

TEST_F(AnalyticsManager, CheckAnsweringLaterFromAnotherThreadHandsOverTheService) {
  auto sdk = std::make_shared<SlowSdk>();
  analytics = sdk;
  // Provided before start(), so the manager puts its dependency check to this service and app
  // stays null until pending is called.
  world->provide<ft::AnalyticsSdk>(std::shared_ptr<ft::AnalyticsSdk>(sdk));
  ZEPAnalyticsManager& m = start();
  EXPECT_EQ(m.app, nullptr);
  EXPECT_EQ(events().size(), 1u);  // the launch event did not wait
  // The join means the answer has been delivered in full before the next check. That app is still
  // null shows that the callback does not set it from the foreign thread; the following frame
  // does.
  std::thread([&] { sdk->pending(true); }).join();
  EXPECT_EQ(m.app, nullptr);  // picked up on the main loop
  frame();
  EXPECT_EQ(m.app, sdk.get());
}

TEST_F(AnalyticsManager, UnavailableServiceLogsOneErrorAndStillGetsEvents) {
  auto sdk = std::make_shared<SlowSdk>();
  analytics = sdk;
  world->provide<ft::AnalyticsSdk>(std::shared_ptr<ft::AnalyticsSdk>(sdk));
  ZEPAnalyticsManager& m = start();
  sdk->pending(false);
  // Several frames pass, so an error repeated on every frame would be counted more than once
  // below.
  frames(3);
  EXPECT_EQ(m.app, nullptr);
  int errors = 0;
  for (auto& l : ft::log::captured())
    errors += l.level == ft::LogLevel::Error && l.text.find("dependencies") != std::string::npos;
  EXPECT_EQ(errors, 1);
  // The failed check leaves app null, but sending does not depend on it: the event still reaches
  // the service.
  m.LogEvent(Ev::PlayBtn);
  EXPECT_EQ(events().back(), "PlayBtn");
}

}  // namespace
}  // namespace fttest
