/*
 * Drives the main menu: its buttons open and close panels, switch sound and steering, offer ads
 * and start the load of the level selection scene. The sound and music switches are shared static
 * flags, and refreshSounds() brings icons, labels and mixers into line with them. The steering
 * choice lives in the progress store and is shown by tintControlChoice(). The new-games canvas is
 * shown on awake, hidden by the settings and exit buttons, and brought back when the player
 * declines to exit.
 */
#include "game/frontend/mainMenu.h"

#include <string>

#include "game/ads/ZEPAdsManager.h"
#include "game/core/gameUIController.h"
#include "game/core/playerPrefz.h"
#include "game/core/statics_.h"
#include "game/frontend/adszManager.h"
#include "game/frontend/panelStack.h"
#include "game/frontend/partnerCalls.h"
#include "game/services/ZEPAnalyticsManager.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/sequence.h"
#include "platform/world.h"

namespace game {

namespace {

using Ev = ZEPAnalyticsManager::ZEPAnalyticsEvent;

const glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

void show(const ft::Ref<ft::GameObject>& o, bool on) {
  if (auto* p = o.get()) p->setActive(on);
}

void tint(const ft::Ref<ft::GameObject>& o, glm::vec4 color) {
  if (auto* p = o.get())
    if (auto* img = p->getComponent<ft::Image>()) img->color = color;
}

// The chosen option carries a mark of its own (its child "Chosen"), not only a tint.
void markChosen(const ft::Ref<ft::GameObject>& o, bool chosen) {
  // An option without a "Chosen" child is left with its tint as the one sign of the choice.
  if (auto* p = o.get())
    if (auto* mark = p->transform().find("Chosen")) mark->gameObject().setActive(chosen);
}

void setLabel(const ft::Ref<ft::Text>& t, const char* name, bool on) {
  if (auto* p = t.get()) p->setText(std::string(name) + (on ? ": On" : ": Off"));
}

void setLevel(const ft::AudioMixer* mixer, const char* param, float dB) {
  // A missing mixer is passed over silently, while a mixer that rejects the parameter name is
  // logged, since the switch would then have no effect on it.
  if (mixer && !mixer->setFloat(param, dB))
    ft::log::error("mainMenu: mixer '{}' exposes no level '{}'", mixer->name, param);
}

ft::Sequence loadAfterRealSeconds(double seconds, int buildIndex) {
  // The delay counts real seconds, so it passes even when game time is stopped.
  co_await ft::waitReal(seconds);
  ft::SceneManager::loadScene(buildIndex);
}

bool onAndroid() {
  return ft::World::current().device().platform() == ft::RuntimePlatform::Android;
}

}  // namespace

void mainMenu::awake() {
  if (auto* ads = ZEPAdsManager::instance.get()) ads->showBanners();
  adszManager::newGames(true);
}

void mainMenu::start() {
  show(loadingPanel, false);
  playerPrefz::onceInADevice();
  // The flags may have been changed before this scene was loaded, so icons, labels and mixer
  // levels are set from them at the start.
  refreshSounds();
  refreshCash();
  tintControlChoice(playerPrefz::getstrbutton());
}

void mainMenu::update() {
  // A menu screen with a panel stack follows its back rule; without one, back asks to leave.
  if (panelStack::backReleased() && !world().findObjectOfType<panelStack>()) ButtonExit();
}

void mainMenu::refreshCash() {
  if (auto* t = myCash.get()) t->setText(std::to_string(playerPrefz::getCash()) + " ");
}

// The ad and the event need the ad manager, but the loading panel and the scene load go ahead
// without it.
void mainMenu::playButton() {
  if (auto* ads = ZEPAdsManager::instance.get()) {
    ads->ShowInterstitial();
    ZEPAnalyticsManager::send(Ev::PlayBtn);
  }
  show(loadingPanel, true);
  startSequence(loadAfterRealSeconds(2.0, statics_::scene_number_levelSelection));
}

void mainMenu::ButtonSettings() {
  ft::log::info("AD And Analytics");
  // Here the analytics object decides for both: without it no ad is shown, even if the ad manager
  // exists.
  if (ZEPAnalyticsManager::instance) {
    if (auto* ads = ZEPAdsManager::instance.get()) ads->ShowInterstitial();
    ZEPAnalyticsManager::send(Ev::SettingsBtn);
  }
  // This method opens no panel itself; it just takes the canvas away.
  adszManager::newGames(false);
}

void mainMenu::music() {
  // The flag must be flipped before the refresh, which reads it. The level selection screen reads
  // the same flag when it starts its background music.
  statics_::music = !statics_::music;
  refreshSounds();
}

void mainMenu::soundFX() {
  statics_::sound = !statics_::sound;
  refreshSounds();
}

// Derives the whole display from the two flags and toggles nothing, so it can be called repeatedly
// without harm.
void mainMenu::refreshSounds() {
  // The override holds the "off" picture; null lets the image's own "on" picture show.
  if (auto* img = I_Music.get()) img->overrideSprite = statics_::music ? nullptr : S_MusicOff;
  setLevel(MainAudioMixer, "vM", statics_::music ? float(maxVolumeMusic) : ft::kSilenceDb);
  setLabel(musicLabel, "Music", statics_::music);
  if (auto* img = I_Sound.get()) img->overrideSprite = statics_::sound ? nullptr : S_SoundOff;
  setLabel(soundLabel, "Sound", statics_::sound);
  setLevel(MainAudioMixer, "vFX", statics_::sound ? float(maxVolumeFx) : ft::kSilenceDb);
  // The other mixers follow the sound switch, not the music one, so turning music off leaves them
  // audible.
  for (const ft::AudioMixer* m : otherMasterAudioMixers)
    setLevel(m, "Master", statics_::sound ? kOtherMastersOnDb : ft::kSilenceDb);
}

void mainMenu::playButtonSound() {
  if (!statics_::sound) return;
  if (auto* s = buttonSound.get()) s->play();
}

// Grey marks the chosen option and white the other one. For a choice of 0 Steering turns grey and
// gets the mark; for 1 LeftRightButton does. A value other than 0 or 1 tints LeftRightButton grey
// but marks neither.
void mainMenu::tintControlChoice(int choice) {
  tint(Steering, choice == 0 ? kGrey : kWhite);
  tint(LeftRightButton, choice == 0 ? kWhite : kGrey);
  markChosen(Steering, choice == 0);
  markChosen(LeftRightButton, choice == 1);
}

void mainMenu::SetSteering() {
  // Stored as well as shown, because start() reads the stored value to restore the tint on the
  // next visit.
  playerPrefz::setstrbutton(0);
  tintControlChoice(0);
}

void mainMenu::SetButtonArrow() {
  playerPrefz::setstrbutton(1);
  tintControlChoice(1);
}

void mainMenu::SteeringOnsetting() {
  // Acts on the gameplay interface directly and stores nothing here; without a controller the
  // press has no effect.
  if (gameUIController::instance) gameUIController::instance->SteeringOn();
}
void mainMenu::LeftRightButtonsSetting() {
  if (gameUIController::instance) gameUIController::instance->LeftRightButtons();
}

// Asks for confirmation and does not quit; ButtonYes_Exit() does that. The canvas hidden here
// comes back through ButtonNo_Exit().
void mainMenu::ButtonExit() {
  ft::log::info("AD And Analytics");
  if (ZEPAnalyticsManager::instance) {
    if (auto* ads = ZEPAdsManager::instance.get()) ads->ShowInterstitial();
    ZEPAnalyticsManager::send(Ev::ExitBtn);
  }
  show(PanelExit, true);
  adszManager::newGames(false);
}

void mainMenu::ButtonYes_Exit() {
  world().device().quit();
}

void mainMenu::ButtonNo_Exit() {
  // Closes the more-games panel too, so declining to exit leaves neither panel open when the
  // canvas returns.
  show(PanelMoreGames, false);
  show(PanelExit, false);
  adszManager::newGames(true);
}

void mainMenu::ButtonRate() {
  statics_::rateUsS();
}

void mainMenu::RateUS_Yes() {
  // The market scheme is handled by the store app on Android. Using the running app's own
  // identifier means the link needs no change when the package is renamed.
  world().device().openURL("market://details?id=" + world().device().applicationIdentifier());
}

void mainMenu::ButtonMoreGames() {
  show(PanelMoreGames, true);
}

void mainMenu::ButtonYes_MoreGames() {
  // The page is opened on Android alone, but the panel closes on any platform.
  if (onAndroid()) statics_::openLink("moreGamesPage");
  show(PanelMoreGames, false);
}

void mainMenu::privacybutton() {
  show(privacypannel, true);
}
void mainMenu::privacybackbutton() {
  show(privacypannel, false);
}
void mainMenu::PrivacyYesButton() {
  statics_::openLink("privacyPage");
}

void mainMenu::WatchVideoReward() {
  auto* ads = ZEPAdsManager::instance.get();
  // Without an ad manager the request ends here, with a log line and no cash.
  if (!ads) {
    ft::log::info("mainMenu: no ad manager, no cash video");
    return;
  }
  // The Ref lets the callback find out whether the menu still exists when the video ends. If it is
  // gone by then, OnRewardedComplete() is not called and no cash is added.
  ads->ShowRewardedVideo([self = ft::Ref<mainMenu>(this)](bool adState) {
    if (self) self->OnRewardedComplete(adState);
  });
}

void mainMenu::OnRewardedComplete(bool adState) {
  // The display keeps its old value until the next refreshCash().
  if (adState) playerPrefz::addCash(kVideoCash);
}

void mainMenu::Show_Init() {
  if (auto* ads = ZEPAdsManager::instance.get()) ads->ShowInterstitial();
}

FT_COMPONENT(mainMenu) {
  t.field("loadingPanel", &mainMenu::loadingPanel);
  t.field("PanelExit", &mainMenu::PanelExit);
  t.field("PanelMoreGames", &mainMenu::PanelMoreGames);
  t.field("privacypannel", &mainMenu::privacypannel);
  t.field("more_gamepanel", &mainMenu::more_gamepanel);
  t.field("Steering", &mainMenu::Steering);
  t.field("LeftRightButton", &mainMenu::LeftRightButton);
  t.field("myCash", &mainMenu::myCash);
  t.field("bgSound", &mainMenu::bgSound);
  t.field("buttonSound", &mainMenu::buttonSound);
  t.field("MainMenuStearing", &mainMenu::MainMenuStearing);
  // Differs from the "Steering" field above by case alone; they are two members, so the strings
  // must keep their case.
  t.field("steering", &mainMenu::steering);
  t.field("buttons", &mainMenu::buttons);
  t.field("I_Music", &mainMenu::I_Music);
  t.field("I_Sound", &mainMenu::I_Sound);
  t.field("S_MusicOff", &mainMenu::S_MusicOff);
  t.field("S_SoundOff", &mainMenu::S_SoundOff);
  t.field("maxVolumeFx", &mainMenu::maxVolumeFx);
  t.field("maxVolumeMusic", &mainMenu::maxVolumeMusic);
  t.field("MainAudioMixer", &mainMenu::MainAudioMixer);
  t.field("otherMasterAudioMixers", &mainMenu::otherMasterAudioMixers);
  t.field("musicLabel", &mainMenu::musicLabel);
  t.field("soundLabel", &mainMenu::soundLabel);
  t.method("playButton", &mainMenu::playButton);
  t.method("ButtonSettings", &mainMenu::ButtonSettings);
  t.method("music", &mainMenu::music);
  t.method("soundFX", &mainMenu::soundFX);
  t.method("refreshSounds", &mainMenu::refreshSounds);
  t.method("refreshCash", &mainMenu::refreshCash);
  t.method("playButtonSound", &mainMenu::playButtonSound);
  t.method("SetSteering", &mainMenu::SetSteering);
  t.method("SetButtonArrow", &mainMenu::SetButtonArrow);
  t.method("SteeringOnsetting", &mainMenu::SteeringOnsetting);
  t.method("LeftRightButtonsSetting", &mainMenu::LeftRightButtonsSetting);
  t.method("ButtonExit", &mainMenu::ButtonExit);
  t.method("ButtonYes_Exit", &mainMenu::ButtonYes_Exit);
  t.method("ButtonNo_Exit", &mainMenu::ButtonNo_Exit);
  t.method("ButtonRate", &mainMenu::ButtonRate);
  t.method("RateUS_Yes", &mainMenu::RateUS_Yes);
  t.method("ButtonMoreGames", &mainMenu::ButtonMoreGames);
  t.method("ButtonYes_MoreGames", &mainMenu::ButtonYes_MoreGames);
  t.method("privacybutton", &mainMenu::privacybutton);
  t.method("privacybackbutton", &mainMenu::privacybackbutton);
  t.method("PrivacyYesButton", &mainMenu::PrivacyYesButton);
  t.method("WatchVideoReward", &mainMenu::WatchVideoReward);
  // Registered by name as well as called from the video callback, so a call through either route
  // with true adds the cash.
  t.method("OnRewardedComplete", &mainMenu::OnRewardedComplete);
  t.method("Show_Init", &mainMenu::Show_Init);
  t.method("buttonDeleteALL", &mainMenu::buttonDeleteALL);
  t.method("settings1", &mainMenu::settings1);
  t.method("exit_and_ads1", &mainMenu::exit_and_ads1);
  t.method("SetMusicVolume", &mainMenu::SetMusicVolume);
  t.method("SetSFXVolume", &mainMenu::SetSFXVolume);
}

}  // namespace game
