#include "schoolfixtures.h"
#include "timetablequality.h"
#include "schooldocument.h"
#include "workloadquality.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <vector>
#include <memory>

using namespace kelvora;
using namespace kelvora::test;
using namespace kelvora::test::subject;

namespace {

// Two classes of grade one, Monday to Friday, four periods in the morning
// and three in the afternoon; nothing placed.
std::unique_ptr<SchoolModel> smallSchool() {
  auto model = emptySchool();
  setDivision(*model, 0, WeekShape{});
  std::array<int, kGrades> counts{};
  counts[1] = 2;
  setClassCounts(*model, counts);
  fillStandardCurriculum(*model);
  return model;
}

// Lessons of `subject` by `teacher` in class c at (day, period) pairs.
void place(SchoolModel& model, int c, int subject, int teacher, const std::vector<std::pair<int, int>>& at) {
  model.assignment[subject][c] = static_cast<std::uint8_t>(teacher);
  for (const auto& [day, period] : at) {
    const int t = WeekSlot{day, period}.slot();
    model.slotSubject[t][c] = static_cast<std::uint8_t>(subject);
    model.slotTeacher[t][c] = static_cast<std::uint8_t>(teacher);
  }
}

const TeacherQuality& teacher(const TimetableQuality& q, int m) {
  for (const TeacherQuality& t : q.teachers)
    if (t.teacher == m) return t;
  static const TeacherQuality none;
  return none;
}

}  // namespace

// A teacher's week counted by hand: Monday periods 1, 3, 4 and 7 (one free
// period in the morning, two before the afternoon's lesson), Tuesday the
// four morning periods, Wednesday periods 5 and 7 (one free between).
TEST(TimetableQuality, TeacherWeekCountedByHand) {
  auto model = smallSchool();
  place(*model, 0, Maths, 1, {{0, 0}, {0, 2}, {0, 3}, {0, 6}, {1, 0}, {1, 1}, {1, 2}, {1, 3}});
  place(*model, 1, Maths, 1, {{2, 4}, {2, 6}});
  const TeacherQuality t = teacher(measureQuality(*model), 1);
  EXPECT_EQ(t.lessons, 10);
  EXPECT_EQ(t.idle, 2);        // Monday period 2, Wednesday period 6
  EXPECT_EQ(t.noonIdle, 2);    // Monday periods 5 and 6
  EXPECT_EQ(t.longestRun, 4);  // Tuesday morning
  EXPECT_EQ(t.spread, 2);      // four on Monday and Tuesday, two on Wednesday
}

// Runs are counted within a half-day, or on across noon when the school
// says so, as the teachers' day limits count them.
TEST(TimetableQuality, LongestRunFollowsTheSchoolsNoonRule) {
  auto model = smallSchool();
  place(*model, 0, Maths, 1, {{3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}});
  EXPECT_EQ(teacher(measureQuality(*model), 1).longestRun, 3);
  model->consecutiveAcrossNoon = true;
  const TimetableQuality q = measureQuality(*model);
  EXPECT_EQ(teacher(q, 1).longestRun, 5);
  EXPECT_EQ(q.longRuns, 1);
}

// Class 0 on Monday: lessons at periods 1 and 4 (two holes), and in the
// afternoon at 5 and 7 around a slot kept free, which is no hole.
TEST(TimetableQuality, ClassHolesSkipSlotsKeptFree) {
  auto model = smallSchool();
  place(*model, 0, Chinese, 1, {{0, 0}});
  place(*model, 0, Maths, 2, {{0, 3}});
  place(*model, 0, Music, 3, {{0, 4}, {0, 6}});
  setPreset(*model, 0, WeekSlot{0, 5}.slot(), kSubjectNA);
  const TimetableQuality q = measureQuality(*model);
  EXPECT_EQ(q.classes[0].holes, 2);
  EXPECT_EQ(q.classes[1].holes, 0);
  EXPECT_EQ(q.holes, 2);
}

// Each case one subject's lessons in class 0: pairs of days running for a
// subject of two or three lessons a week, and days with two lessons other
// than a double period of a subject that wants one.
TEST(TimetableQuality, SubjectSpreadOverTheWeek) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> at;
    bool doublePeriod;
    int adjacent, twice;
  };
  const std::vector<Case> cases = {
      {"Monday and Tuesday", {{0, 0}, {1, 0}}, false, 1, 0},
      {"Monday, Wednesday, Thursday", {{0, 0}, {2, 1}, {3, 5}}, false, 1, 0},
      {"four lessons on four days running are not short", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false, 0, 0},
      {"twice on Monday apart", {{0, 0}, {0, 2}}, false, 0, 1},
      {"side by side without 连排", {{0, 1}, {0, 2}, {3, 0}}, false, 0, 1},
      {"side by side with 连排", {{0, 1}, {0, 2}, {3, 0}}, true, 0, 0},
      {"across noon is no double period", {{0, 3}, {0, 4}, {3, 0}}, true, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto model = smallSchool();
    model->ruleFlags[0][RuleDoublePeriod][Art] = k.doublePeriod ? 1 : 0;
    place(*model, 0, Art, 1, k.at);
    const ClassQuality c = measureQuality(*model).classes[0];
    EXPECT_EQ(c.adjacentDays, k.adjacent);
    EXPECT_EQ(c.sameDayTwice, k.twice);
  }
}

// One teacher's 数学 in both classes of the grade: Monday in both, then
// Tuesday in one and Wednesday in the other, two days out of step. Another
// subject of another teacher in one class only is no group.
TEST(TimetableQuality, ParallelClassesOutOfStep) {
  auto model = smallSchool();
  place(*model, 0, Maths, 1, {{0, 0}, {1, 0}});
  place(*model, 1, Maths, 1, {{0, 1}, {2, 0}});
  place(*model, 0, Music, 2, {{4, 0}});
  const TimetableQuality q = measureQuality(*model);
  EXPECT_EQ(teacher(q, 1).outOfStep, 2);
  EXPECT_EQ(teacher(q, 2).outOfStep, 0);
  EXPECT_EQ(q.outOfStep, 2);
  const auto worst = worstTeachers(q, 1);
  ASSERT_EQ(worst.size(), 1u);
  EXPECT_EQ(worst[0].teacher, 1);
}

// 课时统计 carries the same figures for a teacher as the measure itself.
TEST(TimetableQuality, WorkloadCarriesTheTeachersFigures) {
  auto model = smallSchool();
  place(*model, 0, Maths, 1, {{0, 0}, {0, 2}, {0, 3}, {0, 6}, {1, 0}, {1, 1}, {1, 2}, {1, 3}});
  place(*model, 1, Maths, 1, {{2, 4}, {2, 6}});
  SchoolDocument school;
  school.model = *model;
  school.hasTimetable = true;
  const Workload workload = workloadWithQuality(school);
  const auto row = std::find_if(workload.rows.begin(), workload.rows.end(), [](const WorkloadRow& r) { return r.teacher == 1; });
  ASSERT_NE(row, workload.rows.end());
  EXPECT_EQ(row->idle, 2);  // within a half-day; the noon break is its own column
  ASSERT_EQ(row->extra.size(), 4u);
  const std::pair<const char*, double> expected[] = {{"午间空堂", 2}, {"最长连上", 4}, {"每天课时差", 2}, {"进度不一致", 3}};  // the two classes differ Monday to Wednesday
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(row->extra[i].heading, QString::fromUtf8(expected[i].first));
    EXPECT_EQ(row->extra[i].value, expected[i].second) << i;
  }
  school.hasTimetable = false;
  EXPECT_TRUE(workloadWithQuality(school).rows.front().extra.empty());
}
