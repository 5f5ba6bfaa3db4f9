/*
 * Builds the class list from the class counts of each grade and keeps the arrays indexed by class
 * in step with it. A class's index is its place in the list, so new counts can move classes:
 * commitClassCounts rebuilds the list, resets the timetable, then copies the data of each
 * surviving class to its new index. The list must be filled before resetMaster, which reads it to
 * mark untaught slots.
 */
#include "classlist.h"

#include "naming.h"

#include <algorithm>

namespace kelvora {

void fillClassList(SchoolModel& model) {
  model.classCount = 0;
  for (int g = 0; g < kGrades; ++g) {
    const int count = std::clamp(model.classCounts[g], 0, kMaxClassesPerGrade);
    for (int n = 1; n <= count; ++n) {
      const int c = model.classCount++;
      model.classInfo[c] = ClassRecord{ClassCode{g, n}.code(), 0, 0, 0};
    }
  }
}

void resetMaster(SchoolModel& model) {
  for (int t = 0; t < kWeekSlots; ++t)
    for (int c = 0; c < kClassRows; ++c) {
      // Rows past the list count as taught, so they get 0 and isTeachingSlot is not asked about
      // them.
      const bool taught = c >= model.classCount || isTeachingSlot(model, c, t);
      model.slotSubject[t][c] = 0;
      model.slotTeacher[t][c] = 0;
      model.slotPreset[t][c] = taught ? 0 : kPresetNotTaught;
    }
}

std::array<int, kGrades> defaultClassCounts(const SchoolModel& model) {
  std::array<int, kGrades> counts{};
  for (int g = 0; g < kGrades; ++g) counts[g] = model.divisionSettings[divisionOfGrade(g)].takesPart == 1 ? 2 : 0;
  return counts;
}

namespace {

// What a class holds that a user set: teachers, presets, a head teacher.
QString classContents(const SchoolModel& model, int c) {
  int units = 0;
  for (int s = 1; s < kSubjects; ++s) units += model.assignment[s][c] != 0;
  int presets = 0;
  for (int t = 0; t < kWeekSlots; ++t) {
    const int p = model.slotPreset[t][c];
    // Not-taught marks are set by resetMaster rather than a user, so they are no loss.
    presets += p != 0 && p != kPresetNotTaught;
  }
  QStringList parts;
  if (units > 0) parts << QStringLiteral("任课 %1 项").arg(units);
  if (presets > 0) parts << QStringLiteral("预设 %1 节").arg(presets);
  if (model.classInfo[c].headTeacher != 0) parts << QStringLiteral("班主任");
  return parts.join(QStringLiteral("、"));
}

}  // namespace

QStringList commitClassCounts(SchoolModel& model, const std::array<int, kGrades>& counts) {
  // Copied first, because the calls below overwrite the list and slots that the old classes are
  // read from.
  const SchoolModel old = model;
  std::copy(counts.begin(), counts.end(), model.classCounts.begin());
  fillClassList(model);
  resetMaster(model);
  for (auto& row : model.assignment) row.fill(0);
  std::vector<bool> kept(std::size_t(std::max(old.classCount, 0)), false);
  for (int c = 0; c < model.classCount; ++c) {
    const int code = model.classInfo[c].code;
    int from = -1;
    // Matched by code, not index: when the first grade goes from 2 classes to 3, class 1 of a
    // following grade moves from index 2 to 3.
    for (int o = 0; o < old.classCount && from < 0; ++o)
      if (old.classInfo[o].code == code) from = o;
    if (from < 0) continue;
    kept[std::size_t(from)] = true;
    model.classInfo[c] = old.classInfo[from];
    for (int s = 0; s < kSubjects; ++s) model.assignment[s][c] = old.assignment[s][from];
    for (int t = 0; t < kWeekSlots; ++t) {
      model.slotSubject[t][c] = old.slotSubject[t][from];
      model.slotTeacher[t][c] = old.slotTeacher[t][from];
      model.slotPreset[t][c] = old.slotPreset[t][from];
    }
  }
  QStringList lost;
  for (int o = 0; o < old.classCount; ++o) {
    if (kept[std::size_t(o)]) continue;
    // Contents and label come from the old model; in the new one index o may be another class.
    const QString contents = classContents(old, o);
    if (!contents.isEmpty()) lost << classLabel(old, o) + QStringLiteral("：") + contents;
  }
  return lost;
}

QStringList dropUntaughtAssignments(SchoolModel& model) {
  QStringList dropped;
  const int classes = std::clamp(model.classCount, 0, kMaxClasses);
  for (int c = 0; c < classes; ++c)
    for (int s = 1; s < kSubjects; ++s) {
      // A reference, so the 0 below reaches the model. The message needs the number and is built
      // before that.
      auto& teacher = model.assignment[s][c];
      if (teacher == 0 || unitPeriods(model, c, s) > 0) continue;
      dropped << QStringLiteral("%1 %2（%3）")
                     .arg(classLabel(model, c), subjectText(model, s), teacherDisplayName(model, teacher));
      teacher = 0;
    }
  return dropped;
}

void fixAllLessons(SchoolModel& model) {
  const int classes = std::clamp(model.classCount, 0, kMaxClasses);
  for (int t = 0; t < kWeekSlots; ++t)
    for (int c = 0; c < classes; ++c) {
      const std::uint8_t subject = model.slotSubject[t][c];
      // Slots without a lesson keep the preset they have, and a not-taught mark is left in place.
      if (subject != 0 && model.slotPreset[t][c] != kPresetNotTaught) model.slotPreset[t][c] = subject;
    }
}

}  // namespace kelvora
