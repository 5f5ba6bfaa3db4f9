/*
 * Answers where a class's lessons may go and which rules a proposed week breaks, and puts teacher
 * and venue limits into words. ClassPlacementRules packs the class's rule flags into bits once;
 * passOf turns these into a scheduler pass, and that pass decides both the region and the checks
 * in addViolations. currentWeek gives a copy of the model's week that can be changed and then
 * handed to addViolations. TimeLimits works out unavailable slots and venue limits when built,
 * while its texts also read the model.
 */
#include "placementrules.h"

#include "naming.h"
#include "scheduler.h"
#include "schedulerinput.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace kelvora {

ClassPlacementRules::ClassPlacementRules(const SchoolModel& model, int classIndex)
    : model_(model), c_(classIndex) {
  // Only a flag equal to 1 sets a bit, at the position of its kind. A scheme outside the range
  // sets none.
  const int scheme = model.classInfo[classIndex].ruleScheme;
  if (scheme >= 0 && scheme < kRuleSchemes)
    for (int s = 0; s < kSubjects; ++s)
      for (int kind = 0; kind < kRuleKinds; ++kind)
        if (model.ruleFlags[scheme][kind][s] == 1) rules_[s] |= static_cast<std::uint8_t>(1 << kind);
  passOneDays_ = passOneDayCount(model.divisionSettings[divisionOfClass(model, classIndex)].lastSlot);
}

int ClassPlacementRules::passOf(int subject) const {
  // A subject outside the table counts as having no teacher, which keeps the assignment lookup in
  // bounds.
  const bool hasTeacher = subject >= 0 && subject < kSubjects && model_.assignment[subject][c_] != 0;
  return SchedulerInput::passFor(rules(subject), hasTeacher);
}

// Where the pass that takes a pair may put its lessons: the stepping range,
// less the last afternoon period in passes 3, 6 and 7, and in pass 1 the last
// teaching slot of a day with afternoon lessons.
bool ClassPlacementRules::inRegion(int subject, int slot) const {
  const int pass = passOf(subject);
  const int d = slot / 7, p = slot % 7;
  if (pass == 1) {
    if (d >= passOneDays_) return false;
    // Any later teaching period that day rules the slot out: with teaching up to p = 5, p = 4
    // fails because q = 5 is taught, and p = 5 passes.
    for (int q = p + 1; q < kPeriodsPerDay; ++q)
      if (teaching(d * 7 + q)) return false;
    return true;
  }
  const Scheduler::PassShape& shape = Scheduler::passShape(pass);
  if (p < shape.low || p > shape.high) return false;
  // p == 6 must be tested first, since slot + 1 would then be the next day's first period.
  const bool lastAfternoon = p >= 4 && (p == 6 || !teaching(slot + 1));
  return !((shape.lastPeriodBeforeOccupied || shape.lastPeriodAfterOccupied) && lastAfternoon);
}

// Names the rule to blame for a slot already known to be outside the region. It does not call
// inRegion, so in pass 1 it answers the same for every slot. The first match wins, and -1 means
// none of these rules explains it.
int ClassPlacementRules::regionRuleKind(int subject, int slot) const {
  const int p = slot % 7;
  if (passOf(subject) == 1) return RuleOnlyLastAfternoon;
  if (rule(RuleMorningOnly, subject) && p >= 4) return RuleMorningOnly;
  if (rule(RuleAfternoonOnly, subject) && p < 4) return RuleAfternoonOnly;
  if (rule(RuleNotFirstMorning, subject) && p == 0) return RuleNotFirstMorning;
  if (rule(RuleNotLastAfternoon, subject) && p >= 4 && (p == 6 || !teaching(slot + 1))) return RuleNotLastAfternoon;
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
  // Only a lesson that is not a preset makes a half-day or day reportable, although count includes
  // presets. An excess made up of presets alone is passed over.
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
        const int low = half == 0 ? 0 : 4, high = half == 0 ? 3 : 6;
        const int n = count(d, low, high);
        if (n < 2 || !placedIn(d, low, high)) continue;
        bool side = false;
        // Stopping before high keeps the pair within one half-day, so periods 3 and 4 are never
        // side by side.
        for (int p = low; p < high; ++p)
          side = side || (week[static_cast<std::size_t>(d * 7 + p)] == s && week[static_cast<std::size_t>(d * 7 + p + 1)] == s);
        // The increment comes last, so only a pair meeting all other conditions uses up the week's
        // one double. A second such pair is reported, as are three lessons or two lessons apart.
        const bool allowed = rule(RuleOncePerDay, s) && rule(RuleDoublePeriod, s) && side && n == 2 && ++doubles == 1;
        if (!allowed) out.push_back({RuleViolation::HalfDay, s, d, half, n});
      }
  }

  // Never three a day, and two only once every teaching day of the pass's
  // half holds one (rule 4) or where rule 4 does not apply.
  const DayHalf half = Scheduler::passShape(pass).half;
  const int low = half == DayHalf::Afternoon ? 4 : 0, high = half == DayHalf::Morning ? 3 : 6;
  // Days without teaching in the pass's half are skipped. With five teaching days holding 2, 1, 1,
  // 1, 0 lessons, this turns false and rule 4 reports the first day; a lesson on the fifth day
  // clears it.
  bool everyDay = true;
  for (int d = 0; d < kDays && everyDay; ++d) {
    bool teachingDay = false;
    for (int p = low; p <= high; ++p) teachingDay = teachingDay || teaching(d * 7 + p);
    if (teachingDay && count(d, low, high) == 0) everyDay = false;
  }
  for (int d = 0; d < kDays; ++d) {
    if (!placedIn(d, 0, 6)) continue;
    // Counts the whole day, whatever half the pass uses, so three lessons in one morning can give
    // both a HalfDay and a DayCount entry.
    const int n = count(d, 0, 6);
    if (n >= 3 || (n == 2 && rule(RuleOncePerDay, s) && !everyDay)) out.push_back({RuleViolation::DayCount, s, d, 0, n});
  }
}

