// The window asks whether the school is unsaved every second (the title's
// "*"): the fingerprint of the largest school with a full timetable.

#include "schooldocument.h"
#include "schoolfixtures.h"
#include "schoolsaving.h"

#include <benchmark/benchmark.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

void BM_UnsavedFingerprint(benchmark::State& state) {
  SchoolDocument document;
  document.model = *buildSchool(SchoolSize::XL);
  SchoolModel& m = document.model;
  fillEverySlot(m);
  document.hasTimetable = true;
  for (auto _ : state) benchmark::DoNotOptimize(unsavedFingerprint(document));
  state.SetLabel(std::to_string(m.classCount) + " classes");
}
BENCHMARK(BM_UnsavedFingerprint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
