/*
 * Brings up the first ad network once, requests the formats that are switched on, and forwards
 * show, hide and availability calls to one controller per format. start() makes the controllers,
 * then runs InitPlumo and CustomStart; until then, or without a network, the controller pointers
 * are null and calls forwarded to them do nothing. The app-open ad has no controller: its id,
 * expiry time and showing flag live here, and a return to the foreground drives it. Network events
 * pass through wrap(), which moves them to the main loop and drops those with an outdated
 * generation number.
 */
#include "game/ads/PluMoAds.h"

#include "game/ads/ZEPAdsManager.h"
#include "game/ads/adsMainLoop.h"
#include "game/services/RemotelyConfigsAll.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

namespace {

void debug(const std::string& text) {
  ZEPAdsManager::ShowDebug(text, false);
}

// Wraps one handler so that it runs on the main loop and only while its ad is current. The number
// is copied now and compared when the event is handled: an event wrapped at generation 1 is
// dropped once the counter stands at 2. Because the test sits inside the main-loop callback, an
// event already queued when the ad is replaced is dropped too.
template <class... A>
std::function<void(A...)> guarded(ft::Component& owner, const int& generation, std::function<void(A...)> fn) {
  // An unset handler stays empty; wrapping it would give a callable that throws when it calls the
  // empty function inside.
  if (!fn) return {};
  const int gen = generation;
  // Kept by address so that later increments are seen. The int must therefore outlive the
  // callbacks; a local variable or a temporary passed here would dangle.
  const int* current = &generation;  // a member of the owner or of one of its controllers
  return ads::onMainLoop<A...>(owner, [current, gen, fn = std::move(fn)](A... a) {
    if (*current == gen) fn(a...);
  });
}

}  // namespace

ft::PlumoSdk* PluMoAds::sdk() const {
  return ft::World::current().service<ft::PlumoSdk>();
}

// Raise the generation before calling this, because the number is frozen here, and pass the
// counter itself rather than a copy. One later increment then silences the whole set of handlers.
ft::PlumoAdEvents PluMoAds::wrap(const int& generation, ft::PlumoAdEvents e) {
  ft::PlumoAdEvents out;
  out.loaded = guarded<>(*this, generation, std::move(e.loaded));
  out.failedToLoad = guarded<std::string>(*this, generation, std::move(e.failedToLoad));
  out.opening = guarded<>(*this, generation, std::move(e.opening));
  out.closed = guarded<>(*this, generation, std::move(e.closed));
  out.impression = guarded<>(*this, generation, std::move(e.impression));
  out.failedToShow = guarded<std::string>(*this, generation, std::move(e.failedToShow));
  out.paid = guarded<std::string, double>(*this, generation, std::move(e.paid));
  out.earnedReward = guarded<double>(*this, generation, std::move(e.earnedReward));
  return out;
}

