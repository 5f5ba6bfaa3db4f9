// Speed of the scheduler: one attempt of the engine and of the reference
// transcription on the fixture schools, and a whole run to the first complete
// timetable with one worker per core.

#include "referencescheduler.h"
#include "scheduler.h"
#include "schedulerrun.h"
#include "schoolfixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace kelvora;
using namespace kelvora::test;

namespace {

const SchoolModel& school(SchoolSize size) {
  static std::unique_ptr<SchoolModel> built[4];
  auto& model = built[static_cast<int>(size)];
  if (!model) model = buildSchool(size);
  return *model;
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

// Wall time from the start of a run to its first complete timetable, all
// cores. A run that has not completed after the time limit is stopped and
// counted as such; the counters give the median and the spread of the runs.
void BM_RunToComplete(benchmark::State& state, SchoolSize size, int limitSeconds) {
  const auto input = std::make_shared<const SchedulerInput>(school(size));
  const auto limit = std::chrono::milliseconds(1000 * limitSeconds);
  std::uint64_t seed = 1000;
  std::vector<double> times;
  std::int64_t attempts = 0, unfinished = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    SchedulerRun run(input, seed, 0);
    seed += 1'000'000;
    run.start();
    if (!run.waitFor(limit)) run.requestStop();
    run.wait();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    const SchedulerRun::Snapshot last = run.latest();
    attempts += static_cast<std::int64_t>(last.attempts);
    if (last.state != SchedulerRun::State::Completed) ++unfinished;
    times.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
  }
  std::sort(times.begin(), times.end());
  const auto at = [&](double q) { return times[static_cast<std::size_t>(q * static_cast<double>(times.size() - 1))]; };
  state.counters["median_ms"] = at(0.5);
  state.counters["p90_ms"] = at(0.9);
  state.counters["max_ms"] = times.back();
  state.counters["attempts"] = benchmark::Counter(static_cast<double>(attempts), benchmark::Counter::kAvgIterations);
  state.counters["not_completed"] = benchmark::Counter(static_cast<double>(unfinished));
  state.counters["threads"] = std::max(1u, std::thread::hardware_concurrency());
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
// Each iteration is one run; a run still going after the limit is stopped.
BENCHMARK_CAPTURE(BM_RunToComplete, S, SchoolSize::S, 10)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunToComplete, M, SchoolSize::M, 10)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunToComplete, L, SchoolSize::L, 30)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
