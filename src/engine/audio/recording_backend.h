// An audio backend that records every call, for tests and tools. It also keeps the state the calls
// amount to: the live voices and the listener.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace ft {

class RecordingAudioBackend final : public AudioBackend {
 public:
  enum class Op { Start, Update, Pause, Resume, Seek, Stop, ListenerPose, ListenerPause, ListenerGain };

  struct Call {
    Op op = Op::Start;
    VoiceId voice = 0;         // voice calls
    std::string clip;          // Start
    VoiceState state;          // Start, Update
    double offset = 0;         // Start, Seek
    glm::vec3 position{0.0f};  // ListenerPose
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool paused = false;  // ListenerPause
    float gain = 1;       // ListenerGain
  };

  // A voice that was started and not stopped, as the calls left it.
  struct Voice {
    std::string clip;
    VoiceState state;
    bool paused = false;
    double offset = 0;  // of the start or the last seek
  };

  std::vector<Call> calls;
  std::map<VoiceId, Voice> live;
  bool listenerPaused = false;
  float listenerGain = 1;
  glm::vec3 listenerPosition{0.0f};
  glm::quat listenerRotation{1.0f, 0.0f, 0.0f, 0.0f};

  std::size_t count(Op op) const;
  std::size_t count(Op op, VoiceId voice) const;
  // The live voice, or nullptr.
  const Voice* voice(VoiceId id) const;
  // The live voices playing `clip`.
  std::vector<VoiceId> voicesOf(std::string_view clip) const;
  // The id of the last voice started (0 if none).
  VoiceId lastStarted() const;
  // Forgets the calls so far (the live state stays).
  void clearCalls() { calls.clear(); }

  void startVoice(VoiceId id, const AudioClip& clip, const VoiceState& state, double offset) override;
  void updateVoice(VoiceId id, const VoiceState& state) override;
  void pauseVoice(VoiceId id, bool paused) override;
  void seekVoice(VoiceId id, double offset) override;
  void stopVoice(VoiceId id) override;
  void setListenerPose(glm::vec3 position, glm::quat rotation) override;
  void setListenerPaused(bool paused) override;
  void setListenerGain(float gain) override;

 private:
  Call& record(Op op, VoiceId voice = 0);
};

}  // namespace ft
