// Saving and opening the largest school's document: the whole-file writer
// (temporary file, sync, rename) and the reading checks (file kind, repeated
// keys, every value).

#include "jsonkeys.h"
#include "regularfile.h"
#include "schooldocument.h"
#include "schoolfixtures.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

void BM_SaveDocument(benchmark::State& state) {
  const SchoolDocument document = fullTimetableDocument(SchoolSize::XL);
  // Lives to the end of the function because its destructor deletes the folder, and the file with
  // it.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("school.kelvora"));
  for (auto _ : state) {
    // The path stays the same, so the first pass creates the file and each later one replaces it.
    if (const QString error = saveSchoolDocument(document, path); !error.isEmpty()) state.SkipWithError("save failed");
  }
  // The loop has ended, so this extra serialisation is not timed; it only gives the JSON length,
  // multiplied by the passes for bytes per second.
  state.SetBytesProcessed(state.iterations() * schoolDocumentJson(document).size());
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

void BM_OpenDocument(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("school.kelvora"));
  saveSchoolDocument(fullTimetableDocument(SchoolSize::XL), path);
  // The loaded result is a temporary, so freeing it counts in each pass as well as reading it.
  for (auto _ : state) benchmark::DoNotOptimize(loadSchoolDocument(path).document);
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

void BM_RepeatedKeyScan(benchmark::State& state) {
  // Built once in memory, so the timed scan touches no disk.
  const QByteArray json = schoolDocumentJson(fullTimetableDocument(SchoolSize::XL));
  for (auto _ : state) benchmark::DoNotOptimize(repeatedKey(json));
  state.SetBytesProcessed(state.iterations() * json.size());
}
BENCHMARK(BM_RepeatedKeyScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
