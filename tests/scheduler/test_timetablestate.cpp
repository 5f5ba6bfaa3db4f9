// The timetable state keeps its indexes in step with every change: after any
// sequence of set() calls they equal the indexes built afresh from the cells.

#include "schedulerrandom.h"
#include "timetablestate.h"

#include <gtest/gtest.h>

using namespace kelvora;

namespace {

void expectSameIndexes(const TimetableState& a, const TimetableState& b, TimetableState::Indexes indexes) {
  ASSERT_EQ(a.timetable(), b.timetable());
  for (int c = 0; c < a.classCount(); ++c) {
    ASSERT_EQ(a.occupied(c), b.occupied(c)) << "class " << c;
    if (indexes != TimetableState::Indexes::All) continue;
    for (int s = 0; s < kPairSubjects; ++s) ASSERT_EQ(a.held(c, s), b.held(c, s)) << "class " << c << " subject " << s;
  }
  for (int m = 0; m < kTeacherRecords; ++m) {
    ASSERT_EQ(a.teacherSlots(m), b.teacherSlots(m)) << "teacher " << m;
    for (int t = 0; t < kWeekSlots; ++t) {
      ASSERT_EQ(a.teacherCount(m, t), b.teacherCount(m, t));
      // Either class is right while two hold the teacher; it must hold them.
      const int c = a.classOfTeacher(m, t);
      if (b.teacherCount(m, t) == 0) ASSERT_EQ(c, -1);
      else ASSERT_EQ(a.teacherAt(c, t), m) << "teacher " << m << " slot " << t;
    }
  }
  for (int s = 0; s < kPairSubjects; ++s)
    for (int t = 0; t < kWeekSlots; ++t) ASSERT_EQ(a.subjectCount(s, t), b.subjectCount(s, t));
}

TEST(TimetableState, IndexesFollowEveryChange) {
  for (const auto indexes : {TimetableState::Indexes::All, TimetableState::Indexes::Counts}) {
    // Few teachers and subjects, so cells share them and teachers are often
    // in two classes at once, as presets and hand edits can leave them.
    SchedulerRandom random(7);
    Timetable start;
    start.resize(6);
    TimetableState state;
    state.load(start, indexes);
    for (int step = 0; step < 4000; ++step) {
      const int c = random.below(6), t = random.below(kWeekSlots);
      const bool empty = random.below(5) == 0;
      state.set(c, t, empty ? 0 : static_cast<std::uint8_t>(1 + random.below(4)),
                empty ? 0 : static_cast<std::uint8_t>(random.below(4)));
      if (step % 500 == 499) {
        TimetableState fresh;
        fresh.load(state.timetable(), indexes);
        expectSameIndexes(state, fresh, indexes);
      }
    }
  }
}

TEST(TimetableState, ForeignSubjectsOccupyButHoldNoPairAndNoCount) {
  Timetable table;
  table.resize(1);
  table.subject[3] = 200;  // a damaged document's cell
  table.teacher[3] = 9;
  TimetableState state;
  state.load(table);
  EXPECT_EQ(state.occupied(0), std::uint64_t{1} << 3);
  EXPECT_EQ(state.subjectCount(200, 3), 0);
  EXPECT_EQ(state.classOfTeacher(9, 3), 0);
  state.clear(0, 3);
  EXPECT_EQ(state.occupied(0), 0u);
  EXPECT_EQ(state.teacherSlots(9), 0u);
}

}  // namespace
