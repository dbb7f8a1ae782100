// The main menu, the level grid and the rating panel where the scripts cannot reach: with an ad
// manager present, the mixer levels, the rewarded videos, and grids laid out more than once.
#include <gtest/gtest.h>

#include "frontend_fixture.h"
#include "game/core/playerPrefz.h"
#include "game/frontend/RateUsPanelNew.h"
#include "game/frontend/levelSelection.h"
#include "game/frontend/mainMenu.h"
#include "game/services/ZEPAnalyticsManager.h"
#include "platform/input.h"

namespace fttest {
namespace {

using game::playerPrefz;

constexpr const char* kAnalytics =
    R"({"name": "Analytics", "components": [{"type": "ZEPAnalyticsManager"}]})";

// ---- main menu -----------------------------------------------------------------------------

class MainMenu : public FrontendWorld {
 protected:
  // Loads the menu as build index 1 and runs one frame. /Loading starts active, so finding it off
  // afterwards shows that the menu switched it off.
  game::mainMenu& open(bool withAnalytics = true) {
    std::string objects = R"({"name": "Menu", "components": [{"type": "mainMenu",
        "loadingPanel": "/Loading", "PanelExit": "/Exit", "PanelMoreGames": "/More",
        "I_Music": "/Music@Image", "I_Sound": "/Sound@Image", "S_MusicOff": "musicOff", "S_SoundOff": "soundOff",
        "MainAudioMixer": "MainMixer", "otherMasterAudioMixers": ["OtherMixer"], "myCash": "/Cash@Text"}]},
      {"name": "Loading"}, {"name": "Exit", "active": false}, {"name": "More", "active": false},
      {"name": "Music", "components": [{"type": "Image"}]}, {"name": "Sound", "components": [{"type": "Image"}]},
      {"name": "Cash", "components": [{"type": "Text"}]})";
    if (withAnalytics) objects += std::string(",") + kAnalytics;
    scene("{\"objects\": [" + objects + "]}");
    frame();
    return get<game::mainMenu>("/Menu");
  }
  float level(const char* mixer, const char* param) {
    // 999 is no level these tests expect, so if getFloat leaves the variable alone the comparison
    // fails instead of passing on a leftover zero.
    float dB = 999;
    pack->asset<ft::AudioMixer>(mixer)->getFloat(param, dB);
    return dB;
  }
};

TEST_F(MainMenu, OpeningRunsTheFirstRunSetUpAndShowsTheCash) {
  store->setInt("CASH", 0);
  game::mainMenu& m = open();
  EXPECT_EQ(store->getInt("initOnce"), 100);
  EXPECT_FALSE(at("/Loading").activeSelf());
  EXPECT_EQ(get<ft::Text>("/Cash").text(), "0 ");
  // The label is not tied to the stored amount: setCash alone leaves the old text, and refreshCash
  // redraws it with the trailing space.
  playerPrefz::setCash(250);
  m.refreshCash();
  EXPECT_EQ(get<ft::Text>("/Cash").text(), "250 ");
}

// The three on levels differ (1, 0 and 5), so switching back on has to restore each parameter's
// own value. The sound switch moves two parameters, vFX and the second mixer's Master.
TEST_F(MainMenu, MusicAndSoundDriveTheMixerLevelsAndFaces) {
  game::mainMenu& m = open();
  EXPECT_FLOAT_EQ(level("MainMixer", "vM"), 1);
  EXPECT_FLOAT_EQ(level("MainMixer", "vFX"), 0);
  EXPECT_FLOAT_EQ(level("OtherMixer", "Master"), 5);

  m.music();
  EXPECT_FLOAT_EQ(level("MainMixer", "vM"), -80);
  EXPECT_EQ(get<ft::Image>("/Music").overrideSprite, pack->asset<ft::Sprite>("musicOff"));
  m.music();
  EXPECT_FLOAT_EQ(level("MainMixer", "vM"), 1);
  EXPECT_EQ(get<ft::Image>("/Music").overrideSprite, nullptr);

  m.soundFX();
  EXPECT_FALSE(game::statics_::sound);
  EXPECT_FLOAT_EQ(level("MainMixer", "vFX"), -80);
  EXPECT_FLOAT_EQ(level("OtherMixer", "Master"), -80);
  EXPECT_EQ(get<ft::Image>("/Sound").overrideSprite, pack->asset<ft::Sprite>("soundOff"));
  m.soundFX();
  EXPECT_FLOAT_EQ(level("MainMixer", "vFX"), 0);
  EXPECT_FLOAT_EQ(level("OtherMixer", "Master"), 5);
}

