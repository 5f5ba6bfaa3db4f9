/*
 * Turns the timetable grids of a SchoolModel into a WeekView for one class or one teacher, with a
 * cell for every slot of the week. Both builders collect the taught slots in a bit set, and
 * WeekLayout::of reads such a set to pick the days and periods worth showing. WeekCell joins the
 * texts of its lessons, so a finished view can be displayed without the model. The period time
 * functions stand apart and read the model directly.
 */
#include "weekview.h"

#include "naming.h"

#include <QStringList>

#include <algorithm>

namespace kelvora {

namespace {

int classCount(const SchoolModel& model) { return std::clamp(model.classCount, 0, kClassRows); }

// A day's slots are seven neighbouring bits, so for day 1 the shift brings slots 7 to 13 down to
// bits 0 to 6 and the mask drops the later days.
bool dayHolds(SlotSet set, int day) { return (set >> (day * kPeriodsPerDay) & 0x7f) != 0; }

}  // namespace

WeekLayout WeekLayout::of(SlotSet shown) {
  WeekLayout layout;
  for (int d = 0; d < kDays; ++d)
    if (dayHolds(shown, d)) layout.days.push_back(d);
  // Slots 0 and 11 are day 0 period 0 and day 1 period 4: they give days 0 and 1, morning 0,
  // afternoon 4 and rows 0, -1, 4.
  for (int p = 0; p < kPeriodsPerDay; ++p)
    for (const int d : layout.days)
      if (hasSlot(shown, WeekSlot{d, p}.slot())) {
        (p < 4 ? layout.morning : layout.afternoon).push_back(p);
        break;
      }
  return layout;
}

std::vector<int> WeekLayout::rows() const {
  std::vector<int> rows = morning;
  if (!morning.empty() && !afternoon.empty()) rows.push_back(-1);
  rows.insert(rows.end(), afternoon.begin(), afternoon.end());
  return rows;
}

bool WeekCell::fixed() const {
  return std::any_of(lessons.begin(), lessons.end(), [](const WeekLesson& lesson) { return lesson.fixed; });
}

QString WeekCell::upper() const {
  QStringList parts;
  for (const WeekLesson& lesson : lessons) parts << lesson.upper;
  return keptFree ? QStringLiteral("不排") : parts.join(u'、');
}

QString WeekCell::lower() const {
  QStringList parts;
  for (const WeekLesson& lesson : lessons) parts << lesson.lower;
  return parts.join(u'、');
}

QString WeekCell::text() const {
  if (keptFree) return QStringLiteral("不排");
  if (lessons.size() == 1) return lessons.front().upper + u'\n' + lessons.front().lower;
  QStringList lines;
  for (const WeekLesson& lesson : lessons) lines << lesson.upper + u' ' + lesson.lower;
  return lines.join(u'\n');
}

WeekView WeekView::ofClass(const SchoolModel& model, int c) {
  WeekView view;
  view.owner = c;
  view.name = classLabel(model, c);
  // An index outside the grids still gets its owner and name, with the cells and slot sets left
  // empty.
  if (c < 0 || c >= kClassRows) return view;
  for (int t = 0; t < kWeekSlots; ++t) {
    if (isTeachingSlot(model, c, t)) view.week |= slotBit(t);
    const int preset = model.slotPreset[t][c];
    // Skipped before the cell is touched, so taught stays false; a taught slot without a lesson
    // has taught set and an empty list instead.
    if (preset == kPresetNotTaught) continue;
    WeekCell& cell = view.cells[static_cast<std::size_t>(t)];
    cell.taught = true;
    view.taught |= slotBit(t);
    const int s = model.slotSubject[t][c];
    if (preset >= kSubjectNA) {
      cell.keptFree = true;
    } else if (s != 0) {
      const int m = model.slotTeacher[t][c];
      cell.lessons.push_back({c, subjectDisplayName(model, s), m != 0 ? teacherDisplayName(model, m) : QString(),
                              preset != 0});
    }
  }
  return view;
}

WeekView WeekView::ofTeacher(const SchoolModel& model, int teacher) {
  WeekView view;
  view.teacher = true;
  view.owner = teacher;
  view.name = teacherDisplayName(model, teacher);
  if (teacher <= 0 || teacher >= kTeacherRecords) return view;
  view.week = teacherWeekSlots(model, teacher);
  // The classes the teacher has a lesson in: their teaching slots make the
  // teacher's taught slots.
  for (int c = 0; c < classCount(model); ++c) {
    // The class's whole week has to be searched first: its taught slots count for the teacher only
    // if at least one of its lessons is theirs.
    bool teaches = false;
    for (int t = 0; t < kWeekSlots; ++t)
      if (model.slotTeacher[t][c] == teacher) {
        view.week |= slotBit(t);
        teaches = true;
      }
    if (!teaches) continue;
    for (int t = 0; t < kWeekSlots; ++t) {
      const int preset = model.slotPreset[t][c];
      if (preset == kPresetNotTaught) continue;
      WeekCell& cell = view.cells[static_cast<std::size_t>(t)];
      cell.taught = true;
      view.taught |= slotBit(t);
      if (model.slotTeacher[t][c] == teacher)
        cell.lessons.push_back({c, classLabel(model, c), subjectDisplayName(model, model.slotSubject[t][c]), preset != 0});
    }
  }
  return view;
}

PeriodTimes periodTimes(const SchoolModel& model, int term, int period) {
  if (term < 0 || term > 1 || period < 0 || period >= kPeriodsPerDay) return {};
  // The grid keeps starts in rows 0 and 1 and ends in rows 2 and 3, so autumn, term 1, reads rows
  // 1 and 3.
  return {model.periodTimes[static_cast<std::size_t>(term)][static_cast<std::size_t>(period)],
          model.periodTimes[static_cast<std::size_t>(term + 2)][static_cast<std::size_t>(period)]};
}

QString periodTimeText(const SchoolModel& model, int term, int period) {
  const PeriodTimes times = periodTimes(model, term, period);
  const QString start = times.start.trimmed(), end = times.end.trimmed();
  if (start.isEmpty()) return {};
  return end.isEmpty() ? start : start + u'-' + end;
}

QString withPeriodTime(const QString& label, const SchoolModel& model, int term, int period) {
  const QString time = periodTimeText(model, term, period);
  return time.isEmpty() ? label : label + u'\n' + time;
}

}  // namespace kelvora
