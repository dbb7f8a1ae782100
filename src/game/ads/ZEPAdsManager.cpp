/*
 * Takes ad requests from game code, gates them on the switches and serves them through one of two
 * networks. Full-screen requests run as a lambda behind a timed loading curtain, and that lambda
 * picks the network when the curtain calls it, not when the request arrives. awake must come
 * first: it publishes `instance`, finds the first network's adapter and starts the second network.
 * CustomAdsStart then hands the remote switches to the adapter and starts the app-open wait. Two
 * loops run as sequences beside this: the app-open wait and the play-time interstitial.
 */
#include "game/ads/ZEPAdsManager.h"

#include "game/ads/PluMoAds.h"
#include "game/ads/RewardedAdsListener.h"
#include "game/ads/VexaInterListner.h"
#include "game/ads/adsMainLoop.h"
#include "game/services/RemotelyConfigsAll.h"
#include "platform/ads.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace game {

void ZEPAdsManager::awake() {
  // A reference to a destroyed manager reads as empty, so a new manager takes over then; only a
  // second living one is removed. It leaves before touching the store or the networks, and its
  // `isFromAwake` stays false.
  if (instance && instance.get() != this) {
    ft::log::info("ZEPAdsManager: a second ad manager on '{}' is removed; the first one serves",
                  gameObject().name());
    ft::destroy(gameObject());
    return;
  }
  instance = this;
  ft::World& w = ft::World::current();
  w.device().setScreenSleep(false);
  if (_appPrivacyURL.empty()) _appPrivacyURL = w.settings().value("privacyPage");
  ft::Transform& t = gameObject().transform();
  ft::GameObject* firstChild = t.childCount() > 0 ? &t.child(0)->gameObject() : nullptr;
  if (firstChild) PlumoAdsContainer = firstChild->getComponent<PluMoAds>();
  // Both keys live in the store, so they are cleared at each start-up; otherwise ShowAppOpenAd
  // would find the start key at 1 and never begin its wait.
  w.store().setInt(APP_OPEN_PLAYED_KEY, 0);
  w.store().setInt(APP_OPEN_AD_START_KEY, 0);
  if (auto* vexa = w.service<ft::VexaSdk>()) {
    std::string gameId;
    // The ID stays empty when the first child has no adapter or the adapter has no configuration
    // object; initialize is called all the same.
    if (auto* p = PlumoAdsContainer.get(); p && p->RCA_obj) gameId = p->RCA_obj->VEXA_GameID;
    // Both callbacks are posted to the main loop and run in a later frame. Even a network that
    // answers at once is therefore heard after awake has finished, when `vexa_Inter_ID` is set and
    // the listeners can load with it.
    ft::VexaSdk::InitListener l;
    l.complete = ads::onMainLoop<>(*this, [this] { OnInitializationComplete(); });
    l.failed = ads::onMainLoop<std::string, std::string>(
        *this, [this](std::string e, std::string m) { OnInitializationFailed(e, m); });
    vexa->initialize(gameId, TestMode, std::move(l));
  } else {
    ShowDebug("no second ad network in this build; its formats stay empty", true);
  }
  isFromAwake = true;
  // Replaces whatever value the scene put in the field.
  vexa_Inter_ID = "Interstitial_Android";
  // Activated last: if the child was inactive until now, its components wake here and find
  // `instance`, `isFromAwake` and the unit ID already set.
  if (firstChild) firstChild->setActive(true);
}

// The check matters for a duplicate removed in awake: its destruction must not clear the reference
// to the manager that serves.
void ZEPAdsManager::onDestroy() {
  if (instance.get() == this) instance.reset();
}

// ---- second network start-up -------------------------------------------------------------------

void ZEPAdsManager::OnInitializationComplete() {
  if (auto* r = getComponent<RewardedAdsListener>()) r->LoadAd();
  if (auto* i = getComponent<VexaInterListner>()) i->LoadAd();
}

void ZEPAdsManager::OnInitializationFailed(const std::string& error, const std::string& message) {
  ft::log::info("Vexa Ads Initialization Failed: {} - {}", error, message);
}

// ---- helpers ------------------------------------------------------------------------------------

void ZEPAdsManager::ShowDebug(const std::string& Logs, bool Error) {
  // `Error` works as the on switch: a message passed with false is dropped. That is why plain
  // progress notes in this class pass true.
  if (Error) ft::log::error("ZepAds: {}", Logs);
}

