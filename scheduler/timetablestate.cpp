#include "timetablestate.h"

#include <algorithm>

namespace kelvora {

void TimetableState::load(const Timetable& table) {
  table_ = table;
  rebuild();
}

void TimetableState::loadFrom(const SchoolModel& model) {
  const int classes = std::clamp(model.classCount, 0, kClassRows);
  table_.resize(classes);
  for (int c = 0; c < classes; ++c)
    for (int t = 0; t < kWeekSlots; ++t) {
      table_.subject[cell(c, t)] = model.slotSubject[t][c];
      table_.teacher[cell(c, t)] = model.slotTeacher[t][c];
    }
  rebuild();
}

void TimetableState::rebuild() {
  const auto classes = static_cast<std::size_t>(table_.classCount);
  occupied_.assign(classes, 0);
  held_.assign(classes * kPairSubjects, 0);
  teacherSlots_.assign(kTeacherRecords, 0);
  teacherCount_.assign(std::size_t{kTeacherRecords} * kWeekSlots, 0);
  teacherClass_.assign(std::size_t{kTeacherRecords} * kWeekSlots, 0);
  // Every subject a cell can hold, so a foreign value never reads past the end.
  subjectCount_.assign(std::size_t{256} * kWeekSlots, 0);
  Timetable filled = table_;
  std::fill(table_.subject.begin(), table_.subject.end(), 0);
  std::fill(table_.teacher.begin(), table_.teacher.end(), 0);
  for (int c = 0; c < table_.classCount; ++c)
    for (int t = 0; t < kWeekSlots; ++t)
      if (filled.subject[cell(c, t)] != 0 || filled.teacher[cell(c, t)] != 0)
        set(c, t, filled.subject[cell(c, t)], filled.teacher[cell(c, t)]);
}

int TimetableState::otherClassOfTeacher(int teacher, int slot, int except) const {
  if (teacher <= 0 || teacher >= kTeacherRecords || teacherCount(teacher, slot) == 0) return -1;
  for (int c = 0; c < table_.classCount; ++c)
    if (c != except && teacherAt(c, slot) == teacher) return c;
  return -1;
}

}  // namespace kelvora
