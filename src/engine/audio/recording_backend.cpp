/*
 * Appends each backend call to an ordered log and applies it to a small model of what would be
 * sounding. The overrides all go through record(), fill in the fields their operation uses, then
 * change the live voices or the listener fields. Queries read either the log or the model, so
 * clearing the log changes some answers and not others.
 */
#include "engine/audio/recording_backend.h"

#include <algorithm>

namespace ft {

RecordingAudioBackend::Call& RecordingAudioBackend::record(Op op, VoiceId voice) {
  // The reference points into the vector, so callers fill it in before anything else is recorded.
  Call& c = calls.emplace_back();
  c.op = op;
  c.voice = voice;
  return c;
}

std::size_t RecordingAudioBackend::count(Op op) const {
  return std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.op == op; });
}

std::size_t RecordingAudioBackend::count(Op op, VoiceId voice) const {
  return std::count_if(calls.begin(), calls.end(),
                       [&](const Call& c) { return c.op == op && c.voice == voice; });
}

const RecordingAudioBackend::Voice* RecordingAudioBackend::voice(VoiceId id) const {
  auto it = live.find(id);
  return it == live.end() ? nullptr : &it->second;
}

std::vector<VoiceId> RecordingAudioBackend::voicesOf(std::string_view clip) const {
  std::vector<VoiceId> out;
  // The map is ordered by id, so the result is in ascending id order.
  for (auto& [id, v] : live)
    if (v.clip == clip) out.push_back(id);
  return out;
}

VoiceId RecordingAudioBackend::lastStarted() const {
  // Searches the log, not the live voices: after clearCalls() it gives 0 even while voices are
  // live.
  for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    if (it->op == Op::Start) return it->voice;
  return 0;
}

void RecordingAudioBackend::startVoice(VoiceId id, const AudioClip& clip, const VoiceState& state,
                                       double offset) {
  Call& c = record(Op::Start, id);
  c.clip = clip.name;
  c.state = state;
  c.offset = offset;
  live[id] = Voice{clip.name, state, false, offset};
}

void RecordingAudioBackend::updateVoice(VoiceId id, const VoiceState& state) {
  Call& c = record(Op::Update, id);
  c.state = state;
  // A call for an id that is not live is still logged but creates no voice.
  if (auto it = live.find(id); it != live.end()) it->second.state = state;
}

void RecordingAudioBackend::pauseVoice(VoiceId id, bool paused) {
  // The direction is kept in the operation; the call's `paused` field is left for the listener.
  record(paused ? Op::Pause : Op::Resume, id);
  if (auto it = live.find(id); it != live.end()) it->second.paused = paused;
}

void RecordingAudioBackend::seekVoice(VoiceId id, double offset) {
  Call& c = record(Op::Seek, id);
  c.offset = offset;
  if (auto it = live.find(id); it != live.end()) it->second.offset = offset;
}

void RecordingAudioBackend::stopVoice(VoiceId id) {
  record(Op::Stop, id);
  live.erase(id);
}

void RecordingAudioBackend::setListenerPose(glm::vec3 position, glm::quat rotation) {
  Call& c = record(Op::ListenerPose);
  c.position = position;
  c.rotation = rotation;
  listenerPosition = position;
  listenerRotation = rotation;
}

void RecordingAudioBackend::setListenerPaused(bool paused) {
  Call& c = record(Op::ListenerPause);
  c.paused = paused;
  listenerPaused = paused;
}

void RecordingAudioBackend::setListenerGain(float gain) {
  Call& c = record(Op::ListenerGain);
  c.gain = gain;
  listenerGain = gain;
}

}  // namespace ft
