// Audio clips and mixers: the assets, their loaders and the decibel scale.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "engine/audio/audio_internal.h"
#include "platform/log.h"
#include "platform/pack.h"

namespace ft {

// Builds audio clips and mixers from a pack's JSON entries and converts between decibels and
// linear gain. registerAssetKinds() ties each kind to its loader; both loaders refuse unknown keys
// and report bad entries as DecodeError. A clip takes its length from the entry or else from the
// WAV header. A mixer is a tree of groups stored parents first, where a parameter's current value
// can stand in for a group's own volume, and groupGain() multiplies the gains up to the root.
float dbToGain(float dB) {
  if (!(dB > kSilenceDb)) return 0.0f;  // NaN reads as silence too
  // 20 dB is a factor of ten in amplitude: 0 gives 1, 20 gives 10 and -20 gives 0.1.
  return std::pow(10.0f, dB / 20.0f);
}

float gainToDb(float gain) {
  // Zero, negative and NaN gains all read as silence, since the logarithm has no finite value for
  // them.
  if (!(gain > 0.0f)) return kSilenceDb;
  // Very small gains stop at the floor: 0.00001 would be -100 dB and comes back as kSilenceDb.
  return std::max(kSilenceDb, 20.0f * std::log10(gain));
}

// ---- clips ------------------------------------------------------------------------------------

std::shared_ptr<AudioClip> AudioClip::create(std::string name, float lengthSeconds, int channels,
                                             int frequency) {
  // Written as a negated comparison so that NaN is refused along with zero and negative lengths.
  if (!(lengthSeconds > 0) || !std::isfinite(lengthSeconds))
    throw std::invalid_argument("clip '" + name + "': the length must be a number of seconds above 0");
  if (channels < 1) throw std::invalid_argument("clip '" + name + "': channels must be at least 1");
  if (frequency < 1) throw std::invalid_argument("clip '" + name + "': frequency must be at least 1");
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  c->length = lengthSeconds;
  c->channels = channels;
  c->frequency = frequency;
  return c;
}

namespace {

// Makes a misspelt key an error instead of a setting that silently has no effect. The entry must
// already be known to be an object.
void refuseUnknownKeys(const json& entry, std::initializer_list<std::string_view> known) {
  for (auto& [key, value] : entry.items()) {
    (void)value;
    if (std::find(known.begin(), known.end(), key) == known.end())
      throw DecodeError("unknown key '" + key + "'");
  }
}

int positiveInt(const json& entry, const char* key, int fallback) {
  if (!entry.contains(key)) return fallback;
  const json& v = entry[key];
  // Compared as long long, before narrowing to int, so a huge number is refused instead of
  // wrapping. A number written as 2.0 is refused too, as it is not stored as an integer.
  if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > 1'000'000)
    throw DecodeError(std::string(key) + ": expected a whole number from 1 to 1000000");
  return v.get<int>();
}

float decibels(const json& v, const std::string& what) {
  if (!v.is_number()) throw DecodeError(what + ": expected a number of decibels");
  double d = v.get<double>();
  // Both ends are allowed, and NaN fails the test.
  if (!(d >= kSilenceDb && d <= kMaxDb)) throw DecodeError(what + ": " + v.dump() + " dB is outside -80..20");
  return float(d);
}

}  // namespace