TEST_F(MainMenu, PlayWithAnAdManagerShowsTheInterstitialAndSendsTheEvent) {
  // The manager goes in before the menu because the banner request is made while the menu opens;
  // the object survives the scene load since addAdsManager marks it so.
  AdsWatch& ads = addAdsManager();
  game::mainMenu& m = open();
  EXPECT_EQ(ads.banners, 1);
  m.playButton();
  EXPECT_EQ(ads.interstitials, 1);
  EXPECT_EQ(count("PlayBtn"), 1);
  EXPECT_TRUE(at("/Loading").activeSelf());
  // Two real seconds, whatever the time scale.
  ft::Time::setTimeScale(0.0001f);
  // This is 114 frames, just short of the two seconds; the 12 below bring the total to 126, or 2.1
  // seconds. Scaled time would have moved by only about 0.0002 seconds.
  seconds(1.9);
  EXPECT_FALSE(world->pendingSceneLoad());
  seconds(0.2);
  // The load may still be pending or already carried out by now, so either state is accepted.
  // Index 2 is the fixture's selection scene.
  EXPECT_EQ(world->pendingSceneLoad().value_or(world->activeSceneIndex()), 2);
}

TEST_F(MainMenu, SettingsAndExitSendTheirEventsWithOrWithoutAnAdManager) {
  game::mainMenu& m = open();
  m.ButtonSettings();  // analytics present, ad manager absent: the event goes, no crash
  EXPECT_EQ(count("SettingsBtn"), 1);

  // Added while the menu is already open, so the menu must notice a manager that was not there at
  // its start.
  AdsWatch& ads = addAdsManager();
  m.ButtonSettings();
  EXPECT_EQ(count("SettingsBtn"), 2);
  EXPECT_EQ(ads.interstitials, 1);

  // The back key, released twice: the exit panel shows again and the event goes twice.
  auto& input = *world->system<ft::InputSystem>();
  // On pass 0 the count is 0 after the press and 1 after the release; on pass 1 it goes from 1 to
  // 2.
  for (int i = 0; i < 2; ++i) {
    input.pushKey(ft::KeyCode::Escape, true);
    frame();
    EXPECT_EQ(count("ExitBtn"), i);  // on release, not on press
    input.pushKey(ft::KeyCode::Escape, false);
    frame();
    EXPECT_TRUE(at("/Exit").activeSelf());
    m.ButtonNo_Exit();
  }
  EXPECT_EQ(count("ExitBtn"), 2);
  EXPECT_EQ(ads.interstitials, 3);
}

TEST_F(MainMenu, WithoutAnalyticsTheButtonsStillWork) {
  game::mainMenu& m = open(false);
  m.ButtonSettings();
  m.ButtonExit();
  EXPECT_TRUE(at("/Exit").activeSelf());
  // The analytics SDK is still recording here, so an empty list means the buttons did not go round
  // the missing component.
  EXPECT_TRUE(events().empty());
}

// The video is ended twice through the one stored callback, so a refused reward must not use it
// up: 30 stays 30 after the first end and becomes 130 after the second.
TEST_F(MainMenu, CashVideoPaysExactlyOneHundredWhenEarned) {
  AdsWatch& ads = addAdsManager();
  game::mainMenu& m = open();
  playerPrefz::setCash(30);
  m.WatchVideoReward();
  ASSERT_EQ(ads.rewardedAsks, 1);
  ads.finishVideo(false);
  EXPECT_EQ(playerPrefz::getCash(), 30);
  ads.finishVideo(true);
  EXPECT_EQ(playerPrefz::getCash(), 130);
  EXPECT_EQ(get<ft::Text>("/Cash").text(), "0 ");  // shown at the next refresh
}

