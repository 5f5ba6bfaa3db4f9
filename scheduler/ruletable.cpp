/*
 * Turns a class's rule flags and presets into the forms the placing and checking code works with:
 * rule bits per subject, a pass number per pair, and 64-bit slot masks per week. The flow is
 * classRuleBits to passFor for the pass, classPresets to classWeekShape for the week, and
 * passRegion to bring the two together. The functions keep no state; the only shared data is the
 * constant table of pass shapes.
 */
#include "ruletable.h"

#include <algorithm>

namespace kelvora {

namespace {

constexpr PassShape shape(int low, int high, DayHalf half, bool before = false, bool after = false,
                          bool teacher = true) {
  // The slot mask is derived from low and high here, so the stepping range and its mask cannot
  // disagree.
  return {low, high, half, before, after, teacher, periodsOfEveryDay(low, high)};
}

// Indexed by pass; entry 0 is a placeholder, pass 1 has a search of its own.
constexpr std::array<PassShape, kPasses + 1> kPassShapes = {
    shape(0, 6, DayHalf::WholeDay),
    shape(4, 6, DayHalf::WholeDay),
    shape(1, 3, DayHalf::Morning),
    shape(4, 5, DayHalf::Afternoon, false, true),
    shape(0, 3, DayHalf::Morning),
    shape(4, 6, DayHalf::Afternoon),
    shape(1, 5, DayHalf::WholeDay, true),
    shape(0, 5, DayHalf::WholeDay, true),
    shape(1, 6, DayHalf::WholeDay),
    shape(0, 6, DayHalf::WholeDay),
    shape(0, 6, DayHalf::WholeDay, false, false, false),
};

// C++ division rounds toward zero, while the day count needs rounding down: -1 / 2 is 0, but
// floorDiv(-1, 2) is -1.
int floorDiv(int a, int b) {
  const int q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

const PassShape& passShape(int pass) { return kPassShapes[static_cast<std::size_t>(std::clamp(pass, 0, kPasses))]; }

// The order of the tests decides: pairs of rules come before the single rules they contain, or
// passes 2, 3 and 6 could never be chosen. Morning only with not-first-morning gives pass 2;
// morning only by itself falls through to pass 4.
int passFor(std::uint8_t rules, bool hasTeacher) {
  const auto has = [rules](int kind) { return hasRule(rules, kind); };
  if (has(RuleOnlyLastAfternoon)) return 1;
  if (has(RuleMorningOnly) && has(RuleNotFirstMorning)) return 2;
  if (has(RuleAfternoonOnly) && has(RuleNotLastAfternoon)) return 3;
  if (has(RuleMorningOnly)) return 4;
  if (has(RuleAfternoonOnly)) return 5;
  if (has(RuleNotFirstMorning) && has(RuleNotLastAfternoon)) return 6;
  if (has(RuleNotLastAfternoon)) return 7;
  if (has(RuleNotFirstMorning)) return 8;
  return hasTeacher ? 9 : 10;
}

int passOneDayCount(int lastSlotCode) {
  // x = (b - 16) / 16 rounded to nearest, halves to even, in integers.
  const int num = lastSlotCode - 16;
  int x = floorDiv(num, 16);
  const int rem = num - 16 * x;
  // Code 24 leaves x = 0 and rem = 8; 0 is even and stays, giving 5 days. Code 40 leaves x = 1 and
  // rem = 8; 1 is odd and becomes 2, giving 6 days.
  if (rem > 8 || (rem == 8 && (x & 1) != 0)) ++x;
  return std::min(floorDiv(x, 2) + 5, kDays);
}

SubjectRules classRuleBits(const SchoolModel& model, int classIndex) {
  SubjectRules rules{};
  // An index or scheme out of range yields no rules at all, so passFor then sends the pairs to
  // pass 9 or 10.
  if (classIndex < 0 || classIndex >= kClassRecords) return rules;
  const int scheme = model.classInfo[classIndex].ruleScheme;
  if (scheme < 0 || scheme >= kRuleSchemes) return rules;
  for (int s = 0; s < kSubjects; ++s)
    for (int kind = 0; kind < kRuleKinds; ++kind)
      if (model.ruleFlags[scheme][kind][s] == 1) rules[static_cast<std::size_t>(s)] |= static_cast<std::uint8_t>(1 << kind);
  return rules;
}

std::uint16_t ClassWeekShape::availableHalfDays(SlotSet blocked) const {
  if ((blocked & teaching) == 0) return teachingHalfDays;
  std::uint16_t halves = 0;
  for (int d = 0; d < kDays; ++d) {
    // One free teaching slot is enough to keep a half-day. A teacher blocked for the whole of day
    // 4 loses bits 4 and 12 and nothing else.
    const std::uint64_t day = daySlots(d * kPeriodsPerDay) & teaching & ~blocked;
    if ((day & kMorningSlots) != 0) halves |= static_cast<std::uint16_t>(1u << d);
    if ((day & kAfternoonSlots) != 0) halves |= static_cast<std::uint16_t>(1u << (d + 8));
  }
  return halves;
}

std::uint8_t ClassWeekShape::coverDaysOf(std::uint16_t halfDays, DayHalf half) {
  const unsigned halves = halfDays;
  switch (half) {
    case DayHalf::Morning: return static_cast<std::uint8_t>(halves & 0x7F);
    case DayHalf::Afternoon: return static_cast<std::uint8_t>((halves >> 8) & 0x7F);
    case DayHalf::WholeDay: break;
  }
  // A day counts if either half does: morning bit 0 and afternoon bit 9 give days 0 and 1.
  return static_cast<std::uint8_t>((halves | halves >> 8) & 0x7F);
}

ClassWeekShape classWeekShape(const std::array<std::uint8_t, kSlotArray>& presets, int lastSlotCode) {
  ClassWeekShape week;
  week.passOneDays = passOneDayCount(lastSlotCode);
  for (int t = 0; t < kWeekSlots; ++t) {
    const std::uint8_t preset = presets[static_cast<std::size_t>(t)];
    // The three masks narrow step by step: an NA slot is teaching but not usable, an empty one is
    // usable too, and only subjects 1..26 also count as preset lessons.
    if (preset != kPresetNotTaught) week.teaching |= slotMask(t);
    if (preset < kSubjectNA) week.usable |= slotMask(t);
    if (preset >= 1 && preset <= kScheduledSubjects) week.presetLessons |= slotMask(t);
  }
  const auto teaching = [&](int slot) { return ((week.teaching >> slot) & 1) != 0; };
  for (int d = 0; d < kDays; ++d) {
    week.lastTeachingPeriod[static_cast<std::size_t>(d)] = -1;
    for (int p = kPeriodsPerDay - 1; p >= 0; --p)
      if (teaching(d * kPeriodsPerDay + p)) {
        week.lastTeachingPeriod[static_cast<std::size_t>(d)] = static_cast<std::int8_t>(p);
        break;
      }
    for (int p = 0; p < kPeriodsPerDay; ++p)
      if (teaching(d * kPeriodsPerDay + p))
        week.teachingHalfDays |= static_cast<std::uint16_t>(1 << (isMorningPeriod(p) ? d : d + 8));
    // Stops at period 5, since the slot after period 6 belongs to the next day. The period itself
    // need not be taught: with 5 and 6 untaught, both 4 and 5 are marked.
    for (int p = kMorningPeriods; p <= kPeriodsPerDay - 2; ++p)
      if (!teaching(d * kPeriodsPerDay + p + 1)) week.lastAfternoon |= slotMask(d * kPeriodsPerDay + p);
  }
  return week;
}

std::array<std::uint8_t, kSlotArray> classPresets(const SchoolModel& model, int classIndex) {
  std::array<std::uint8_t, kSlotArray> presets{};
  if (classIndex < 0 || classIndex >= kClassRows) return presets;
  for (int t = 0; t < kWeekSlots; ++t) presets[static_cast<std::size_t>(t)] = model.slotPreset[t][classIndex];
  return presets;
}

std::uint64_t passRegion(int pass, const ClassWeekShape& week) {
  if (pass == 1) {
    std::uint64_t region = 0;
    // A last teaching period of 5 gives periods 5 and 6. A day without teaching has -1, which max
    // turns into 0, so the whole day enters the region and the caller's own slot masks must rule
    // it out.
    for (int d = 0; d < week.passOneDays; ++d)
      for (int p = std::max<int>(week.lastTeachingPeriod[static_cast<std::size_t>(d)], 0); p < kPeriodsPerDay; ++p)
        region |= slotMask(d * kPeriodsPerDay + p);
    return region;
  }
  const PassShape& shape = passShape(pass);
  return shape.keepsLastAfternoon() ? shape.range & ~week.lastAfternoon : shape.range;
}

}  // namespace kelvora
