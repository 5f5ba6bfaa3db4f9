#include "timetablevalidator.h"

#include <algorithm>
#include <array>

namespace kelvora {

namespace {

QString where(const SchoolModel& model, int c, int t) {
  return QStringLiteral("class %1 slot %2: ").arg(classLabel(model, c)).arg(t);
}

}  // namespace

QStringList timetableProblems(const SchoolModel& model) {
  QStringList problems;
  const int classCount = std::clamp(model.classCount, 0, kClassRows);
  for (int c = 0; c < classCount; ++c) {
    const int scheme = model.classInfo[1][c];
    const auto rule = [&](int kind, int s) {
      return scheme >= 0 && scheme < kRuleSchemes && model.ruleFlags[scheme][kind][s] == 1;
    };
    const auto preset = [&](int t) { return model.slotPreset[t][c]; };
    std::array<int, kSubjects> count{};
    for (int t = 0; t < kWeekSlots; ++t) {
      const int s = model.slotSubject[t][c];
      const int teacher = model.slotTeacher[t][c];
      const int p = t % 7;
      if (preset(t) >= kSubjectNA) {
        if (s != 0 || teacher != 0) problems << where(model, c, t) + QStringLiteral("kept-free slot holds a lesson");
        continue;
      }
      if (preset(t) != 0 && s != preset(t)) problems << where(model, c, t) + QStringLiteral("preset lost");
      if (s == 0) {
        if (teacher != 0) problems << where(model, c, t) + QStringLiteral("teacher without a lesson");
        continue;
      }
      if (s > 26) {
        problems << where(model, c, t) + QStringLiteral("subject %1 is not taught").arg(s);
        continue;
      }
      ++count[s];
      if (teacher != model.assignment[s][c]) problems << where(model, c, t) + QStringLiteral("wrong teacher");
      if (preset(t) != 0) continue;  // the user's own placement: rules are the user's business

      // Region rules of the lessons the scheduler placed.
      if (rule(RuleOnlyLastAfternoon, s)) {
        int last = 6;
        while (last >= 0 && preset(t - p + last) == kPresetNotTaught) --last;
        if (p != last || p < 4) problems << where(model, c, t) + QStringLiteral("rule 3 broken");
        continue;  // rule 3 overrides the other region rules
      }
      const bool morning = rule(RuleMorningOnly, s), afternoon = rule(RuleAfternoonOnly, s);
      if (morning && !afternoon && p > 3) problems << where(model, c, t) + QStringLiteral("rule 0 broken");
      if (afternoon && !morning && p < 4) problems << where(model, c, t) + QStringLiteral("rule 1 broken");
      if (rule(RuleNotFirstMorning, s) && p == 0) problems << where(model, c, t) + QStringLiteral("rule 6 broken");
      const bool lastAfternoon = p == 6 || (p >= 4 && preset(t + 1) == kPresetNotTaught);
      if (rule(RuleNotLastAfternoon, s) && lastAfternoon)
        problems << where(model, c, t) + QStringLiteral("rule 2 broken");
      // Rule 5. A double period (rules 4 and 7) puts two lessons side by side
      // by design, so those pairs are exempt.
      if (rule(RuleOncePerHalfDay, s) && !(rule(RuleOncePerDay, s) && rule(RuleDoublePeriod, s))) {
        const int first = t - p + (p < 4 ? 0 : 4), last = t - p + (p < 4 ? 3 : 6);
        for (int u = first; u <= last; ++u)
          if (u != t && model.slotSubject[u][c] == s) {
            problems << where(model, c, t) + QStringLiteral("rule 5 broken");
            break;
          }
      }
    }
    const int curriculum = model.classInfo[2][c];
    for (int s = 1; s <= 26; ++s) {
      const int demand = curriculum >= 0 && curriculum < kCurriculumSchemes
                             ? model.curriculumSchemes[curriculum].periods[gradeOfClass(model, c)][s]
                             : 0;
      if (count[s] != demand)
        problems << QStringLiteral("class %1 subject %2: %3 lessons for a demand of %4")
                        .arg(classLabel(model, c)).arg(s).arg(count[s]).arg(demand);
    }
  }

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
        problems << QStringLiteral("slot %1: teacher %2 in %3 classes").arg(t).arg(m).arg(seen[m]);
  }
  return problems;
}

}  // namespace kelvora
