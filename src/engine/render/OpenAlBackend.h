// The audio model's sound device on OpenAL Soft. A clip plays the WAV file its asset names
// ("clip": {"click": {"file": "sounds/click.wav"}} in the pack's assets.json). A clip without a
// file, or whose file is missing or unreadable, plays silently (one error line per clip, naming the
// clip and the file) while the audio model keeps its time.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace ft::render {

// 16-bit PCM samples of a WAV file.
struct WavData {
  int channels = 1;
  int frequency = 44100;
  std::vector<int16_t> samples;  // interleaved
  double seconds() const { return samples.empty() ? 0 : double(samples.size()) / channels / frequency; }
};
// Reads a RIFF/WAVE file with 8- or 16-bit PCM. Throws std::runtime_error naming the file.
WavData readWav(const std::filesystem::path& file);

class OpenAlBackend final : public AudioBackend {
 public:
  // Opens the default device. No device (or no context): nullptr and one information line, so the
  // game runs silent.
  static std::shared_ptr<OpenAlBackend> open();
  ~OpenAlBackend() override;

  void startVoice(VoiceId id, const AudioClip& clip, const VoiceState& state, double offset) override;
  void updateVoice(VoiceId id, const VoiceState& state) override;
  void pauseVoice(VoiceId id, bool paused) override;
  void seekVoice(VoiceId id, double offset) override;
  void stopVoice(VoiceId id) override;
  void setListenerPose(glm::vec3 position, glm::quat rotation) override;
  void setListenerPaused(bool paused) override;
  void setListenerGain(float gain) override;

  std::string deviceName() const { return deviceName_; }
  // Voices with an OpenAL source now, and how many of them OpenAL reports as playing.
  std::size_t liveSources() const { return voices_.size(); }
  std::size_t playingSources() const;

 private:
  OpenAlBackend() = default;
  unsigned bufferFor(const AudioClip& clip);
  void apply(unsigned source, const VoiceState& s);
  struct Voice {
    unsigned source = 0;
    bool paused = false;
  };
  void* device_ = nullptr;
  void* context_ = nullptr;
  std::string deviceName_;
  std::map<const AudioClip*, unsigned> buffers_;  // 0: no data for this clip
  std::map<VoiceId, Voice> voices_;
  bool listenerPaused_ = false;
};

}  // namespace ft::render