// Walks the file's chunks, skipping those it does not know, until it reaches the sound data. It
// returns there without reading a sample, so the cost does not grow with the length of the sound.
audio_detail::WavHeader audio_detail::readWavHeader(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot read the sound");
  auto fail = [&](const std::string& why) { return std::runtime_error(file.string() + ": " + why); };
  auto le = [](const unsigned char* p, int n) {
    uint32_t v = 0;
    // WAV numbers store the low byte first, so the loop starts at the last byte: 44 AC 00 00 in
    // hex becomes 0xAC44, which is 44100.
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
  };
  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) ||
      std::memcmp(riff + 8, "WAVE", 4))
    throw fail("not a WAV file");
  WavHeader h;
  int bits = 0;
  // Each chunk starts with a 4-byte tag and a 4-byte size. Running out of file ends the loop and
  // leads to the "no sound data" error.
  for (unsigned char chunk[8]; in.read(reinterpret_cast<char*>(chunk), 8);) {
    uint32_t len = le(chunk + 4, 4);
    if (!std::memcmp(chunk, "fmt ", 4)) {
      unsigned char f[16];
      if (len < 16 || !in.read(reinterpret_cast<char*>(f), 16)) throw fail("short format chunk");
      if (le(f, 2) != 1) throw fail("only PCM sound is supported");
      h.channels = int(le(f + 2, 2));
      h.frequency = int(le(f + 4, 4));
      bits = int(le(f + 14, 2));
      if (h.channels < 1 || h.channels > 2 || h.frequency <= 0 || (bits != 8 && bits != 16))
        throw fail("only 8- or 16-bit mono or stereo PCM is supported");
      // A format chunk may be longer than the 16 bytes read, and chunks are padded to an even
      // size: a size of 18 skips 2 more bytes, and 17 skips 1 plus the pad byte.
      in.seekg(std::streamoff(len - 16 + (len & 1)), std::ios::cur);
    } else if (!std::memcmp(chunk, "data", 4)) {
      // bits stays 0 until a format chunk is read, and the division below needs it and the channel
      // count.
      if (!bits) throw fail("sound data before its format");
      // Bytes divided by bytes per sample, channels and rate: 176400 bytes of 16-bit stereo at
      // 44100 Hz make 176400 / 2 / 2 / 44100 = 1 second.
      h.seconds = double(len) / (bits / 8) / h.channels / h.frequency;
      return h;
    } else {
      in.seekg(std::streamoff(len + (len & 1)), std::ios::cur);
    }
  }
  throw fail("no sound data");
}

std::shared_ptr<AudioClip> audio_detail::clipFromJson(const std::string& name, const json& entry,
                                                      const std::filesystem::path& packRoot) {
  if (!entry.is_object()) throw DecodeError("expected an object with the clip's file or length");
  refuseUnknownKeys(entry, {"length", "file", "channels", "frequency"});
  std::string file;
  std::filesystem::path path;
  if (entry.contains("file")) {
    const json& f = entry["file"];
    if (!f.is_string() || f.get<std::string>().empty()) throw DecodeError("file: expected a path");
    file = f.get<std::string>();
    // The file must stay inside the pack folder: no absolute paths, no climbing out with "..".
    std::filesystem::path rel = std::filesystem::path(file).lexically_normal();
    // The path was normalised first, which folds inner climbs: "a/../../b" becomes "../b", so
    // looking at the first element is enough. The root tests also catch Windows forms such as
    // "C:x" and "\x", which do not count as absolute. The empty test must come before rel.begin()
    // is read.
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory() || rel.empty() ||
        *rel.begin() == "..")
      throw DecodeError("file: '" + file + "' is not a path inside the pack folder");
    path = packRoot / rel;
  }
  float length = 0;
  // These fallbacks stand unless the header is read below, which can replace them.
  int channels = positiveInt(entry, "channels", 1), frequency = positiveInt(entry, "frequency", 44100);
  if (entry.contains("length")) {
    const json& len = entry["length"];
    // Tested as a float as well, because a number like 1e300 is finite as a double but not in the
    // type that is stored.
    if (!len.is_number() || !(len.get<double>() > 0) || !std::isfinite(len.get<float>()))
      throw DecodeError("length: expected a number of seconds above 0");
    // With a length given, the file is not opened here, so its header plays no part in the clip's
    // format.
    length = len.get<float>();
  } else if (!path.empty()) {
    // Without a length the file tells it (and its format, unless the entry gives it).
    WavHeader h;
    try {
      h = readWavHeader(path);
    } catch (const std::runtime_error& e) {
      throw DecodeError(std::string("file: ") + e.what() + " (and no \"length\" is given)");
    }
    if (!(h.seconds > 0))
      throw DecodeError("file: '" + file + "' holds no samples (and no \"length\" is given)");
    length = float(h.seconds);
    // Values in the entry win; the header only fills in what was left out.
    if (!entry.contains("channels")) channels = h.channels;
    if (!entry.contains("frequency")) frequency = h.frequency;
  } else {
    throw DecodeError("expected \"file\" (a WAV file in the pack) or \"length\" (seconds)");
  }
  auto clip = AudioClip::create(name, length, channels, frequency);
  // `file` keeps the text as written in the entry, while `path` is the normalised location under
  // the pack root; both are empty for a clip with only a length.
  clip->file = file;
  clip->path = path;
  return clip;
}

// ---- mixers -----------------------------------------------------------------------------------

AudioMixer::AudioMixer(std::string mixerName, std::string rootGroup) : name(std::move(mixerName)) {
  if (rootGroup.empty()) throw std::invalid_argument("mixer '" + name + "': the root group needs a name");
  // The root is group 0, and its parent of -1 is what ends the walk in groupGain().
  groups_.push_back({std::move(rootGroup), -1, 0.0f});
  // driver_ runs parallel to groups_ and holds the index of the parameter that sets the group's
  // volume, or -1 for none.
  driver_.push_back(-1);
}

