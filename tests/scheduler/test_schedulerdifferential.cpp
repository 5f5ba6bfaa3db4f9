// The engine against the reference transcription: the same seeds on the same
// schools must give the same outcome, message, lesson count and timetable.

#include "referencescheduler.h"
#include "scheduler.h"
#include "schoolfixtures.h"
#include "timetablevalidator.h"

#include <gtest/gtest.h>

#include <array>

using namespace kelvora;
using namespace kelvora::test;

namespace {

struct Tally {
  int attempts = 0;
  int completed = 0;
  int stuck = 0;
  std::array<int, 4> failures{};
  int doublePeriods = 0;
};

// Runs `seeds` attempts from `firstSeed` on both and stops at the first
// difference.
void compareAttempts(SchoolModel& model, std::uint64_t firstSeed, int seeds, Tally& tally) {
  const SchedulerInput input(model);
  Scheduler engine(input);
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
        ASSERT_EQ(timetableProblems(model), QStringList()) << "seed " << seed;
        break;
      case AttemptOutcome::Stuck: ++tally.stuck; break;
      case AttemptOutcome::Failed: ++tally.failures[static_cast<std::size_t>(got.failure)]; break;
    }
    for (int c = 0; c < input.classCount(); ++c)
      for (int s = 1; s <= kScheduledSubjects; ++s)
        if (engine.pairFlags(s, c) & Scheduler::kDoubleMark) ++tally.doublePeriods;
  }
}

TEST(SchedulerDifferential, DrawnSchoolsOfEveryShape) {
  Tally tally;
  for (std::uint64_t school = 1; school <= 60; ++school) {
    auto model = randomSchool(school);
    SCOPED_TRACE(testing::Message() << "school " << school);
    compareAttempts(*model, school * 1000, 25, tally);
    if (testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GE(tally.attempts, 1000);
  // The comparison means something only if every outcome came up.
  EXPECT_GT(tally.completed, 0);
  EXPECT_GT(tally.stuck, 0);
  EXPECT_GT(tally.failures[1], 0);
  EXPECT_GT(tally.failures[2], 0);
  EXPECT_GT(tally.failures[3], 0);
  EXPECT_GT(tally.doublePeriods, 0);
  std::printf("attempts %d completed %d stuck %d failures %d/%d/%d doubles %d\n", tally.attempts,
              tally.completed, tally.stuck, tally.failures[1], tally.failures[2], tally.failures[3],
              tally.doublePeriods);
}

TEST(SchedulerDifferential, BenchmarkSchools) {
  for (const SchoolSize size : {SchoolSize::S, SchoolSize::M, SchoolSize::L}) {
    auto model = buildSchool(size);
    SCOPED_TRACE(schoolSizeName(size));
    Tally tally;
    compareAttempts(*model, 77, size == SchoolSize::L ? 30 : 100, tally);
    if (testing::Test::HasFatalFailure()) return;
    std::printf("%s: attempts %d completed %d stuck %d failures %d/%d/%d doubles %d\n", schoolSizeName(size),
                tally.attempts, tally.completed, tally.stuck, tally.failures[1], tally.failures[2],
                tally.failures[3], tally.doublePeriods);
  }
}

}  // namespace
