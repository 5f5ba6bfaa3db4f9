#include "timetablestate.h"

#include <algorithm>

namespace kelvora {

void TimetableState::load(const Timetable& table, Indexes indexes) {
  table_ = table;
  clearIndexes(indexes);
  for (int c = 0; c < table_.classCount; ++c)
    for (int t = 0; t < kWeekSlots; ++t) index(c, t, table_.subject[cell(c, t)], table_.teacher[cell(c, t)]);
}

void TimetableState::loadFrom(const SchoolModel& model, Indexes indexes) {
  const int classes = std::clamp(model.classCount, 0, kClassRows);
  table_.resize(classes);
  // The model keeps a slot's classes side by side, the table a class's slots:
  // turn it round a block of classes at a time, so both stay in the cache.
  constexpr int kBlock = 64;
  for (int first = 0; first < classes; first += kBlock) {
    const int last = std::min(first + kBlock, classes);
    for (int t = 0; t < kWeekSlots; ++t)
      for (int c = first; c < last; ++c) {
        table_.subject[cell(c, t)] = model.slotSubject[t][c];
        table_.teacher[cell(c, t)] = model.slotTeacher[t][c];
      }
  }
  clearIndexes(indexes);
  for (int t = 0; t < kWeekSlots; ++t)  // in the model's order too
    for (int c = 0; c < classes; ++c) index(c, t, model.slotSubject[t][c], model.slotTeacher[t][c]);
}

void TimetableState::clearIndexes(Indexes indexes) {
  const auto classes = static_cast<std::size_t>(table_.classCount);
  all_ = indexes == Indexes::All;
  pairSubjects_ = all_ ? kPairSubjects : 0;
  occupied_.assign(classes, 0);
  held_.assign(indexes == Indexes::All ? classes * kPairSubjects : 0, 0);
  teacherSlots_.assign(kTeacherRecords, 0);
  teacherCount_.assign(std::size_t{kTeacherRecords} * kWeekSlots, 0);
  teacherClass_.resize(all_ ? std::size_t{kTeacherRecords} * kWeekSlots : 0);  // read only where a count is set
  subjectCount_.assign(std::size_t{kSubjects} * kWeekSlots, 0);
}

int TimetableState::otherClassOfTeacher(int teacher, int slot, int except) const {
  if (teacher <= 0 || teacher >= kTeacherRecords || teacherCount(teacher, slot) == 0) return -1;
  for (int c = 0; c < table_.classCount; ++c)
    if (c != except && teacherAt(c, slot) == teacher) return c;
  return -1;
}

}  // namespace kelvora