void ZEPAdsManager::_ShowAndroidToastMessage(const std::string& message) {
  ft::World::current().device().toast(message);
}

// True once awake has run to its end, and nothing here sets the flag back.
bool ZEPAdsManager::checkAndLogError() {
  if (isFromAwake) return true;
  ft::log::error("LOAD SPLASH SCREEN ADMANAGER NOT WORKING...");
  return false;
}

// Without a network neither the curtain nor `action` runs, and the caller gets no signal of it.
void ZEPAdsManager::LoadingBeforeAds(std::function<void()> action) {
  if (ft::World::current().device().internetReachability() == ft::NetworkReachability::NotReachable) return;
  startSequence(curtain(std::move(action)));
}

// `action` is taken by value so that the sequence's own frame keeps it alive across the waits. It
// runs 1 second after the panel appears, and the panel goes 0.5 seconds after that, whether or not
// an ad came up. The panel is looked up again after the waits because it may have been destroyed
// meanwhile.
ft::Sequence ZEPAdsManager::curtain(std::function<void()> action) {
  if (auto* p = _loadingpanel.get()) p->setActive(true);
  co_await ft::waitReal(1.0);
  if (action) action();
  co_await ft::waitReal(0.5);
  if (auto* p = _loadingpanel.get()) p->setActive(false);
}

// ---- interstitials -------------------------------------------------------------------------------

void ZEPAdsManager::note(const char* request) {
  // Calling an empty std::function throws, and the observer is optional.
  if (requestObserver) requestObserver(request);
}

void ZEPAdsManager::ShowInterstitial() {
  note("ShowInterstitial");
  ++interstitialRequests;
  interstitialNow();
}

// The shared path of both ShowInterstitial forms. It neither notes nor counts, so a located
// request that ends here is counted once. The first network goes first if it has an ad and
// `plumo_inter` is on; with no ad on either side the curtain just opens again.
void ZEPAdsManager::interstitialNow() {
  if (!adsAllowed() || !checkAndLogError()) return;
  LoadingBeforeAds([this] {
    PluMoAds* plumo = PlumoAdsContainer.get();
    if (plumo && plumo->isInterAvailable() && plumo_inter) {
      plumo->ShowInterAd();
    } else if (auto* vexa = getComponent<VexaInterListner>(); vexa && vexa->IsAvailable()) {
      vexa->ShowAd();
    }
  });
}

// Mixes rewarded videos into the located interstitials by a countdown. With `showRewardedAfter` 3
// and the countdown at 3, three calls show interstitials (3, 2, 1). The fourth finds 0, resets to
// 3, tries a rewarded video and leaves 2, so from then on every third call tries one. The location
// itself is not used, and calls made while ads are off do not move the countdown.
void ZEPAdsManager::ShowInterstitial(AdsLocation) {
  note("ShowInterstitial(location)");
  ++interstitialRequests;
  if (!adsAllowed()) return;
  const bool started = checkAndLogError();
  if (started && ShowRewardedAd_AfterInter <= 0) {
    ShowRewardedAd_AfterInter = showRewardedAfter;
    auto* rewarded = getComponent<RewardedAdsListener>();
    // Availability is asked before the curtain, so that a missing video falls back to an
    // interstitial instead of an empty curtain.
    if (rewarded && rewarded->IsAdAvailable())
      LoadingBeforeAds([this] {
        if (auto* r = getComponent<RewardedAdsListener>()) r->Vexa_ShowAd();
      });
    else
      interstitialNow();
  } else if (started) {
    interstitialNow();
  }
  --ShowRewardedAd_AfterInter;
}

// ---- rewarded -------------------------------------------------------------------------------------

void ZEPAdsManager::ShowRewardedVideo(OnRewardedComplete rewardedcallback) {
  note("ShowRewardedVideo");
  ++rewardedRequests;
  // One slot only: a new request replaces a callback still held from an earlier one. It is stored
  // before the curtain starts so that it is in place when the video is shown.
  tmpOnRewardedComplete = std::move(rewardedcallback);
  // `allAds_off` is not consulted here, so rewarded videos stay on offer when the other formats
  // are switched off.
  LoadingBeforeAds([this] {
    PluMoAds* plumo = PlumoAdsContainer.get();
    if (plumo && plumo->isRewardedInterAvailable() && plumo_reward) {
      plumo->ShowRewardedAd();
    } else if (auto* r = getComponent<RewardedAdsListener>()) {
      r->Vexa_ShowAd();
    }
  });
}

