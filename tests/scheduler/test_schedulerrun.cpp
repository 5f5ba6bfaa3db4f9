// The run behind "电脑排课": attempts on worker threads until one completes,
// one fails or the user stops.

#include "scheduler.h"
#include "schedulerrun.h"
#include "schoolfixtures.h"
#include "timetablevalidator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

using namespace kelvora;
using namespace kelvora::test;
using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<const SchedulerInput> inputOf(const SchoolModel& model) {
  return std::make_shared<const SchedulerInput>(model);
}

SchedulerRun::Snapshot runToEnd(std::shared_ptr<const SchedulerInput> input, std::uint64_t seed, int threads) {
  SchedulerRun run(std::move(input), seed, threads);
  run.start();
  run.wait();
  EXPECT_TRUE(run.finished());
  return run.latest();
}

// What one engine trying seed, seed + 1, ... in turn ends with: the first
// attempt that completes or meets failure 1 (failures 2 and 3 may be bad
// luck, and the run judges them after its attempts).
struct Sequential {
  std::uint64_t attempt = 0;
  AttemptResult result;
  Timetable timetable;
};
Sequential firstDecisive(const SchedulerInput& input, std::uint64_t seed) {
  Scheduler engine(input);
  for (std::uint64_t k = 0;; ++k) {
    SchedulerRandom random(seed + k);
    const AttemptResult result = engine.runAttempt(random);
    if (result.outcome == AttemptOutcome::Completed || result.failure == 1) return {k, result, engine.timetable()};
  }
}

// The outcome does not depend on the number of workers or their timing: it is
// the lowest-numbered attempt that completes.
TEST(SchedulerRun, EndsWithTheFirstCompletedAttemptInSeedOrder) {
  auto model = randomSchool(29);  // completes about one attempt in sixteen
  const auto input = inputOf(*model);
  for (const std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{5000}}) {
    const Sequential expected = firstDecisive(*input, seed);
    ASSERT_EQ(expected.result.outcome, AttemptOutcome::Completed);
    for (const int threads : {1, 2, 3}) {
      const SchedulerRun::Snapshot end = runToEnd(input, seed, threads);
      EXPECT_EQ(end.state, SchedulerRun::State::Completed);
      EXPECT_EQ(end.attempt, expected.attempt) << threads << " threads";
      EXPECT_EQ(end.result, expected.result);
      EXPECT_EQ(end.timetable, expected.timetable);
      EXPECT_EQ(end.attempts, expected.attempt + 1);  // one account, whatever the threads
    }
  }
  SchoolModel applied = *model;
  runToEnd(input, 0, 2).timetable.applyTo(applied);
  EXPECT_EQ(timetableProblems(applied), QStringList());
}

TEST(SchedulerRun, FailureEndsTheRunWithItsMessage) {
  auto model = emptySchool();
  setDivision(*model, 0, {});
  std::array<int, kGrades> counts{};
  counts[1] = 2;
  setClassCounts(*model, counts);
  model->curriculumSchemes[0].periods[1][subject::Chinese] = 4;
  model->curriculumSchemes[0].periods[1][subject::Music] = 1;
  setPreset(*model, 1, 3, subject::Music);
  setPreset(*model, 1, 10, subject::Music);
  const SchedulerRun::Snapshot end = runToEnd(inputOf(*model), 77, 2);
  EXPECT_EQ(end.state, SchedulerRun::State::Failed);
  EXPECT_EQ(end.attempt, 0u);
  EXPECT_EQ(end.result.message, u"排课失败:预谋音乐超过数量"_s);
  // The failed attempt stays shown: 语文 placed in both classes, the presets kept.
  int chinese = 0;
  for (int c = 0; c < 2; ++c)
    for (int t = 0; t < kWeekSlots; ++t) chinese += end.timetable.subjectAt(t, c) == subject::Chinese ? 1 : 0;
  EXPECT_EQ(chinese, 8);
  EXPECT_EQ(end.timetable.subjectAt(10, 1), subject::Music);
}

