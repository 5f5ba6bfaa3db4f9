// 优化课表 on finished timetables: the sample school, the schools at the
// density real schools teach, and the largest school, each scheduled once
// with seed 1. Each iteration improves the same week with seed 1 and the
// default budget on two threads; the counters give the measures before and
// after, and the validator's findings in the improved week (0 throughout).

#include "schedulerinput.h"
#include "schedulerrun.h"
#include "schooldocument.h"
#include "schoolfixtures.h"
#include "timetableimprover.h"
#include "timetablequality.h"
#include "timetablevalidator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

using namespace kelvora;
using namespace kelvora::test;

namespace {

enum class School { Sample, M, L, Junior48, Junior78, Complete78, XL };

std::unique_ptr<SchoolModel> build(School which) {
  switch (which) {
    case School::Sample: {
      SchoolDocumentResult loaded = loadSchoolDocument(QStringLiteral(KELVORA_SAMPLE_SCHOOL));
      return loaded.document ? std::make_unique<SchoolModel>(loaded.document->model) : nullptr;
    }
    case School::M: return buildSchool(SchoolSize::M);
    case School::L: return buildSchool(SchoolSize::L);
    case School::Junior48: return buildDenseSchool(DenseSchool::Junior48);
    case School::Junior78: return buildDenseSchool(DenseSchool::Junior78);
    case School::Complete78: return buildDenseSchool(DenseSchool::Complete78);
    case School::XL: return buildSchool(SchoolSize::XL);
  }
  return nullptr;
}

// The school with the timetable of a run from seed 1 (complete, or the
// furthest it got in two minutes).
const SchoolModel& scheduled(School which) {
  static std::map<School, std::unique_ptr<SchoolModel>> schools;
  auto& model = schools[which];
  if (!model) {
    model = build(which);
    SchedulerRun run(std::make_shared<const SchedulerInput>(*model), 1);
    run.start();
    if (!run.waitFor(std::chrono::minutes(2))) run.requestStop();
    run.wait();
    run.latest().timetable.applyTo(*model);
  }
  return *model;
}

void figures(benchmark::State& state, const char* when, const TimetableQuality& q) {
  const std::string w = when;
  state.counters["idle_" + w] = q.idle;
  state.counters["noon_" + w] = q.noonIdle;
  state.counters["run_" + w] = q.longestRun;
  state.counters["spread_" + w] = q.spread;
  state.counters["holes_" + w] = q.holes;
  state.counters["adjacent_" + w] = q.adjacentDays;
  state.counters["twice_" + w] = q.sameDayTwice;
  state.counters["step_" + w] = q.outOfStep;
  state.counters["objective_" + w] = static_cast<double>(q.objective);
}

void BM_Improve(benchmark::State& state, School which) {
  const SchoolModel& model = scheduled(which);
  ImproveOptions options;
  options.seed = 1;
  options.threads = 2;
  ImproveResult result;
  for (auto _ : state) {
    TimetableImprover improver(model, options);
    result = improver.run();
    benchmark::DoNotOptimize(result.after);
  }
  SchoolModel improved = model;
  result.timetable.applyTo(improved);
  figures(state, "before", measureQuality(model));
  figures(state, "after", measureQuality(improved));
  state.counters["findings_before"] = static_cast<double>(timetableFindings(model).size());
  state.counters["findings_after"] = static_cast<double>(timetableFindings(improved).size());
  state.counters["classes"] = model.classCount;
  state.counters["steps"] = static_cast<double>(result.steps);
}

// Measuring a whole week: the timetable window does it on every change.
void BM_Measure(benchmark::State& state, School which) {
  const SchoolModel& model = scheduled(which);
  for (auto _ : state) benchmark::DoNotOptimize(measureQuality(model).objective);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Measure, XL, School::XL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Improve, Sample, School::Sample)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_Improve, M, School::M)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_Improve, L, School::L)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_Improve, Junior48, School::Junior48)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_Improve, Junior78, School::Junior78)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_Improve, Complete78, School::Complete78)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_Improve, XL, School::XL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