// The lambda holds a reference rather than the raw pointer, so an asker destroyed while the video
// plays is skipped instead of called.
void ZEPAdsManager::ShowRewardedVideoFor(ft::Component* asker) {
  ft::Ref<ft::Component> who(asker);
  ShowRewardedVideo([who](bool adState) {
    if (auto* a = who.get()) ft::World::call(*a, "OnRewardedComplete", ft::Arg(adState));
  });
}

// ---- banners --------------------------------------------------------------------------------------

void ZEPAdsManager::showBanners() {
  note("showBanners");
  if (!adsAllowed() || !plumo_banner) return;
  if (auto* p = PlumoAdsContainer.get()) p->ShowBannerAd();
}

void ZEPAdsManager::hideBanner() {
  if (auto* p = PlumoAdsContainer.get()) p->HideBannerAd();
}

void ZEPAdsManager::ShowRectBanner() {
  if (cp_on && CrossPromoUI) CrossPromoUI->setActive(true);
}

// Not tied to `cp_on`, unlike showing, so the banner can still be taken down after the switch goes
// off.
void ZEPAdsManager::HideRectBanner() {
  if (CrossPromoUI) CrossPromoUI->setActive(false);
}

// ---- start after the remote configuration ------------------------------------------------------

void ZEPAdsManager::CustomAdsStart() {
  // Restarts the countdown of the located interstitials from the configured value, in place of the
  // one the field started with.
  ShowRewardedAd_AfterInter = showRewardedAfter;
  // The method is named by a string, so renaming CheckForUpdate means changing this line too.
  invoke("CheckForUpdate", 2.0f);
  if (auto* p = PlumoAdsContainer.get()) {
    // The switches are copied before RecheckCall so that it works with the new values.
    p->LoadBannerAd = plumo_banner;
    p->InterLoadRemote = plumo_inter;
    p->RewardedLoadRemote = plumo_reward;
    p->RecheckCall();
  }
  ShowAppOpenAd();
}

// The start key lets the wait begin once per run, however often the configuration calls
// CustomAdsStart.
void ZEPAdsManager::ShowAppOpenAd() {
  ft::Store& s = ft::World::current().store();
  if (s.getInt(APP_OPEN_AD_START_KEY, 0) != 0) return;
  startSequence(appOpenAtStartUp());
  s.setInt(APP_OPEN_AD_START_KEY, 1);
}

// Waits 3 seconds, then works in rounds: about 2 seconds of looking every 0.1 seconds, then a 2
// second rest. There is no limit on rounds; the sequence ends when an ad is ready or when a round
// begins with the played key at 1. The key is not read again within a round.
ft::Sequence ZEPAdsManager::appOpenAtStartUp() {
  co_await ft::wait(APP_OPEN_AD_WAIT_TIME);
  for (;;) {
    if (ft::World::current().store().getInt(APP_OPEN_PLAYED_KEY, 0) == 1) co_return;
    float timer = 0;
    for (;;) {
      PluMoAds* p = PlumoAdsContainer.get();
      if (p && p->IsAppOpenAdAvailable()) {
        LoadingBeforeAds([this] {
          if (auto* q = PlumoAdsContainer.get()) q->ShowAppOpenAd();
        });
        co_return;
      }
      timer += AD_OPEN_CHECK_INTERVAL;
      co_await ft::wait(AD_OPEN_CHECK_INTERVAL);
      if (timer >= WAIT_FOR_AD_OPEN_TIMEOUT) break;
    }
    co_await ft::wait(2.0);
  }
}

// ---- play-time interstitial ------------------------------------------------------------------------

void ZEPAdsManager::ShowInterstial_inEveryMin(float time_Minutes) {
  // The 5 seconds taken off are the visible countdown in playTimeLoop: 2 minutes give a 115 second
  // wait plus 5 seconds of warning. If the loop already runs, only this value changes, and it
  // counts from the loop's next wait.
  callTimer = time_Minutes * 60.0f - 5.0f;
  ShowDebug("PlayTime Ad started", true);
  if (!ft::World::current().sequenceRunning(TimerAds)) {
    TimerAds = startSequence(playTimeLoop());
    if (AdShowPanelWarning) AdShowPanelWarning->setActive(false);
  }
}