// A school that never completes runs until the stop, which takes effect
// between attempts: what is shown then is one whole attempt. (With no end to
// the attempts, as the repair would end this run by itself.)
TEST(SchedulerRun, StopTakesEffectBetweenAttempts) {
  auto model = buildSchool(SchoolSize::M);
  model->curriculumSchemes[0].periods[8][subject::Music] = 4;  // 36 lessons for 35 slots
  const auto input = inputOf(*model);
  SchedulerRun run(input, 123, 2, std::numeric_limits<std::uint64_t>::max());
  run.start();
  SchedulerRun::Snapshot seen;
  while (seen.attempts < 20) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    run.latest(seen);
    ASSERT_EQ(seen.state, SchedulerRun::State::Running);
  }
  run.requestStop();
  run.wait();
  EXPECT_TRUE(run.finished());
  const std::uint64_t before = seen.version;
  EXPECT_TRUE(run.latest(seen));
  EXPECT_GT(seen.version, before);
  EXPECT_EQ(seen.state, SchedulerRun::State::Stopped);
  EXPECT_GE(seen.attempts, 20u);
  EXPECT_TRUE(seen.hasTimetable);
  EXPECT_EQ(seen.result.outcome, AttemptOutcome::Stuck);

  Scheduler engine(*input);
  SchedulerRandom random(123 + seen.attempt);
  EXPECT_EQ(engine.runAttempt(random), seen.result);
  EXPECT_EQ(engine.timetable(), seen.timetable);

  // Nothing changes after the end.
  const SchedulerRun::Snapshot again = run.latest();
  EXPECT_FALSE(run.latest(seen));
  EXPECT_EQ(again.attempts, seen.attempts);
  EXPECT_EQ(again.elapsed, seen.elapsed);
}

TEST(SchedulerRun, NoClassesCompletesAtOnce) {
  auto model = emptySchool();
  setDivision(*model, 0, {});
  const SchedulerRun::Snapshot end = runToEnd(inputOf(*model), 1, 0);
  EXPECT_EQ(end.state, SchedulerRun::State::Completed);
  EXPECT_EQ(end.attempt, 0u);
  EXPECT_EQ(end.timetable.classCount, 0);
}

TEST(SchedulerRun, ProgressBeforeTheFirstAttemptEnds) {
  auto model = buildSchool(SchoolSize::S);
  SchedulerRun run(inputOf(*model), 1, 1);
  const SchedulerRun::Snapshot before = run.latest();
  EXPECT_EQ(before.state, SchedulerRun::State::Running);
  EXPECT_EQ(before.attempts, 0u);
  EXPECT_FALSE(before.hasTimetable);
  EXPECT_EQ(before.elapsed.count(), 0);
}

// Applying an attempt writes the rows of the classes in the list and nothing else.
TEST(SchedulerRun, ApplyingWritesOnlyTheClassRows) {
  auto model = buildSchool(SchoolSize::S);
  const int rows = model->classCount;
  model->slotSubject[5][rows] = 9;
  model->slotTeacher[5][rows] = 9;
  model->slotSubject[kWeekSlots][0] = 7;  // the 50th slot nothing uses
  const SchedulerRun::Snapshot end = runToEnd(inputOf(*model), 3, 2);
  ASSERT_EQ(end.state, SchedulerRun::State::Completed);
  end.timetable.applyTo(*model);
  EXPECT_EQ(model->slotSubject[5][rows], 9);
  EXPECT_EQ(model->slotTeacher[5][rows], 9);
  EXPECT_EQ(model->slotSubject[kWeekSlots][0], 7);
  for (int c = 0; c < rows; ++c)
    for (int t = 0; t < kWeekSlots; ++t) {
      ASSERT_EQ(model->slotSubject[t][c], end.timetable.subjectAt(t, c));
      ASSERT_EQ(model->slotTeacher[t][c], end.timetable.teacherAt(t, c));
    }
  EXPECT_EQ(timetableProblems(*model), QStringList());
}

}  // namespace
