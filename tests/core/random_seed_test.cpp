// The game's random seeds: from a fixed start they come in the same order every time (a headless
// run plays the same run), different starts give different seeds, and without a start they vary.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/random.h"

namespace {

std::vector<std::uint32_t> draw(int n) {
  std::vector<std::uint32_t> v;
  for (int i = 0; i < n; ++i) v.push_back(ft::randomSeed());
  return v;
}

TEST(RandomSeeds, AFixedStartGivesTheSameSeedsInTheSameOrderAndAnotherStartOthers) {
  ft::setRandomSeedStart(1);
  const auto first = draw(8);
  ft::setRandomSeedStart(1);
  EXPECT_EQ(draw(8), first);
  EXPECT_EQ(std::set<std::uint32_t>(first.begin(), first.end()).size(), first.size());  // callers differ
  ft::setRandomSeedStart(2);
  const auto other = draw(8);
  EXPECT_NE(other, first);
  EXPECT_NE(other.front(), first.front());
  ft::setRandomSeedStart(std::nullopt);
  const auto loose = draw(8);
  ft::setRandomSeedStart(std::nullopt);
  EXPECT_NE(draw(8), loose);             // entropy: two draws of eight 32-bit seeds never match
  ft::setRandomSeedStart(std::nullopt);  // as a program starts
}

}  // namespace
