// The 任课表 of the largest school (403 classes, 255 teachers): what opening
// the grid computes, reading a 任课表 workbook into the assignment, and
// 课时统计 over a full timetable.

#include "assignmenttable.h"
#include "assignmenttablefile.h"
#include "naming.h"
#include "schoolfixtures.h"
#include "workload.h"
#include "xls/cellreader.h"

#include <benchmark/benchmark.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// The table, every cell's name, each teacher's total and what they can take:
// everything the window shows before it is drawn.
void BM_OpenGrid(benchmark::State& state) {
  const SchoolDocument doc = fullTimetableDocument(SchoolSize::XL);
  const SchoolModel& m = doc.model;
  for (auto _ : state) {
    const AssignmentTable table(m);
    qsizetype text = 0;
    for (int r = 0; r < table.rows(); ++r)
      for (int k = 0; k < table.columns(); ++k)
        if (const int t = table.teacher(m, r, k); t != 0) text += teacherDisplayName(m, t).size();
    const auto totals = teacherPeriodTotals(m);
    int capacity = 0;
    for (int t = 1; t <= kMaxTeachers; ++t) capacity += teacherWeeklyCapacity(m, t);
    benchmark::DoNotOptimize(text + totals[1] + capacity);
    state.SetLabel(std::to_string(table.rows()) + " classes x " + std::to_string(table.columns()) + " subjects");
  }
}
BENCHMARK(BM_OpenGrid)->Unit(benchmark::kMillisecond);

// Reading the 任课表 of the school with a teacher in every cell and writing
// it into the school without an assignment.
void BM_ImportTable(benchmark::State& state) {
  SchoolDocument doc = fullTimetableDocument(SchoolSize::XL);
  for (int c = 0; c < doc.model.classCount; ++c)
    for (int s = 1; s < kListedSubjects; ++s)
      if (unitPeriods(doc.model, c, s) > 0) doc.model.assignment[s][c] = std::uint8_t(1 + (c * 31 + s) % kMaxTeachers);
  const auto file = assignmentTableWorkbook(doc.model);
  if (!file) {
    state.SkipWithError("no workbook");
    return;
  }
  SchoolModel emptied = doc.model;
  emptied.assignment = {};
  for (auto _ : state) {
    SchoolModel target = emptied;
    const auto book = CellReader::readData(file.value());
    const AssignmentImport found = readAssignmentTable(book.value(), target);
    const AssignmentChange change = applyAssignmentImport(target, found);
    benchmark::DoNotOptimize(change.assigned);
    state.SetLabel(std::to_string(change.assigned) + " cells, " + std::to_string(file.value().size() / 1024) + " KiB");
  }
}
BENCHMARK(BM_ImportTable)->Unit(benchmark::kMillisecond);

void BM_Workload(benchmark::State& state) {
  const SchoolDocument doc = fullTimetableDocument(SchoolSize::XL);
  for (auto _ : state) {
    const Workload w = computeWorkload(doc);
    benchmark::DoNotOptimize(w.rows.size());
  }
}
BENCHMARK(BM_Workload)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
