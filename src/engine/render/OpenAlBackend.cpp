/*
 * Plays the game's voices through OpenAL sources. open makes the device and context; after that
 * startVoice loads the clip's WAV into a buffer cached per clip, gives the voice a source of its
 * own and stores it in voices_, where the other voice calls look it up. A voice that got no source
 * has no entry there, so those calls pass over it. Pausing has two levels, the voice's own flag
 * and listenerPaused_, and either one holds a voice back.
 */
#include "engine/render/OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "platform/log.h"

namespace ft::render {

namespace {

// Built byte by byte, so the result does not depend on the machine's byte order or on alignment.
// The bytes are widened before the shift because a plain int would overflow for a top byte of 128
// or more.
uint32_t le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) {
  return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

WavData readWav(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot read the sound");
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
  auto bad = [&](const std::string& why) { return std::runtime_error(file.string() + ": " + why); };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4))
    throw bad("not a WAV file");
  WavData w;
  int bits = 0;
  bool haveFormat = false;
  // Walks the chunks: a 4-byte name, a 4-byte length, then the body. Unknown chunks are stepped
  // over and the first data chunk ends the search.
  for (std::size_t pos = 12; pos + 8 <= b.size();) {
    uint32_t len = le32(&b[pos + 4]);
    std::size_t body = pos + 8;
    // pos + 8 is at most the file size here, so the subtraction cannot wrap, and the reads below
    // stay inside the file.
    if (len > b.size() - body) throw bad("a chunk runs past the end of the file");
    if (!std::memcmp(&b[pos], "fmt ", 4)) {
      if (len < 16) throw bad("short format chunk");
      if (le16(&b[body]) != 1) throw bad("only PCM sound is supported");
      w.channels = le16(&b[body + 2]);
      w.frequency = int(le32(&b[body + 4]));
      bits = le16(&b[body + 14]);
      if (w.channels < 1 || w.channels > 2 || w.frequency <= 0 || (bits != 8 && bits != 16))
        throw bad("only 8- or 16-bit mono or stereo PCM is supported");
      haveFormat = true;
    } else if (!std::memcmp(&b[pos], "data", 4)) {
      if (!haveFormat) throw bad("sound data before its format");
      if (bits == 16) {
        // A stray last byte is dropped: 5 bytes give 2 samples.
        w.samples.resize(len / 2);
        for (std::size_t i = 0; i < w.samples.size(); ++i) w.samples[i] = int16_t(le16(&b[body + i * 2]));
      } else {
        w.samples.resize(len);
        // 8-bit WAV samples are unsigned with silence at 128: 128 becomes 0, 0 becomes -32768 and
        // 255 becomes 32512.
        for (std::size_t i = 0; i < len; ++i) w.samples[i] = int16_t((int(b[body + i]) - 128) << 8);
      }
      return w;
    }
    // Chunks start at even offsets, so an odd body has a padding byte: a body of 5 bytes at 20
    // puts the next chunk at 26.
    pos = body + len + (len & 1);
  }
  throw bad("no sound data");
}

namespace {

// The sound libraries write their own lines to stderr while they look for a device; a machine
// without sound should say so once, in the game's words.
ALCdevice* openQuietly() {
  // Flushed before the switch so that earlier text still reaches the real stderr, and again before
  // switching back so that the libraries' text does not.
  std::fflush(stderr);
  int saved = dup(STDERR_FILENO);
  int null = ::open("/dev/null", O_WRONLY);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  ALCdevice* dev = alcOpenDevice(nullptr);
  std::fflush(stderr);
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  if (null >= 0) close(null);
  return dev;
}

}  // namespace

std::shared_ptr<OpenAlBackend> OpenAlBackend::open() {
  ALCdevice* dev = openQuietly();
  if (!dev) {
    log::info("no audio device: the game runs silent");
    return nullptr;
  }
  ALCcontext* ctx = alcCreateContext(dev, nullptr);
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    log::info("the audio device cannot be used: the game runs silent");
    return nullptr;
  }
  std::shared_ptr<OpenAlBackend> b(new OpenAlBackend());
  b->device_ = dev;
  b->context_ = ctx;
  const ALCchar* name = alcGetString(dev, ALC_DEVICE_SPECIFIER);
  b->deviceName_ = name ? name : "";
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  return b;
}

// The order matters: OpenAL refuses to delete a buffer still attached to a source, and the context
// must stop being current before it is destroyed, which comes before closing its device.
OpenAlBackend::~OpenAlBackend() {
  for (auto& [_, v] : voices_) {
    alSourceStop(v.source);
    alDeleteSources(1, &v.source);
  }
  for (auto& [_, buf] : buffers_)
    if (buf) alDeleteBuffers(1, &buf);
  alcMakeContextCurrent(nullptr);
  if (context_) alcDestroyContext(static_cast<ALCcontext*>(context_));
  if (device_) alcCloseDevice(static_cast<ALCdevice*>(device_));
}

