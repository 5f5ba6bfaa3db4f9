#include "timetabletemplates.h"

#include "workbook.h"
#include "workbookbuilder.h"

#include <QStringList>

namespace kelvora {

namespace {

using Line = CellStyle::Line;
using Align = CellStyle::Align;

const QStringList& dayNames() {
  static const QStringList names = {QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
                                    QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六"),
                                    QStringLiteral("星期日")};
  return names;
}

// Period headings: 一 to 四 in the morning, 一 to 三 in the afternoon.
QString periodName(int period) {
  static const QStringList names = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                    QStringLiteral("四")};
  return names[period < 4 ? period : period - 4];
}

QByteArray finish(WorkbookBuilder& builder, const std::vector<std::tuple<int, int, int, QString>>& texts) {
  auto workbook = Workbook::fromStream(builder.stream());
  if (!workbook) return {};
  for (const auto& [sheet, row, column, text] : texts) workbook->writeText(sheet, row, column, text);
  auto data = workbook->toData();
  return data ? data.value() : QByteArray();
}

// A box of cells with thin lines inside and a medium frame.
CellStyle framed(CellStyle style, int row, int column, int top, int left, int bottom, int right) {
  style.left = column == left ? Line::Medium : Line::Thin;
  style.right = column == right ? Line::Medium : Line::Thin;
  style.top = row == top ? Line::Medium : Line::Thin;
  style.bottom = row == bottom ? Line::Medium : Line::Thin;
  return style;
}

// Class and teacher sheets share one page: B2 the head teacher or the
// teacher, H2 the date, B3 the title, then the week from row 4 (morning and
// afternoon), row 5 (periods), row 6 (times) and rows 7 to 13 (Monday to
// Sunday) over columns C to I.
QByteArray weekTemplate(int cellPoints) {
  WorkbookBuilder builder;
  const int normal = 0;
  const int bold = builder.addFont({QStringLiteral("宋体"), 12, true});
  const int title = builder.addFont({QStringLiteral("黑体"), 20, true});
  const int small = builder.addFont({QStringLiteral("宋体"), 10});
  const int lesson = builder.addFont({QStringLiteral("宋体"), cellPoints});

  PageSetup page;
  page.paperSize = 9;
  page.landscape = true;
  page.centerVertically = true;
  page.gridlines = false;
  const int sheet = builder.addSheet(QStringLiteral("Sheet1"), page);
  builder.setColumnWidth(sheet, 1, 1, 2);
  builder.setColumnWidth(sheet, 2, 2, 12);
  builder.setColumnWidth(sheet, 3, 9, 15);
  const double heights[] = {10, 24, 40, 22, 22, 22};
  for (int row = 1; row <= 6; ++row) builder.setRow(sheet, row, heights[row - 1]);
  for (int row = 7; row <= 13; ++row) builder.setRow(sheet, row, 50);

  builder.setFormattedCell(sheet, 2, 2, builder.cellFormat({normal, Align::Left}));
  builder.merge(sheet, 2, 2, 2, 5);
  builder.setFormattedCell(sheet, 2, 8, builder.cellFormat({normal, Align::Right}));
  builder.merge(sheet, 2, 8, 2, 9);
  builder.setFormattedCell(sheet, 3, 2, builder.cellFormat({title, Align::Center}));
  builder.merge(sheet, 3, 2, 3, 9);

  std::vector<std::tuple<int, int, int, QString>> texts;
  for (int row = 4; row <= 13; ++row) {
    for (int column = 2; column <= 9; ++column) {
      CellStyle look{row <= 5 || column == 2 ? bold : row == 6 ? small : lesson, Align::Center};
      look.wrap = row >= 7;
      look.shrink = row == 6;
      builder.setFormattedCell(sheet, row, column, builder.cellFormat(framed(look, row, column, 4, 2, 13, 9)));
    }
  }
  builder.merge(sheet, 4, 2, 5, 2);
  builder.merge(sheet, 4, 3, 4, 6);
  builder.merge(sheet, 4, 7, 4, 9);
  texts.emplace_back(sheet, 4, 2, QStringLiteral("节次"));
  texts.emplace_back(sheet, 4, 3, QStringLiteral("上午"));
  texts.emplace_back(sheet, 4, 7, QStringLiteral("下午"));
  for (int period = 0; period < 7; ++period) texts.emplace_back(sheet, 5, 3 + period, periodName(period));
  texts.emplace_back(sheet, 6, 2, QStringLiteral("时间"));
  for (int day = 0; day < 7; ++day) texts.emplace_back(sheet, 7 + day, 2, dayNames()[day]);
  return finish(builder, texts);
}

// Rows 1 to 3 of both master sheets: 班级 over A1:A3, then per day seven
// columns under the day's name, 上午 over four and 下午 over three, and the
// periods 一 to 四, 一 to 三.
void masterHeading(WorkbookBuilder& builder, int sheet, int headingXf,
                   std::vector<std::tuple<int, int, int, QString>>& texts) {
  for (int row = 1; row <= 3; ++row)
    for (int column = 1; column <= 50; ++column) builder.setFormattedCell(sheet, row, column, headingXf);
  builder.merge(sheet, 1, 1, 3, 1);
  texts.emplace_back(sheet, 1, 1, QStringLiteral("班级"));
  for (int day = 0; day < 7; ++day) {
    const int first = 2 + 7 * day;
    builder.merge(sheet, 1, first, 1, first + 6);
    builder.merge(sheet, 2, first, 2, first + 3);
    builder.merge(sheet, 2, first + 4, 2, first + 6);
    texts.emplace_back(sheet, 1, first, dayNames()[day]);
    texts.emplace_back(sheet, 2, first, QStringLiteral("上午"));
    texts.emplace_back(sheet, 2, first + 4, QStringLiteral("下午"));
    for (int period = 0; period < 7; ++period) texts.emplace_back(sheet, 3, first + period, periodName(period));
  }
}

}  // namespace

