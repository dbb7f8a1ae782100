// The audio model's sound device on OpenAL Soft. Clips play from their WAV file: the clip's own
// file when it is a .wav, else <sound folder>/<clip name>.wav from the sounds made at build time,
// else the made sound whose name the clip's name contains ("levelPass" plays pass.wav).
// A clip without sound data plays silently (one error line per clip) while the model keeps time.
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
  // game runs silent. `soundDirs` are searched for <clip name>.wav.
  static std::shared_ptr<OpenAlBackend> open(std::vector<std::filesystem::path> soundDirs);
  // The folders of the build's generated sounds: $FT_SOUND_DIR, the build tree, the install prefix.
  static std::vector<std::filesystem::path> defaultSoundDirs();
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
  std::vector<std::filesystem::path> soundDirs_;
  std::map<const AudioClip*, unsigned> buffers_;  // 0: no data for this clip
  std::map<VoiceId, Voice> voices_;
  bool listenerPaused_ = false;
};

}  // namespace ft::render
