// The audio system: play state of every voice on real time, and what the backend is told.
#include <algorithm>
#include <cmath>

#include "engine/audio/audio_internal.h"
#include "platform/log.h"

namespace ft {

namespace {

// A NaN comes out as lo, so a NaN pitch cannot spread into a voice's time.
float limit(float x, float lo, float hi) {
  return x > lo ? std::min(x, hi) : lo;
}

}  // namespace

AudioSystem::AudioSystem(std::shared_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_shared<SilentAudioBackend>()) {}

AudioSystem::~AudioSystem() {
  // The backend is shared and may outlive this system, so its voices are stopped here; ended ones
  // were stopped already.
  for (auto& v : voices_)
    if (!v.ended) backend_->stopVoice(v.id);
}

AudioSystem* AudioSystem::find(const World& w) {
  if (auto* s = w.service<AudioSystem>()) return s;
  // One added with World::addSystem directly: make it the world's service too.
  if (auto* s = w.system<AudioSystem>()) {
    // Records that the world already runs this system, so install() does not add it a second time.
    s->inLoop_ = true;
    const_cast<World&>(w).provide<AudioSystem>(s->shared_from_this());
    return s;
  }
  return nullptr;
}

AudioSystem& AudioSystem::of(World& w) {
  if (auto* s = find(w)) return *s;
  auto s = std::make_shared<AudioSystem>();
  s->world_ = &w;
  // Makes it a service only; install() is what adds it to the world's loop.
  w.provide<AudioSystem>(s);
  return *s;
}

AudioSystem& AudioSystem::install(World& w, std::shared_ptr<AudioBackend> backend) {
  AudioSystem& s = of(w);
  s.world_ = &w;
  // A null backend keeps the current one, whereas setBackend() would turn null into the silent
  // one.
  if (backend) s.setBackend(std::move(backend));
  if (!s.inLoop_) {
    s.inLoop_ = true;
    w.addSystem(s.shared_from_this());
  }
  return s;
}

AudioSystem& installAudio(World& w, std::shared_ptr<AudioBackend> backend) {
  return AudioSystem::install(w, std::move(backend));
}

void AudioSystem::setBackend(std::shared_ptr<AudioBackend> backend) {
  if (!backend) backend = std::make_shared<SilentAudioBackend>();
  // Without this, passing the same backend again would stop and restart every voice.
  if (backend == backend_) return;
  for (auto& v : voices_)
    if (!v.ended) backend_->stopVoice(v.id);
  backend_ = std::move(backend);
  // Listener state goes first, so that no voice starts on the new backend at the wrong gain or
  // unpaused.
  backend_->setListenerGain(volume_);
  backend_->setListenerPaused(paused_);
  if (poseSent_) backend_->setListenerPose(sentPosition_, sentRotation_);
  for (auto& v : voices_) {
    if (v.ended) continue;
    v.sent = stateOf(v);
    // Voices resume where they were and under the same ids. startVoice() takes no paused flag, so
    // a paused voice needs the extra call after it.
    backend_->startVoice(v.id, *v.clip, v.sent, v.time);
    if (v.paused) backend_->pauseVoice(v.id, true);
  }
}

void AudioSystem::setPaused(bool paused) {
  if (paused == paused_) return;
  // Time up to now has to be counted under the old state. With voice clocks at 10.0 and a pause at
  // 10.3, the 0.3 s still plays; on resuming, the same call moves the clocks past the pause
  // without counting it.
  if (world_) advance(*world_);
  paused_ = paused;
  backend_->setListenerPaused(paused);
}

void AudioSystem::setVolume(float volume) {
  volume = limit(volume, 0.0f, 1.0f);
  if (volume == volume_) return;
  volume_ = volume;
  backend_->setListenerGain(volume);
}

// ---- voices -----------------------------------------------------------------------------------

VoiceState AudioSystem::stateOf(const Voice& v) const {
  VoiceState st;
  // A voice at a point depends on nothing but itself, so its state stays the same for its whole
  // life.
  if (v.kind == VoiceKind::AtPoint) {
    st.gain = v.scale;
    st.spatialBlend = 1;
    st.position = v.point;
    return st;
  }
  const AudioSource* s = v.source.get();
  // A source that is gone leaves the last sent state standing until advance() ends the voice.
  if (!s) return v.sent;
  st.gain = s->voiceGain(v.scale);
  st.pitch = limit(s->pitch, 0.0f, 3.0f);
  // One-shots do not loop, even on a looping source.
  st.loop = v.kind == VoiceKind::Clip && s->loop;
  st.spatialBlend = limit(s->spatialBlend, 0.0f, 1.0f);
  st.position = s->transform().position();
  return st;
}

VoiceId AudioSystem::startVoice(World& w, VoiceKind kind, const AudioClip& clip, AudioSource* source,
                                float scale, glm::vec3 point, double offset) {
  Voice v;
  v.id = nextId_++;
  v.kind = kind;
  // Only the address is kept, so the clip must outlive the voice.
  v.clip = &clip;
  v.source = source;
  v.scale = scale;
  v.point = point;
  v.time = offset;
  v.clock = w.time().unscaledTime;
  // Needs the kind, source, scale and point set above. What is sent is remembered so that
  // lateFrame() can send changes only.
  v.sent = stateOf(v);
  backend_->startVoice(v.id, clip, v.sent, offset);
  voices_.push_back(v);
  return v.id;
}

void AudioSystem::endVoice(Voice& v) {
  // Ensures one stop per voice. The voice is only marked here, because callers are looping over
  // voices_; they call compact() afterwards.
  if (v.ended) return;
  v.ended = true;
  backend_->stopVoice(v.id);
}

void AudioSystem::compact() {
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.ended; }),
                voices_.end());
}

