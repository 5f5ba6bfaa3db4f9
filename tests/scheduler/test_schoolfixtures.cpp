// The benchmark schools are what their names promise, and the same every time.

#include "schoolfixtures.h"

#include <gtest/gtest.h>

#include <set>

using namespace kelvora;
using namespace kelvora::test;

// Builds each school and recounts it class by class from the model's own tables: the curriculum
// gives the weekly periods, the assignment table the teachers. Checks use EXPECT, so one wrong
// class doesn't hide the rest, and the trace names the school at fault.
TEST(SchoolFixtures, SizesCurriculumAndStaff) {
  struct Expected {
    SchoolSize size;
    int classes, teachers;
  };
  const Expected schools[] = {{SchoolSize::S, 12, 29}, {SchoolSize::M, 24, 45}, {SchoolSize::L, 78, 150},
                              {SchoolSize::XL, 403, 255}};
  for (const Expected& e : schools) {
    SCOPED_TRACE(schoolSizeName(e.size));
    auto model = buildSchool(e.size);
    EXPECT_EQ(model->classCount, e.classes);
    // A set, because one teacher takes several classes and must count once.
    std::set<int> teachers;
    int unassigned = 0;
    for (int c = 0; c < model->classCount; ++c) {
      const int grade = gradeOfClass(*model, c);
      int total = 0;
      for (int s = 1; s <= 26; ++s) {
        const int periods = model->curriculumSchemes[0].periods[grade][s];
        total += periods;
        // A subject the grade doesn't take needs no teacher, so it must not reach the unassigned
        // count.
        if (periods == 0) continue;
        if (model->assignment[s][c] != 0) teachers.insert(model->assignment[s][c]);
        else ++unassigned;
      }
      // The first bound that holds wins: grade 2 gives 26, grade 6 gives 30, grade 9 gives 34 and
      // grade 10 gives 35.
      const int expected = grade <= 2 ? 26 : grade <= 6 ? 30 : grade <= 9 ? 34 : 35;
      EXPECT_EQ(total, expected) << "grade " << grade;
      // A class with more lessons than teaching periods could never be scheduled completely.
      EXPECT_LE(total, weeklyPeriodCount(*model, divisionOfGrade(grade)));
    }
    EXPECT_EQ(static_cast<int>(teachers.size()), e.teachers);
    if (e.size == SchoolSize::S) {
      EXPECT_EQ(unassigned, 0);  // a small primary school has a teacher for everything
    } else {
      EXPECT_GT(unassigned, 0);  // the rest of the units go without
    }
    // A second build must match in assignments and presets, or seeded runs on these schools would
    // not be repeatable.
    auto again = buildSchool(e.size);
    EXPECT_EQ(again->assignment, model->assignment);
    EXPECT_EQ(again->slotPreset, model->slotPreset);
  }
}

// The full-density schools: a teacher for every unit, 34 of 35 periods in
// junior classes and 35 of 35 in senior ones, and the same every time.
TEST(SchoolFixtures, DenseSchoolsTeachEveryUnit) {
  struct Expected {
    DenseSchool school;
    int classes, teachers;
  };
  const Expected schools[] = {{DenseSchool::Junior24, 24, 67}, {DenseSchool::Junior48, 48, 130},
                              {DenseSchool::Junior78, 78, 214}, {DenseSchool::Complete78, 78, 201}};
  for (const Expected& e : schools) {
    SCOPED_TRACE(denseSchoolName(e.school));
    auto model = buildDenseSchool(e.school);
    EXPECT_EQ(model->classCount, e.classes);
    std::set<int> teachers;
    for (int c = 0; c < model->classCount; ++c) {
      const int grade = gradeOfClass(*model, c);
      int total = 0;
      for (int s = 1; s <= 26; ++s) {
        const int periods = model->curriculumSchemes[0].periods[grade][s];
        total += periods;
        if (periods == 0) continue;
        // A missing teacher doesn't stop the loop: the 0 also enters the set and can raise the
        // teacher count below by one.
        EXPECT_NE(model->assignment[s][c], 0) << "class " << c << " subject " << s;
        teachers.insert(model->assignment[s][c]);
      }
      // Five days of seven periods.
      EXPECT_EQ(weeklyPeriodCount(*model, divisionOfGrade(grade)), 35);
      // Lower grades skip the density check; their week must still offer 35 periods.
      if (grade >= 7) {
        EXPECT_EQ(total, grade >= 10 ? 35 : 34) << "grade " << grade;
      }
    }
    EXPECT_EQ(static_cast<int>(teachers.size()), e.teachers);
    EXPECT_EQ(buildDenseSchool(e.school)->assignment, model->assignment);
  }
}
