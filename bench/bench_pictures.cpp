// One week drawn as a phone-sized PNG, as 导出图片 and kelvora-cli print --png
// make one per class or teacher.
#include "schoolfixtures.h"
#include "weekpictures.h"

#include <QBuffer>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace kelvora;

namespace {

const SchoolDocument& school() {
  static const SchoolDocument document = test::fullTimetableDocument(test::SchoolSize::L);
  return document;
}

void BM_ClassWeekPicture(benchmark::State& state) {
  const PrintHeading heading{QStringLiteral("第一中学"), 0};
  for (auto _ : state) {
    const QImage image = weekPicture(school().model, heading, {WeekOwner::Class, 7});
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG", kWeekPicturePngQuality);
    benchmark::DoNotOptimize(png.data().size());
  }
}
BENCHMARK(BM_ClassWeekPicture)->Unit(benchmark::kMillisecond);

// The drawing alone, without the PNG encoding.
void BM_ClassWeekDrawing(benchmark::State& state) {
  const PrintHeading heading{QStringLiteral("第一中学"), 0};
  for (auto _ : state) benchmark::DoNotOptimize(weekPicture(school().model, heading, {WeekOwner::Class, 7}).width());
}
BENCHMARK(BM_ClassWeekDrawing)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
