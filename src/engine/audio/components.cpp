// AudioSource and AudioListener, and the registration of the audio components and asset kinds.
#include <algorithm>
#include <cmath>

#include "engine/audio/audio_internal.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/reflect.h"

namespace ft {

namespace {

// x limited to lo..hi; a NaN reads as lo.
float limit(float x, float lo, float hi) {
  // Written as `x > lo` because every comparison with a NaN is false, which sends it to lo;
  // std::clamp would hand the NaN on to the backend.
  return x > lo ? std::min(x, hi) : lo;
}

}  // namespace

// ---- AudioSource --------------------------------------------------------------------------------

bool AudioSource::canPlay(std::string_view what) const {
  // Follows onEnable() and onDisable(), so a disabled source starts no voice from either play() or
  // playOneShot().
  if (live_) return true;
  log::error("AudioSource on '{}': {}() ignored: the source is disabled or its object is inactive",
             gameObject().path(), what);
  return false;
}

void AudioSource::play() {
  if (!canPlay("play")) return;
  if (!clip) {
    log::error("AudioSource on '{}': play() without a clip", gameObject().path());
    return;
  }
  AudioSystem& sys = AudioSystem::of(world());
  // Only the clip voice is replaced; one-shots of this source go on sounding.
  sys.endVoicesOf(*this, true);
  // A start position set while nothing played was limited by the clip of that moment, or by none,
  // so it is cut to this one: setTime(5) and then a 3 second clip starts at 3.
  double offset = std::min<double>(startAt_, clip->length);
  // The position serves one play(); the next starts from 0 unless setTime() is called again.
  startAt_ = 0;
  sys.startVoice(world(), AudioSystem::VoiceKind::Clip, *clip, this, 1.0f, {}, offset);
}

void AudioSource::stop() {
  startAt_ = 0;
  // find() rather than of(), since a world without an audio system has nothing to stop and needs
  // none made for it. The false takes the one-shots along with the clip.
  if (auto* sys = AudioSystem::find(world())) sys->endVoicesOf(*this, false);
}

void AudioSource::pause() {
  if (auto* sys = AudioSystem::find(world())) sys->pauseVoicesOf(*this, true);
}

void AudioSource::unPause() {
  if (auto* sys = AudioSystem::find(world())) sys->pauseVoicesOf(*this, false);
}

bool AudioSource::isPlaying() const {
  // A paused voice does not count as playing, while a sounding one-shot does.
  auto* sys = AudioSystem::find(world());
  return sys && sys->anyPlaying(*this);
}

void AudioSource::playOneShot(const AudioClip* c, float volumeScale) {
  if (!canPlay("playOneShot")) return;
  if (!c) {
    log::error("AudioSource on '{}': playOneShot() without a clip", gameObject().path());
    return;
  }
  // Adds a voice beside those already sounding and leaves startAt_ alone. The scale is fixed here,
  // but the source's own volume is read again every frame.
  AudioSystem::of(world()).startVoice(world(), AudioSystem::VoiceKind::OneShot, *c, this,
                                      limit(volumeScale, 0.0f, 1.0f), {}, 0.0);
}

float AudioSource::time() const {
  if (auto* sys = AudioSystem::find(world()))
    if (auto* v = sys->clipVoiceOf(*this)) return float(v->time);
  // With no clip voice this is where the next play() will begin.
  return float(startAt_);
}

void AudioSource::setTime(float seconds) {
  auto* sys = AudioSystem::find(world());
  auto* v = sys ? sys->clipVoiceOf(*this) : nullptr;
  // A sounding voice keeps the clip it was started with, even if the field has been changed since,
  // so its own length is the limit.
  const AudioClip* c = v ? v->clip : clip;
  // With no clip there is no upper limit yet; play() applies one later.
  double t = limit(seconds, 0.0f, c ? c->length : INFINITY);
  if (!v) {
    startAt_ = t;
    return;
  }
  // clipVoiceOf() has just brought the voice's clock up to now, so the time that follows is
  // counted from the new position.
  v->time = t;
  sys->backend().seekVoice(v->id, t);
}

float AudioSource::groupGain() const {
  // The route is looked up again only when the mixer or the group name changes. Voices ask for
  // this gain every frame, so without the cache a bad name would log its error every frame and the
  // pack would be searched each time.
  if (!routed_ || routedMixer_ != mixer || routedGroup_ != outputMixerGroup) {
    routed_ = true;
    routedMixer_ = mixer;
    routedGroup_ = outputMixerGroup;
    outMixer_ = nullptr;
    outGroup_ = -1;
    if (mixer) {
      // A mixer without a group name means its group 0.
      int g = outputMixerGroup.empty() ? 0 : mixer->findGroup(outputMixerGroup);
      if (g >= 0) {
        outMixer_ = mixer;
        outGroup_ = g;
      } else {
        log::error("AudioSource on '{}': mixer '{}' has no group '{}'; it plays at full group gain",
                   gameObject().path(), mixer->name, outputMixerGroup);
      }
    } else if (!outputMixerGroup.empty()) {
      // A group name alone is enough only if exactly one mixer of the pack has it; with none or
      // several the source stays unrouted.
      std::vector<const AudioMixer*> found;
      auto kind = world().pack().assets.find(AudioMixer::assetKind);
      if (kind != world().pack().assets.end())
        for (auto& [name, asset] : kind->second) {
          auto* m = static_cast<const AudioMixer*>(asset.get());
          if (m->findGroup(outputMixerGroup) >= 0) found.push_back(m);
        }
      if (found.size() == 1) {
        outMixer_ = found.front();
        outGroup_ = outMixer_->findGroup(outputMixerGroup);
      } else if (found.empty()) {
        log::error(
            "AudioSource on '{}': no mixer of the pack has the group '{}'; it plays at full group gain",
            gameObject().path(), outputMixerGroup);
      } else {
        std::string names;
        for (auto* m : found) names += (names.empty() ? "'" : ", '") + m->name + "'";
        log::error(
            "AudioSource on '{}': the group '{}' is in the mixers {}; set the mixer. It plays at full "
            "group gain",
            gameObject().path(), outputMixerGroup, names);
      }
    }
  }
  // The gain itself is asked for on each call, as only the route is cached.
  return outMixer_ ? outMixer_->groupGain(outGroup_) : 1.0f;
}

float AudioSource::voiceGain(float scale) const {
  // A muted voice is silent but its time still runs, so unmuting picks it up further on.
  if (mute) return 0.0f;
  return limit(volume, 0.0f, 1.0f) * scale * groupGain();
}

float AudioSource::effectiveGain() const {
  // The listener volume is multiplied in here only, because the backend receives it separately
  // through setListenerGain() and voiceGain() must not count it twice.
  auto* sys = AudioSystem::find(world());
  return voiceGain(1.0f) * (sys ? sys->volume() : 1.0f);
}

void AudioSource::playClipAtPoint(const AudioClip* c, glm::vec3 position, float volume) {
  if (!c) {
    log::error("AudioSource::playClipAtPoint() without a clip");
    return;
  }
  World& w = World::current();
  // With no source, the voice keeps this volume and position until it ends or the scene unloads.
  AudioSystem::of(w).startVoice(w, AudioSystem::VoiceKind::AtPoint, *c, nullptr, limit(volume, 0.0f, 1.0f),
                                position, 0.0);
}

void AudioSource::onEnable() {
  // Set before play(), which canPlay() would otherwise refuse.
  live_ = true;
  if (awoken_) return;
  // Playing on awake happens at the first enable only; enabling the source again does not restart
  // the clip.
  awoken_ = true;
  if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
  // stop() also clears a start position that was set but not yet used.
  live_ = false;
  stop();
}

void AudioSource::onDestroy() {
  live_ = false;
  stop();
}

// ---- AudioListener ------------------------------------------------------------------------------

void AudioListener::onEnable() {
  AudioSystem::of(world()).addListener(*this);
}

void AudioListener::onDisable() {
  // Leaving must not create an audio system in a world that has none.
  if (auto* sys = AudioSystem::find(world())) sys->removeListener(*this);
}

bool AudioListener::pause() {
  auto* sys = AudioSystem::find(World::current());
  return sys && sys->paused();
}

void AudioListener::setPause(bool paused) {
  // of() makes the system if needed, so a pause set before the first sound is kept.
  AudioSystem::of(World::current()).setPaused(paused);
}

float AudioListener::volume() {
  auto* sys = AudioSystem::find(World::current());
  return sys ? sys->volume() : 1.0f;
}

void AudioListener::setVolume(float volume) {
  AudioSystem::of(World::current()).setVolume(volume);
}

// ---- registration -------------------------------------------------------------------------------

// The asset kinds sit here so that whatever links the audio components can also load their assets.
[[maybe_unused]] static const bool audioAssetKinds = (audio_detail::registerAssetKinds(), true);

FT_COMPONENT(AudioSource) {
  t.field("clip", &AudioSource::clip);
  t.field("volume", &AudioSource::volume);
  t.field("pitch", &AudioSource::pitch);
  t.field("loop", &AudioSource::loop);
  t.field("playOnAwake", &AudioSource::playOnAwake);
  t.field("spatialBlend", &AudioSource::spatialBlend);
  t.field("mute", &AudioSource::mute);
  t.field("mixer", &AudioSource::mixer);
  t.field("outputMixerGroup", &AudioSource::outputMixerGroup);
  // Null setters make isPlaying and time read-only here; a new time goes through the setTime
  // method, which limits it and tells the backend.
  t.property<bool>(
      "isPlaying", [](const AudioSource& s) { return s.isPlaying(); }, nullptr);
  t.property<float>(
      "time", [](const AudioSource& s) { return s.time(); }, nullptr);
  t.method("play", &AudioSource::play);
  t.method("stop", &AudioSource::stop);
  t.method("pause", &AudioSource::pause);
  t.method("unPause", &AudioSource::unPause);
  t.method("setTime", &AudioSource::setTime);
}

FT_COMPONENT(AudioListener) {
  t.onePerObject();
}

}  // namespace ft
