#pragma once

#include "schoolmodel.h"

#include <array>
#include <cstdint>

namespace kelvora {

// The rule vocabulary every algorithm reads: the engine, the repair and its
// plan, the placement rules of a finished timetable, the checks before a run
// and the reasons given for unplaced lessons. A rule is written here once.

// Subjects the scheduler places: 1..26. Arrays indexed by subject keep slot 0.
inline constexpr int kScheduledSubjects = 26;
inline constexpr int kPairSubjects = kScheduledSubjects + 1;
inline constexpr int kPasses = 10;

// The part of the day a pass's rule tests look at.
enum class DayHalf : std::uint8_t { Morning, Afternoon, WholeDay };

// Sets of week slots as 64-bit masks: bit s stands for week slot s.
constexpr std::uint64_t slotMask(int slot) { return std::uint64_t{1} << slot; }

// The periods low..high (0..6) of each of the seven days.
constexpr std::uint64_t periodsOfEveryDay(int low, int high) {
  std::uint64_t bits = 0;
  for (int d = 0; d < kDays; ++d)
    for (int p = low; p <= high; ++p) bits |= std::uint64_t{1} << WeekSlot{d, p}.slot();
  return bits;
}
inline constexpr int kMorningPeriods = 4;  // periods 0..3 are the morning, 4..6 the afternoon
inline constexpr std::uint64_t kMorningSlots = periodsOfEveryDay(0, kMorningPeriods - 1);
inline constexpr std::uint64_t kAfternoonSlots = periodsOfEveryDay(kMorningPeriods, kPeriodsPerDay - 1);

constexpr bool isMorningPeriod(int period) { return period < kMorningPeriods; }
// The slots of the day of `slot`, and of its half-day.
constexpr std::uint64_t daySlots(int slot) { return std::uint64_t{0x7F} << (slot / kPeriodsPerDay * kPeriodsPerDay); }
constexpr std::uint64_t halfDaySlots(int slot) {
  return daySlots(slot) & (isMorningPeriod(slot % kPeriodsPerDay) ? kMorningSlots : kAfternoonSlots);
}
// The first and last period of a half (0 morning, 1 afternoon).
constexpr int firstPeriodOf(int half) { return half == 0 ? 0 : kMorningPeriods; }
constexpr int lastPeriodOf(int half) { return half == 0 ? kMorningPeriods - 1 : kPeriodsPerDay - 1; }
// The periods a day half spans: Morning 0..3, Afternoon 4..6, WholeDay 0..6.
constexpr int firstPeriodOf(DayHalf half) { return half == DayHalf::Afternoon ? kMorningPeriods : 0; }
constexpr int lastPeriodOf(DayHalf half) { return half == DayHalf::Morning ? kMorningPeriods - 1 : kPeriodsPerDay - 1; }

// Stepping range and rule half of pass 2..10.
struct PassShape {
  int low;
  int high;
  DayHalf half;
  bool lastPeriodBeforeOccupied;  // passes 6 and 7
  bool lastPeriodAfterOccupied;   // pass 3
  bool teacherTest;               // all but pass 10
  std::uint64_t range;            // the slots of the stepping range, all days

  // The pass keeps the last afternoon period of a day free.
  bool keepsLastAfternoon() const { return lastPeriodBeforeOccupied || lastPeriodAfterOccupied; }
};
// The shape of pass 1..10 (pass 1 has a search of its own: its entry only
// covers the whole day).
const PassShape& passShape(int pass);

// Which pass takes a pair, from its rule kinds (bit k: kind k) and whether it
// has a teacher.
int passFor(std::uint8_t rules, bool hasTeacher);

// Pass 1's day count D from a division's last-slot code b: floor(x / 2) + 5,
// x = b / 16 - 1 rounded to the nearest integer with halves to even. Codes past
// Sunday afternoon are held to the seven days of the week.
int passOneDayCount(int lastSlotCode);

// A class's rule kinds per subject (bit k: kind k), from its rule scheme.
using SubjectRules = std::array<std::uint8_t, kSubjects>;
SubjectRules classRuleBits(const SchoolModel& model, int classIndex);
constexpr bool hasRule(std::uint8_t rules, int kind) { return ((rules >> kind) & 1) != 0; }

// The presets of one class's week, as the rules see them.
struct ClassWeekShape {
  std::uint64_t teaching = 0;  // preset is not 31
  std::uint64_t usable = 0;    // preset below 27: a lesson may go there
  std::uint64_t presetLessons = 0;  // preset subjects 1..26
  // Afternoon periods 4 and 5 whose next slot is not taught: the last
  // afternoon period of their day, which the passes that keep it free test
  // (those never reach period 6).
  std::uint64_t lastAfternoon = 0;
  // Teaching days per half: bits 0..6 mornings, bits 8..14 afternoons.
  std::uint16_t teachingHalfDays = 0;
  std::array<std::int8_t, kDays> lastTeachingPeriod{};  // -1: the day has none
  int passOneDays = 0;  // D: days pass 1 may use

  // The teaching days of a pass's half (bits 0..6).
  std::uint8_t coverDays(DayHalf half) const { return coverDaysOf(teachingHalfDays, half); }

  // The days of half-days `halfDays` (bits 0..6 mornings, 8..14 afternoons)
  // that lie in a pass's half.
  static std::uint8_t coverDaysOf(std::uint16_t halfDays, DayHalf half);
  // The teaching half-days in which a teacher kept from `blocked` can teach
  // at all: rule 4 ("每日尽可能不重复") counts only those, so a teacher away
  // all Friday does not wait for a Friday lesson that can never come. With
  // nothing blocked, every teaching half-day.
  std::uint16_t availableHalfDays(SlotSet blocked) const;
};
ClassWeekShape classWeekShape(const std::array<std::uint8_t, kSlotArray>& presets, int lastSlotCode);
// The class's presets as the model holds them.
std::array<std::uint8_t, kSlotArray> classPresets(const SchoolModel& model, int classIndex);

// Where the pass may put a pair's lessons in a class's week, untaught and NA
// slots aside: pass 1 the last teaching slot of its days (and the untaught
// slots after it), the other passes their stepping range, less the last
// afternoon period where the pass keeps it free.
std::uint64_t passRegion(int pass, const ClassWeekShape& week);

}  // namespace kelvora
