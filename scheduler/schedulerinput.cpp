/*
 * Builds the read-only snapshot a run works from, entirely in the constructor. Teacher and venue
 * limits are copied first, then each class's demand, rules and week shape, and last the pairs are
 * sorted into passes. That order matters, because the class step reads the teachers' blocked slots
 * and the pass step reads the preset counts. The accessors below only look up the stored copies
 * and answer an index out of range with an empty string or a numbered title.
 */
#include "schedulerinput.h"

#include "schoolconstraints.h"

#include <algorithm>

namespace kelvora {

SchedulerInput::SchedulerInput(const SchoolModel& model) {
  classCount_ = std::clamp(model.classCount, 0, kClassRows);
  classes_.resize(static_cast<std::size_t>(classCount_));
  initialSubjects_.assign(static_cast<std::size_t>(classCount_) * kWeekSlots, 0);
  initialTeachers_.assign(static_cast<std::size_t>(classCount_) * kWeekSlots, 0);
  for (int s = 0; s < kSubjects; ++s) subjectNames_[s] = model.subjectNames[s][0];
  for (int m = 0; m < kTeacherRecords; ++m) teacherNames_[m] = model.teachers[m].name;
  const SchoolConstraints limits(model);
  // Starts at 1 because 0 means no teacher; entry 0 keeps its empty defaults, so a pair without a
  // teacher is never blocked.
  for (int m = 1; m <= kMaxTeachers; ++m) {
    teacherUnavailable_[m] = limits.teacherBlocks(m);
    if (teacherUnavailable_[m] != 0) teacherTimes_[m] = limits.teacherTimesText(m);
    dayLimits_[m] = limits.dayLimit(m);
    if (dayLimits_[m].any())
      for (unsigned breaches = 1; breaches < 4; ++breaches) dayTexts_[m][breaches] = limits.dayLimitText(m, breaches);
  }
  hasTeacherDayLimits_ = limits.hasDayLimits();
  for (int s = 1; s <= kScheduledSubjects; ++s) {
    // Clamped before the cast, so a negative limit becomes 0, meaning no limit, instead of
    // wrapping to a large number.
    venueLimits_[s] = static_cast<std::uint16_t>(std::clamp(limits.venueLimit(s), 0, kClassRows));
    hasVenueLimits_ = hasVenueLimits_ || venueLimits_[s] != 0;
    if (venueLimits_[s] != 0) venueTexts_[s] = limits.venueReason(s);
  }
  classLabels_.reserve(static_cast<std::size_t>(classCount_));
  for (int c = 0; c < classCount_; ++c) classLabels_.push_back(kelvora::classLabel(model, c));

  for (int c = 0; c < classCount_; ++c) {
    ClassData& k = classes_[static_cast<std::size_t>(c)];
    k.grade = gradeOfClass(model, c);
    const int curriculum = model.classInfo[c].curriculumScheme;
    const SubjectRules rules = classRuleBits(model, c);
    for (int s = 1; s <= kScheduledSubjects; ++s) {
      // A class without a valid curriculum keeps a demand of 0 for every subject.
      if (curriculum >= 0 && curriculum < kCurriculumSchemes)
        k.demand[s] = model.curriculumSchemes[curriculum].periods[k.grade][s];
      k.teacher[s] = model.assignment[s][c];
      k.rules[s] = rules[static_cast<std::size_t>(s)];
    }

    k.presets = classPresets(model, c);
    const ClassWeekShape week = classWeekShape(k.presets, model.divisionSettings[divisionOfGrade(k.grade)].lastSlot);
    k.teachingSlots = week.teaching;
    k.usableSlots = week.usable;
    k.lastAfternoonSlots = week.lastAfternoon;
    k.teachingHalfDays = week.teachingHalfDays;
    k.lastTeachingPeriod = week.lastTeachingPeriod;
    k.passOneDays = week.passOneDays;
    k.week = week;
    for (int s = 1; s <= kScheduledSubjects; ++s)
      k.ruleFourHalfDays[s] = week.availableHalfDays(teacherUnavailable(k.teacher[s]));
    for (int t = 0; t < kWeekSlots; ++t) {
      const std::uint8_t preset = k.presets[t];
      if (preset >= 1 && preset <= kScheduledSubjects) {
        ++k.presetCount[preset];
        // One row of week slots per class: class 2, slot 10 is entry 2 * 49 + 10 = 108 in both
        // arrays.
        const std::size_t i = static_cast<std::size_t>(c) * kWeekSlots + static_cast<std::size_t>(t);
        initialSubjects_[i] = preset;
        // Stays 0 when the preset's subject has no teacher, the same value as an empty slot, so
        // the subject array tells the two apart.
        initialTeachers_[i] = k.teacher[preset];
      }
    }
  }

  // The nesting fixes the visiting order inside a pass: by subject, then by class. passFor names
  // one pass for a pair, so each pair is listed exactly once.
  for (int pass = 1; pass <= kPasses; ++pass)
    for (int s = 1; s <= kScheduledSubjects; ++s)
      for (int c = 0; c < classCount_; ++c) {
        const ClassData& k = classes_[static_cast<std::size_t>(c)];
        // Pairs needing nothing more are listed as well: demand 3 with 3 presets gives 0, and with
        // 4 presets gives -1, which is why the count is signed.
        if (passFor(k.rules[s], k.teacher[s] != 0) == pass)
          passPairs_[pass - 1].push_back({static_cast<std::uint16_t>(c), static_cast<std::uint8_t>(s),
                                          static_cast<std::int16_t>(k.demand[s] - k.presetCount[s])});
      }
}

QString SchedulerInput::teacherDayText(int teacher, unsigned breaches) const {
  if (teacher <= 0 || teacher >= kTeacherRecords || breaches >= 4) return {};
  return dayTexts_[static_cast<std::size_t>(teacher)][breaches];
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

QString SchedulerInput::teacherTitle(int teacher) const {
  const QString name = teacherName(teacher).trimmed();
  // A number out of range also arrives here with an empty name, and so still gets a title.
  if (name.isEmpty()) return QStringLiteral("教师%1号").arg(teacher);
  return name.startsWith(QStringLiteral("教师")) ? name : QStringLiteral("教师") + name;
}

}  // namespace kelvora
