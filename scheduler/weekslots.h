#pragma once

#include "schoolmodel.h"

#include <cstdint>

namespace kelvora {

// Sets of week slots as 64-bit masks: bit s stands for week slot s.

// The periods low..high (0..6) of each of the seven days.
constexpr std::uint64_t periodsOfEveryDay(int low, int high) {
  std::uint64_t bits = 0;
  for (int d = 0; d < kDays; ++d)
    for (int p = low; p <= high; ++p) bits |= std::uint64_t{1} << WeekSlot{d, p}.slot();
  return bits;
}

}  // namespace kelvora
