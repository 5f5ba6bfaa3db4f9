#include "schedulerinput.h"
#include "schedulerrun.h"
#include "schoolfixtures.h"
#include "timetableimprover.h"
#include "timetablequality.h"
#include "timetablevalidator.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// A school drawn from `seed` with limits of every kind (teachers' times,
// meetings, venues, day limits), scheduled by a run; some of its placed
// lessons fixed (【固定】). nullptr when the run does not complete.
std::unique_ptr<SchoolModel> scheduledSchool(std::uint64_t seed) {
  auto model = feasibleSchool(seed);
  addDrawnConstraints(*model, seed);
  SchedulerRun run(std::make_shared<const SchedulerInput>(*model), seed, 1);
  run.start();
  run.wait();
  const SchedulerRun::Snapshot last = run.latest();
  if (last.state != SchedulerRun::State::Completed) return nullptr;
  last.timetable.applyTo(*model);
  std::mt19937_64 random(seed);
  for (int c = 0; c < model->classCount; ++c)
    for (int t = 0; t < kWeekSlots; ++t)
      if (model->slotPreset[t][c] == 0 && model->slotSubject[t][c] != 0 && random() % 8 == 0)
        model->slotPreset[t][c] = model->slotSubject[t][c];
  return model;
}

ImproveOptions options(std::uint64_t seed, std::uint64_t steps, int threads) {
  ImproveOptions o;
  o.seed = seed;
  o.steps = steps;
  o.threads = threads;
  return o;
}

}  // namespace

// On schools with every rule kind and limit, presets, "NA(不排)" and fixed
// lessons: the objective falls (never rises) and no measure rises, the
// figure the search kept is the one measured afresh, the validator finds
// nothing, every preset and
// fixed lesson stays where it was, and the search itself never needed the
// validator's veto.
TEST(TimetableImprover, KeepsEveryRuleAndNeverRaisesTheObjective) {
  int tried = 0, improved = 0;
  for (std::uint64_t seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE(seed);
    const auto model = scheduledSchool(seed);
    if (!model) continue;
    ++tried;
    ASSERT_EQ(timetableProblems(*model), QStringList());
    TimetableImprover improver(*model, options(seed, 20000, 2));
    const ImproveResult result = improver.run();
    EXPECT_FALSE(result.refused);
    EXPECT_LE(result.after, result.before);
    improved += result.after < result.before ? 1 : 0;

    SchoolModel after = *model;
    result.timetable.applyTo(after);
    EXPECT_EQ(timetableProblems(after), QStringList());
    const TimetableQuality was = measureQuality(*model), is = measureQuality(after);
    EXPECT_EQ(was.objective, result.before);
    EXPECT_EQ(is.objective, result.after);
    // No measure the user sees is bought with another.
    EXPECT_LE(is.idle, was.idle);
    EXPECT_LE(is.noonIdle, was.noonIdle);
    EXPECT_LE(is.longestRun, was.longestRun);
    EXPECT_LE(is.spread, was.spread);
    EXPECT_LE(is.holes, was.holes);
    EXPECT_LE(is.adjacentDays, was.adjacentDays);
    EXPECT_LE(is.sameDayTwice, was.sameDayTwice);
    EXPECT_LE(is.outOfStep, was.outOfStep);
    for (int c = 0; c < model->classCount; ++c)
      for (int t = 0; t < kWeekSlots; ++t)
        if (model->slotPreset[t][c] != 0) {
          ASSERT_EQ(after.slotSubject[t][c], model->slotSubject[t][c]) << c << " " << t;
          ASSERT_EQ(after.slotTeacher[t][c], model->slotTeacher[t][c]) << c << " " << t;
        }
  }
  EXPECT_GE(tried, 5);
  EXPECT_GE(improved, tried - 1);
}

// One seed and one budget give one timetable, on one thread or two; another
// seed goes another way.
TEST(TimetableImprover, DeterministicPerSeedAndBudgetOnAnyThreadCount) {
  const auto model = buildSchool(SchoolSize::S);
  SchedulerRun run(std::make_shared<const SchedulerInput>(*model), 3, 1);
  run.start();
  run.wait();
  ASSERT_EQ(run.latest().state, SchedulerRun::State::Completed);
  run.latest().timetable.applyTo(*model);

  const ImproveResult one = TimetableImprover(*model, options(5, 8000, 1)).run();
  const ImproveResult two = TimetableImprover(*model, options(5, 8000, 2)).run();
  const ImproveResult again = TimetableImprover(*model, options(5, 8000, 2)).run();
  const ImproveResult other = TimetableImprover(*model, options(6, 8000, 2)).run();
  EXPECT_EQ(one.timetable, two.timetable);
  EXPECT_EQ(one.after, two.after);
  EXPECT_EQ(two.timetable, again.timetable);
  EXPECT_NE(one.timetable, other.timetable);
  EXPECT_LT(one.after, one.before);
}