TEST_F(MainMenu, LinksFollowThePlatformAndThePackSettings) {
  game::mainMenu& m = open();
  m.ButtonRate();  // desktop: the store page opens on phones only
  m.ButtonYes_MoreGames();
  EXPECT_TRUE(device->openedUrls().empty());
  device->setPlatform(ft::RuntimePlatform::Android);
  m.ButtonRate();
  m.ButtonYes_MoreGames();
  m.RateUS_Yes();
  m.PrivacyYesButton();
  // One address per call, in call order: the rating button joins the storeDetailsPage setting and
  // the application id, while RateUS_Yes uses the market scheme with the same id.
  EXPECT_EQ(
      device->openedUrls(),
      (std::vector<std::string>{"https://store.test/apps/details?id=org.fieldtown.test",
                                "https://store.test/developer?id=Fieldtown",
                                "market://details?id=org.fieldtown.test", "https://fieldtown.test/privacy"}));
  // A pack without the setting opens nothing and says which setting is missing.
  pack->settings.values.erase("privacyPage");
  m.PrivacyYesButton();
  EXPECT_EQ(device->openedUrls().size(), 4u);
  EXPECT_TRUE(ft::log::capturedContains("'privacyPage'"));
}

// ---- level selection -----------------------------------------------------------------------

