/*
 * Compares a remembered timetable with the current one and words the differences for people.
 * TimetableBaseline::of() takes the snapshot, timetableChanges() turns differing cells into moves,
 * additions and cancellations per class, and noticesByTeacher() regroups those by teacher. In a
 * LessonChange, -1 as `from` or `to` means the lesson had no slot before or has none now, and the
 * sorting and wording rely on at least one being set.
 */
#include "timetablechanges.h"

#include "naming.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

namespace kelvora {

TimetableBaseline TimetableBaseline::of(const SchoolModel& model, QString name) {
  TimetableBaseline baseline;
  baseline.name = std::move(name);
  // The count later bounds a column index into both grids, so it is clamped to their width.
  baseline.classCount = std::clamp(model.classCount, 0, kClassRows);
  baseline.subject = model.slotSubject;
  baseline.teacher = model.slotTeacher;
  return baseline;
}

std::vector<LessonChange> timetableChanges(const TimetableBaseline& before, const SchoolModel& now) {
  std::vector<LessonChange> out;
  // Taking the larger count also reports lessons of classes that were added or removed since the
  // snapshot.
  const int classCount = std::max(before.classCount, std::clamp(now.classCount, 0, kClassRows));
  for (int c = 0; c < classCount; ++c) {
    // (subject, teacher) -> the slots it held before and holds now.
    std::map<std::pair<int, int>, std::pair<std::vector<int>, std::vector<int>>> lessons;
    for (int t = 0; t < kWeekSlots; ++t) {
      const int s0 = before.subject[t][c], m0 = before.teacher[t][c];
      const int s1 = now.slotSubject[t][c], m1 = now.slotTeacher[t][c];
      // Lessons that stayed put are left out, so they cannot be paired with a slot that another
      // lesson left.
      if (s0 == s1 && m0 == m1) continue;
      if (s0 != 0) lessons[{s0, m0}].first.push_back(t);
      if (s1 != 0) lessons[{s1, m1}].second.push_back(t);
    }
    std::vector<LessonChange> mine;
    for (const auto& [key, slotsOf] : lessons) {
      const auto& [was, is] = slotsOf;
      // Slots are paired in week order: was {2, 9} and is {5} gives 2 to 5 and 9 to -1. A new
      // teacher in the same slot has a different key, so it shows as one cancellation and one
      // addition.
      for (std::size_t i = 0; i < std::max(was.size(), is.size()); ++i)
        mine.push_back({c, key.first, key.second, i < was.size() ? was[i] : -1, i < is.size() ? is[i] : -1});
    }
    // The map ordered by subject and then teacher; this puts a subject's changes in slot order
    // across teachers, using the new slot when there was no old one.
    std::stable_sort(mine.begin(), mine.end(), [](const LessonChange& a, const LessonChange& b) {
      const int at = a.from >= 0 ? a.from : a.to, bt = b.from >= 0 ? b.from : b.to;
      return std::tie(a.subject, at) < std::tie(b.subject, bt);
    });
    out.insert(out.end(), mine.begin(), mine.end());
  }
  return out;
}

namespace {

QString movement(const LessonChange& change) {
  if (change.from < 0) return QStringLiteral("新增 ") + weekSlotLongName(change.to);
  if (change.to < 0) return QStringLiteral("取消 ") + weekSlotLongName(change.from);
  return weekSlotLongName(change.from) + QStringLiteral(" → ") + weekSlotLongName(change.to);
}

}  // namespace

QString lessonChangeText(const SchoolModel& model, const LessonChange& change) {
  const QString who = change.teacher > 0 ? QStringLiteral("（%1）").arg(teacherDisplayName(model, change.teacher)) : QString();
  return QStringLiteral("%1 %2%3：").arg(classLabel(model, change.classIndex), subjectText(model, change.subject), who) +
         movement(change);
}

QString lessonChangeTextForTeacher(const SchoolModel& model, const LessonChange& change) {
  return QStringLiteral("%1 %2：").arg(classLabel(model, change.classIndex), subjectText(model, change.subject)) + movement(change);
}

// Changes without a teacher go into no notice. Teachers come out in ascending number.
std::vector<TeacherNotice> noticesByTeacher(const SchoolModel& model, const std::vector<LessonChange>& changes) {
  std::map<int, std::vector<LessonChange>> by;
  for (const LessonChange& change : changes)
    if (change.teacher > 0) by[change.teacher].push_back(change);
  std::vector<TeacherNotice> out;
  for (auto& [teacher, list] : by) {
    std::stable_sort(list.begin(), list.end(), [](const LessonChange& a, const LessonChange& b) {
      const int at = a.from >= 0 ? a.from : a.to, bt = b.from >= 0 ? b.from : b.to;
      return at < bt;
    });
    out.push_back({teacher, std::move(list)});
  }
  // Teachers with blank names move to the end, and the stable partition keeps the number order
  // within both halves.
  std::stable_partition(out.begin(), out.end(), [&](const TeacherNotice& n) {
    return !model.teachers[static_cast<std::size_t>(n.teacher)].name.trimmed().isEmpty();
  });
  return out;
}

}  // namespace kelvora
