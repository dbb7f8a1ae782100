// A headless world for the front-end components: memory store, recording device, analytics and
// audio, the UI systems, a few sprites and the two menu mixers, and a stand-in ad manager.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/audio/recording_backend.h"
#include "engine/device/RecordingDevice.h"
#include "engine/sdk/RecordingAds.h"
#include "engine/store/MemoryStore.h"
#include "game/ads/ZEPAdsManager.h"
#include "game/core/statics_.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/reflect.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace fttest {

// Watches the game's ad manager: counts the interstitials and banners the menus ask for and keeps
// the reward callback of the last rewarded video, so a test can end the video with or without the
// reward. The manager runs on recording networks that never fill, so no ad is shown by itself.
struct AdsWatch {
  int interstitials = 0;
  int banners = 0;
  int rewardedAsks = 0;
  ft::Ref<game::ZEPAdsManager> manager;

  // The video ended: the asker hears whether the reward was earned.
  void finishVideo(bool earned) {
    if (auto* m = manager.get(); m && m->tmpOnRewardedComplete) m->tmpOnRewardedComplete(earned);
  }
};

class FrontendWorld : public ::testing::Test {
 protected:
  std::shared_ptr<ft::Pack> pack = ft::Pack::empty("farm");
  std::filesystem::path packDir;
  std::unique_ptr<ft::World> world;
  std::shared_ptr<ft::MemoryStore> store = std::make_shared<ft::MemoryStore>();
  std::shared_ptr<ft::RecordingDevice> device = std::make_shared<ft::RecordingDevice>();
  std::shared_ptr<ft::RecordingAnalytics> analytics = std::make_shared<ft::RecordingAnalytics>();
  std::shared_ptr<ft::RecordingAudioBackend> audio = std::make_shared<ft::RecordingAudioBackend>();

  void SetUp() override {
    ft::log::setQuiet(true);
    ft::log::clearCapture();
    game::statics_::resetSession();
    auto& v = pack->settings.values;
    v["storeDetailsPage"] = "https://store.test/apps/details?id=";
    v["moreGamesPage"] = "https://store.test/developer?id=Fieldtown";
    v["privacyPage"] = "https://fieldtown.test/privacy";
    v["supportMail"] = "help@fieldtown.test";
    pack->add<ft::Sprite>(ft::Sprite::make("lock", 110, 90));
    pack->add<ft::Sprite>(ft::Sprite::make("face", 110, 90));
    pack->add<ft::Sprite>(ft::Sprite::make("musicOff", 64, 64));
    pack->add<ft::Sprite>(ft::Sprite::make("soundOff", 64, 64));
    pack->add<ft::AudioClip>(ft::AudioClip::create("click", 0.2f));
    pack->add<ft::AudioClip>(ft::AudioClip::create("music", 60.0f));
    auto main = std::make_shared<ft::AudioMixer>("MainMixer");
    main->addGroup("Music", "Master");
    main->addGroup("FX", "Master");
    main->exposeParameter("vM", "Music");
    main->exposeParameter("vFX", "FX");
    pack->add<ft::AudioMixer>(main);
    auto other = std::make_shared<ft::AudioMixer>("OtherMixer");
    other->exposeParameter("Master", "Master");
    pack->add<ft::AudioMixer>(other);
    // Build indices 0..3 exist (as empty scenes) so that scene loads by index and name work.
    std::string tmpl = (std::filesystem::temp_directory_path() / "fieldtown-frontend-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a pack folder");
    packDir = tmpl;
    pack->settings.root = packDir;
    std::filesystem::create_directories(packDir / "scenes");
    for (const char* name : {"startup", "menu", "selection", "gameplay"}) {
      std::ofstream(packDir / "scenes" / (std::string(name) + ".json")) << R"({"objects": []})";
      pack->settings.scenes.push_back({name, packDir / "scenes" / (std::string(name) + ".json")});
    }

    world = std::make_unique<ft::World>(pack);
    world->provide<ft::Store>(std::shared_ptr<ft::Store>(store));
    device->setApplicationIdentifier("org.fieldtown.test");
    world->provide<ft::Device>(std::shared_ptr<ft::Device>(device));
    world->provide<ft::AnalyticsSdk>(std::shared_ptr<ft::AnalyticsSdk>(analytics));
    ft::installUI(*world);
    ft::installAudio(*world, audio);
  }

  void TearDown() override {
    world.reset();
    std::error_code ec;
    std::filesystem::remove_all(packDir, ec);
  }

  // Builds a scene from text as build index 1 (or `index`).
  void scene(std::string_view text, int index = 1) { world->loadSceneFromText(text, "test.json", index); }

  void frame() { world->frame(1.0 / 60); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void seconds(double s) { frames(int(s * 60 + 0.5)); }

  ft::GameObject& at(std::string_view path) {
    ft::GameObject* o = world->findByPath(path);
    if (!o) throw std::runtime_error("no object at " + std::string(path));
    return *o;
  }
  template <class T>
  T& get(std::string_view path) {
    T* c = at(path).getComponent<T>();
    if (!c) throw std::runtime_error("no such component at " + std::string(path));
    return *c;
  }
  std::shared_ptr<ft::RecordingPlumo> plumo = std::make_shared<ft::RecordingPlumo>();
  std::shared_ptr<ft::RecordingVexa> vexa = std::make_shared<ft::RecordingVexa>();
  AdsWatch adsWatch;
  AdsWatch& addAdsManager() {
    // A plug-in object: it stays across scene loads.
    world->provide<ft::PlumoSdk>(plumo);
    world->provide<ft::VexaSdk>(vexa);
    ft::GameObject& o = world->createObject("Ads");
    world->dontDestroyOnLoad(o);
    auto& m = o.addComponent<game::ZEPAdsManager>();
    adsWatch.manager = &m;
    m.requestObserver = [w = &adsWatch](const char* request) {
      const std::string_view r(request);
      if (r.starts_with("ShowInterstitial")) ++w->interstitials;
      if (r == "showBanners") ++w->banners;
      if (r == "ShowRewardedVideo") ++w->rewardedAsks;
    };
    frame();
    return adsWatch;
  }

  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (auto& e : analytics->sentEvents()) out.push_back(e.name);
    return out;
  }
  int count(std::string_view event) const {
    int n = 0;
    for (auto& e : analytics->sentEvents()) n += e.name == event;
    return n;
  }
};

}  // namespace fttest