ft::Sequence ZEPAdsManager::playTimeLoop() {
  isCounting = true;
  while (isCounting) {
    co_await ft::wait(callTimer);
    while (counterTimer > 0) {
      if (AdShowPanelWarning) AdShowPanelWarning->setActive(true);
      // Counted down by frame time, and the text cuts off the fraction: 4.98 shows as 4, and the
      // last second shows as 0.
      counterTimer -= ft::Time::deltaTime();
      if (_TextWarning)
        _TextWarning->setText("Ad will be shown in " + std::to_string(static_cast<int>(counterTimer)) +
                              " Second");
      co_await ft::nextFrame();
    }
    if (_TextWarning) _TextWarning->setText("Showing Ad...");
    if (AdShowPanelWarning) AdShowPanelWarning->setActive(false);
    // Must match the 5 seconds subtracted from `callTimer`, or the ads drift from the requested
    // interval.
    counterTimer = 5;
    // Goes through the public form, so play-time ads are noted and counted like the game's own
    // requests.
    ShowInterstitial();
    ShowDebug("PlayTime Ad Played", true);
    co_await ft::nextFrame();
  }
}

// Clearing `isCounting` alone would let the current round finish and show its ad, so the sequence
// is stopped as well. The warning is hidden here because a stopped loop no longer reaches its own
// hiding step.
void ZEPAdsManager::StopInterstial_inEveryMin() {
  if (AdShowPanelWarning) AdShowPanelWarning->setActive(false);
  isCounting = false;
  if (TimerAds) stopSequence(TimerAds);
  TimerAds = {};
  ShowDebug("Gameplay Ads Stoped", true);
}

// ---- update check, consent, links ------------------------------------------------------------------

void ZEPAdsManager::CheckForUpdate() {
  const std::string running = ft::World::current().device().version();
  // A plain inequality, not an ordering: running 1.4 against a configured 1.5 counts as newer. An
  // empty `version` or "0" means there is nothing to compare with.
  const bool newer = running != version && !version.empty() && version != "0" && UpdateNotify;
  // Switches off interstitials and banners for the rest of the run unless the configuration allows
  // ads in outdated versions; this method never switches them back on.
  if (newer && !Allads_available4_newVersion) allAds_off = true;
  if (UpdatePanel) UpdatePanel->setActive(newer);
}

void ZEPAdsManager::UpdateNow() {
  ft::Device& d = ft::World::current().device();
  d.openURL("market://details?id=" + d.applicationIdentifier());
  if (UpdatePanel) UpdatePanel->setActive(false);
}

void ZEPAdsManager::UpdateLater() {
  if (UpdatePanel) UpdatePanel->setActive(false);
}

void ZEPAdsManager::DontShowAgain() {
  if (UpdatePanel) UpdatePanel->setActive(false);
}

// A key never written reads as 0, so the panel shows until AcceptGDPR stores its value; any
// non-zero value counts as accepted.
void ZEPAdsManager::CheckForGDPR() {
  const bool accepted = ft::World::current().store().getInt(GDPR_KEY, 0) != 0;
  if (GDPRPanel) GDPRPanel->setActive(!accepted);
}

void ZEPAdsManager::AcceptGDPR() {
  ft::World::current().store().setInt(GDPR_KEY, 10);
  if (GDPRPanel) GDPRPanel->setActive(false);
}

void ZEPAdsManager::PrivacyOpen() {
  if (_appPrivacyURL.empty()) {
    ShowDebug("no privacy page is set (pack setting 'privacyPage')", true);
    return;
  }
  ft::World::current().device().openURL(_appPrivacyURL);
}

// The initializer is there for its registration call at program start, and the bool is never read.
// The names and numbers repeat the header's enum by hand, so a new location has to be added in
// both places.
[[maybe_unused]] static const bool kAdsLocationNames =
    ft::registerEnum<ZEPAdsManager::AdsLocation>({{"None", -1},
                                                  {"MainMenu", 0},
                                                  {"SelectionScene", 1},
                                                  {"FinalScene", 2},
                                                  {"OnSuccess", 3},
                                                  {"OnFailure", 4},
                                                  {"OnPause", 5},
                                                  {"StoreScene", 6},
                                                  {"Gameplay", 7},
                                                  {"MidScene1", 8},
                                                  {"MidScene2", 9},
                                                  {"MidScene3", 10},
                                                  {"AppExit", 11},
                                                  {"LoadingScene1", 12},
                                                  {"LoadingScene2", 13},
                                                  {"onReward", 14}});

