// Audio: clips, mixers, sources, the listener and the system that drives the sound device.
//
// Assets (assets.json):
//   "clip":  {"horn": {"file": "sounds/horn.wav"}, "jingle": {"file": "sounds/pass.wav", "length": 2.5}}
//            file is a PCM WAV file inside the pack folder, which the sound device plays (a clip
//            without one, or whose file is missing, plays silently with one error line). length
//            (seconds, > 0; also "channels", "frequency") is what the audio model times; without
//            it the file's header gives it, and a file that cannot tell it refuses the pack.
//   "mixer": {"Main": {"groups": ["Master", {"name": "Music", "parent": "Master", "volume": -3}, "Effects"],
//                      "parameters": {"musicVolume": {"group": "Music", "default": 0}}}}
//            the first group is the root; a group's parent (default: the root) must be listed before it.
//            A parameter exposes the volume of one group, in decibels.
//
// Time: audio runs on real time. The game's time scale does not slow, speed up or stop it; only the
// listener pause (AudioListener::setPause) and a source's own pause() stop a clip from advancing.
// A clip advances by its pitch: at pitch 2 a 1 s clip ends after 0.5 s.
//
// Gain: a voice's gain is volume x mixer group gain (x the one-shot's scale), 0 when muted. The listener
// volume is handed to the backend separately (setListenerGain), so what is heard is
// source volume x group gain x listener volume; AudioSource::effectiveGain() returns that product.
//
// Every world has at most one AudioSystem. installAudio() puts it in the frame loop with a backend.
// A world whose game code plays a sound without it gets one with a silent backend outside the loop:
// play state still follows real time (it catches up whenever it is asked), but nothing is sent
// anywhere until installAudio() adopts it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/object.h"
#include "platform/world.h"

namespace ft {

// ---- decibels ---------------------------------------------------------------------------------

inline constexpr float kSilenceDb = -80.0f;  // this and below is silence
inline constexpr float kMaxDb = 20.0f;       // the loudest a mixer parameter may be set to

// 10^(dB/20); 0 at kSilenceDb and below.
float dbToGain(float dB);
// The inverse; kSilenceDb for a gain of 0 (or less, or a gain below kSilenceDb).
float gainToDb(float gain);

// ---- assets -----------------------------------------------------------------------------------

// Voices point at their clip: a clip must outlive the sounds playing it (a pack's assets do).
struct AudioClip {
  static constexpr const char* assetKind = "clip";

  std::string name;
  float length = 0;            // seconds, > 0
  std::string file;            // as written in assets.json, relative to the pack folder; may be empty
  std::filesystem::path path;  // the file inside the pack folder (empty without a file)
  int channels = 1;
  int frequency = 44100;

  // A clip made in code. Throws std::invalid_argument for a length that is not > 0.
  static std::shared_ptr<AudioClip> create(std::string name, float lengthSeconds, int channels = 1,
                                           int frequency = 44100);
};

// A mixer: a tree of groups whose volumes (in dB) multiply down the tree, and parameters exposed by
// name that set a group's volume. Parameter values are run-time state of the mixer asset: they hold
// for everyone using it (and across scene loads) until set again or cleared.
class AudioMixer {
 public:
  static constexpr const char* assetKind = "mixer";

  struct Group {
    std::string name;
    int parent = -1;     // index into groups(); -1 for the root
    float volumeDb = 0;  // used while no parameter drives the group
  };
  struct Parameter {
    std::string name;
    int group = 0;
    float defaultDb = 0;
  };

  // A mixer with one root group; groups and parameters are added in code or by the asset loader.
  explicit AudioMixer(std::string name, std::string rootGroup = "Master");

  const std::string name;

  // Adds a group below `parent` (empty: the root). Throws std::invalid_argument for a duplicate
  // name, an unknown parent or a volume outside kSilenceDb..kMaxDb. Returns its index.
  int addGroup(std::string groupName, std::string_view parent = {}, float volumeDb = 0);
  // Exposes the volume of `group` as parameter `paramName`. Throws std::invalid_argument for a
  // duplicate parameter, an unknown group, a group already exposed or a default out of range.
  void exposeParameter(std::string paramName, std::string_view group, float defaultDb = 0);

  const std::vector<Group>& groups() const { return groups_; }
  const std::vector<Parameter>& parameters() const { return parameters_; }
  int findGroup(std::string_view groupName) const;  // -1 if none

  // Sets an exposed parameter, clamped to kSilenceDb..kMaxDb. False for an unknown name or a value
  // that is not a number (the latter with an error line).
  bool setFloat(std::string_view paramName, float dB) const;
  // The current value of an exposed parameter; false (and `dB` untouched) for an unknown name.
  bool getFloat(std::string_view paramName, float& dB) const;
  // Back to the parameter's default; false for an unknown name.
  bool clearFloat(std::string_view paramName) const;

