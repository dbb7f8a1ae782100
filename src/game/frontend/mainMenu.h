// The main menu: cash, play, settings (music, sound effects, driving controls), exit, rate-us,
// more games, the privacy page and the cash video.
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace game {

class mainMenu : public ft::Component {
 public:
  ft::Ref<ft::GameObject> loadingPanel;
  ft::Ref<ft::GameObject> PanelExit;
  ft::Ref<ft::GameObject> PanelMoreGames;
  ft::Ref<ft::GameObject> privacypannel;
  ft::Ref<ft::GameObject> more_gamepanel;
  ft::Ref<ft::GameObject> Steering;         // the steering-wheel choice
  ft::Ref<ft::GameObject> LeftRightButton;  // the left/right-button choice
  ft::Ref<ft::Text> myCash;
  ft::Ref<ft::AudioSource> bgSound;
  ft::Ref<ft::AudioSource> buttonSound;
  ft::Ref<ft::GameObject> MainMenuStearing;
  int steering = 0;
  int buttons = 0;
  ft::Ref<ft::Image> I_Music;
  ft::Ref<ft::Image> I_Sound;
  const ft::Sprite* S_MusicOff = nullptr;
  const ft::Sprite* S_SoundOff = nullptr;
  int maxVolumeFx = 0;                                        // decibels while sound is on
  int maxVolumeMusic = 1;                                     // decibels while music is on
  const ft::AudioMixer* MainAudioMixer = nullptr;             // exposes "vM" and "vFX"
  std::vector<const ft::AudioMixer*> otherMasterAudioMixers;  // each exposes "Master"
  // The switches' labels, written "Music: On" / "Music: Off" so the state reads without the face.
  ft::Ref<ft::Text> musicLabel;
  ft::Ref<ft::Text> soundLabel;

  // The reward of the cash video.
  static constexpr int kVideoCash = 100;
  // Master level of the extra mixers while sound is on.
  static constexpr float kOtherMastersOnDb = 5;

  void awake() override;
  void start() override;
  void update() override;

  void playButton();
  void ButtonSettings();
  void music();
  void soundFX();
  void refreshSounds();
  void refreshCash();
  void playButtonSound();
  void SetSteering();
  void SetButtonArrow();
  void SteeringOnsetting();
  void LeftRightButtonsSetting();
  void ButtonExit();
  void ButtonYes_Exit();
  void ButtonNo_Exit();
  void ButtonRate();
  void RateUS_Yes();
  void ButtonMoreGames();
  void ButtonYes_MoreGames();
  void privacybutton();
  void privacybackbutton();
  void PrivacyYesButton();
  void WatchVideoReward();
  // The ad manager's answer to WatchVideoReward.
  void OnRewardedComplete(bool adState);
  void Show_Init();
  void buttonDeleteALL() {}
  void settings1() {}
  void exit_and_ads1() {}
  void SetMusicVolume(float) {}
  void SetSFXVolume(float) {}

 private:
  // Greys the button of the stored control choice.
  void tintControlChoice(int choice);
};

}  // namespace game
