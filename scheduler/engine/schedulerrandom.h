#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kelvora {

// The random numbers of one attempt, fixed so that a seed gives the same
// timetable on every platform: the numbers of std::mt19937_64 seeded with the
// attempt's seed (attempt k of a run started with seed N uses N + k), each draw
// r = (next() >> 11) * 2^-53.
//
// The engine is std::mt19937_64's algorithm and constants, written out here
// because the standard library's refill branches on a random bit in its inner
// loop and costs an attempt a fifth of its time; the output is the same number
// for number (the tests compare the two).
class SchedulerRandom {
 public:
  explicit SchedulerRandom(std::uint64_t seed = 0) { this->seed(seed); }

  void seed(std::uint64_t value) {
    state_[0] = value;
    for (std::size_t i = 1; i < kWords; ++i)
      state_[i] = 6364136223846793005u * (state_[i - 1] ^ (state_[i - 1] >> 62)) + i;
    index_ = kWords;
  }

  std::uint64_t next() {
    if (index_ == kWords) refill();
    std::uint64_t x = state_[index_++];
    x ^= (x >> 29) & 0x5555555555555555u;
    x ^= (x << 17) & 0x71D67FFFEDA60000u;
    x ^= (x << 37) & 0xFFF7EEE000000000u;
    return x ^ (x >> 43);
  }

  // r in [0, 1).
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

  // floor(n * r) for 0 < n < 2^11, computed exactly in integers: the 53-bit
  // draw times n fits 64 bits, so no rounding can lift a draw just below an
  // integer boundary over it.
  int below(int n) { return floorTimes(next(), n); }
  static int floorTimes(std::uint64_t draw, int n) {
    return static_cast<int>(((draw >> 11) * static_cast<std::uint64_t>(n)) >> 53);
  }

 private:
  static constexpr std::size_t kWords = 312;
  static constexpr std::size_t kShift = 156;
  static constexpr std::uint64_t kUpper = 0xFFFFFFFF80000000u;
  static constexpr std::uint64_t kLower = 0x7FFFFFFFu;
  static constexpr std::uint64_t kMatrix = 0xB5026F5AA96619E9u;

  static std::uint64_t twist(std::uint64_t here, std::uint64_t next, std::uint64_t far) {
    const std::uint64_t y = (here & kUpper) | (next & kLower);
    return far ^ (y >> 1) ^ ((std::uint64_t{0} - (y & 1)) & kMatrix);
  }

  void refill() {
    std::size_t i = 0;
    for (; i < kWords - kShift; ++i) state_[i] = twist(state_[i], state_[i + 1], state_[i + kShift]);
    for (; i < kWords - 1; ++i) state_[i] = twist(state_[i], state_[i + 1], state_[i + kShift - kWords]);
    state_[kWords - 1] = twist(state_[kWords - 1], state_[0], state_[kShift - 1]);
    index_ = 0;
  }

  std::array<std::uint64_t, kWords> state_;
  std::size_t index_ = kWords;
};

}  // namespace kelvora