class LevelGrid : public FrontendWorld {
 protected:
  // A grid of `buttons` level buttons; each has a number label, and `extraChildren` more children.
  game::levelSelection& open(int buttons, const std::string& options = "", int extraChildren = 0) {
    // Number comes first among a button's children, which makes Extra1 the second child and Extra3
    // the fourth. The extras start inactive, so one found active was switched on by the grid.
    std::string grid;
    for (int i = 0; i < buttons; ++i) {
      if (i) grid += ",";
      grid += R"({"name": "L)" + std::to_string(i + 1) +
              R"(", "components": [{"type": "Image", "sprite": "face"}, {"type": "Button"}], "children": [
                {"name": "Number", "components": [{"type": "Text", "text": ")" +
              std::to_string(i + 1) + "\"}]}";
      for (int k = 0; k < extraChildren; ++k)
        grid += R"(, {"name": "Extra)" + std::to_string(k + 1) + R"(", "active": false})";
      grid += "]}";
    }
    // The options text lands after the component's last field, so it must be empty or start with a
    // comma. Build index 2 puts the menu one below and gameplay one above.
    scene(R"({"objects": [
      {"name": "Sel", "components": [{"type": "levelSelection", "loadingPanel": "/Loading", "levelsParent": "/Grid",
        "M_PANEL": "/Modes", "M_LEVELS": "/Grid", "listShop": ["/Shop"], "lock2d": "lock")" +
              options + R"(}]},
      {"name": "Loading", "active": false}, {"name": "Modes"}, {"name": "Shop", "active": false},
      {"name": "Grid", "active": false, "children": [)" +
              grid + "]}, " + kAnalytics + "]}",
          2);
    frame();
    return get<game::levelSelection>("/Sel");
  }
  ft::Button& button(int level) { return get<ft::Button>("/Grid/L" + std::to_string(level)); }
  ft::Image& face(int level) { return get<ft::Image>("/Grid/L" + std::to_string(level)); }
};

TEST_F(LevelGrid, OpenLevelsPlayAndLockedOnesShowTheLockAndDoNothing) {
  store->setInt("OPENLEVELS", 3);
  game::levelSelection& s = open(10);
  s.M_mode(1);
  EXPECT_FALSE(at("/Modes").activeSelf());
  ASSERT_TRUE(at("/Grid").activeSelf());
  const ft::Sprite* lock = pack->asset<ft::Sprite>("lock");
  for (int level = 1; level <= 10; ++level) {
    // Locked buttons stay interactable too, so the lock works in what a click does, not in whether
    // it is accepted.
    EXPECT_TRUE(button(level).interactable()) << level;
    EXPECT_EQ(face(level).overrideSprite, level <= 3 ? nullptr : lock) << level;
    EXPECT_FALSE(at("/Grid/L" + std::to_string(level) + "/Number").activeSelf()) << level;
  }
  button(7).click();
  EXPECT_FALSE(at("/Loading").activeSelf());
  EXPECT_EQ(playerPrefz::getCurrentLevel(1), 0);

  button(2).click();
  EXPECT_EQ(playerPrefz::getCurrentLevel(1), 2);
  EXPECT_TRUE(at("/Loading").activeSelf());
  EXPECT_FALSE(at("/Grid").activeSelf());
  EXPECT_EQ(count("StartLevel-2-FromMainMenu"), 0);  // no ad manager: no interstitial, no event
  seconds(2.1);
  EXPECT_EQ(world->activeSceneIndex(), 3);
}

TEST_F(LevelGrid, PickWithAnAdManagerShowsTheInterstitialAndLogsTheLevel) {
  AdsWatch& ads = addAdsManager();
  store->setInt("OPENLEVELS", 3);
  open(10).M_mode(1);
  button(2).click();
  EXPECT_EQ(ads.interstitials, 1);
  EXPECT_EQ(count("StartLevel-2-FromMainMenu"), 1);
}

TEST_F(LevelGrid, GridLaidOutAgainStillStartsTheLevelOncePerPress) {
  AdsWatch& ads = addAdsManager();
  store->setInt("OPENLEVELS", 2);
  game::levelSelection& s = open(5);  // start lays it out twice
  // A third layout. If each one added a click handler on top of the last, a single press would ask
  // for three interstitials and send the event three times.
  s.init1();
  s.M_mode(1);
  button(1).click();
  EXPECT_EQ(ads.interstitials, 1);
  EXPECT_EQ(count("StartLevel-1-FromMainMenu"), 1);
}

TEST_F(LevelGrid, RewardedUnlockOpensTheNextLevelAtOnce) {
  AdsWatch& ads = addAdsManager();
  store->setInt("OPENLEVELS", 3);
  game::levelSelection& s = open(10);
  s.zwatchVideoButton();
  ads.finishVideo(false);
  EXPECT_EQ(playerPrefz::getOpenLevels(), 3);
  ads.finishVideo(true);
  EXPECT_EQ(playerPrefz::getOpenLevels(), 4);
  // No frame is run and no layout is asked for after the reward, so the callback itself has to
  // take the lock off level 4.
  EXPECT_EQ(face(4).overrideSprite, nullptr);
  s.M_mode(1);
  button(4).click();
  EXPECT_EQ(playerPrefz::getCurrentLevel(1), 4);
}

TEST_F(LevelGrid, UnlockVideoWithoutAnAdManagerChangesNothing) {
  store->setInt("OPENLEVELS", 3);
  game::levelSelection& s = open(4);
  s.zwatchVideoButton();
  EXPECT_EQ(playerPrefz::getOpenLevels(), 3);
}

TEST_F(LevelGrid, ScoreModeOpensTheShopNotTheGrid) {
  game::levelSelection& s = open(3);
  // Mode 2 turns on what listShop names and leaves the grid off, where M_mode(1) in the tests
  // above turns the grid on.
  s.M_mode(2);
  EXPECT_EQ(game::statics_::MODE, 2);
  EXPECT_TRUE(at("/Shop").activeSelf());
  EXPECT_FALSE(at("/Grid").activeSelf());
  EXPECT_TRUE(ft::log::capturedContains("AD And Analytics"));
}

TEST_F(LevelGrid, MadeLockImageIsMadeOnceAndLeavesWithTheUnlock) {
  AdsWatch& ads = addAdsManager();
  store->setInt("OPENLEVELS", 1);
  // With no extra children a button has no lock child to use, so the grid makes one named lock2d.
  // Two layouts at start and a third below must still leave a single one.
  game::levelSelection& s = open(3, R"(, "B_insideLock": true)");
  s.init1();
  // Counts by name because find would hand back one match and hide a duplicate.
  auto locks = [&](int level) {
    int n = 0;
    for (auto& c : at("/Grid/L" + std::to_string(level)).children()) n += c->name() == "lock2d";
    return n;
  };
  EXPECT_EQ(locks(1), 0);
  EXPECT_EQ(locks(2), 1);
  EXPECT_EQ(face(2).overrideSprite, nullptr);  // inside locks leave the face alone
  s.zwatchVideoButton();
  ads.finishVideo(true);
  // The reward raises the open levels from 1 to 2, so L2 loses its lock and L3 keeps it. The lock
  // is switched off, not removed: find must still return it here.
  EXPECT_FALSE(at("/Grid/L2").transform().find("lock2d")->gameObject().activeSelf());
  EXPECT_TRUE(at("/Grid/L3").transform().find("lock2d")->gameObject().activeSelf());
}

TEST_F(LevelGrid, InsideLockUsesTheButtonsOwnLockChild) {
  store->setInt("OPENLEVELS", 1);
  open(2, R"(, "B_insideLock": true)", 3);
  EXPECT_TRUE(at("/Grid/L2/Extra1").activeSelf());  // second child: the lock
  EXPECT_FALSE(at("/Grid/L1/Extra1").activeSelf());
  EXPECT_FALSE(at("/Grid/L1/Extra3").activeSelf());  // fourth child: hidden on open buttons
}

TEST_F(LevelGrid, StoredOnlyForTheKnownGameTypes) {
  game::levelSelection& s = open(1);
  s.additional(5);
  EXPECT_FALSE(store->hasKey("Game Type"));
  s.additional(2);
  // The -1 default keeps a missing key from looking like a stored type.
  EXPECT_EQ(store->getInt("Game Type", -1), 2);
  s.SetLevel();
  EXPECT_EQ(store->getInt("MyLevel"), 7);
}

TEST_F(LevelGrid, BackGoesOneSceneDownAfterTwoRealSeconds) {
  game::levelSelection& s = open(1);
  s.back();
  EXPECT_TRUE(at("/Loading").activeSelf());
  seconds(2.1);
  EXPECT_EQ(world->activeSceneIndex(), 1);
}

// ---- rating panel --------------------------------------------------------------------------

TEST(RateUsEscape, PercentEncodesWithSpacesAsPercentTwenty) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The first entry spells out Case so that the list's element type can be deduced; the others may
  // then be bare braces. The accented letter is two UTF-8 bytes, encoded one by one as %C3%A9.
  for (Case c : {Case{"Hello World", "Hello%20World"},
                 {"a+b", "a%2Bb"},
                 {"", ""},
                 {"x&y=z?#", "x%26y%3Dz%3F%23"},
                 {"caf\xc3\xa9", "caf%C3%A9"},
                 {"line\nbreak", "line%0Abreak"},
                 {"safe-_.~", "safe-_.~"}})
    EXPECT_EQ(game::RateUsPanelNew::MyEscapeURL(c.in), c.out) << c.in;
}

class RateUs : public FrontendWorld {
 protected:
  // The address is pasted into the JSON as it stands, so it must hold no quote or backslash. No
  // frame is run here, so the panel has to empty the stars and hide the yes button while the scene
  // loads.
  game::RateUsPanelNew& open(const std::string& email) {
    scene(R"({"objects": [{"name": "Rate", "components": [{"type": "RateUsPanelNew", "email": ")" + email +
          R"(", "subject": "Farm feedback", "body": "Hi there",
          "fillStars": ["/S1", "/S2", "/S3", "/S4", "/S5"], "yesBTN": "/Yes", "noBTN": "/No"}]},
        {"name": "S1"}, {"name": "S2"}, {"name": "S3"}, {"name": "S4"}, {"name": "S5"}, {"name": "Yes"}, {"name": "No"}]})");
    return get<game::RateUsPanelNew>("/Rate");
  }
  int filled() {
    int n = 0;
    for (int i = 1; i <= 5; ++i) n += at("/S" + std::to_string(i)).activeSelf();
    return n;
  }
};

