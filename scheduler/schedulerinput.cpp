#include "schedulerinput.h"

#include "placementrules.h"

#include <algorithm>

namespace kelvora {

namespace {

int floorDiv(int a, int b) {
  const int q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

int passOneDayCount(int lastSlotCode) {
  // x = (b - 16) / 16 rounded to nearest, halves to even, in integers.
  const int num = lastSlotCode - 16;
  int x = floorDiv(num, 16);
  const int rem = num - 16 * x;
  if (rem > 8 || (rem == 8 && (x & 1) != 0)) ++x;
  return std::min(floorDiv(x, 2) + 5, kDays);
}

int SchedulerInput::passFor(std::uint8_t rules, bool hasTeacher) {
  const auto has = [rules](int kind) { return ((rules >> kind) & 1) != 0; };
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

SchedulerInput::SchedulerInput(const SchoolModel& model) {
  classCount_ = std::clamp(model.classCount, 0, kClassRows);
  classes_.resize(static_cast<std::size_t>(classCount_));
  initialSubjects_.assign(static_cast<std::size_t>(classCount_) * kWeekSlots, 0);
  initialTeachers_.assign(static_cast<std::size_t>(classCount_) * kWeekSlots, 0);
  for (int s = 0; s < kSubjects; ++s) subjectNames_[s] = model.subjectNames[s][0];
  for (int m = 0; m < kTeacherRecords; ++m) teacherNames_[m] = model.teachers[m].name;
  const TimeLimits limits(model);
  for (int m = 1; m <= kMaxTeachers; ++m) {
    teacherUnavailable_[m] = teacherUnavailableSlots(model, m);
    if (teacherUnavailable_[m] != 0) teacherTimes_[m] = limits.teacherTimesText(m);
  }
  for (int s = 1; s <= kScheduledSubjects; ++s) {
    venueLimits_[s] = static_cast<std::uint16_t>(std::clamp(venueLimitOf(model, s), 0, kClassRows));
    hasVenueLimits_ = hasVenueLimits_ || venueLimits_[s] != 0;
    if (venueLimits_[s] != 0) venueTexts_[s] = limits.venueReason(s);
  }
  classLabels_.reserve(static_cast<std::size_t>(classCount_));
  for (int c = 0; c < classCount_; ++c) classLabels_.push_back(kelvora::classLabel(model, c));

  for (int c = 0; c < classCount_; ++c) {
    ClassData& k = classes_[static_cast<std::size_t>(c)];
    k.grade = gradeOfClass(model, c);
    k.passOneDays = passOneDayCount(model.divisionSettings[divisionOfGrade(k.grade)].lastSlot);
    const int ruleScheme = model.classInfo[c].ruleScheme;
    const int curriculum = model.classInfo[c].curriculumScheme;
    for (int s = 1; s <= kScheduledSubjects; ++s) {
      if (curriculum >= 0 && curriculum < kCurriculumSchemes)
        k.demand[s] = model.curriculumSchemes[curriculum].periods[k.grade][s];
      k.teacher[s] = model.assignment[s][c];
      if (ruleScheme >= 0 && ruleScheme < kRuleSchemes)
        for (int kind = 0; kind < kRuleKinds; ++kind)
          if (model.ruleFlags[ruleScheme][kind][s] == 1) k.rules[s] |= static_cast<std::uint8_t>(1 << kind);
    }

    for (int t = 0; t < kWeekSlots; ++t) {
      const std::uint8_t preset = model.slotPreset[t][c];
      k.presets[t] = preset;
      if (preset != kPresetNotTaught) k.teachingSlots |= slotBit(t);
      if (preset < kSubjectNA) k.usableSlots |= slotBit(t);
      if (preset >= 1 && preset <= kScheduledSubjects) {
        ++k.presetCount[preset];
        const std::size_t i = static_cast<std::size_t>(c) * kWeekSlots + static_cast<std::size_t>(t);
        initialSubjects_[i] = preset;
        initialTeachers_[i] = k.teacher[preset];
      }
    }
    for (int d = 0; d < kDays; ++d) {
      k.lastTeachingPeriod[d] = -1;
      for (int p = kPeriodsPerDay - 1; p >= 0; --p)
        if (k.presets[d * 7 + p] != kPresetNotTaught) {
          k.lastTeachingPeriod[d] = static_cast<std::int8_t>(p);
          break;
        }
      for (int p = 0; p < kPeriodsPerDay; ++p)
        if (k.presets[d * 7 + p] != kPresetNotTaught)
          k.teachingHalfDays |= static_cast<std::uint16_t>(1 << (p < 4 ? d : d + 8));
      // Periods 4 and 5 only: the passes that test it never reach period 6.
      for (int p = 4; p <= 5; ++p)
        if (k.presets[d * 7 + p + 1] == kPresetNotTaught) k.lastAfternoonSlots |= slotBit(d * 7 + p);
    }
  }

  for (int pass = 1; pass <= kPasses; ++pass)
    for (int s = 1; s <= kScheduledSubjects; ++s)
      for (int c = 0; c < classCount_; ++c) {
        const ClassData& k = classes_[static_cast<std::size_t>(c)];
        if (passFor(k.rules[s], k.teacher[s] != 0) == pass)
          passPairs_[pass - 1].push_back({static_cast<std::uint16_t>(c), static_cast<std::uint8_t>(s),
                                          static_cast<std::int16_t>(k.demand[s] - k.presetCount[s])});
      }
}

QString SchedulerInput::subjectName(int subject) const {
  return subject >= 0 && subject < kSubjects ? subjectNames_[subject] : QString();
}

QString SchedulerInput::classLabel(int classIndex) const {
  return classIndex >= 0 && classIndex < classCount_ ? classLabels_[static_cast<std::size_t>(classIndex)] : QString();
}

QString SchedulerInput::teacherName(int teacher) const {
  return teacher >= 0 && teacher < kTeacherRecords ? teacherNames_[static_cast<std::size_t>(teacher)] : QString();
}

}  // namespace kelvora
