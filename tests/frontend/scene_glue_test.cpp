// The small pieces around the menus: the kept start-up controller, the loaders and the intro
// splash, the sound bank, the hint popups and the child switch.
#include <gtest/gtest.h>

#include "frontend_fixture.h"
#include "game/core/statics_.h"
#include "game/frontend/adsController.h"
#include "game/frontend/adszManager.h"
#include "game/frontend/popups_menu.h"
#include "game/frontend/soundManager.h"

namespace fttest {
namespace {

// Plain scenes built by each test; the sound tests use their own fixture further down because they
// share a larger scene.
class SceneGlue : public FrontendWorld {};

// Follows one controller through its life: it registers itself as the instance, hides its canvas,
// loads scene 1 after a second and outlives that load. A later copy has to give way to it.
TEST_F(SceneGlue, StartUpControllerIsKeptMovesOnAfterASecondAndCopiesGoAway) {
  constexpr const char* startup = R"({"objects": [
    {"name": "Plugins", "components": [{"type": "adsController", "next": true, "newGameCanvas": "/Plugins/NewGames"}],
     "children": [{"name": "NewGames"}]}]})";
  scene(startup, 0);
  game::adsController* kept = game::adsController::instance.get();
  ASSERT_NE(kept, nullptr);
  // The scene leaves NewGames active, so finding it off shows that the controller hid it while
  // starting.
  EXPECT_FALSE(at("/Plugins/NewGames").activeSelf());
  // The static manager calls find the canvas through the kept controller: this one shows it, and
  // commonInEveryAwake() hides it again.
  game::adszManager::newGames(true);
  EXPECT_TRUE(at("/Plugins/NewGames").activeSelf());
  game::adszManager::commonInEveryAwake();
  EXPECT_FALSE(at("/Plugins/NewGames").activeSelf());

  // 0.9 and then 0.2 seconds lie on either side of the one-second delay: still scene 0 at 0.9,
  // scene 1 by 1.1.
  seconds(0.9);
  EXPECT_EQ(world->activeSceneIndex(), 0);
  seconds(0.2);
  EXPECT_EQ(world->activeSceneIndex(), 1);
  EXPECT_EQ(game::adsController::instance.get(), kept);  // survived the load

  // The start-up scene opened again: its copy destroys itself and the run stays where it is.
  scene(startup, 0);
  // The copy's removal needs a frame to take effect before the controllers are counted.
  frame();
  EXPECT_EQ(game::adsController::instance.get(), kept);
  EXPECT_EQ(world->findObjectsOfType<game::adsController>(true).size(), 1u);
  // Longer than the one-second delay, so a timer started by the copy, or started again by the kept
  // controller, would have moved the world to scene 1.
  seconds(1.5);
  EXPECT_EQ(world->activeSceneIndex(), 0);
}

TEST_F(SceneGlue, LoaderShowsItsScreenAndLoadsTheNamedSceneThreeSecondsLater) {
  scene(
      R"({"objects": [{"name": "Loader", "components": [{"type": "nextSceneLoad", "loadingSCreen": "/Screen",
            "_SceneName": "menu"}]}, {"name": "Screen", "active": false}]})",
      0);
  frame();
  EXPECT_TRUE(at("/Screen").activeSelf());
  // Together with the 0.2 seconds below this brackets the three-second wait: nothing has loaded at
  // 2.9, and the scene is there by 3.1.
  seconds(2.9);
  EXPECT_EQ(world->activeSceneIndex(), 0);
  seconds(0.2);
  EXPECT_EQ(world->activeSceneName(), "menu");
}

TEST_F(SceneGlue, IntroSplashShowsTheStillThenTheClipThenLoads) {
  scene(R"({"objects": [{"name": "Splash", "components": [{"type": "LsControlScript", "Beforevid": "/Still",
            "ViddeoIntro": "/Clip", "audioManager": "/Audio", "_WaitTime": 1.5, "_SceneName": "menu"}]},
            {"name": "Still", "active": false}, {"name": "Clip", "active": false}, {"name": "Audio", "active": false}]})",
        0);
  frame();
  EXPECT_TRUE(at("/Still").activeSelf());
  // The clip is already on while the still is showing; after _WaitTime the still is switched off.
  EXPECT_TRUE(at("/Clip").activeSelf());
  seconds(1.6);
  EXPECT_FALSE(at("/Still").activeSelf());
  EXPECT_FALSE(at("/Audio").activeSelf());
  // The five seconds count from the end of the still, so loading is due at 1.5 + 5 = 6.5. This
  // step reaches 6.4 and the next one 6.7.
  seconds(4.8);  // the clip runs five seconds by default
  EXPECT_FALSE(at("/Audio").activeSelf());
  seconds(0.3);
  EXPECT_EQ(world->activeSceneName(), "menu");
}