void PluMoAds::start() {
  if (started_) return;
  // Set before the network check, so a second call does nothing even when the first found no
  // network.
  started_ = true;
  ft::PlumoSdk* s = sdk();
  if (!s) {
    ZEPAdsManager::ShowDebug("no first ad network in this build; its formats stay empty", true);
    return;
  }
  // An id already set on the component wins over the pack setting.
  if (testDeviceId.empty()) testDeviceId = ft::World::current().settings().value("plumoTestDevice");
  s->setAppStateListener(
      ads::onMainLoop<ft::AppState>(*this, [this](ft::AppState st) { OnAppStateChanged(st); }));
  RemotelyConfigsAll* ids = RCA_obj.get();
  if (!ids) ZEPAdsManager::ShowDebug("PluMoAds has no id holder (RCA_obj): every unit is empty", true);
  // The ids are copied into the controllers, so a later change in the holder does not reach them.
  // Without a holder each unit is an empty string and the positions fall back to the defaults
  // below.
  auto id = [ids](std::string RemotelyConfigsAll::*f) { return ids ? ids->*f : std::string(); };
  _RewardedInterController = std::make_unique<RewardedInterstitialAdController>(
      *this, id(&RemotelyConfigsAll::Plumo_InterRewardedID));
  _RewardedAdController =
      std::make_unique<RewardedAdController>(*this, id(&RemotelyConfigsAll::Plumo_RewardedID));
  _BannerAdController =
      std::make_unique<BannerAdController>(*this, id(&RemotelyConfigsAll::Plumo_BannerID),
                                           ids ? ids->Plumo_bannerPosition : ft::BannerPosition::Bottom);
  // Uses the same unit id as the standard banner; the position and the requested format differ.
  _RectBannerAdController = std::make_unique<RectBannerAdController>(
      *this, id(&RemotelyConfigsAll::Plumo_BannerID),
      ids ? ids->Plumo_RectbannerPosition : ft::BannerPosition::BottomRight);
  // Made last: RecheckCall takes this pointer as the sign that the other controllers exist too.
  _InterstialController =
      std::make_unique<InterstitialAdController>(*this, id(&RemotelyConfigsAll::Plumo_InterstitialID));
  InitPlumo();
}

// Relies on start() having found the network, and on the controllers being made, since CustomStart
// uses them without a null test.
void PluMoAds::InitPlumo() {
  ft::PlumoSdk* s = sdk();
  s->setPauseOnBackground(true);
  std::vector<std::string> devices{"SIMULATOR"};
  if (!testDeviceId.empty()) devices.push_back(testDeviceId);
  s->setRequestConfiguration(std::move(devices), false);
  debug("Initializing the first ad network.");
  s->initialize(ads::onMainLoop<std::optional<std::map<std::string, std::string>>>(
      *this, [](std::optional<std::map<std::string, std::string>> status) {
        // An empty optional means failure; otherwise the map holds a state for each adapter.
        if (!status) {
          ZEPAdsManager::ShowDebug("the first ad network failed to initialise", true);
          return;
        }
        for (const auto& [adapter, state] : *status) debug(adapter + ": " + state);
      }));
  // Follows the initialize() call directly instead of waiting for its status, so a reported
  // failure is only logged and does not hold back these requests.
  CustomStart();
}

// Makes the first requests. The rewarded video is not among them: RecheckCall or the fallback in
// ShowRewardedAd asks for it.
void PluMoAds::CustomStart() {
  if (InterLoadRemote) _InterstialController->LoadAd();
  if (LoadBannerAd) _BannerAdController->LoadAd();
  if (LoadRectBannerAd) _RectBannerAdController->LoadAd();
  if (LoadRewardedIntersAd) _RewardedInterController->LoadAd();
  RequestAndLoadAppOpenAd();
}

void PluMoAds::onDestroy() {
  if (!started_ || !sdk()) return;
  // DestroyAd also raises the controller's generation, so events still on their way are dropped.
  // The null test covers a start() that ended before the controllers were made.
  for (PlumoAdController* c : std::initializer_list<PlumoAdController*>{
           _InterstialController.get(), _RectBannerAdController.get(), _BannerAdController.get(),
           _RewardedAdController.get(), _RewardedInterController.get()})
    if (c) c->DestroyAd();
}

// Gives a failed load another try, since the controllers do not request again after a failure
// themselves. It covers the interstitial, the rewarded video and the standard banner, each only
// while its switch is on.
void PluMoAds::RecheckCall() {
  if (!_InterstialController) return;  // not started (no network)
  if (InterLoadRemote && !_InterstialController->IsInterAvailable) _InterstialController->LoadAd();
  if (RewardedLoadRemote && !_RewardedAdController->IsAvailable) _RewardedAdController->LoadAd();
  if (LoadBannerAd && !_BannerAdController->IsAvailable) _BannerAdController->LoadAd();
}

