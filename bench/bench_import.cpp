// Reading teacher lists: a crafted .xls whose sheet list names one sheet
// many times (each name must not read the sheet again), and an ordinary
// .xlsx list of 254 teachers. peak_rss_MiB is the process's peak resident
// memory after the runs; with the sheet read once it stays near the size of
// one sheet, however many names point at it.
#include "compoundfile.h"
#include "schoolmodel.h"
#include "teacherimport.h"
#include "xls/cellreader.h"
#include "xlstestutil.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace kelvora;

namespace {

// One worksheet of `rows` rows of 20 numbers under a 姓名 header, named
// `names` times by the sheet list, in a compound file.
QByteArray repeatedSheetFile(int names, int rows) {
  CompoundFile file;
  file.setStream(QStringLiteral("Workbook"), test::repeatedSheetStream(names, rows));
  return file.write().value();
}

SubjectNameTable subjectNames() {
  SchoolModel model;
  fillSubjectNames(model);
  return model.subjectNames;
}

double peakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

void BM_ReadRepeatedSheet(benchmark::State& state) {
  const QByteArray file = repeatedSheetFile(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    auto book = CellReader::readData(file);
    benchmark::DoNotOptimize(book);
  }
  state.counters["file_KiB"] = double(file.size()) / 1024.0;
  state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_ReadRepeatedSheet)->Args({300, 1000})->Args({300, 3000})->Args({3000, 3000})->Unit(benchmark::kMillisecond);

// The whole import, as the window and the command line run it.
void BM_ImportRepeatedSheet(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("crafted.xls"));
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return state.SkipWithError("cannot write the file");
  out.write(repeatedSheetFile(int(state.range(0)), int(state.range(1))));
  out.close();
  const SubjectNameTable names = subjectNames();
  for (auto _ : state) {
    auto found = importTeachers(path, names);
    benchmark::DoNotOptimize(found);
  }
  state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_ImportRepeatedSheet)->Args({300, 1000})->Args({300, 3000})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