int AudioMixer::addGroup(std::string groupName, std::string_view parent, float volumeDb) {
  if (groupName.empty()) throw std::invalid_argument("mixer '" + name + "': a group needs a name");
  if (findGroup(groupName) >= 0)
    throw std::invalid_argument("mixer '" + name + "': group '" + groupName + "' is listed twice");
  // An empty parent means the root. A named parent must already be in the list, so its index is
  // lower than the child's and the tree cannot contain a cycle.
  int p = parent.empty() ? 0 : findGroup(parent);
  if (p < 0)
    throw std::invalid_argument("mixer '" + name + "': group '" + groupName + "' has the unknown parent '" +
                                std::string(parent) + "' (a parent is listed before its children)");
  if (!(volumeDb >= kSilenceDb && volumeDb <= kMaxDb))
    throw std::invalid_argument("mixer '" + name + "': group '" + groupName +
                                "' volume is outside -80..20 dB");
  groups_.push_back({std::move(groupName), p, volumeDb});
  // Each new group needs its driver_ entry, or the two lists fall out of step and later look-ups
  // read the wrong parameter.
  driver_.push_back(-1);
  return int(groups_.size()) - 1;
}

void AudioMixer::exposeParameter(std::string paramName, std::string_view group, float defaultDb) {
  if (paramName.empty()) throw std::invalid_argument("mixer '" + name + "': a parameter needs a name");
  if (findParameter(paramName) >= 0)
    throw std::invalid_argument("mixer '" + name + "': parameter '" + paramName + "' is listed twice");
  int g = findGroup(group);
  if (g < 0)
    throw std::invalid_argument("mixer '" + name + "': parameter '" + paramName +
                                "' names the unknown group '" + std::string(group) + "'");
  // driver_ has room for one parameter per group, so a second one would cut off the first.
  if (driver_[g] >= 0)
    throw std::invalid_argument("mixer '" + name + "': group '" + std::string(group) +
                                "' is already exposed as '" + parameters_[driver_[g]].name + "'");
  if (!(defaultDb >= kSilenceDb && defaultDb <= kMaxDb))
    throw std::invalid_argument("mixer '" + name + "': parameter '" + paramName +
                                "' default is outside -80..20 dB");
  // Taken before the push, so it is the index the new parameter is about to get. values_ grows
  // with parameters_ and shares its indexes.
  driver_[g] = int(parameters_.size());
  parameters_.push_back({std::move(paramName), g, defaultDb});
  values_.push_back(defaultDb);
}

int AudioMixer::findGroup(std::string_view groupName) const {
  for (std::size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].name == groupName) return int(i);
  return -1;
}

int AudioMixer::findParameter(std::string_view paramName) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == paramName) return int(i);
  return -1;
}

// Const although it changes values_, so it also works on a mixer held as a const asset. Whoever
// shares that mixer gets the new value.
bool AudioMixer::setFloat(std::string_view paramName, float dB) const {
  int i = findParameter(paramName);
  if (i < 0) return false;
  // Has to come before the clamp, which would let NaN through.
  if (std::isnan(dB)) {
    log::error("mixer '{}': parameter '{}' was set to a value that is not a number; it stays at {} dB", name,
               paramName, values_[i]);
    return false;
  }
  values_[i] = std::clamp(dB, kSilenceDb, kMaxDb);
  return true;
}

bool AudioMixer::getFloat(std::string_view paramName, float& dB) const {
  int i = findParameter(paramName);
  if (i < 0) return false;
  // The caller's variable is written only when the parameter exists; otherwise it keeps its old
  // value.
  dB = values_[i];
  return true;
}

bool AudioMixer::clearFloat(std::string_view paramName) const {
  int i = findParameter(paramName);
  if (i < 0) return false;
  // Goes back to the parameter's default, not to the volume the group was given.
  values_[i] = parameters_[i].defaultDb;
  return true;
}

float AudioMixer::groupVolumeDb(int group) const {
  // An unknown group reads as 0 dB, which leaves the sound unchanged.
  if (group < 0 || group >= int(groups_.size())) return 0.0f;
  // The parameter replaces the group's own volume and is not added to it: a group at -6 dB with a
  // parameter at 0 plays at 0 dB.
  return driver_[group] >= 0 ? values_[driver_[group]] : groups_[group].volumeDb;
}

