// The engine against the reference transcription: the same seeds on the same
// schools must give the same outcome, message, lesson count and timetable.

#include "referencescheduler.h"
#include "scheduler.h"
#include "schoolfixtures.h"
#include "timetablevalidator.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// Sums over several compareAttempts calls, so that a test can check afterwards which outcomes its
// schools really produced.
struct Tally {
  int attempts = 0;
  int completed = 0;
  int stuck = 0;
  // Indexed by the failure number of a failed attempt, 1 to 3.
  std::array<int, 4> failures{};
  int doublePeriods = 0;
};

// Runs `seeds` attempts from `firstSeed` on both and stops at the first
// difference.
void compareAttempts(SchoolModel& model, std::uint64_t firstSeed, int seeds, Tally& tally) {
  const SchedulerInput input(model);
  // One engine serves all the seeds, so state left over from an earlier attempt would show up as a
  // difference from the reference.
  Scheduler engine(input);
  // The reference leaves its timetable in the model's slotSubject and slotTeacher, while the
  // engine keeps its own; the loops below compare the two.
  ReferenceScheduler reference(model);
  SchedulerRandom random;
  for (int k = 0; k < seeds; ++k) {
    const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(k);
    random.seed(seed);
    const AttemptResult got = engine.runAttempt(random);
    const AttemptResult want = reference.runAttempt(seed);
    ASSERT_EQ(got.outcome, want.outcome) << "seed " << seed;
    ASSERT_EQ(got, want) << "seed " << seed << ": " << got.message.toStdString() << " / "
                         << want.message.toStdString();
    for (int c = 0; c < input.classCount(); ++c)
      for (int t = 0; t < kWeekSlots; ++t) {
        ASSERT_EQ(engine.timetable().subjectAt(t, c), model.slotSubject[t][c])
            << "seed " << seed << " class " << c << " slot " << t;
        ASSERT_EQ(engine.timetable().teacherAt(t, c), model.slotTeacher[t][c])
            << "seed " << seed << " class " << c << " slot " << t;
      }
    ++tally.attempts;
    switch (got.outcome) {
      case AttemptOutcome::Completed:
        ++tally.completed;
        // The model has just been found equal to the engine's timetable, so this one check covers
        // both.
        ASSERT_EQ(timetableProblems(model), QStringList()) << "seed " << seed;
        break;
      case AttemptOutcome::Stuck: ++tally.stuck; break;
      case AttemptOutcome::Failed: ++tally.failures[static_cast<std::size_t>(got.failure)]; break;
    }
    // Counts class and subject pairs carrying the mark, whatever the outcome, so one attempt can
    // add several.
    for (int c = 0; c < input.classCount(); ++c)
      for (int s = 1; s <= kScheduledSubjects; ++s)
        if (engine.pairFlags(s, c) & Scheduler::kDoubleMark) ++tally.doublePeriods;
  }
}

// What the drawn schools cover, so the comparison cannot quietly lose a shape.
struct Shapes {
  std::set<int> weekDays;  // days with lessons: 5 (week ends Friday), 6, 7
  bool threeMornings = false, kept = false, presetLessons = false, sharedTeacher = false;
  std::set<int> ruleKinds;