QByteArray TimetableTemplates::classes() { return weekTemplate(14); }

QByteArray TimetableTemplates::teachers() { return weekTemplate(12); }

QByteArray TimetableTemplates::master() {
  WorkbookBuilder builder(FontSpec{QStringLiteral("宋体"), 10});
  const int bold = builder.addFont({QStringLiteral("宋体"), 10, true});
  const int small = builder.addFont({QStringLiteral("宋体"), 9});
  CellStyle box{bold, Align::Center};
  box.left = box.right = box.top = box.bottom = Line::Thin;
  const int heading = builder.cellFormat(box);
  CellStyle subject = box;
  subject.font = 0;
  subject.shrink = true;
  const int subjectXf = builder.cellFormat(subject);
  CellStyle teacher = subject;
  teacher.font = small;
  const int teacherXf = builder.cellFormat(teacher);

  PageSetup page;
  page.paperSize = 8;  // A3: 50 columns stay readable on one page across
  page.fitWidth = 1;
  page.fitHeight = 0;
  page.centerHorizontally = true;
  page.titleRowFirst = 1;
  page.titleRowLast = 3;

  std::vector<std::tuple<int, int, int, QString>> texts;
  // Sheet 1: subjects and teachers, two rows per class. The rows carry the
  // format the export's cells take.
  const int full = builder.addSheet(QStringLiteral("总课表"), page);
  builder.setColumnWidth(full, 1, 1, 10);
  builder.setColumnWidth(full, 2, 50, 6);
  for (int row = 1; row <= 3; ++row) builder.setRow(full, row, 16);
  for (int i = 0; i < kClassRoom; ++i) {
    builder.setRow(full, 4 + 2 * i, 15, subjectXf);
    builder.setRow(full, 5 + 2 * i, 13, teacherXf);
  }
  masterHeading(builder, full, heading, texts);

  // Sheet 2: one row per class, the first character of each subject.
  const int brief = builder.addSheet(QStringLiteral("简表"), page);
  builder.setColumnWidth(brief, 1, 1, 10);
  builder.setColumnWidth(brief, 2, 50, 3.5);
  for (int row = 1; row <= 3; ++row) builder.setRow(brief, row, 16);
  for (int i = 0; i < kClassRoom; ++i) builder.setRow(brief, 4 + i, 15, subjectXf);
  masterHeading(builder, brief, heading, texts);
  return finish(builder, texts);
}

}  // namespace kelvora