FT_COMPONENT(ZEPAdsManager) {
  t.field("PlumoAdsContainer", &ZEPAdsManager::PlumoAdsContainer);
  t.field("TestMode", &ZEPAdsManager::TestMode);
  t.field("_loadingpanel", &ZEPAdsManager::_loadingpanel);
  t.field("GDPRPanel", &ZEPAdsManager::GDPRPanel);
  t.field("AdShowPanelWarning", &ZEPAdsManager::AdShowPanelWarning);
  t.field("_TextWarning", &ZEPAdsManager::_TextWarning);
  t.staticField("instance", &ZEPAdsManager::instance);
  t.runtimeField("isFromAwake", &ZEPAdsManager::isFromAwake);
  t.field("vexa_Inter_ID", &ZEPAdsManager::vexa_Inter_ID);
  t.field("_appPrivacyURL", &ZEPAdsManager::_appPrivacyURL);
  t.field("showRewardedAfter", &ZEPAdsManager::showRewardedAfter);
  t.field("ShowRewardedAd_AfterInter", &ZEPAdsManager::ShowRewardedAd_AfterInter);
  t.field("allAds_off", &ZEPAdsManager::allAds_off);
  t.field("plumo_banner", &ZEPAdsManager::plumo_banner);
  t.field("plumo_inter", &ZEPAdsManager::plumo_inter);
  t.field("plumo_reward", &ZEPAdsManager::plumo_reward);
  t.field("cp_on", &ZEPAdsManager::cp_on);
  t.field("UpdateNotify", &ZEPAdsManager::UpdateNotify);
  t.field("Allads_available4_newVersion", &ZEPAdsManager::Allads_available4_newVersion);
  t.runtimeField("vexa_banner", &ZEPAdsManager::vexa_banner);
  t.field("version", &ZEPAdsManager::version);
  t.field("CrossPromoUI", &ZEPAdsManager::CrossPromoUI);
  t.runtimeField("callTimer", &ZEPAdsManager::callTimer);
  t.field("counterTimer", &ZEPAdsManager::counterTimer);
  t.runtimeField("isCounting", &ZEPAdsManager::isCounting);
  t.field("UpdatePanel", &ZEPAdsManager::UpdatePanel);
  t.runtimeField("interstitialRequests", &ZEPAdsManager::interstitialRequests);
  t.runtimeField("rewardedRequests", &ZEPAdsManager::rewardedRequests);
  // Tells scripts only whether a reward callback is waiting, without exposing the function itself.
  t.property<bool>(
      "rewardCallbackHeld", [](const ZEPAdsManager& m) { return bool(m.tmpOnRewardedComplete); }, nullptr);
  // The casts pick one of the two overloads; since the registered names must differ, the located
  // one becomes ShowInterstitialAt.
  t.method("ShowInterstitial", static_cast<void (ZEPAdsManager::*)()>(&ZEPAdsManager::ShowInterstitial));
  t.method("ShowInterstitialAt", static_cast<void (ZEPAdsManager::*)(ZEPAdsManager::AdsLocation)>(
                                     &ZEPAdsManager::ShowInterstitial));
  // Under this name scripts and scene wiring reach the form that takes a component, not the one
  // that takes a function.
  t.method("ShowRewardedVideo", &ZEPAdsManager::ShowRewardedVideoFor);
  t.method("showBanners", &ZEPAdsManager::showBanners);
  t.method("hideBanner", &ZEPAdsManager::hideBanner);
  t.method("ShowInterstial_inEveryMin", &ZEPAdsManager::ShowInterstial_inEveryMin);
  t.method("StopInterstial_inEveryMin", &ZEPAdsManager::StopInterstial_inEveryMin);
  t.method("ShowRectBanner", &ZEPAdsManager::ShowRectBanner);
  t.method("HideRectBanner", &ZEPAdsManager::HideRectBanner);
  t.method("CheckForGDPR", &ZEPAdsManager::CheckForGDPR);
  t.method("AcceptGDPR", &ZEPAdsManager::AcceptGDPR);
  t.method("PrivacyOpen", &ZEPAdsManager::PrivacyOpen);
  t.method("UpdateNow", &ZEPAdsManager::UpdateNow);
  t.method("UpdateLater", &ZEPAdsManager::UpdateLater);
  t.method("DontShowAgain", &ZEPAdsManager::DontShowAgain);
  t.method("CustomAdsStart", &ZEPAdsManager::CustomAdsStart);
  t.method("ShowAppOpenAd", &ZEPAdsManager::ShowAppOpenAd);
  t.method("CheckForUpdate", &ZEPAdsManager::CheckForUpdate);
}

}  // namespace game
