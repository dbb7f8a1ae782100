/*
 * Plays the bank's sounds through static calls that reach the running soundManager by its
 * instance. Sounds at an index come from etcSounds, sounds at a point from aClips, so one number
 * means different things in the two lists. A crash plays in two stages: playCrashSound starts two
 * layers and a timer, and update plays the follow-up when the time is up.
 */
#include "game/frontend/soundManager.h"

#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

// The first bank to wake keeps the role; a later one does not replace it.
void soundManager::awake() {
  if (!instance) instance = this;
}

void soundManager::start() {
  if (!taskClips.empty())
    if (auto* as = taskCompAS.get()) as->clip = taskClips[0];
}

void soundManager::update() {
  if (!boolNextSound) return;
  delta += ft::Time::deltaTime();
  // With timeMax at 0.5 and frames of 0.2 s, delta reaches 0.2, 0.4, then 0.6, and the follow-up
  // plays on the third frame.
  if (delta > timeMax) {
    boolNextSound = false;
    playSoundsETC(CrashFollowUp);
    delta = 0;
  }
}

// Null means either an index outside the bank, which is logged, or an empty entry, which is not;
// callers check for it.
ft::AudioSource* soundManager::etc(int index, const char* what) {
  if (index < 0 || index >= int(etcSounds.size())) {
    ft::log::error("soundManager: {} asks for sound {}, but the bank has {} sounds", what, index,
                   etcSounds.size());
    return nullptr;
  }
  return etcSounds[std::size_t(index)].get();
}

void soundManager::playTaskCompSound() {
  soundManager* m = instance.get();
  if (!m || m->taskClips.empty() || !m->taskClips[0]) return;
  ft::AudioSource* as = m->taskCompAS.get();
  if (!as || as->isPlaying()) return;
  as->playOneShot(m->taskClips[0]);
}

// A sound still playing is not restarted. The missile shares the Crash entry, so it adds nothing
// while a crash sounds.
void soundManager::playSoundsETC(int index) {
  soundManager* m = instance.get();
  if (!m) return;
  if (ft::AudioSource* as = m->etc(index, "playSoundsETC"); as && !as->isPlaying()) as->play();
}

void soundManager::playSoundsETC(int index, glm::vec3 pos) {
  soundManager* m = instance.get();
  if (!m) return;
  if (index < 0 || index >= int(m->aClips.size())) {
    ft::log::error("soundManager: playSoundsETC asks for clip {} at a point, but the bank has {} clips",
                   index, m->aClips.size());
    return;
  }
  ft::AudioSource::playClipAtPoint(m->aClips[std::size_t(index)], pos);
}

void soundManager::stopSoundsETC(int index) {
  soundManager* m = instance.get();
  if (!m) return;
  if (ft::AudioSource* as = m->etc(index, "stopSoundsETC"); as && as->isPlaying()) as->stop();
}

void soundManager::playCrashSound() {
  soundManager* m = instance.get();
  if (!m) return;
  playSoundsETC(Crash);
  playSoundsETC(CrashLayer);
  // Another crash during the wait starts it again, so several quick crashes share one follow-up.
  m->boolNextSound = true;
  m->delta = 0;
}

// A friend of soundManager, so it can name the private bodies; each has a single signature, unlike
// the overloaded playGeneSound.
struct SoundManagerTable {
  template <class T>
  static void fill(T& t) {
    t.field("taskClips", &soundManager::taskClips);
    t.field("taskCompAS", &soundManager::taskCompAS);
    t.field("etcSounds", &soundManager::etcSounds);
    t.field("aClips", &soundManager::aClips);
    t.runtimeField("boolNextSound", &soundManager::boolNextSound);
    t.field("timeMax", &soundManager::timeMax);
    t.runtimeField("delta", &soundManager::delta);
    t.staticField("instance", &soundManager::instance);
    t.method("playTaskCompSound", &soundManager::playTaskCompSound_);
    t.method("playGeneSound", &soundManager::playGeneSound_);
    t.method("stopSoundsETC", &soundManager::stopSoundsETC_);
    t.method("playCrashSound", &soundManager::playCrashSound_);
    t.method("playNitroSound", &soundManager::playNitroSound_);
    t.method("stopNitroSound", &soundManager::stopNitroSound_);
  }
};

FT_COMPONENT(soundManager) {
  SoundManagerTable::fill(t);
}

}  // namespace game