void AudioSystem::endVoicesOf(const AudioSource& s, bool clipOnly) {
  for (auto& v : voices_)
    if (v.source.get() == &s && (!clipOnly || v.kind == VoiceKind::Clip)) endVoice(v);
  compact();
}

void AudioSystem::pauseVoicesOf(const AudioSource& s, bool paused) {
  // Counts the time before the change under the old pause state, as setPaused() does.
  advance(s.world());
  for (auto& v : voices_)
    if (!v.ended && v.source.get() == &s && v.paused != paused) {
      v.paused = paused;
      backend_->pauseVoice(v.id, paused);
    }
}

AudioSystem::Voice* AudioSystem::clipVoiceOf(const AudioSource& s) {
  // Drops a clip that has run out since the last frame, so callers never get a finished voice. The
  // pointer returned holds only until voices_ changes.
  advance(s.world());
  for (auto& v : voices_)
    if (!v.ended && v.kind == VoiceKind::Clip && v.source.get() == &s) return &v;
  return nullptr;
}

bool AudioSystem::anyPlaying(const AudioSource& s) {
  advance(s.world());
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return !v.ended && !v.paused && v.source.get() == &s; });
}

// ---- the frame ----------------------------------------------------------------------------------

void AudioSystem::advance(const World& w) {
  world_ = &w;
  const double now = w.time().unscaledTime;
  bool ended = false;
  for (auto& v : voices_) {
    if (v.ended) continue;
    // A clock that went backwards counts as no time passed.
    const double elapsed = std::max(0.0, now - v.clock);
    // Moved on for paused voices too; otherwise the whole pause would be added at once on
    // resuming.
    v.clock = now;
    const AudioSource* s = v.source.get();
    if (v.kind != VoiceKind::AtPoint && !s) {  // its source was destroyed
      endVoice(v);
      ended = true;
      continue;
    }
    if (paused_ || v.paused || elapsed == 0) continue;
    const double len = v.clip->length;
    // Unscaled time, so slowing or stopping game time does not hold up sound. At pitch 1.5, 0.1 s
    // moves the clip by 0.15 s.
    v.time += elapsed * (s ? limit(s->pitch, 0.0f, 3.0f) : 1.0f);
    if (v.time < len) continue;
    // Keeps the overshoot, so a 2 second loop at 4.5 continues at 0.5. A zero length is excluded
    // because fmod by zero gives NaN.
    if (v.kind == VoiceKind::Clip && s->loop && len > 0) {
      v.time = std::fmod(v.time, len);
    } else {
      endVoice(v);
      ended = true;
    }
  }
  if (ended) compact();
}

void AudioSystem::lateFrame(World& w) {
  // Runs first so that finished voices are gone before updates are sent.
  advance(w);
  sendListenerPose();
  for (auto& v : voices_) {
    VoiceState st = stateOf(v);
    if (!(st == v.sent)) {
      backend_->updateVoice(v.id, st);
      v.sent = st;
    }
  }
}

void AudioSystem::sceneUnloading(World&) {
  // These voices have no source whose disabling would stop them.
  for (auto& v : voices_)
    if (v.kind == VoiceKind::AtPoint) endVoice(v);
  compact();
}

// ---- listeners ----------------------------------------------------------------------------------

void AudioSystem::addListener(AudioListener& l) {
  // Clears dead entries and the listener itself, so enabling it again does not list it twice. The
  // front entry is the one that hears.
  std::erase_if(listeners_, [&](const Ref<AudioListener>& r) { return !r || r.get() == &l; });
  listeners_.push_back(&l);
  if (listeners_.size() > 1)
    log::error("{} audio listeners are active; '{}' hears, '{}' does not", listeners_.size(),
               listeners_.front()->gameObject().path(), l.gameObject().path());
}

void AudioSystem::removeListener(AudioListener& l) {
  std::erase_if(listeners_, [&](const Ref<AudioListener>& r) { return !r || r.get() == &l; });
}

void AudioSystem::sendListenerPose() {
  std::erase_if(listeners_, [](const Ref<AudioListener>& r) { return !r; });
  // With no listener left, the backend keeps the last pose.
  if (listeners_.empty()) return;
  const Transform& t = listeners_.front()->transform();
  glm::vec3 p = t.position();
  glm::quat q = t.rotation();
  // poseSent_ lets the first pose through even if it equals the initial stored values.
  if (poseSent_ && p == sentPosition_ && q == sentRotation_) return;
  poseSent_ = true;
  sentPosition_ = p;
  sentRotation_ = q;
  backend_->setListenerPose(p, q);
}

}  // namespace ft