void PluMoAds::ShowBannerAd() {
  if (_BannerAdController && _BannerAdController->IsAvailable) _BannerAdController->ShowAd();
}
void PluMoAds::HideBannerAd() {
  if (_BannerAdController) _BannerAdController->HideAd();
}
void PluMoAds::ShowRectBanner() {
  if (_RectBannerAdController && _RectBannerAdController->IsAvailable) _RectBannerAdController->ShowAd();
}
void PluMoAds::HideRectBannerAd() {
  if (_RectBannerAdController) _RectBannerAdController->HideAd();
}
void PluMoAds::ShowInterAd() {
  // No availability test is needed here: the controller asks the network and logs when the ad is
  // not ready.
  if (_InterstialController) _InterstialController->ShowAd();
}

// The rewarded video comes first; the rewarded interstitial stands in when the video is
// unavailable and its own switch is on. With neither, the call ends silently.
void PluMoAds::ShowRewardedAd() {
  if (!_RewardedAdController) return;
  if (_RewardedAdController->IsAvailable) {
    _RewardedAdController->ShowAd();
    return;
  }
  if (LoadRewardedIntersAd && _RewardedInterController->IsAvailable) {
    _RewardedInterController->ShowAd();
    if (RewardedLoadRemote && !_RewardedAdController->IsAvailable) _RewardedAdController->LoadAd();
  }
}

bool PluMoAds::isInterAvailable() const {
  return _InterstialController && _InterstialController->IsInterAvailable;
}
bool PluMoAds::isRewardedInterAvailable() const {
  return _RewardedInterController && _RewardedInterController->IsAvailable;
}
bool PluMoAds::isRewardedAvailable() const {
  return _RewardedAdController && _RewardedAdController->IsAvailable;
}

// ---- app-open ad --------------------------------------------------------------------------------

void PluMoAds::RequestAndLoadAppOpenAd() {
  ft::PlumoSdk* s = sdk();
  if (!s) return;
  debug("Requesting App Open ad.");
  // The old ad goes first and the generation rises before wrap() copies it, from 0 to 1 on the
  // first request. Raised after wrap(), it would make the new ad's own events stale.
  if (appOpenAd != 0) s->destroy(appOpenAd);
  appOpenAd = 0;
  ++appOpenGeneration_;
  ft::PlumoAdEvents e;
  e.loaded = [this] {
    // The lifetime counts from the load, not the request: loaded at 10:00, the ad may be shown
    // until just before 14:00.
    appOpenExpireTime = now() + APPOPEN_TIMEOUT;
    debug("App Open ad loaded. Please background the app and return.");
  };
  e.failedToLoad = [this](std::string error) {
    appOpenAd = 0;
    debug("App Open ad failed to load with error: " + error);
  };
  e.opening = [] { debug("App Open ad opened."); };
  e.impression = [] { debug("App Open ad recorded an impression."); };
  e.paid = [](std::string c, double v) {
    debug("App Open ad received a paid event. (currency: " + c + ", value: " + std::to_string(v));
  };
  e.closed = [this] {
    debug("App Open ad dismissed.");
    isShowingAppOpenAd = false;
    if (appOpenAd != 0 && sdk()) sdk()->destroy(appOpenAd);
    // Zeroed so that the request below does not destroy the same ad a second time.
    appOpenAd = 0;
    RequestAndLoadAppOpenAd();
  };
  e.failedToShow = [this](std::string message) {
    debug("App Open ad failed to present with error: " + message);
    isShowingAppOpenAd = false;
    if (appOpenAd != 0 && sdk()) sdk()->destroy(appOpenAd);
    appOpenAd = 0;
    // No request follows here, so the counter is raised by hand to drop further events of this ad.
    // The next ShowAppOpenAd finds no ad and requests one.
    ++appOpenGeneration_;
  };
  // Read at every request, so a changed id in the holder applies from the next ad on.
  const std::string unit = RCA_obj ? RCA_obj->Plumo_AppOpenID : std::string();
  appOpenAd = s->load(ft::AdFormat::AppOpen, unit, wrap(appOpenGeneration_, std::move(e)));
}

