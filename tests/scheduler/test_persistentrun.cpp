// A run given time (a time limit, or 继续尝试 in the window): it keeps
// searching past the point where a run without one gives up, the same way
// whatever the threads, and when the time runs out it keeps the fullest
// timetable it found and says what is missing.

#include "schedulerrun.h"
#include "schoolfixtures.h"
#include "timetablevalidator.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace kelvora;
using namespace kelvora::test;

namespace {

SchedulerRun::Snapshot runOf(const std::shared_ptr<const SchedulerInput>& input, std::uint64_t seed, int threads,
                             bool persistent, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  SchedulerRun run(input, seed, threads);
  run.setPersistent(persistent);
  run.start();
  if (!run.waitFor(limit)) run.timeUp();
  run.wait();
  return run.latest();
}

TEST(PersistentRun, FinishesWhatARunWithoutTimeGivesUpOnTheSameWayOnAnyThreads) {
  auto model = tightFeasibleSchool(95, 1);
  const auto input = std::make_shared<const SchedulerInput>(*model);
  const SchedulerRun::Snapshot plain = runOf(input, 11, 2, false);
  EXPECT_EQ(plain.state, SchedulerRun::State::Incomplete);
  EXPECT_FALSE(plain.proven);
  EXPECT_GT(plain.unplaced, 0);

  const SchedulerRun::Snapshot one = runOf(input, 11, 1, true);
  const SchedulerRun::Snapshot two = runOf(input, 11, 2, true);
  ASSERT_EQ(one.state, SchedulerRun::State::Completed);
  ASSERT_EQ(two.state, SchedulerRun::State::Completed);
  EXPECT_GT(one.repairRestarts, plain.repairRestarts);
  EXPECT_EQ(one.repairRestarts, two.repairRestarts);
  EXPECT_EQ(one.repairSteps, two.repairSteps);
  EXPECT_EQ(one.timetable, two.timetable);
  SchoolModel applied = *model;
  one.timetable.applyTo(applied);
  EXPECT_EQ(timetableProblems(applied), QStringList());
}

TEST(PersistentRun, EndsAsTheTimeRunsOutWithTheFullestTimetableAndWhatItLacks) {
  // Passes every check, and no run has finished it.
  auto model = randomSchool(37);
  const auto input = std::make_shared<const SchedulerInput>(*model);
  const SchedulerRun::Snapshot end = runOf(input, 5, 2, true, std::chrono::milliseconds(300));
  ASSERT_EQ(end.state, SchedulerRun::State::TimedOut);
  EXPECT_FALSE(end.proven);
  ASSERT_TRUE(end.hasTimetable);
  int listed = 0;
  for (const UnplacedLesson& lesson : end.unplacedLessons) listed += lesson.count;
  EXPECT_EQ(listed, end.unplaced);
  EXPECT_GT(listed, 0);
  // What it holds keeps the rules: the only findings are the lessons it lacks.
  SchoolModel applied = *model;
  end.timetable.applyTo(applied);
  for (const Finding& finding : timetableFindings(applied))
    EXPECT_EQ(finding.kind, Finding::Kind::PeriodCount) << finding.text.toStdString();
}

// A shortfall no timetable can make up ends the run by itself, time or not,
// and says it is proven.
TEST(PersistentRun, AProvenShortfallEndsTheRunAtOnce) {
  auto model = infeasibleSchool(SchoolSize::S);
  const auto input = std::make_shared<const SchedulerInput>(*model);
  for (const bool persistent : {false, true}) {
    const SchedulerRun::Snapshot end = runOf(input, 3, 2, persistent);
    EXPECT_EQ(end.state, SchedulerRun::State::Incomplete);
    EXPECT_TRUE(end.proven);
  }
}

}  // namespace
