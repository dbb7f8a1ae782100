// A headless world with the plug-in object of the start-up scene (id holder, ad manager, the
// second network's listeners, the first network's adapter on the child) over recording networks.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/device/RecordingDevice.h"
#include "engine/sdk/RecordingAds.h"
#include "engine/store/MemoryStore.h"
#include "game/ads/PluMoAds.h"
#include "game/ads/RewardedAdsListener.h"
#include "game/ads/VexaInterListner.h"
#include "game/ads/ZEPAdsManager.h"
#include "game/services/RemotelyConfigsAll.h"
#include "platform/ads.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/world.h"

namespace adstest {

// Builds the start-up scene as JSON text, with the two flags spliced in as literals. The Plumo
// child and the three panels start inactive. RCA_obj names another component as object path, then
// @, then the component type.
inline std::string pluginsScene(bool turnOffAds = true, bool rewardedInterstitial = false) {
  return std::string(R"({"objects": [{"name": "Plugins", "components": [
      {"type": "RemotelyConfigsAll", "TurnOffAds": )") +
         (turnOffAds ? "true" : "false") + R"(},
      {"type": "ZEPAdsManager"}, {"type": "RewardedAdsListener"}, {"type": "VexaInterListner"},
      {"type": "ZEPAllPluginsDonotDestroy"}],
    "children": [{"name": "Plumo", "active": false, "components": [
      {"type": "PluMoAds", "RCA_obj": "/Plugins@RemotelyConfigsAll", "LoadRewardedIntersAd": )" +
         (rewardedInterstitial ? "true" : "false") + R"(}]},
      {"name": "Loading", "active": false}, {"name": "Update", "active": false},
      {"name": "Consent", "active": false}]}]})";
}

// googletest creates a new fixture object for each test, so the store, device and networks start
// fresh. The tests keep their own shared pointers to them, which lets a test fire events and read
// counts on the same objects the world uses.
class AdsWorld : public ::testing::Test {
 public:
  std::shared_ptr<ft::Pack> pack = ft::Pack::empty("farm");
  std::unique_ptr<ft::World> world;
  std::shared_ptr<ft::MemoryStore> store = std::make_shared<ft::MemoryStore>();
  std::shared_ptr<ft::RecordingDevice> device = std::make_shared<ft::RecordingDevice>();
  std::shared_ptr<ft::RecordingPlumo> plumo = std::make_shared<ft::RecordingPlumo>();
  std::shared_ptr<ft::RecordingVexa> vexa = std::make_shared<ft::RecordingVexa>();

  void SetUp() override {
    ft::log::setQuiet(true);
    ft::log::clearCapture();
    // The ids differ from one another so that a test can tell which setting reached which ad unit.
    // They are in place before the scene's components wake.
    pack->settings.values["plumoInterstitialId"] = "plumo-inter-unit-0001";
    pack->settings.values["plumoRewardedId"] = "plumo-rewarded-unit-0002";
    pack->settings.values["plumoAppOpenId"] = "plumo-appopen-unit-0003";
    pack->settings.values["vexaGameId"] = "vexa-game-0004";
    world = std::make_unique<ft::World>(pack);
    // The interface type is spelled out because services are filed under the template type.
    // Without it the store would be filed as MemoryStore, and a look-up of ft::Store would find
    // nothing.
    world->provide<ft::Store>(store);
    world->provide<ft::Device>(device);
    world->provide<ft::PlumoSdk>(plumo);
    world->provide<ft::VexaSdk>(vexa);
    // Network events pass through this queue to the main loop, which is why tests run a frame
    // after firing one before they check its effect.
    ft::installMainLoopQueue(*world);
  }
  void TearDown() override {
    world.reset();
    // The clock is static, so a replacement would otherwise carry over into the next test.
    game::PluMoAds::now = [] { return game::PluMoAds::Clock::now(); };
  }

  void load(bool turnOffAds = true, bool rewardedInterstitial = false) {
    world->loadSceneFromText(pluginsScene(turnOffAds, rewardedInterstitial), "startup.json", 0);
    frames(2);
    auto& m = manager();
    // The scene text leaves these panel fields unset, so they are filled in here. The look-up goes
    // by path because findByPath also returns inactive objects, and all three panels start
    // inactive.
    m._loadingpanel = world->findByPath("/Plugins/Loading");
    m.UpdatePanel = world->findByPath("/Plugins/Update");
    m.GDPRPanel = world->findByPath("/Plugins/Consent");
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->frame(1.0 / 60.0);
  }
  // Long enough for the loading curtain (1.5 real seconds) to run its action and close.
  void curtain() { frames(100); }

  // The accessors below go through the manager's static instance, so they may be used only after
  // load() has created the scene.
  game::ZEPAdsManager& manager() { return *game::ZEPAdsManager::instance; }
  game::PluMoAds& plumoAds() { return *manager().PlumoAdsContainer; }
  game::RewardedAdsListener& vexaRewarded() { return *manager().getComponent<game::RewardedAdsListener>(); }
  game::VexaInterListner& vexaInter() { return *manager().getComponent<game::VexaInterListner>(); }

  // The second network started and filled both of its units.
  void vexaFilled() {
    // The frame after the start lets it reach the listeners before the two loads are reported.
    vexa->finishInitialize(true);
    frames(1);
    vexa->fireLoaded("Rewarded_Android");
    vexa->fireLoaded("Interstitial_Android");
    frames(1);
  }
};

}  // namespace adstest