float AudioMixer::groupGain(int group) const {
  float gain = 1.0f;
  // Multiplying gains equals adding decibels: a group at -20 dB under a root at -20 dB gives 0.1 *
  // 0.1 = 0.01. One silent group on the way up silences all below it, and an index out of range
  // gives 1.
  for (int g = group; g >= 0 && g < int(groups_.size()); g = groups_[g].parent)
    gain *= dbToGain(groupVolumeDb(g));
  return gain;
}

std::shared_ptr<AudioMixer> AudioMixer::fromJson(const std::string& name, const json& entry) {
  if (!entry.is_object()) throw DecodeError("expected an object with the mixer's groups");
  refuseUnknownKeys(entry, {"groups", "parameters"});
  if (!entry.contains("groups") || !entry["groups"].is_array() || entry["groups"].empty())
    throw DecodeError("groups: expected a list of groups, the root first");
  const json& groups = entry["groups"];
  std::shared_ptr<AudioMixer> m;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const json& g = groups[i];
    std::string where = "groups[" + std::to_string(i) + "]";
    std::string gname, parent;
    float volume = 0;
    // A plain string is a group with that name, directly under the root, at 0 dB.
    if (g.is_string()) {
      gname = g.get<std::string>();
    } else if (g.is_object()) {
      for (auto& [key, value] : g.items()) {
        (void)value;
        if (key != "name" && key != "parent" && key != "volume")
          throw DecodeError(where + ": unknown key '" + key + "'");
      }
      if (!g.contains("name") || !g["name"].is_string()) throw DecodeError(where + ".name: expected a name");
      gname = g["name"].get<std::string>();
      if (g.contains("parent")) {
        if (!g["parent"].is_string()) throw DecodeError(where + ".parent: expected a group name");
        parent = g["parent"].get<std::string>();
      }
      if (g.contains("volume")) volume = decibels(g["volume"], where + ".volume");
    } else {
      throw DecodeError(where + ": expected a group name or {\"name\", \"parent\", \"volume\"}");
    }
    // The mixer's own checks throw std::invalid_argument; they are passed on as DecodeError with
    // the place in front, such as "groups[2]".
    try {
      if (i == 0) {
        if (!parent.empty()) throw DecodeError(where + ": the first group is the root and has no parent");
        // The first entry creates the mixer, so the later ones have something to add to; the list
        // was checked above not to be empty.
        m = std::make_shared<AudioMixer>(name, gname);
        // The constructor starts the root at 0 dB and takes no volume, so it is set here.
        m->groups_[0].volumeDb = volume;
      } else {
        m->addGroup(gname, parent, volume);
      }
    } catch (const std::invalid_argument& e) {
      throw DecodeError(where + ": " + e.what());
    }
  }
  // Handled after the groups, because exposeParameter() looks its group up by name.
  if (entry.contains("parameters")) {
    const json& params = entry["parameters"];
    if (!params.is_object()) throw DecodeError("parameters: expected an object of parameters by name");
    for (auto& [pname, p] : params.items()) {
      std::string where = "parameters." + pname;
      if (!p.is_object() || !p.contains("group") || !p["group"].is_string())
        throw DecodeError(where + ": expected {\"group\": NAME, \"default\": DB}");
      for (auto& [key, value] : p.items()) {
        (void)value;
        if (key != "group" && key != "default") throw DecodeError(where + ": unknown key '" + key + "'");
      }
      // Without a default the parameter starts at 0 dB, and that overrides the volume the group
      // was given above.
      float def = p.contains("default") ? decibels(p["default"], where + ".default") : 0.0f;
      try {
        m->exposeParameter(pname, p["group"].get<std::string>(), def);
      } catch (const std::invalid_argument& e) {
        throw DecodeError(where + ": " + e.what());
      }
    }
  }
  return m;
}

// ---- asset kinds --------------------------------------------------------------------------------

void audio_detail::registerAssetKinds() {
  // A local static is initialised once, even when several threads arrive together, so repeated
  // calls register nothing twice.
  static const bool done = [] {
    registerAssetKind("clip", [](const std::string& name, const json& entry, const Pack& pack) {
      // Only clips need the pack, for the folder that their file paths start from. The shared_ptr
      // to const void still destroys the object as an AudioClip.
      return std::shared_ptr<const void>(clipFromJson(name, entry, pack.settings.root));
    });
    registerAssetKind("mixer", [](const std::string& name, const json& entry, const Pack&) {
      return std::shared_ptr<const void>(AudioMixer::fromJson(name, entry));
    });
    return true;
  }();
  (void)done;
}

}  // namespace ft