  void add(const SchoolModel& model) {
    std::map<int, std::set<int>> classesOfTeacher;
    for (int c = 0; c < model.classCount; ++c) {
      const auto& division = model.divisionSettings[divisionOfClass(model, c)];
      // lastSlot / 16 is the half-day the week ends in, counted from Friday morning. Friday
      // afternoon, 16 * 1 + 3 = 19, gives 1 / 2 = 0 and 5 days; Saturday afternoon, 51, gives 3 /
      // 2 = 1 and 6; Sunday afternoon, 83, gives 5 / 2 = 2 and 7.
      weekDays.insert(5 + division.lastSlot / 16 / 2);
      threeMornings = threeMornings || division.morning == 3;
      for (int t = 0; t < kWeekSlots; ++t) {
        kept = kept || model.slotPreset[t][c] == kSubjectNA;
        presetLessons = presetLessons || (model.slotPreset[t][c] >= 1 && model.slotPreset[t][c] <= 26);
      }
      for (int s = 1; s <= 26; ++s) {
        // A subject without demand in the class's grade is skipped, since its teacher and rules
        // would not show that a shape is covered.
        if (model.curriculumSchemes[0].periods[gradeOfClass(model, c)][s] == 0) continue;
        if (model.assignment[s][c] != 0) classesOfTeacher[model.assignment[s][c]].insert(c);
        for (int kind = 0; kind < kRuleKinds; ++kind)
          if (model.ruleFlags[model.classInfo[c].ruleScheme][kind][s] == 1) ruleKinds.insert(kind);
      }
    }
    // The classes are held as a set, so a teacher giving two subjects to one class does not count
    // as shared.
    for (const auto& [teacher, classes] : classesOfTeacher) sharedTeacher = sharedTeacher || classes.size() > 1;
  }
};

TEST(SchedulerDifferential, DrawnSchoolsOfEveryShape) {
  Tally tally;
  Shapes shapes;
  for (std::uint64_t school = 1; school <= 60; ++school) {
    auto model = randomSchool(school);
    shapes.add(*model);
    SCOPED_TRACE(testing::Message() << "school " << school);
    // Seeds start at school * 1000, so schools never share one: school 3 runs 3000 to 3024.
    compareAttempts(*model, school * 1000, 25, tally);
    // A failed ASSERT in compareAttempts returns only from that function, so the test has to stop
    // itself.
    if (testing::Test::HasFatalFailure()) return;
  }
  EXPECT_EQ(shapes.weekDays, (std::set<int>{5, 6, 7}));
  EXPECT_TRUE(shapes.threeMornings);
  EXPECT_TRUE(shapes.kept);
  EXPECT_TRUE(shapes.presetLessons);
  EXPECT_TRUE(shapes.sharedTeacher);
  EXPECT_EQ(shapes.ruleKinds.size(), static_cast<std::size_t>(kRuleKinds));
  // 60 schools with 25 seeds each make 1500 attempts when no comparison fails.
  EXPECT_GE(tally.attempts, 1000);
  // The comparison means something only if every outcome came up.
  EXPECT_GT(tally.completed, 0);
  EXPECT_GT(tally.stuck, 0);
  EXPECT_GT(tally.failures[1], 0);
  EXPECT_GT(tally.failures[2], 0);
  EXPECT_GT(tally.failures[3], 0);
  EXPECT_GT(tally.doublePeriods, 0);
}

// Teachers who cannot teach at some slots, subject-group activities and venue
// limits: busy teachers and full venues refuse a slot the same way in both.
TEST(SchedulerDifferential, DrawnSchoolsWithTeacherTimesAndVenues) {
  Tally tally;
  for (std::uint64_t school = 1; school <= 40; ++school) {
    auto model = randomSchool(school);
    addDrawnConstraints(*model, school);
    SCOPED_TRACE(testing::Message() << "school " << school);
    compareAttempts(*model, school * 1000, 25, tally);
    if (testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(tally.completed, 0);
  EXPECT_GT(tally.stuck, 0);
  EXPECT_GT(tally.failures[2], 0);
}

// The benchmark schools: denser, with realistic rules and staff.
TEST(SchedulerDifferential, BenchmarkSchools) {
  for (const SchoolSize size : {SchoolSize::S, SchoolSize::M, SchoolSize::L}) {
    auto model = buildSchool(size);
    SCOPED_TRACE(schoolSizeName(size));
    Tally tally;
    // Seeds 77 to 106 for L, 77 to 176 for the smaller schools.
    compareAttempts(*model, 77, size == SchoolSize::L ? 30 : 100, tally);
    if (testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(size == SchoolSize::L || tally.completed > 0);  // L seldom completes
  }
  auto constrained = buildConstrainedDenseSchool(DenseSchool::Junior48);
  // Only agreement with the reference is checked for this school, over seeds 77 to 86; no
  // particular outcome is required.
  Tally tally;
  compareAttempts(*constrained, 77, 10, tally);
}

}  // namespace
