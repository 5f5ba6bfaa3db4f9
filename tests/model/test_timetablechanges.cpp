// What a change notice lists: lessons matched up by class, subject and
// teacher, so a move reads as one line and a new teacher as two.

#include "schoolmodel.h"
#include "timetablechanges.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kelvora;

namespace {

// Class 0 has subject 1 with teacher 1 in slots 0 and 7, and subject 2 with teacher 2 in slot 1;
// class 1 has subject 2 with teacher 2 in slot 0. The cases below depend on these places.
std::unique_ptr<SchoolModel> twoClasses() {
  auto model = std::make_unique<SchoolModel>();
  fillSubjectNames(*model);
  fillGradeShortNames(*model);
  model->classCount = 2;
  model->classInfo[0].code = ClassCode{7, 1}.code();
  model->classInfo[1].code = ClassCode{7, 2}.code();
  model->teachers[1].name = QStringLiteral("王芳");
  model->teachers[2].name = QStringLiteral("李强");
  const auto put = [&](int c, int t, int s, int m) {
    model->slotSubject[t][c] = std::uint8_t(s);
    model->slotTeacher[t][c] = std::uint8_t(m);
  };
  put(0, 0, 1, 1), put(0, 1, 2, 2), put(0, 7, 1, 1), put(1, 0, 2, 2);
  return model;
}

TEST(TimetableChanges, MovesSwapsAndNewTeachers) {
  struct Case {
    const char* what;
    void (*edit)(SchoolModel&);
    std::vector<LessonChange> expected;
  };
  // A change lists class, subject, teacher, old slot and new slot, with -1 for no slot. {0, 1, 1,
  // 7, 9} is a move from slot 7 to 9; a lesson taken out ends in -1, and a new teacher gives one
  // added and one removed line.
  const Case cases[] = {
      {"nothing", [](SchoolModel&) {}, {}},
      {"a move", [](SchoolModel& m) { std::swap(m.slotSubject[7][0], m.slotSubject[9][0]); std::swap(m.slotTeacher[7][0], m.slotTeacher[9][0]); },
       {{0, 1, 1, 7, 9}}},
      {"a swap reads as two moves",
       [](SchoolModel& m) { std::swap(m.slotSubject[0][0], m.slotSubject[1][0]); std::swap(m.slotTeacher[0][0], m.slotTeacher[1][0]); },
       {{0, 1, 1, 0, 1}, {0, 2, 2, 1, 0}}},
      {"another teacher takes a lesson", [](SchoolModel& m) { m.slotTeacher[0][1] = 1; },
       {{1, 2, 1, -1, 0}, {1, 2, 2, 0, -1}}},
      {"a lesson taken out", [](SchoolModel& m) { m.slotSubject[7][0] = m.slotTeacher[7][0] = 0; }, {{0, 1, 1, 7, -1}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    auto model = twoClasses();
    // The baseline must be taken before the edit, as it is what the edited model is compared with.
    const TimetableBaseline before = TimetableBaseline::of(*model, QStringLiteral("之前"));
    test.edit(*model);
    EXPECT_EQ(timetableChanges(before, *model), test.expected);
  }
}

TEST(TimetableChanges, TextsAndTeachersSlips) {
  auto model = twoClasses();
  const TimetableBaseline before = TimetableBaseline::of(*model, QStringLiteral("之前"));
  std::swap(model->slotSubject[0][0], model->slotSubject[1][0]);
  std::swap(model->slotTeacher[0][0], model->slotTeacher[1][0]);
  const std::vector<LessonChange> changes = timetableChanges(before, *model);
  // Teacher 1's other lesson in slot 7 stays where it was and is not listed, though class and
  // subject are the same as in the moved one.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(lessonChangeText(*model, changes[0]), QStringLiteral("初一<1> 语文（王芳）：星期一上午第一节 → 星期一上午第二节"));
  // Slots count from 0, so slot 2 reads as the third period on Monday.
  EXPECT_EQ(lessonChangeText(*model, {0, 1, 1, -1, 2}), QStringLiteral("初一<1> 语文（王芳）：新增 星期一上午第三节"));
  EXPECT_EQ(lessonChangeTextForTeacher(*model, {0, 1, 1, 2, -1}), QStringLiteral("初一<1> 语文：取消 星期一上午第三节"));
  const std::vector<TeacherNotice> slips = noticesByTeacher(*model, changes);
  ASSERT_EQ(slips.size(), 2u);
  EXPECT_EQ(slips[0].teacher, 1);
  EXPECT_EQ(slips[1].teacher, 2);
  // Each slip holds just that teacher's own lessons: the swap is split into one move for each of
  // the two.
  EXPECT_EQ(slips[1].changes, (std::vector<LessonChange>{{0, 2, 2, 1, 0}}));
}

}  // namespace
