#include "platform/random.h"

#include <atomic>
#include <random>

namespace ft {

namespace {
std::atomic<bool> fixed{false};
std::atomic<std::uint64_t> state{0};

// splitmix64: every call gives a well-mixed value of the next state, so nearby starts and
// consecutive callers get unrelated seeds.
std::uint64_t next() {
  std::uint64_t z = state.fetch_add(0x9E3779B97F4A7C15ull) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

std::uint32_t randomSeed() {
  if (fixed.load()) return static_cast<std::uint32_t>(next());
  return std::random_device{}();
}

void setRandomSeedStart(std::optional<std::uint64_t> start) {
  state.store(start.value_or(0));
  fixed.store(start.has_value());
}

}  // namespace ft
