// Speed of the scheduler: one attempt of the engine and of the reference
// transcription on the fixture schools, the repair on its own, and a whole run
// (attempts, then the repair where they stall) to the first complete
// timetable with one worker per core, and a whole run on schools no timetable
// fits until the repair gives up.

#include "referencescheduler.h"
#include "scheduler.h"
#include "schedulerrun.h"
#include "schoolfixtures.h"
#include "timetablerepair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// The benchmark schools: the four sizes and the full-density schools.
// Limited48 and Limited78: the dense junior schools with teachers' unavailable
// slots, one 教研活动 per main subject and 体育 for a quarter of the classes at once.
enum class School { S, M, L, XL, Junior24, Junior48, Junior78, Complete78, Limited48, Limited78 };

const SchoolModel& school(School which) {
  static std::unique_ptr<SchoolModel> built[10];
  auto& model = built[static_cast<int>(which)];
  if (!model) {
    switch (which) {
      case School::S: model = buildSchool(SchoolSize::S); break;
      case School::M: model = buildSchool(SchoolSize::M); break;
      case School::L: model = buildSchool(SchoolSize::L); break;
      case School::XL: model = buildSchool(SchoolSize::XL); break;
      case School::Junior24: model = buildDenseSchool(DenseSchool::Junior24); break;
      case School::Junior48: model = buildDenseSchool(DenseSchool::Junior48); break;
      case School::Junior78: model = buildDenseSchool(DenseSchool::Junior78); break;
      case School::Complete78: model = buildDenseSchool(DenseSchool::Complete78); break;
      case School::Limited48: model = buildConstrainedDenseSchool(DenseSchool::Junior48); break;
      case School::Limited78: model = buildConstrainedDenseSchool(DenseSchool::Junior78); break;
    }
  }
  return *model;
}

const SchoolModel& school(SchoolSize size) {
  switch (size) {
    case SchoolSize::S: return school(School::S);
    case SchoolSize::M: return school(School::M);
    case SchoolSize::L: return school(School::L);
    case SchoolSize::XL: break;
  }
  return school(School::XL);
}

void BM_Attempt(benchmark::State& state, SchoolSize size) {
  const SchedulerInput input(school(size));
  Scheduler engine(input);
  SchedulerRandom random;
  std::uint64_t seed = 1;
  std::int64_t lessons = 0, completed = 0;
  for (auto _ : state) {
    random.seed(seed++);
    const AttemptResult result = engine.runAttempt(random);
    lessons += result.lessonsPlaced;
    completed += result.outcome == AttemptOutcome::Completed ? 1 : 0;
    benchmark::DoNotOptimize(result.lessonsPlaced);
  }
  state.counters["lessons"] = benchmark::Counter(static_cast<double>(lessons), benchmark::Counter::kAvgIterations);
  state.counters["completed"] = benchmark::Counter(static_cast<double>(completed));
}

void BM_ReferenceAttempt(benchmark::State& state, SchoolSize size) {
  auto model = std::make_unique<SchoolModel>(school(size));
  ReferenceScheduler reference(*model);
  std::uint64_t seed = 1;
  std::int64_t lessons = 0, completed = 0;
  for (auto _ : state) {
    const AttemptResult result = reference.runAttempt(seed++);
    lessons += result.lessonsPlaced;
    completed += result.outcome == AttemptOutcome::Completed ? 1 : 0;
    benchmark::DoNotOptimize(result.lessonsPlaced);
  }
  state.counters["lessons"] = benchmark::Counter(static_cast<double>(lessons), benchmark::Counter::kAvgIterations);
  state.counters["completed"] = benchmark::Counter(static_cast<double>(completed));
}

// The repair alone, one thread: from the fullest of the attempts a run makes
// before it hands over, to a complete timetable. Counters: lessons missing at
// the start, steps taken.
void BM_Repair(benchmark::State& state, School which) {
  const SchedulerInput input(school(which));
  Timetable start;
  {
    Scheduler engine(input);
    SchedulerRandom random;
    int most = -1;
    for (std::uint64_t k = 0; k < SchedulerRun::attemptBudgetFor(input); ++k) {
      random.seed(k);
      const AttemptResult result = engine.runAttempt(random);
      if (result.lessonsPlaced > most) {
        most = result.lessonsPlaced;
        start = engine.timetable();
      }
    }
  }
  const RepairPlan plan(input);
  TimetableRepair repair(plan);
  SchedulerRandom random;
  const std::atomic<bool> stop{false};
  std::uint64_t seed = 1;
  std::int64_t steps = 0, missing = 0, unfinished = 0;
  for (auto _ : state) {
    repair.load(start);
    missing += repair.missing();
    random.seed(seed++);
    if (repair.run(random, 10'000'000, stop) != TimetableRepair::Outcome::Completed) ++unfinished;
    steps += static_cast<std::int64_t>(repair.steps());
  }
  const auto average = [](std::int64_t sum) { return benchmark::Counter(static_cast<double>(sum), benchmark::Counter::kAvgIterations); };
  state.counters["missing"] = average(missing);
  state.counters["steps"] = average(steps);
  state.counters["not_completed"] = benchmark::Counter(static_cast<double>(unfinished));
}

// Building what the repair knows before its first step (regions, shortages).
void BM_RepairPlan(benchmark::State& state, School which) {
  const SchedulerInput input(school(which));
  for (auto _ : state) {
    const RepairPlan plan(input);
    benchmark::DoNotOptimize(plan.lowerBound());
  }
}

