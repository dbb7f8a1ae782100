// Shared by the audio sources of src/engine/audio; not for game code.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/audio.h"

namespace ft::audio_detail {

// Builds a clip from its assets.json entry; `packRoot` anchors its file. Throws DecodeError.
std::shared_ptr<AudioClip> clipFromJson(const std::string& name, const json& entry,
                                        const std::filesystem::path& packRoot);

// Registers the "clip" and "mixer" asset kinds (once).
void registerAssetKinds();

}  // namespace ft::audio_detail