  // The group's current volume in dB (its own, not its parents').
  float groupVolumeDb(int group) const;
  // The linear gain of a group including every parent up to the root.
  float groupGain(int group) const;

  // Builds a mixer from its assets.json entry. Throws DecodeError naming the bad key.
  static std::shared_ptr<AudioMixer> fromJson(const std::string& name, const json& entry);

 private:
  int findParameter(std::string_view paramName) const;

  std::vector<Group> groups_;
  std::vector<Parameter> parameters_;
  std::vector<int> driver_;            // per group: the parameter driving it, or -1
  mutable std::vector<float> values_;  // per parameter: the current dB
};

// ---- backend ----------------------------------------------------------------------------------

using VoiceId = uint32_t;  // 0 names no voice

// What a voice sounds like right now.
struct VoiceState {
  float gain = 1;   // linear; before the listener gain
  float pitch = 1;  // speed factor, 0..3
  bool loop = false;
  float spatialBlend = 0;  // 0: flat (2D), 1: fully positioned (3D)
  glm::vec3 position{0.0f};
  bool operator==(const VoiceState&) const = default;
};

// The sound device seen by the audio system. Calls come from the main loop only.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts `clip` on a new voice, `offset` seconds into the clip.
  virtual void startVoice(VoiceId id, const AudioClip& clip, const VoiceState& state, double offset) = 0;
  // Sent when any part of a playing voice's state changed since the last call.
  virtual void updateVoice(VoiceId id, const VoiceState& state) = 0;
  virtual void pauseVoice(VoiceId id, bool paused) = 0;
  // Moves a voice to `offset` seconds into its clip.
  virtual void seekVoice(VoiceId id, double offset) = 0;
  // Ends a voice (stopped, finished or its source gone); the id is not used again.
  virtual void stopVoice(VoiceId id) = 0;
  virtual void setListenerPose(glm::vec3 position, glm::quat rotation) = 0;
  // While paused, no voice may be heard or advance.
  virtual void setListenerPaused(bool paused) = 0;
  // Applied on top of every voice's gain.
  virtual void setListenerGain(float gain) = 0;
};

// A backend that plays nothing (headless runs, servers, worlds without a sound device).
class SilentAudioBackend final : public AudioBackend {
 public:
  void startVoice(VoiceId, const AudioClip&, const VoiceState&, double) override {}
  void updateVoice(VoiceId, const VoiceState&) override {}
  void pauseVoice(VoiceId, bool) override {}
  void seekVoice(VoiceId, double) override {}
  void stopVoice(VoiceId) override {}
  void setListenerPose(glm::vec3, glm::quat) override {}
  void setListenerPaused(bool) override {}
  void setListenerGain(float) override {}
};

// ---- components -------------------------------------------------------------------------------

// Plays clips from its object's position. Playback runs on real time (see the top of this file).
class AudioSource final : public Component {
 public:
  const AudioClip* clip = nullptr;
  float volume = 1;  // 0..1 (clamped when used)
  float pitch = 1;   // 0..3 (clamped when used)
  bool loop = false;
  // Plays when first enabled on an active object. A source added in code to an active object is
  // enabled at once, before its clip is set; there it has no effect.
  bool playOnAwake = true;
  float spatialBlend = 0;  // 0..1
  bool mute = false;       // keeps playing, silently
  // The output: a group of `mixer` (empty: its root). Without a mixer, a group name that exactly one
  // mixer of the pack has. Unresolved routing is logged once and plays at group gain 1.
  const AudioMixer* mixer = nullptr;
  std::string outputMixerGroup;

  // Starts `clip` from the beginning (or from the time set while stopped), restarting it if it
  // plays. Logs an error and does nothing on a disabled source or an inactive object.
  void play();
  // Stops the clip and every one-shot of this source.
  void stop();
  // Holds the clip and the one-shots where they are; unPause() goes on from there.
  void pause();
  void unPause();
  // True while the clip or a one-shot of this source plays (a paused source is not playing; the
  // listener pause does not change this).
  bool isPlaying() const;
  // Plays `c` once on its own voice, at volume x volumeScale (0..1), alongside the clip.
  void playOneShot(const AudioClip* c, float volumeScale = 1.0f);
  // The position in the clip in seconds. While stopped it is where the next play() starts (0 unless
  // set). Setting it is clamped to 0..the clip's length.
  float time() const;
  void setTime(float seconds);
  // volume x group gain x listener volume (0 when muted).
  float effectiveGain() const;