ClassWeek ClassPlacementRules::currentWeek() const {
  ClassWeek week{};
  for (int t = 0; t < kWeekSlots; ++t) week[static_cast<std::size_t>(t)] = model_.slotSubject[t][c_];
  return week;
}

TimeLimits::TimeLimits(const SchoolModel& model) : model_(model) {
  for (int m = 1; m <= kMaxTeachers; ++m) unavailable_[static_cast<std::size_t>(m)] = teacherUnavailableSlots(model, m);
  for (int s = 1; s <= kScheduledSubjects; ++s) venueLimits_[static_cast<std::size_t>(s)] = venueLimitOf(model, s);
}

int TimeLimits::classesAt(int subject, int slot) const {
  int n = 0;
  const int classes = std::clamp(model_.classCount, 0, kClassRows);
  for (int c = 0; c < classes; ++c) n += model_.slotSubject[slot][c] == subject ? 1 : 0;
  return n;
}

QString TimeLimits::teacherName(int teacher) const { return teacherDisplayName(model_, teacher); }

QString TimeLimits::teacherTimesText(int teacher) const {
  if (teacher <= 0 || teacher >= kTeacherRecords || unavailable_[static_cast<std::size_t>(teacher)] == 0) return {};
  const Teacher& t = model_.teachers[static_cast<std::size_t>(teacher)];
  const SlotSet week = teacherWeekSlots(model_, teacher);
  QStringList parts;
  if (const QString own = weekSlotsText(t.unavailable, week); !own.isEmpty()) parts << own + QStringLiteral("不排课");
  // The teacher's own unavailable slots are taken out of each activity so that no slot is listed
  // twice: own slots 0 to 3 and an activity at 3 and 4 leave only 4.
  for (const Activity& a : model_.activities)
    if (t.subject != 0 && a.subject == t.subject && (a.weekSlots & ~t.unavailable & week) != 0)
      parts << weekSlotsText(a.weekSlots & ~t.unavailable, week) + QStringLiteral("有") + a.name;
  if (parts.isEmpty()) return {};
  return teacherName(teacher) + u' ' + parts.join(u'、');
}

QString TimeLimits::unavailableReason(int teacher, int slot) const {
  if (!unavailable(teacher, slot)) return {};
  const Teacher& t = model_.teachers[static_cast<std::size_t>(teacher)];
  const QString name = teacherName(teacher);
  // The teacher's own setting takes precedence; an activity is named only when that setting leaves
  // the slot open.
  if (!hasSlot(t.unavailable, slot))
    for (const Activity& a : model_.activities)
      if (a.subject == t.subject && hasSlot(a.weekSlots, slot))
        return QStringLiteral("%1 %2有%3").arg(name, weekSlotName(slot), a.name);
  // The whole day, or the half-day, when the teacher keeps all of it free.
  const SlotSet week = teacherWeekSlots(model_, teacher);
  // For slot 9, first is 7, day covers 7 to 13 and half covers 7 to 10. The wider wording needs at
  // least one teaching slot there, or an empty day would pass as wholly kept free.
  const int first = slot / kPeriodsPerDay * kPeriodsPerDay;
  const SlotSet day = SlotSet{0x7F} << first, morning = SlotSet{0x0F} << first;
  const SlotSet half = slot % kPeriodsPerDay < 4 ? morning : day & ~morning;
  QString when = weekSlotName(slot);
  if ((week & day) != 0 && (week & day & ~t.unavailable) == 0) when = weekDayName(slot / kPeriodsPerDay) + QStringLiteral("全天");
  else if ((week & half) != 0 && (week & half & ~t.unavailable) == 0)
    when = weekDayName(slot / kPeriodsPerDay) + (slot % kPeriodsPerDay < 4 ? QStringLiteral("上午") : QStringLiteral("下午"));
  return QStringLiteral("%1 %2不排课").arg(name, when);
}

QString TimeLimits::venueReason(int subject) const {
  const QString name = subjectDisplayName(model_, subject);
  return QStringLiteral("%1 场地每节最多 %2 个班")
      .arg(name.isEmpty() ? QStringLiteral("科目%1").arg(subject) : name)
      .arg(venueLimit(subject));
}

}  // namespace kelvora