// Runs one whole run of `input` from `seed`, stopping it at `limit`, and
// records its wall time in `times` and as the iteration's time.
SchedulerRun::Snapshot timedRun(benchmark::State& state, const std::shared_ptr<const SchedulerInput>& input,
                                std::uint64_t seed, std::chrono::milliseconds limit, std::vector<double>& times) {
  const auto begin = std::chrono::steady_clock::now();
  SchedulerRun run(input, seed, 0);
  run.start();
  if (!run.waitFor(limit)) run.requestStop();
  run.wait();
  const auto end = std::chrono::steady_clock::now();
  state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
  times.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
  return run.latest();
}

// The median, 90th percentile and longest of `times`, as counters.
void timeCounters(benchmark::State& state, std::vector<double>& times) {
  std::sort(times.begin(), times.end());
  const auto at = [&](double q) { return times[static_cast<std::size_t>(q * static_cast<double>(times.size() - 1))]; };
  state.counters["median_ms"] = at(0.5);
  state.counters["p90_ms"] = at(0.9);
  state.counters["max_ms"] = times.back();
  state.counters["threads"] = std::max(1u, std::thread::hardware_concurrency());
}

benchmark::Counter average(std::int64_t sum) {
  return benchmark::Counter(static_cast<double>(sum), benchmark::Counter::kAvgIterations);
}

// Wall time from the start of a run to its first complete timetable, all
// cores, attempts and repair. A run that has not completed after the time
// limit is stopped and counted as such; the counters give the median and the
// spread of the runs, the attempts and repair steps they took on average, and
// the share of runs the repair finished.
void BM_RunToComplete(benchmark::State& state, School which, int limitSeconds) {
  const auto input = std::make_shared<const SchedulerInput>(school(which));
  const auto limit = std::chrono::milliseconds(1000 * limitSeconds);
  std::uint64_t seed = 1000;
  std::vector<double> times;
  std::int64_t attempts = 0, steps = 0, repaired = 0, unfinished = 0;
  for (auto _ : state) {
    const SchedulerRun::Snapshot last = timedRun(state, input, seed, limit, times);
    seed += 1'000'000;
    attempts += static_cast<std::int64_t>(last.attempts);
    steps += static_cast<std::int64_t>(last.repairSteps);
    if (last.phase == SchedulerRun::Phase::Repair) ++repaired;
    if (last.state != SchedulerRun::State::Completed) ++unfinished;
  }
  timeCounters(state, times);
  state.counters["attempts"] = average(attempts);
  state.counters["repair_steps"] = average(steps);
  state.counters["repaired"] = average(repaired);
  state.counters["not_completed"] = benchmark::Counter(static_cast<double>(unfinished));
}

// Wall time of a whole run, all cores, on a school that passes the checks but
// that no timetable fits, and whose shortfall no single teacher or class
// proves: the run ends when the repair gives up. Counters: the median and the
// spread, restarts judged, lessons left out, and runs that did not end as
// incomplete (stopped at the limit, or otherwise).
void BM_RunToIncomplete(benchmark::State& state, SchoolSize size, int limitSeconds) {
  static std::unique_ptr<SchoolModel> built[4];
  auto& model = built[static_cast<int>(size)];
  if (!model) model = infeasibleSchool(size);
  const auto input = std::make_shared<const SchedulerInput>(*model);
  const auto limit = std::chrono::milliseconds(1000 * limitSeconds);
  std::uint64_t seed = 1000;
  std::vector<double> times;
  std::int64_t restarts = 0, unplaced = 0, other = 0;
  for (auto _ : state) {
    const SchedulerRun::Snapshot last = timedRun(state, input, seed, limit, times);
    seed += 1'000'000;
    restarts += static_cast<std::int64_t>(last.repairRestarts);
    unplaced += last.unplaced;
    if (last.state != SchedulerRun::State::Incomplete) ++other;
  }
  timeCounters(state, times);
  state.counters["restarts"] = average(restarts);
  state.counters["unplaced"] = average(unplaced);
  state.counters["not_incomplete"] = benchmark::Counter(static_cast<double>(other));
}

}  // namespace

BENCHMARK_CAPTURE(BM_Attempt, S, SchoolSize::S)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Attempt, M, SchoolSize::M)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Attempt, L, SchoolSize::L)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Attempt, XL, SchoolSize::XL)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReferenceAttempt, S, SchoolSize::S)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReferenceAttempt, M, SchoolSize::M)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReferenceAttempt, L, SchoolSize::L)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReferenceAttempt, XL, SchoolSize::XL)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Repair, Junior24, School::Junior24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Repair, Junior48, School::Junior48)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Repair, Junior78, School::Junior78)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Repair, Complete78, School::Complete78)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Repair, XL, School::XL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepairPlan, Junior78, School::Junior78)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepairPlan, XL, School::XL)->Unit(benchmark::kMillisecond);
// Each iteration is one run; a run still going after the limit is stopped.
BENCHMARK_CAPTURE(BM_RunToComplete, S, School::S, 10)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunToComplete, M, School::M, 10)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunToComplete, L, School::L, 30)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunToComplete, Junior24, School::Junior24, 10)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunToComplete, Junior48, School::Junior48, 10)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunToComplete, Junior78, School::Junior78, 10)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunToComplete, Complete78, School::Complete78, 10)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunToComplete, Limited48, School::Limited48, 10)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunToComplete, Limited78, School::Limited78, 10)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunToComplete, XL, School::XL, 30)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunToIncomplete, S, SchoolSize::S, 10)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunToIncomplete, L, SchoolSize::L, 30)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunToIncomplete, XL, SchoolSize::XL, 60)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