// Opens a bank with seven separate sources, so a test can tell by index which of them a call
// started.
class SoundBank : public FrontendWorld {
 protected:
  // Builds the scene text in two parts: the objects S0 to S6 and the etcSounds list that refers to
  // them in the same order, so index i in the bank is /Si. playOnAwake is off everywhere, so a
  // source that plays was started by a call.
  void open() {
    std::string sources;
    for (int i = 0; i < 7; ++i)
      sources += std::string(i ? "," : "") + R"({"name": "S)" + std::to_string(i) +
                 R"(", "components": [{"type": "AudioSource", "clip": "click", "playOnAwake": false}]})";
    std::string list;
    for (int i = 0; i < 7; ++i)
      list += std::string(i ? "," : "") + "\"/S" + std::to_string(i) + "@AudioSource\"";
    scene(R"({"objects": [{"name": "Bank", "components": [{"type": "soundManager", "taskClips": ["music"],
              "taskCompAS": "/Task@AudioSource", "etcSounds": [)" +
          list +
          R"(]}]}, {"name": "Task", "components": [{"type": "AudioSource", "playOnAwake": false}]}, )" +
          sources + "]}");
    frame();
  }
  bool playing(int i) { return get<ft::AudioSource>("/S" + std::to_string(i)).isPlaying(); }
};

// No scene is opened, so there is no bank instance to forward to. The test passes by getting to
// its end without a crash.
TEST_F(SoundBank, StaticCallsDoNothingWithoutABank) {
  game::soundManager::playCrashSound();
  game::soundManager::playTaskCompSound();
  game::soundManager::stopNitroSound();
  SUCCEED();
}

// Sources 4 and 6 start at once and source 3 half a second later: it is silent at 0.45 and playing
// by 0.55. Source 5 is the nitro sound, which has to stop on request.
TEST_F(SoundBank, CrashPlaysTwoLayersNowAndTheFollowUpAfterHalfASecond) {
  open();
  game::soundManager::playCrashSound();
  EXPECT_TRUE(playing(4));
  EXPECT_TRUE(playing(6));
  EXPECT_FALSE(playing(3));
  seconds(0.45);
  EXPECT_FALSE(playing(3));
  seconds(0.1);
  EXPECT_TRUE(playing(3));

  game::soundManager::playNitroSound();
  EXPECT_TRUE(playing(5));
  game::soundManager::stopNitroSound();
  EXPECT_FALSE(playing(5));
}

TEST_F(SoundBank, JingleTakesTheFirstTaskClipAndBadIndicesAreRefused) {
  open();
  auto& task = get<ft::AudioSource>("/Task");
  // The Task source has no clip in the scene, so the bank itself must have assigned the first
  // entry of taskClips while starting.
  EXPECT_EQ(task.clip, pack->asset<ft::AudioClip>("music"));
  game::soundManager::playTaskCompSound();
  EXPECT_TRUE(task.isPlaying());
  // The bank holds sounds 0 to 6, so 9 and -1 are both out of range. The overload with a position
  // reports its index in different words, hence the two log checks.
  game::soundManager::playGeneSound(9);
  game::soundManager::playGeneSound(-1, glm::vec3(0));
  EXPECT_TRUE(ft::log::capturedContains("asks for sound 9"));
  EXPECT_TRUE(ft::log::capturedContains("clip -1"));
}

TEST_F(SceneGlue, HintPopupsShowInTurnAndWrapAround) {
  scene(R"({"objects": [{"name": "Hints", "components": [{"type": "popups_menu", "parentPanel": "/Panel"}]},
            {"name": "Panel", "children": [{"name": "A", "active": false}, {"name": "B", "active": false}]}]})");
  // index names the hint to show next, not the one on show. With two children it goes from 0 to 1
  // after A and wraps to 0 after B.
  auto& p = get<game::popups_menu>("/Hints");
  p.panelActive();
  EXPECT_TRUE(at("/Panel/A").activeSelf());
  EXPECT_EQ(p.index, 1);
  p.panelActive();
  EXPECT_TRUE(at("/Panel/B").activeSelf());
  EXPECT_EQ(p.index, 0);
  p.ok_button();  // without a gameplay HUD: nothing to show again, no harm

  // With the panel reference gone the call must return early and leave index as it was.
  p.parentPanel.reset();
  p.panelActive();  // nothing to show
  EXPECT_EQ(p.index, 0);
}

TEST_F(SceneGlue, OneChildOnAmongAll) {
  scene(
      R"({"objects": [{"name": "P", "children": [{"name": "A"}, {"name": "B", "active": false}, {"name": "C"}]}]})");
  // One digit per child in the order A, B, C, so a single comparison covers the whole switch; the
  // scene starts as 101.
  auto states = [&] {
    std::string s;
    for (const char* c : {"/P/A", "/P/B", "/P/C"}) s += at(c).activeSelf() ? '1' : '0';
    return s;
  };
  game::statics_::oneTrueAmongAll(at("/P").transform(), 1);
  EXPECT_EQ(states(), "010");
  // Index 3 is past the last child, 2. No child matches, so all of them go off.
  game::statics_::oneTrueAmongAll(at("/P").transform(), 3);
  EXPECT_EQ(states(), "000");
  // The list overload must step over an empty reference while still counting it: C is entry 2 only
  // because the gap holds place 1.
  game::statics_::oneTrueAmongAll(
      {ft::Ref<ft::GameObject>(&at("/P/A")), {}, ft::Ref<ft::GameObject>(&at("/P/C"))}, 2);
  EXPECT_EQ(states(), "001");
}

}  // namespace
}  // namespace fttest
