// Every edit of the school copies it, compares it field by field and keeps
// what changed for undo: what a rule toggle, a hand move and an undo cost on
// the largest school with a full timetable.

#include "schoolfixtures.h"
#include "schoolsession.h"

#include <benchmark/benchmark.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

void BM_RuleToggleAndUndo(benchmark::State& state) {
  SchoolSession session;
  session.load(fullTimetableDocument(SchoolSize::XL), false);
  for (auto _ : state) {
    session.edit(QStringLiteral("修改排课规则"), [](SchoolDocument& d) { d.model.ruleFlags[0][4][1] ^= 1; });
    session.undo();
  }
  state.SetLabel(std::to_string(session.model().classCount) + " classes");
}
BENCHMARK(BM_RuleToggleAndUndo)->Unit(benchmark::kMicrosecond);

void BM_LessonSwap(benchmark::State& state) {
  SchoolSession session;
  session.load(fullTimetableDocument(SchoolSize::XL), false);
  for (auto _ : state) {
    session.edit(QStringLiteral("对调"), [](SchoolDocument& d) {
      std::swap(d.model.slotSubject[0][0], d.model.slotSubject[1][0]);
      std::swap(d.model.slotTeacher[0][0], d.model.slotTeacher[1][0]);
    });
  }
  state.SetLabel("history of " + std::to_string(SchoolSession::kMaxSteps) + " steps");
}
BENCHMARK(BM_LessonSwap)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
