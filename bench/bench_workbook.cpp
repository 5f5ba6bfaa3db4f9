// Filling the template workbooks for the largest school (403 classes) and
// saving them, as the timetable export does.
#include "timetabletemplates.h"
#include "workbook.h"

#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace kelvora;

namespace {

// 13 grades of 31 classes. label() has names for exactly this many, so a larger count would index
// past its grade list.
constexpr int kClasses = 403;

const QStringList& subjects() {
  static const QStringList names = {QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语"),
                                    QStringLiteral("物理"), QStringLiteral("化学"), QStringLiteral("生物"),
                                    QStringLiteral("历史"), QStringLiteral("地理"), QStringLiteral("政治"),
                                    QStringLiteral("体育"), QStringLiteral("音乐"), QStringLiteral("美术")};
  return names;
}

// A heading and sheet name that differs for each class below kClasses: 0 gives "一年级<1>", and 402
// gives 402 / 31 = 12 and 402 % 31 + 1 = 31, so "高四<31>".
QString label(int i) {
  static const QStringList grades = {QStringLiteral("一年级"), QStringLiteral("二年级"), QStringLiteral("三年级"),
                                     QStringLiteral("四年级"), QStringLiteral("五年级"), QStringLiteral("六年级"),
                                     QStringLiteral("初一"),   QStringLiteral("初二"),   QStringLiteral("初三"),
                                     QStringLiteral("高一"),   QStringLiteral("高二"),   QStringLiteral("高三"),
                                     QStringLiteral("高四")};
  return grades[i / 31] + QStringLiteral("<%1>").arg(i % 31 + 1);
}

// One sheet per class, each a copy of the template's sheet: 3 heading
// cells, the sheet name, 7 period times and 49 lessons.
void BM_FillClassWorkbook(benchmark::State& state) {
  const QByteArray templ = TimetableTemplates::classes();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("班级课表.xls"));
  for (auto _ : state) {
    // The template is parsed again in each pass, so no pass starts from sheets already filled, and
    // the parsing counts towards the measured time.
    auto workbook = Workbook::fromData(templ);
    for (int i = 0; i < kClasses; ++i) {
      const int sheet = i + 1;
      // Sheets are numbered from 1. Those the template already has are used first, and a copy is
      // added only when the class needs one more.
      if (sheet > workbook->sheetCount()) workbook->addSheetCopy(1);
      workbook->writeText(sheet, 2, 2, QStringLiteral(" 班主任:王芳"));
      workbook->writeText(sheet, 2, 8, QStringLiteral("2026年03月01日"));
      workbook->writeText(sheet, 3, 2, QStringLiteral("实验中学 ") + label(i) + QStringLiteral("班 课程表"));
      workbook->renameSheet(sheet, label(i));
      for (int p = 0; p < 7; ++p) workbook->writeText(sheet, 6, 3 + p, QStringLiteral("08:00 - 08:45"));
      // Lessons run across seven columns, then down: s = 0 lands in row 7, column 3, and s = 48 in
      // row 13, column 9. Adding i shifts the subjects from class to class.
      for (int s = 0; s < 49; ++s)
        workbook->writeText(sheet, 7 + s / 7, 3 + s % 7, subjects()[(i + s) % subjects().size()]);
    }
    if (!workbook->save(path)) state.SkipWithError("save failed");
  }
  state.counters["sheets"] = kClasses;
}
BENCHMARK(BM_FillClassWorkbook)->Unit(benchmark::kMillisecond);

// The master workbook: 149 cells per class on two sheets.
void BM_FillMasterWorkbook(benchmark::State& state) {
  const QByteArray templ = TimetableTemplates::master();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("总课表.xls"));
  for (auto _ : state) {
    auto workbook = Workbook::fromData(templ);
    for (int i = 0; i < kClasses; ++i) {
      // Sheet 1 gives a class two rows, subjects above teachers, and sheet 2 gives it one. Class
      // 402 takes rows 808 and 809 on the first and row 406 on the second.
      workbook->writeText(1, 4 + 2 * i, 1, label(i));
      workbook->writeText(2, 4 + i, 1, label(i));
      for (int s = 0; s < 49; ++s) {
        const QString& subject = subjects()[(i + s) % subjects().size()];
        workbook->writeText(1, 4 + 2 * i, 2 + s, subject);
        // Spreads the lessons over 250 teacher names: class 402, lesson 48 gives 2862 % 250 + 1 =
        // 113.
        workbook->writeText(1, 5 + 2 * i, 2 + s, QStringLiteral("教师%1").arg((i * 7 + s) % 250 + 1));
        workbook->writeText(2, 4 + i, 2 + s, subject.left(1));
      }
    }
    if (!workbook->save(path)) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_FillMasterWorkbook)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
