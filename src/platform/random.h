// Seeds for the game's random choices (traffic starts, pedestrians' corners, coin spots, colours).
// A window run draws them from the system's entropy, so every game differs; a headless run takes
// them from one fixed start (or `--seed N`), so that a script plays the same run every time: the
// seeds come in a fixed order from there, one per caller in the order they ask.
#pragma once

#include <cstdint>
#include <optional>

namespace ft {

// The seed for the next random engine a component makes.
std::uint32_t randomSeed();

// From now on randomSeed() gives the sequence that starts at `start`; nullopt: entropy again.
void setRandomSeedStart(std::optional<std::uint64_t> start);

}  // namespace ft
