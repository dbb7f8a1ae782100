// Where a pack keeps its saved data and where the game keeps its settings, after the XDG base
// directory rules.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace ft {

// The data folder of `pack`: `<dataDirOverride>/<pack>` when an override is given, otherwise
// `$XDG_DATA_HOME/fieldtown/<pack>` (XDG_DATA_HOME defaults to `$HOME/.local/share`; an empty or
// relative value is ignored). Throws std::invalid_argument unless `pack` is a plain name of letters,
// digits, '-' and '_'; throws std::runtime_error when no home folder can be found.
std::filesystem::path packDataDir(std::string_view pack,
                                  const std::optional<std::filesystem::path>& dataDirOverride = std::nullopt);

// The store file of `pack`: `<packDataDir>/store.sqlite`.
std::filesystem::path packStoreFile(
    std::string_view pack, const std::optional<std::filesystem::path>& dataDirOverride = std::nullopt);

// The game's settings folder: `$XDG_CONFIG_HOME/fieldtown` (XDG_CONFIG_HOME defaults to
// `$HOME/.config`; an empty or relative value is ignored).
std::filesystem::path configDir();

}  // namespace ft