// A week with problems of its own (a lesson with another teacher, a damaged
// subject value, a teacher in an empty cell) keeps each of them where it was
// and gains none, while the rest of the week improves.
TEST(TimetableImprover, AWeekWithProblemsKeepsThemAndGainsNone) {
  const auto model = buildSchool(SchoolSize::S);
  SchedulerRun run(std::make_shared<const SchedulerInput>(*model), 3, 1);
  run.start();
  run.wait();
  run.latest().timetable.applyTo(*model);
  int damaged = 0;
  for (int t = 0; t < kWeekSlots && damaged < 3; ++t) {
    if (model->slotPreset[t][0] != 0) continue;
    if (damaged == 0 && model->slotSubject[t][0] != 0) model->slotTeacher[t][0] = static_cast<std::uint8_t>(model->slotTeacher[t][0] % 40 + 1);
    else if (damaged == 1 && model->slotSubject[t][0] != 0) model->slotSubject[t][0] = 29;
    else if (damaged == 2 && model->slotSubject[t][0] == 0) model->slotTeacher[t][0] = 1;
    else continue;
    ++damaged;
  }
  const QStringList problems = timetableProblems(*model);
  ASSERT_GE(problems.size(), 2);

  const ImproveResult result = TimetableImprover(*model, options(2, 20000, 2)).run();
  EXPECT_FALSE(result.refused);
  EXPECT_LT(result.after, result.before);
  SchoolModel after = *model;
  result.timetable.applyTo(after);
  EXPECT_EQ(timetableProblems(after), problems);
}

// Lessons of a unit with no teacher yet are sound lessons: they move too.
TEST(TimetableImprover, LessonsWithoutATeacherMoveToo) {
  const auto model = buildSchool(SchoolSize::M);
  SchedulerRun run(std::make_shared<const SchedulerInput>(*model), 1, 1);
  run.start();
  run.wait();
  ASSERT_EQ(run.latest().state, SchedulerRun::State::Completed);
  run.latest().timetable.applyTo(*model);
  const ImproveResult result = TimetableImprover(*model, options(1, 20000, 2)).run();
  SchoolModel after = *model;
  result.timetable.applyTo(after);
  int untaught = 0, moved = 0;
  for (int c = 0; c < model->classCount; ++c)
    for (int t = 0; t < kWeekSlots; ++t)
      if (model->slotSubject[t][c] != 0 && model->slotTeacher[t][c] == 0) {
        ++untaught;
        moved += after.slotSubject[t][c] != model->slotSubject[t][c] ? 1 : 0;
      }
  ASSERT_GT(untaught, 0);
  EXPECT_GT(moved, untaught / 4);
  EXPECT_EQ(timetableProblems(after), QStringList());
}

// 停止 ends the search at once and hands back the best week so far, sound.
TEST(TimetableImprover, StopKeepsTheBestSoFar) {
  const auto model = buildSchool(SchoolSize::S);
  SchedulerRun run(std::make_shared<const SchedulerInput>(*model), 3, 1);
  run.start();
  run.wait();
  run.latest().timetable.applyTo(*model);

  std::atomic<bool> stop{false};
  int reports = 0;
  std::int64_t lastBest = 0;
  TimetableImprover improver(*model, options(1, 1'000'000, 2));
  const ImproveResult result = improver.run(&stop, [&](const ImproveProgress& p) {
    ++reports;
    lastBest = p.best;
    if (p.steps >= 4096) stop = true;
  });
  EXPECT_TRUE(result.stopped);
  EXPECT_LT(result.steps, 100'000u);
  EXPECT_GE(reports, 1);
  EXPECT_EQ(result.after, lastBest);
  EXPECT_LE(result.after, result.before);
  SchoolModel after = *model;
  result.timetable.applyTo(after);
  EXPECT_EQ(timetableProblems(after), QStringList());
}