unsigned OpenAlBackend::bufferFor(const AudioClip& clip) {
  // Failures are cached too, as 0, so a clip is read and its error logged once. The key is the
  // clip's address.
  if (auto it = buffers_.find(&clip); it != buffers_.end()) return it->second;
  // One line per clip when it has no sound, then silence (the audio model keeps its time).
  ALuint buf = 0;
  if (clip.path.empty()) {
    log::error("sound '{}': the clip names no file (it plays silently)", clip.name);
  } else {
    try {
      WavData w = readWav(clip.path);
      alGenBuffers(1, &buf);
      alBufferData(buf, w.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, w.samples.data(),
                   ALsizei(w.samples.size() * sizeof(int16_t)), w.frequency);
      if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buf);
        buf = 0;
        log::error("sound '{}': {}: the audio device refused the sound (it plays silently)", clip.name,
                   clip.path.string());
      }
    } catch (const std::exception& e) {
      log::error("sound '{}': {} (it plays silently)", clip.name, e.what());
    }
  }
  buffers_[&clip] = buf;
  return buf;
}

void OpenAlBackend::apply(unsigned source, const VoiceState& s) {
  alSourcef(source, AL_GAIN, std::max(0.0f, s.gain));
  alSourcef(source, AL_PITCH, std::clamp(s.pitch, 0.01f, 3.0f));
  alSourcei(source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
  if (s.spatialBlend < 0.5f) {
    // Flat sounds follow the listener.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
  } else {
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    // The engine's +Z is forward; OpenAL's forward is -Z.
    alSource3f(source, AL_POSITION, s.position.x, s.position.y, -s.position.z);
  }
}

void OpenAlBackend::startVoice(VoiceId id, const AudioClip& clip, const VoiceState& state, double offset) {
  stopVoice(id);
  ALuint buf = bufferFor(clip);
  if (!buf) return;
  ALuint src = 0;
  alGenSources(1, &src);
  if (alGetError() != AL_NO_ERROR) return;  // out of sources: this voice stays silent
  alSourcei(src, AL_BUFFER, ALint(buf));
  // With the clamped inverse model and the default rolloff of 1, a sound has full gain up to 5
  // units away and half of it at 10: 5 / (5 + (10 - 5)).
  alSourcef(src, AL_REFERENCE_DISTANCE, 5.0f);
  apply(src, state);
  alSourcef(src, AL_SEC_OFFSET, float(offset));
  voices_[id] = {src, false};
  if (!listenerPaused_)
    alSourcePlay(src);
  else {
    // Pausing has no effect on a source that has not been played, so it is started first and then
    // held.
    alSourcePlay(src);
    alSourcePause(src);
  }
}

void OpenAlBackend::updateVoice(VoiceId id, const VoiceState& state) {
  if (auto it = voices_.find(id); it != voices_.end()) apply(it->second.source, state);
}

void OpenAlBackend::pauseVoice(VoiceId id, bool paused) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  // Kept even while the listener is paused, so setListenerPaused knows which voices to leave
  // silent when it resumes.
  it->second.paused = paused;
  if (paused)
    alSourcePause(it->second.source);
  else if (!listenerPaused_)
    alSourcePlay(it->second.source);
}

void OpenAlBackend::seekVoice(VoiceId id, double offset) {
  if (auto it = voices_.find(id); it != voices_.end())
    alSourcef(it->second.source, AL_SEC_OFFSET, float(offset));
}

void OpenAlBackend::stopVoice(VoiceId id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  alSourceStop(it->second.source);
  alDeleteSources(1, &it->second.source);
  voices_.erase(it);
}

void OpenAlBackend::setListenerPose(glm::vec3 p, glm::quat r) {
  // With no rotation, forward (0, 0, 1) is passed on as (0, 0, -1) and up stays (0, 1, 0).
  glm::vec3 f = r * glm::vec3(0, 0, 1), u = r * glm::vec3(0, 1, 0);
  alListener3f(AL_POSITION, p.x, p.y, -p.z);
  ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
  alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlBackend::setListenerPaused(bool paused) {
  if (paused == listenerPaused_) return;
  listenerPaused_ = paused;
  for (auto& [_, v] : voices_) {
    if (paused)
      alSourcePause(v.source);
    else if (!v.paused)
      alSourcePlay(v.source);
  }
}

void OpenAlBackend::setListenerGain(float gain) {
  alListenerf(AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
}

std::size_t OpenAlBackend::playingSources() const {
  std::size_t n = 0;
  for (auto& [_, v] : voices_) {
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    n += state == AL_PLAYING;
  }
  return n;
}

}  // namespace ft::render
