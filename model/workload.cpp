/*
 * Adds up what each teacher teaches and presents it as a table. computeWorkload makes one pass
 * over the assignments for periods and subjects, another over the classes for labels and head
 * teachers, and with a timetable derives daily counts from a set of slots per teacher. The methods
 * of Workload then read the finished rows by column number. They depend on withTimetable, which
 * decides whether the extra measures start at column 7 or 11, so it must not change while column
 * numbers are in use.
 */
#include "workload.h"

#include "assignmenttable.h"
#include "naming.h"
#include "schooldocument.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvora {

namespace {

// The order is that of headings(). PerDay to Idle need a timetable; Fixed marks their end and so
// equals the number of fixed columns, 11, while without a timetable that number is PerDay, 7.
enum Column { Name, Specialty, Subjects, Classes, Periods, Capacity, HeadOf, PerDay, Morning, Afternoon, Idle, Fixed };
constexpr int kWithoutTimetable = PerDay;

QString join(const QStringList& items) { return items.join(QStringLiteral("、")); }

}  // namespace

QStringList Workload::headings() const {
  QStringList h{QStringLiteral("教师"),     QStringLiteral("专业"),   QStringLiteral("任教学科"),
                QStringLiteral("任教班级"), QStringLiteral("周课时"), QStringLiteral("可排课时"),
                QStringLiteral("班主任")};
  if (withTimetable)
    h << QStringLiteral("每天节数") << QStringLiteral("上午节数") << QStringLiteral("下午节数")
      << QStringLiteral("空堂");
  if (!rows.empty())
    for (const WorkloadMeasure& m : rows.front().extra) h << m.heading;
  return h;
}

QString Workload::text(int row, int column) const {
  const WorkloadRow& r = rows[std::size_t(row)];
  const int fixed = withTimetable ? Fixed : kWithoutTimetable;
  // Without a timetable column 8 is extra measure 1, not Morning, so this test has to come before
  // the switch. A row with fewer measures gives an empty text.
  if (column >= fixed) {
    const std::size_t k = std::size_t(column - fixed);
    return k < r.extra.size() ? r.extra[k].text : QString();
  }
  switch (column) {
    case Name: return r.name;
    case Specialty: return r.specialty;
    case Subjects: return r.subjects;
    case Classes: return r.classes;
    case Periods: return QString::number(r.periods);
    case Capacity: return QString::number(r.capacity);
    case HeadOf: return r.headOf;
    case PerDay: return r.minPerDay == r.maxPerDay ? QString::number(r.minPerDay)
                                                    : QStringLiteral("%1–%2").arg(r.minPerDay).arg(r.maxPerDay);
    case Morning: return QString::number(r.morning);
    case Afternoon: return QString::number(r.afternoon);
    case Idle: return QString::number(r.idle);
    default: return {};
  }
}

double Workload::sortValue(int row, int column) const {
  const WorkloadRow& r = rows[std::size_t(row)];
  const int fixed = withTimetable ? Fixed : kWithoutTimetable;
  if (column >= fixed) {
    const std::size_t k = std::size_t(column - fixed);
    return k < r.extra.size() ? r.extra[k].value : 0;
  }
  switch (column) {
    case Periods: return r.periods;
    case Capacity: return r.capacity;
    // The larger count decides and the smaller breaks ties: 2–5 becomes 502 and ranks higher than
    // 4–4, which is 404.
    case PerDay: return r.maxPerDay * 100 + r.minPerDay;
    case Morning: return r.morning;
    case Afternoon: return r.afternoon;
    case Idle: return r.idle;
    default: return std::numeric_limits<double>::quiet_NaN();
  }
}

