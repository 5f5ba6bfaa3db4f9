/*
 * Judges where a class's lessons stand by combining the rule bits of its scheme, the shape of its
 * week and the half-days each subject's teacher can teach in, all worked out once in the
 * constructor. Region questions go through the subject's pass, so they follow the same table as
 * the scheduling passes. Counting questions take the week as an argument, while the presets are
 * still read from the model, which must therefore outlive the object.
 */
#include "placementrules.h"

#include "naming.h"
#include "ruletable.h"
#include "schoolconstraints.h"

#include <algorithm>
#include <utility>

namespace kelvora {

ClassPlacementRules::ClassPlacementRules(const SchoolModel& model, int classIndex, const SchoolConstraints& limits)
    : model_(model),
      c_(classIndex),
      rules_(classRuleBits(model, classIndex)),
      week_(classWeekShape(classPresets(model, classIndex), model.divisionSettings[divisionOfClass(model, classIndex)].lastSlot)) {
  // Rule 4 waits only for half-days the subject's teacher can reach; a class index outside the
  // assignment table blocks nothing, which leaves every teaching half-day.
  for (int s = 0; s < kSubjects; ++s)
    ruleFourHalfDays_[static_cast<std::size_t>(s)] =
        week_.availableHalfDays(classIndex >= 0 && classIndex < kClassRows ? limits.teacherBlocks(model.assignment[s][classIndex]) : 0);
}

int ClassPlacementRules::passOf(int subject) const {
  const bool hasTeacher = subject >= 0 && subject < kSubjects && model_.assignment[subject][c_] != 0;
  return passFor(rules(subject), hasTeacher);
}

bool ClassPlacementRules::inRegion(int subject, int slot) const {
  return slot >= 0 && slot < kWeekSlots && ((passRegion(passOf(subject), week_) >> slot) & 1) != 0;
}

int ClassPlacementRules::regionRuleKind(int subject, int slot) const {
  const int p = slot % kPeriodsPerDay;
  // The answer means something only after inRegion has said no: for pass 1 this returns without
  // looking at the slot.
  if (passOf(subject) == 1) return RuleOnlyLastAfternoon;
  if (rule(RuleMorningOnly, subject) && !isMorningPeriod(p)) return RuleMorningOnly;
  if (rule(RuleAfternoonOnly, subject) && isMorningPeriod(p)) return RuleAfternoonOnly;
  if (rule(RuleNotFirstMorning, subject) && p == 0) return RuleNotFirstMorning;
  // Period 6 is tested by number because slot + 1 would already be the next day's first period:
  // slot 6 of day 0 is followed by slot 7, which is day 1.
  if (rule(RuleNotLastAfternoon, subject) && !isMorningPeriod(p) && (p == kPeriodsPerDay - 1 || !teaching(slot + 1)))
    return RuleNotLastAfternoon;
  return -1;
}

void ClassPlacementRules::addViolations(const ClassWeek& week, int s, std::vector<RuleViolation>& out) const {
  if (s < 1 || s > kScheduledSubjects) return;
  const int pass = passOf(s);
  if (pass == 1) return;  // pass 1 tests neither rule 4 nor 5 nor the day

  const auto count = [&](int d, int low, int high) {
    int n = 0;
    for (int p = low; p <= high; ++p) n += week[static_cast<std::size_t>(d * 7 + p)] == s ? 1 : 0;
    return n;
  };
  const auto placedIn = [&](int d, int low, int high) {
    for (int p = low; p <= high; ++p)
      if (week[static_cast<std::size_t>(d * 7 + p)] == s && preset(d * 7 + p) == 0) return true;
    return false;
  };

  // Rule 5: one lesson a half-day; rules 4 and 7 add one double period, two
  // lessons side by side.
  if (rule(RuleOncePerHalfDay, s)) {
    int doubles = 0;
    for (int d = 0; d < kDays; ++d)
      for (int half = 0; half < 2; ++half) {
        const int low = firstPeriodOf(half), high = lastPeriodOf(half);
        const int n = count(d, low, high);
        // A half-day holding only presets is skipped, but one placed lesson beside a preset makes
        // the pair count as 2 and be judged.
        if (n < 2 || !placedIn(d, low, high)) continue;
        bool side = false;
        for (int p = low; p < high; ++p)
          side = side || (week[static_cast<std::size_t>(d * 7 + p)] == s && week[static_cast<std::size_t>(d * 7 + p + 1)] == s);
        // The increment comes last so that only a pair passing all the other tests uses up the
        // week's one double: a first on day 0 is allowed, a second on day 2 is reported.
        const bool allowed = rule(RuleOncePerDay, s) && rule(RuleDoublePeriod, s) && side && n == 2 && ++doubles == 1;
        if (!allowed) out.push_back({RuleViolation::HalfDay, s, d, half, n});
      }
  }

  // Never three a day, and two only once every teaching day of the pass's
  // half holds one (rule 4) or where rule 4 does not apply.
  const DayHalf half = passShape(pass).half;
  const int low = firstPeriodOf(half), high = lastPeriodOf(half);
  const std::uint8_t cover = ClassWeekShape::coverDaysOf(ruleFourHalfDays_[static_cast<std::size_t>(s)], half);
  bool everyDay = true;
  for (int d = 0; d < kDays && everyDay; ++d)
    if (((cover >> d) & 1) != 0 && count(d, low, high) == 0) everyDay = false;
  for (int d = 0; d < kDays; ++d) {
    if (!placedIn(d, 0, 6)) continue;
    const int n = count(d, 0, 6);
    // With five days to cover, two lessons on day 0 and none on day 4 are reported; once day 4 has
    // one too, the pair on day 0 passes.
    if (n >= 3 || (n == 2 && rule(RuleOncePerDay, s) && !everyDay)) out.push_back({RuleViolation::DayCount, s, d, 0, n});
  }
}

// Returns a copy, so a caller can try a move in it and hand it to addViolations without touching
// the model.
ClassWeek ClassPlacementRules::currentWeek() const {
  ClassWeek week{};
  for (int t = 0; t < kWeekSlots; ++t) week[static_cast<std::size_t>(t)] = model_.slotSubject[t][c_];
  return week;
}

}  // namespace kelvora
