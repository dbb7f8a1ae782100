// Shared by the audio sources of src/engine/audio; not for game code.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/audio.h"

namespace ft::audio_detail {

// A WAV file's format and length, read from its chunk headers (not its samples).
struct WavHeader {
  int channels = 1;
  int frequency = 44100;
  double seconds = 0;
};
// Throws std::runtime_error naming the file for anything but 8- or 16-bit mono or stereo PCM.
WavHeader readWavHeader(const std::filesystem::path& file);

// Builds a clip from its assets.json entry; `packRoot` anchors its file. The length is the entry's
// "length", else the file's. Throws DecodeError.
std::shared_ptr<AudioClip> clipFromJson(const std::string& name, const json& entry,
                                        const std::filesystem::path& packRoot);

// Registers the "clip" and "mixer" asset kinds (once).
void registerAssetKinds();

}  // namespace ft::audio_detail