bool PluMoAds::IsAppOpenAdAvailable() const {
  ft::PlumoSdk* s = sdk();
  // The id and the network are tested before isReady() uses them. At exactly the expiry time the
  // ad already counts as expired.
  return !isShowingAppOpenAd && appOpenAd != 0 && s && s->isReady(appOpenAd) && now() < appOpenExpireTime;
}

void PluMoAds::ShowAppOpenAd() {
  if (!IsAppOpenAdAvailable()) {
    // This call shows nothing; the new ad waits for a later call, because its loaded handler only
    // records the expiry.
    RequestAndLoadAppOpenAd();
    return;
  }
  // Stays set until the closed or failedToShow handler clears it, and IsAppOpenAdAvailable answers
  // false meanwhile.
  isShowingAppOpenAd = true;
  sdk()->show(appOpenAd);
}

void PluMoAds::OnAppStateChanged(ft::AppState state) {
  ft::log::info("App State is {}", state == ft::AppState::Foreground ? "Foreground" : "Background");
  if (state == ft::AppState::Foreground) ShowAppOpenAd();
}

// The bool exists only to make the registration run during static initialisation; its value is not
// read.
[[maybe_unused]] static const bool kBannerPositionNames =
    ft::registerEnum<ft::BannerPosition>({{"Top", 0},
                                          {"Bottom", 1},
                                          {"TopLeft", 2},
                                          {"TopRight", 3},
                                          {"BottomLeft", 4},
                                          {"BottomRight", 5},
                                          {"Center", 6}});

// The strings are separate from the C++ names, so renaming a member does not change them. The
// availability properties are computed at each read and are given no setter.
FT_COMPONENT(PluMoAds) {
  t.field("LoadBannerAd", &PluMoAds::LoadBannerAd);
  t.field("LoadRectBannerAd", &PluMoAds::LoadRectBannerAd);
  t.field("LoadRewardedIntersAd", &PluMoAds::LoadRewardedIntersAd);
  t.field("InterLoadRemote", &PluMoAds::InterLoadRemote);
  t.field("RewardedLoadRemote", &PluMoAds::RewardedLoadRemote);
  t.field("RCA_obj", &PluMoAds::RCA_obj);
  t.field("testDeviceId", &PluMoAds::testDeviceId);
  t.runtimeField("isShowingAppOpenAd", &PluMoAds::isShowingAppOpenAd);
  t.property<bool>(
      "interAvailable", [](const PluMoAds& p) { return p.isInterAvailable(); }, nullptr);
  t.property<bool>(
      "rewardedAvailable", [](const PluMoAds& p) { return p.isRewardedAvailable(); }, nullptr);
  t.property<bool>(
      "rewardedInterAvailable", [](const PluMoAds& p) { return p.isRewardedInterAvailable(); }, nullptr);
  t.property<bool>(
      "IsAppOpenAdAvailable", [](const PluMoAds& p) { return p.IsAppOpenAdAvailable(); }, nullptr);
  t.property<bool>(
      "bannerAvailable",
      [](const PluMoAds& p) { return p._BannerAdController && p._BannerAdController->IsAvailable; }, nullptr);
  t.method("RecheckCall", &PluMoAds::RecheckCall);
  t.method("ShowBannerAd", &PluMoAds::ShowBannerAd);
  t.method("HideBannerAd", &PluMoAds::HideBannerAd);
  t.method("ShowInterAd", &PluMoAds::ShowInterAd);
  t.method("ShowRewardedAd", &PluMoAds::ShowRewardedAd);
  t.method("ShowAppOpenAd", &PluMoAds::ShowAppOpenAd);
  t.method("ShowRectBanner", &PluMoAds::ShowRectBanner);
  t.method("HideRectBannerAd", &PluMoAds::HideRectBannerAd);
}

}  // namespace game
