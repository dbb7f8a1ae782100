// The gameplay sound bank: task-complete jingle, error, refuel, grunt, crash, missile and nitro.
// The static calls work from anywhere and do nothing while no bank is running.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/audio.h"
#include "platform/object.h"

namespace game {

class soundManager : public ft::Component {
 public:
  // etcSounds entries by index.
  enum Etc { Error = 0, Refuel = 1, Grunt = 2, CrashFollowUp = 3, Crash = 4, Nitro = 5, CrashLayer = 6 };

  static inline ft::Ref<soundManager> instance;
  std::vector<const ft::AudioClip*> taskClips;  // entry 0: the task-complete jingle
  ft::Ref<ft::AudioSource> taskCompAS;
  std::vector<ft::Ref<ft::AudioSource>> etcSounds;
  std::vector<const ft::AudioClip*> aClips;  // positional one-shots
  bool boolNextSound = false;                // the crash follow-up is due
  float timeMax = 0.5f;                      // delay of the follow-up
  float delta = 0;

  void awake() override;
  void start() override;
  void update() override;

  static void playTaskCompSound();
  static void playSoundsETC(int index);
  static void playSoundsETC(int index, glm::vec3 pos);
  static void stopSoundsETC(int index);
  static void playErrorSound() { playSoundsETC(Error); }
  static void playFuelSound() { playSoundsETC(Refuel); }
  static void playGruntSound() { playSoundsETC(Grunt); }
  static void playGeneSound(int i) { playSoundsETC(i); }
  static void playGeneSound(int i, glm::vec3 pos) { playSoundsETC(i, pos); }
  static void playCrashSound();
  static void playMissileFireSound() { playSoundsETC(Crash); }
  static void playNitroSound() { playSoundsETC(Nitro); }
  static void stopNitroSound() { stopSoundsETC(Nitro); }
  static int getIndex(const std::vector<const ft::AudioClip*>&) { return 0; }

 private:
  ft::AudioSource* etc(int index, const char* what);
  // Bodies of the calls scripts and scene events make by name.
  void playTaskCompSound_() { playTaskCompSound(); }
  void playGeneSound_(int i) { playGeneSound(i); }
  void stopSoundsETC_(int i) { stopSoundsETC(i); }
  void playCrashSound_() { playCrashSound(); }
  void playNitroSound_() { playNitroSound(); }
  void stopNitroSound_() { stopNitroSound(); }
  friend struct SoundManagerTable;
};

}  // namespace game