TEST_F(RateUs, StarsFillUpToTheChosenOneAndTheAnswerDependsOnTheRating) {
  game::RateUsPanelNew& r = open("help@farm.test");
  EXPECT_EQ(filled(), 0);
  EXPECT_FALSE(at("/Yes").activeSelf());
  // The argument counts from 0, so 2 is the third star. A rating of 3 leads to the mail and one of
  // 4 to the store page, which opens here although no phone platform is set.
  r.Check_Star_Count(2);
  EXPECT_EQ(r.totalStars, 3);
  EXPECT_EQ(filled(), 3);
  EXPECT_TRUE(at("/Yes").activeSelf());
  r.SendEmail_Or_Open_PlayStore();
  r.Check_Star_Count(3);
  EXPECT_EQ(filled(), 4);
  r.SendEmail_Or_Open_PlayStore();
  EXPECT_EQ(device->openedUrls(),
            (std::vector<std::string>{"mailto:help@farm.test?subject=Farm%20feedback&body=Hi%20there",
                                      "https://store.test/apps/details?id=org.fieldtown.test"}));
  r.Check_Star_Count(7);  // not a star: all empty
  EXPECT_EQ(filled(), 0);
}

TEST_F(RateUs, PanelWithoutItsOwnAddressWritesToThePacksSupportAddress) {
  game::RateUsPanelNew& r = open("");
  r.SendEmail();
  // Stops the test if no address was opened, since the next line indexes the list.
  ASSERT_EQ(device->openedUrls().size(), 1u);
  EXPECT_EQ(device->openedUrls()[0], "mailto:help@fieldtown.test?subject=Farm%20feedback&body=Hi%20there");
}

}  // namespace
}  // namespace fttest