Workload computeWorkload(const SchoolDocument& school) {
  const SchoolModel& m = school.model;
  Workload workload;
  workload.withTimetable = school.hasTimetable;
  const int classes = std::clamp(m.classCount, 0, kMaxClasses);

  std::array<QStringList, kTeacherRecords> subjects, classLabels, heads;
  std::array<int, kTeacherRecords> periods{};
  std::array<bool, kTeacherRecords> listed{};
  for (int s = 1; s < kListedSubjects; ++s)
    for (int c = 0; c < classes; ++c) {
      const int t = m.assignment[std::size_t(s)][std::size_t(c)];
      const int p = unitPeriods(m, c, s);
      if (t == 0 || p == 0) continue;
      listed[std::size_t(t)] = true;
      periods[std::size_t(t)] += p;
      const QString name = subjectDisplayName(m, s);
      if (!subjects[std::size_t(t)].contains(name)) subjects[std::size_t(t)] << name;
    }
  // A second pass with the classes outermost puts the labels in class order, as the first put the
  // subjects in subject order. A teacher with several subjects in one class gets its label once.
  for (int c = 0; c < classes; ++c) {
    const QString label = classLabel(m, c);
    for (int s = 1; s < kListedSubjects; ++s) {
      const int t = m.assignment[std::size_t(s)][std::size_t(c)];
      if (t != 0 && unitPeriods(m, c, s) > 0 && !classLabels[std::size_t(t)].contains(label))
        classLabels[std::size_t(t)] << label;
    }
    // A head teacher is listed even without any assigned periods.
    if (const int h = m.classInfo[std::size_t(c)].headTeacher; h >= 1 && h <= kMaxTeachers) {
      listed[std::size_t(h)] = true;
      heads[std::size_t(h)] << label;
    }
  }

  // Lessons by teacher and slot, from the timetable.
  std::array<SlotSet, kTeacherRecords> lessons{};
  // One bit a slot: two classes taught at the same time count as one lesson in the daily figures.
  if (school.hasTimetable)
    for (int slot = 0; slot < kWeekSlots; ++slot)
      for (int c = 0; c < classes; ++c)
        if (const int t = m.slotTeacher[std::size_t(slot)][std::size_t(c)]; t != 0) lessons[std::size_t(t)] |= slotBit(slot);

  for (int t = 1; t <= kMaxTeachers; ++t) {
    if (!listed[std::size_t(t)]) continue;
    WorkloadRow row;
    row.teacher = t;
    row.name = teacherDisplayName(m, t);
    row.specialty = subjectDisplayName(m, m.teachers[std::size_t(t)].subject);
    row.subjects = join(subjects[std::size_t(t)]);
    row.classes = join(classLabels[std::size_t(t)]);
    row.periods = periods[std::size_t(t)];
    row.capacity = teacherWeeklyCapacity(m, t);
    row.headOf = join(heads[std::size_t(t)]);
    if (school.hasTimetable) {
      const SlotSet week = teacherWeekSlots(m, t);
      const SlotSet mine = lessons[std::size_t(t)];
      // Stands for no day counted yet, and becomes 0 after the loop if that is still so.
      row.minPerDay = std::numeric_limits<int>::max();
      for (int day = 0; day < kDays; ++day) {
        int count = 0, first = -1, last = -1, idle = 0;
        bool teachingDay = false;
        for (int p = 0; p < kPeriodsPerDay; ++p) {
          const int slot = WeekSlot{day, p}.slot();
          teachingDay = teachingDay || hasSlot(week, slot);
          if (!hasSlot(mine, slot)) continue;
          ++count;
          (p < 4 ? row.morning : row.afternoon) += 1;
          if (first < 0) first = p;
          last = p;
        }
        // Free teaching periods between the day's first and last lesson.
        for (int p = first + 1; first >= 0 && p < last; ++p)
          if (const int slot = WeekSlot{day, p}.slot(); hasSlot(week, slot) && !hasSlot(mine, slot)) ++idle;
        // With lessons in periods 0, 1 and 4, periods 2 and 3 count as idle if they lie in the
        // teacher's week: the midday break does not end the span.
        row.idle += idle;
        // A day outside the teacher's week is left out unless it holds a lesson, while a teaching
        // day without lessons counts and brings the minimum to 0.
        if (!teachingDay && count == 0) continue;
        row.minPerDay = std::min(row.minPerDay, count);
        row.maxPerDay = std::max(row.maxPerDay, count);
      }
      if (row.minPerDay == std::numeric_limits<int>::max()) row.minPerDay = 0;
    }
    workload.rows.push_back(std::move(row));
  }
  return workload;
}

}  // namespace kelvora
