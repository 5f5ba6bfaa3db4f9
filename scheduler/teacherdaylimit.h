#pragma once

#include "schoolmodel.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace kelvora {

// One teacher's limits on a day: 每天最多 N 节 (lessons on one day) and
// 最多连上 N 节 (lessons one after another), 0 meaning none. Periods 0..3
// are the morning, 4..6 the afternoon; a run is counted within a half-day,
// or, when the school says so, on across the noon break from the teacher's
// last morning period (the fourth, or the third for a teacher whose week has
// no fourth) to the first afternoon period. Every algorithm asks it with the
// slots a teacher teaches at, so they all count alike.
struct TeacherDayLimit {
  std::uint8_t maxPerDay = 0;
  std::uint8_t maxConsecutive = 0;
  bool acrossNoon = false;
  bool shortMorning = false;  // the teacher's week has no fourth morning period

  enum Breach : unsigned { kNone = 0, kPerDay = 1, kConsecutive = 2 };

  bool any() const { return maxPerDay != 0 || maxConsecutive != 0; }

  static unsigned dayBits(SlotSet lessons, int day) {
    return static_cast<unsigned>(lessons >> (day * kPeriodsPerDay)) & 0x7Fu;
  }
  // The longest run in a day's seven bits.
  int longestRun(unsigned bits) const {
    if (!acrossNoon) return std::max(runOf(bits & 0xFu), runOf(bits >> 4));
    // The noon break joins the last morning period to the first afternoon one.
    return runOf(shortMorning ? (bits & 0x7u) | ((bits >> 4) << 3) : bits);
  }
  // Which limits a day holding `bits` breaks (Breach bits).
  unsigned breaches(unsigned bits) const {
    unsigned found = kNone;
    if (maxPerDay != 0 && std::popcount(bits) > maxPerDay) found |= kPerDay;
    if (maxConsecutive != 0 && longestRun(bits) > maxConsecutive) found |= kConsecutive;
    return found;
  }
  unsigned breaches(SlotSet lessons, int day) const { return breaches(dayBits(lessons, day)); }
  // Which limits one more lesson at `slot` would break, the teacher teaching
  // at `lessons` (the slot not among them).
  unsigned breachesWith(SlotSet lessons, int slot) const {
    return breaches(dayBits(lessons | slotBit(slot), slot / kPeriodsPerDay));
  }
  // The slots of `day` where one more lesson would break a limit.
  SlotSet refusalsOn(SlotSet lessons, int day) const {
    const unsigned bits = dayBits(lessons, day);
    if (bits == 0) return 0;
    unsigned refused = 0;
    if (maxPerDay != 0 && std::popcount(bits) >= maxPerDay) {
      refused = 0x7Fu & ~bits;
    } else if (maxConsecutive != 0) {
      for (unsigned free = 0x7Fu & ~bits; free != 0; free &= free - 1) {
        const unsigned bit = free & (0u - free);
        if (longestRun(bits | bit) > maxConsecutive) refused |= bit;
      }
    }
    return static_cast<SlotSet>(refused) << (day * kPeriodsPerDay);
  }
  // The same over the whole week.
  SlotSet refusals(SlotSet lessons) const {
    SlotSet refused = 0;
    if (any())
      for (int d = 0; d < kDays; ++d) refused |= refusalsOn(lessons, d);
    return refused;
  }

 private:
  static int runOf(unsigned bits) {
    int n = 0;
    for (; bits != 0; bits &= bits >> 1) ++n;
    return n;
  }
};

// The limits of teacher n of `model` (none outside 1..255).
TeacherDayLimit teacherDayLimitOf(const SchoolModel& model, int teacher);

}  // namespace kelvora
