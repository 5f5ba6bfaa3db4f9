// Judging every slot of a selected lesson's week on the largest school: the
// window colours the week with this on every selection.

#include "schedulerinput.h"
#include "schedulerrun.h"
#include "schoolfixtures.h"
#include "timetablemoves.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <tuple>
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

// Selecting a missing lesson in the tray: every slot judged, and for each
// busy one whether its lesson can step aside to make room.
void BM_PlacementTargets(benchmark::State& state) {
  SchoolModel model = scheduledXL();
  std::vector<std::pair<int, int>> missing;  // one lesson taken out of every 13th class
  for (int c = 0; c < model.classCount; c += 13)
    for (int t = 0; t < kWeekSlots; ++t)
      if (model.slotSubject[t][c] != 0 && model.slotPreset[t][c] == 0) {
        missing.emplace_back(c, model.slotSubject[t][c]);
        model.slotSubject[t][c] = model.slotTeacher[t][c] = 0;
        break;
      }
  TimetableMoves moves(model);
  std::size_t next = 0;
  std::int64_t green = 0;
  for (auto _ : state) {
    const auto [c, s] = missing[next];
    next = (next + 1) % missing.size();
    const LessonTargets targets = moves.placementTargets(c, s);
    for (const TargetVerdict& v : targets.targets) green += v.legal() ? 1 : 0;
    benchmark::DoNotOptimize(targets);
  }
  state.counters["green"] = benchmark::Counter(static_cast<double>(green), benchmark::Counter::kAvgIterations);
}

// A click on a red cell: the chain of up to three steps round it, or none.
void BM_PlanChain(benchmark::State& state) {
  SchoolModel& model = scheduledXL();
  TimetableMoves moves(model);
  std::vector<std::tuple<int, int, int>> refused;  // (class, from, to) no single move reaches
  for (int c = 0; c < model.classCount && refused.size() < 64; c += 5)
    for (int t = 0; t < kWeekSlots && refused.size() < 64; t += 3) {
      if (!moves.moveRefusal(c, t).isEmpty()) continue;
      const int to = (t + 9) % kWeekSlots;
      if (moves.verdict(c, t, to).kind == TargetKind::Illegal) refused.emplace_back(c, t, to);
    }
  std::size_t next = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    const auto [c, from, to] = refused[next];
    next = (next + 1) % refused.size();
    found += moves.planChain(c, from, to).has_value() ? 1 : 0;
  }
  state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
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
BENCHMARK(BM_PlacementTargets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanChain)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