  // Plays `c` once at a world position, on the current world, fully positioned. It belongs to the
  // active scene and stops when that scene is unloaded.
  static void playClipAtPoint(const AudioClip* c, glm::vec3 position, float volume = 1.0f);

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  // The group gain this source's output routes to (1 without routing).
  float groupGain() const;

 private:
  friend class AudioSystem;
  float voiceGain(float scale) const;
  bool canPlay(std::string_view what) const;

  bool live_ = false;    // between onEnable and onDisable
  bool awoken_ = false;  // playOnAwake was considered
  double startAt_ = 0;   // where the next play() starts
  // Routing resolved for (routedMixer_, routedGroup_).
  mutable const AudioMixer* routedMixer_ = nullptr;
  mutable std::string routedGroup_;
  mutable bool routed_ = false;
  mutable const AudioMixer* outMixer_ = nullptr;
  mutable int outGroup_ = -1;
};

// Marks the object that hears. One should be active at a time; with several, the first one
// enabled hears and an error line is written.
class AudioListener final : public Component {
 public:
  void onEnable() override;
  void onDisable() override;

  // The listener pause and overall volume of the current world.
  static bool pause();
  static void setPause(bool paused);
  static float volume();
  static void setVolume(float volume);  // clamped to 0..1
};

// ---- the system -------------------------------------------------------------------------------

class AudioSystem final : public System, public std::enable_shared_from_this<AudioSystem> {
 public:
  explicit AudioSystem(std::shared_ptr<AudioBackend> backend = nullptr);
  ~AudioSystem() override;

  int order() const override { return SystemOrder::Audio; }
  // Brings play state up to the world's real time, then sends changed gains, pitches and positions
  // and the listener pose to the backend.
  void lateFrame(World& w) override;
  // Advances every voice by the real time since its last step and ends the finished ones.
  void advance(const World& w);
  // Ends the one-shots played at a point.
  void sceneUnloading(World& w) override;

  AudioBackend& backend() const { return *backend_; }
  // Moves every voice over to `backend` (a null one: silent), where they go on at their times.
  void setBackend(std::shared_ptr<AudioBackend> backend);

  bool paused() const { return paused_; }
  // Time up to now counts as heard; from now on no voice advances (or again, on false).
  void setPaused(bool paused);
  float volume() const { return volume_; }
  void setVolume(float volume);

  // The voices alive as of the last step.
  std::size_t voiceCount() const { return voices_.size(); }

  // The system of `w`; a silent one outside the frame loop if it has none (see the top of this file).
  static AudioSystem& of(World& w);
  // The system of `w`, or nullptr.
  static AudioSystem* find(const World& w);
  // What installAudio() does.
  static AudioSystem& install(World& w, std::shared_ptr<AudioBackend> backend);

 private:
  friend class AudioSource;
  friend class AudioListener;

  enum class VoiceKind { Clip, OneShot, AtPoint };
  struct Voice {
    VoiceId id = 0;
    VoiceKind kind = VoiceKind::Clip;
    const AudioClip* clip = nullptr;
    Ref<AudioSource> source;  // empty for AtPoint
    float scale = 1;          // one-shot volume scale or point volume
    glm::vec3 point{0.0f};    // AtPoint position
    double time = 0;          // seconds into the clip
    double clock = 0;         // the world's real time when last stepped
    bool paused = false;      // held by its source
    bool ended = false;
    VoiceState sent;
  };

  VoiceId startVoice(World& w, VoiceKind kind, const AudioClip& clip, AudioSource* source, float scale,
                     glm::vec3 point, double offset);
  void endVoice(Voice& v);
  void endVoicesOf(const AudioSource& s, bool clipOnly);
  void pauseVoicesOf(const AudioSource& s, bool paused);
  // Both bring play state up to date first.
  Voice* clipVoiceOf(const AudioSource& s);
  bool anyPlaying(const AudioSource& s);
  VoiceState stateOf(const Voice& v) const;
  void compact();
  void addListener(AudioListener& l);
  void removeListener(AudioListener& l);
  void sendListenerPose();

  std::shared_ptr<AudioBackend> backend_;
  std::vector<Voice> voices_;
  std::vector<Ref<AudioListener>> listeners_;
  const World* world_ = nullptr;  // the world it serves (known once it was used)
  bool inLoop_ = false;           // added to the world's systems
  VoiceId nextId_ = 1;
  bool paused_ = false;
  float volume_ = 1;
  bool poseSent_ = false;
  glm::vec3 sentPosition_{0.0f};
  glm::quat sentRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

// Puts the audio system of `w` (made now, or the silent one made earlier) in the frame loop and hands
// it `backend` (when one is given; a new system without one is silent). Returns the system. Call it
// while setting up the world, not from inside a frame.
AudioSystem& installAudio(World& w, std::shared_ptr<AudioBackend> backend = nullptr);

}  // namespace ft
