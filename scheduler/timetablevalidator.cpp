#include "timetablevalidator.h"

#include "naming.h"
#include "placementrules.h"
#include "schedulerinput.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kelvora {

namespace {

QString where(const SchoolModel& model, int c, int t) {
  return QStringLiteral("%1 %2：").arg(classLabel(model, c), weekSlotLongName(t));
}

void checkClass(const SchoolModel& model, const TimeLimits& limits, int c, QStringList& problems) {
  const ClassPlacementRules rules(model, c);
  const ClassWeek week = rules.currentWeek();
  std::array<int, kSubjects> count{};
  for (int t = 0; t < kWeekSlots; ++t) {
    const int s = week[static_cast<std::size_t>(t)];
    const int teacher = model.slotTeacher[t][c];
    if (rules.preset(t) >= kSubjectNA) {
      if (s != 0 || teacher != 0) problems << where(model, c, t) + QStringLiteral("不排的时段排了课");
      continue;
    }
    if (rules.preset(t) != 0 && s != rules.preset(t)) problems << where(model, c, t) + QStringLiteral("预设的课没有保留");
    if (s == 0) {
      if (teacher != 0) problems << where(model, c, t) + QStringLiteral("没有课却有任课教师");
      continue;
    }
    if (s > kScheduledSubjects) {
      problems << where(model, c, t) + QStringLiteral("科目%1不是可排的科目").arg(s);
      continue;
    }
    ++count[s];
    if (teacher != model.assignment[s][c]) problems << where(model, c, t) + QStringLiteral("任课教师与分配的不同");
    if (rules.preset(t) != 0) continue;  // the user's own placement: rules are the user's business
    if (!rules.inRegion(s, t)) problems << where(model, c, t) + QStringLiteral("不在排课规则允许的时段");
    if (limits.unavailable(teacher, t)) problems << where(model, c, t) + limits.unavailableReason(teacher, t);
  }

  std::vector<RuleViolation> violations;
  for (int s = 1; s <= kScheduledSubjects; ++s)
    if (count[s] != 0) rules.addViolations(week, s, violations);
  for (const RuleViolation& v : violations) {
    const QString head = QStringLiteral("%1 %2 %3：").arg(classLabel(model, c), subjectText(model, v.subject), weekDayLongName(v.day));
    problems << head + (v.kind == RuleViolation::HalfDay ? QStringLiteral("违反“每半日不能重复”")
                                                         : QStringLiteral("一天有 %1 节").arg(v.count));
  }

  const int curriculum = model.classInfo[c].curriculumScheme;
  for (int s = 1; s <= kScheduledSubjects; ++s) {
    const int demand = curriculum >= 0 && curriculum < kCurriculumSchemes
                           ? model.curriculumSchemes[curriculum].periods[gradeOfClass(model, c)][s]
                           : 0;
    if (count[s] != demand)
      problems << QStringLiteral("%1 %2：排了 %3 节，应排 %4 节")
                      .arg(classLabel(model, c), subjectText(model, s)).arg(count[s]).arg(demand);
  }
}

}  // namespace

QStringList timetableProblems(const SchoolModel& model) {
  QStringList problems;
  const int classCount = std::clamp(model.classCount, 0, kClassRows);
  const TimeLimits limits(model);
  for (int c = 0; c < classCount; ++c) checkClass(model, limits, c, problems);

  // No teacher in two classes at once, unless presets alone put them there.
  for (int t = 0; t < kWeekSlots; ++t) {
    std::array<int, kTeacherRecords> seen{};
    std::array<bool, kTeacherRecords> placed{};
    for (int c = 0; c < classCount; ++c) {
      const int teacher = model.slotTeacher[t][c];
      if (teacher == 0) continue;
      ++seen[teacher];
      if (model.slotPreset[t][c] == 0) placed[teacher] = true;
    }
    for (int m = 1; m < kTeacherRecords; ++m)
      if (seen[m] > 1 && placed[m])
        problems << QStringLiteral("%1：教师%2同时在 %3 个班上课").arg(weekSlotLongName(t), model.teachers[m].name).arg(seen[m]);
  }

  // No more classes of a subject at once than its venue holds, unless
  // presets alone put them there.
  for (int s = 1; s <= kScheduledSubjects; ++s) {
    const int limit = limits.venueLimit(s);
    if (limit == 0) continue;
    for (int t = 0; t < kWeekSlots; ++t) {
      int classes = 0;
      bool placed = false;
      for (int c = 0; c < classCount; ++c)
        if (model.slotSubject[t][c] == s) {
          ++classes;
          placed = placed || model.slotPreset[t][c] == 0;
        }
      if (classes > limit && placed)
        problems << QStringLiteral("%1：%2 课有 %3 个班同时上，%4").arg(weekSlotLongName(t), subjectText(model, s)).arg(classes).arg(limits.venueReason(s));
    }
  }
  return problems;
}

}  // namespace kelvora
