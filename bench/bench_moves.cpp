// Judging every slot of a selected lesson's week on the largest school: the
// window colours the week with this on every selection.

#include "schedulerinput.h"
#include "schedulerrun.h"
#include "schoolfixtures.h"
#include "timetablemoves.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// The XL school with the timetable of one run (the latest one shown after at
// most a minute, complete or not).
SchoolModel& scheduledXL() {
  static std::unique_ptr<SchoolModel> model;
  if (!model) {
    model = buildSchool(SchoolSize::XL);
    SchedulerRun run(std::make_shared<const SchedulerInput>(*model), 1);
    run.start();
    if (!run.waitFor(std::chrono::minutes(1))) run.requestStop();
    run.wait();
    run.latest().timetable.applyTo(*model);
  }
  return *model;
}

void BM_LegalTargets(benchmark::State& state) {
  SchoolModel& model = scheduledXL();
  const TimetableMoves moves(model);
  std::vector<std::pair<int, int>> lessons;  // every movable lesson, class by class
  for (int c = 0; c < model.classCount; ++c)
    for (int t = 0; t < kWeekSlots; ++t)
      if (moves.moveRefusal(c, t).isEmpty()) lessons.emplace_back(c, t);
  std::size_t next = 0;
  std::int64_t legal = 0;
  for (auto _ : state) {
    const auto [c, t] = lessons[next];
    next = (next + 7919) % lessons.size();
    const LessonTargets targets = moves.legalTargets(c, t);
    for (const TargetVerdict& v : targets.targets) legal += v.legal() ? 1 : 0;
    benchmark::DoNotOptimize(targets);
  }
  state.counters["legal_targets"] = benchmark::Counter(static_cast<double>(legal), benchmark::Counter::kAvgIterations);
  state.counters["lessons"] = static_cast<double>(lessons.size());
}

// Building the teacher x slot index, once per timetable.
void BM_MovesIndex(benchmark::State& state) {
  SchoolModel& model = scheduledXL();
  for (auto _ : state) {
    const TimetableMoves moves(model);
    benchmark::DoNotOptimize(moves.classOfTeacherLesson(1, 0));
  }
}

}  // namespace

BENCHMARK(BM_LegalTargets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MovesIndex)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
