#include "schedulerrandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace kelvora;

// The engine's generator must give std::mt19937_64's numbers exactly, across
// several refills of its state, for any seed.
TEST(SchedulerRandom, SameNumbersAsMt19937_64) {
  for (const std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{5489},
                                   std::uint64_t{0xFFFFFFFFFFFFFFFFu}, std::uint64_t{1736251234567890123u}}) {
    SchedulerRandom ours(seed);
    std::mt19937_64 standard(seed);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(ours.next(), standard()) << "seed " << seed << " draw " << i;
  }
  // Reseeding starts the sequence over.
  SchedulerRandom ours(7);
  ours.next();
  ours.seed(8);
  std::mt19937_64 standard(8);
  EXPECT_EQ(ours.next(), standard());
}

TEST(SchedulerRandom, DrawsAreFloorOfNTimesR) {
  SchedulerRandom random(42), copy(42);
  for (int i = 0; i < 20000; ++i) {
    const int n = 1 + i % 7;
    const double r = copy.uniform();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    const int exact = static_cast<int>(std::floor(static_cast<long double>(n) * static_cast<long double>(r)));
    ASSERT_EQ(random.below(n), exact) << "draw " << i;
  }
}

// Draws just below an integer boundary, where n * r in doubles rounds up to the
// boundary: the day or period must still be the lower one.
TEST(SchedulerRandom, NoRoundingAcrossAnIntegerBoundary) {
  struct Case {
    std::uint64_t bits53;
    int n, floor;
  };
  const Case cases[] = {
      {7720456504063707u, 7, 5},  // 7 r = 6 - 3 * 2^-53
      {2573485501354569u, 7, 1},
      {7505999378950826u, 6, 4},
      {5404319552844595u, 5, 2},
      {6004799503160661u, 3, 1},
  };
  for (const Case& c : cases) {
    const double r = std::ldexp(static_cast<double>(c.bits53), -53);
    ASSERT_EQ(static_cast<int>(std::floor(c.n * r)), c.floor + 1) << "not a boundary case";
    EXPECT_EQ(SchedulerRandom::floorTimes(c.bits53 << 11, c.n), c.floor) << c.bits53;
  }
}
