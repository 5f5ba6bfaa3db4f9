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

constexpr SchoolSize kSizes[] = {SchoolSize::S, SchoolSize::M, SchoolSize::L, SchoolSize::XL};

const SchoolModel& school(SchoolSize size) {
  static std::unique_ptr<SchoolModel> built[4];
  auto& model = built[static_cast<int>(size)];
  if (!model) model = buildSchool(size);
  return *model;
}

void BM_Attempt(benchmark::State& state) {
  const SchoolSize size = kSizes[state.range(0)];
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
  state.SetLabel(schoolSizeName(size));
}

void BM_ReferenceAttempt(benchmark::State& state) {
  const SchoolSize size = kSizes[state.range(0)];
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
  state.SetLabel(schoolSizeName(size));
}

// Wall time from the start of a run to its first complete timetable, all
// cores. A run that has not completed after the time limit is stopped and
// counted as such; the counters give the median and the spread of the runs.
void BM_RunToComplete(benchmark::State& state) {
  const SchoolSize size = kSizes[state.range(0)];
  const auto input = std::make_shared<const SchedulerInput>(school(size));
  const auto limit = std::chrono::seconds(state.range(1));
  std::uint64_t seed = 1000;
  std::vector<double> times;
  std::int64_t attempts = 0, unfinished = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    SchedulerRun run(input, seed, 0);
    seed += 1'000'000;
    run.start();
    while (!run.finished()) {
      if (std::chrono::steady_clock::now() - begin > limit) run.requestStop();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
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
  state.SetLabel(schoolSizeName(size));
}

}  // namespace

BENCHMARK(BM_Attempt)->Name("BM_Attempt/S")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Attempt)->Name("BM_Attempt/M")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Attempt)->Name("BM_Attempt/L")->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Attempt)->Name("BM_Attempt/XL")->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceAttempt)->Name("BM_ReferenceAttempt/S")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceAttempt)->Name("BM_ReferenceAttempt/M")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceAttempt)->Name("BM_ReferenceAttempt/L")->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceAttempt)->Name("BM_ReferenceAttempt/XL")->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunToComplete)->Name("BM_RunToComplete/S")->Args({0, 10})->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunToComplete)->Name("BM_RunToComplete/M")->Args({1, 10})->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunToComplete)->Name("BM_RunToComplete/L")->Args({2, 20})->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
