/*
 * Checks the three generated workbook templates, master, class and teacher, from several sides.
 * The committed data files are compared byte for byte with fresh output, headings are read back
 * through FreeXL, cell formats are asked of Workbook, and print settings are read from the raw
 * records of the workbook stream. One test also fills a class workbook as an export would, saves
 * it and reopens it, so formats are judged on what reaches the file. Rows, columns and sheet
 * numbers passed to the cell calls count from 1.
 */
#include "timetabletemplates.h"
#include "workbook.h"
#include "xlstestutil.h"

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// The order is part of the layout: entry d heads row 7 + d on a class or teacher sheet and column
// 2 + 7 * d on the master.
const QStringList kDays = {QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"), QStringLiteral("星期四"),
                           QStringLiteral("星期五"), QStringLiteral("星期六"), QStringLiteral("星期日")};
// Four morning periods, then three afternoon ones whose numbering starts again, so entry 4 is 一
// and falls under the 下午 heading.
const QStringList kPeriods = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                              QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")};

// The cells the export writes on a class or teacher sheet.
std::vector<std::pair<int, int>> exportCells() {
  // Three single cells above the grid, then columns 3 to 9 for the seven periods. Row 6 holds the
  // times and rows 7 to 13 the days, which gives 3 + 7 * 8 = 59 cells.
  std::vector<std::pair<int, int>> cells = {{2, 2}, {2, 8}, {3, 2}};
  for (int column = 3; column <= 9; ++column)
    for (int row = 6; row <= 13; ++row) cells.emplace_back(row, column);
  return cells;
}

// nth counts from 0 and drops only on a matching id, because && skips the decrement otherwise.
// With nth = 1 the first match lowers it to 0 and the second is returned. The pointer leads into
// records, so that vector must outlive it.
const RawRecord* find(const std::vector<RawRecord>& records, std::uint16_t id, int nth = 0) {
  for (const RawRecord& r : records)
    if (r.id == id && nth-- == 0) return &r;
  return nullptr;
}

}  // namespace

TEST(Templates, CommittedCopiesAreCurrent) {
  const std::pair<const char*, QByteArray> templates[] = {{"data/All.dat", TimetableTemplates::master()},
                                                          {"data/class.dat", TimetableTemplates::classes()},
                                                          {"data/teacher.dat", TimetableTemplates::teachers()}};
  for (const auto& [path, fresh] : templates) {
    ASSERT_FALSE(fresh.isEmpty()) << path;
    // Compared inside EXPECT_TRUE, so a mismatch prints the rebuild hint and not two binary
    // workbooks.
    EXPECT_TRUE(sourceFile(QString::fromUtf8(path)) == fresh)
        << path << " is stale: cmake --build build --target kelvora_update_templates";
    // Saved without edits, a template comes out as it went in (an export
    // with no classes leaves the master workbook as it was).
    const auto reopened = Workbook::fromData(fresh);
    ASSERT_TRUE(reopened.ok()) << path;
    EXPECT_TRUE(reopened->toData().value() == fresh) << path;
  }
}

TEST(Templates, ClassAndTeacherSheetsArePrintableWeeks) {
  for (const QByteArray& file : {TimetableTemplates::classes(), TimetableTemplates::teachers()}) {
    const auto freexl = readWithFreeXl(file);
    ASSERT_TRUE(freexl.has_value());
    ASSERT_EQ(freexl->size(), 1u);
    const FreeXlSheet& sheet = freexl->front();
    EXPECT_EQ(sheet.at(4, 3), QStringLiteral("上午"));
    EXPECT_EQ(sheet.at(4, 7), QStringLiteral("下午"));
    EXPECT_EQ(sheet.at(6, 2), QStringLiteral("时间"));
    for (int p = 0; p < 7; ++p) EXPECT_EQ(sheet.at(5, 3 + p), kPeriods[p]);
    for (int d = 0; d < 7; ++d) EXPECT_EQ(sheet.at(7 + d, 2), kDays[d]);

    // Every cell the export fills is there with its own format (borders).
    const auto workbook = Workbook::fromData(file);
    ASSERT_TRUE(workbook.ok());
    for (const auto& [row, column] : exportCells()) {
      // The presence check has to come first: an empty optional also differs from 15, so the
      // comparison below would pass for a cell that is not there.
      ASSERT_TRUE(workbook->cellFormat(1, row, column).has_value()) << row << "," << column;
      EXPECT_NE(workbook->cellFormat(1, row, column), 15) << row << "," << column;
    }
    // A4 landscape, one page, fitted.
    const auto records = recordsOf(workbookStreamOf(file));
    const RawRecord* setup = find(records, 0x00A1);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(static_cast<unsigned char>(setup->body[0]), 9);           // A4
    // Both bits must be clear: 0x02 set would mean portrait, 0x04 that the print settings are not
    // valid.
    EXPECT_EQ(static_cast<unsigned char>(setup->body[10]) & 0x06, 0);  // landscape, settings valid
    // One page wide and, in the next check, one page tall. These counts take effect through the
    // fit-to-page flag tested below.
    EXPECT_EQ(static_cast<unsigned char>(setup->body[6]), 1);
    EXPECT_EQ(static_cast<unsigned char>(setup->body[8]), 1);
    EXPECT_TRUE(static_cast<unsigned char>(find(records, 0x0081)->body[1]) & 0x01);  // fit to page
    EXPECT_NE(find(records, 0x007D), nullptr);                                          // column widths
  }
}

TEST(Templates, FilledClassWorkbookKeepsTheTemplatesFormats) {
  auto workbook = Workbook::fromData(TimetableTemplates::classes());
  ASSERT_TRUE(workbook.ok());
  // Taken before the first write, so the later comparison is with the untouched template.
  const Workbook pristine = workbook.value();
  const QStringList labels = {QStringLiteral("初一<1>"), QStringLiteral("初一<2>"), QStringLiteral("高三<12>")};
  for (int i = 0; i < labels.size(); ++i) {
    const int sheet = i + 1;
    // The template brings one sheet, which the first class fills in place. The second and third
    // classes get copies of sheet 1 after it was filled, so the writes below must replace each
    // text that differs by class.
    if (sheet > workbook->sheetCount()) {
      ASSERT_EQ(workbook->addSheetCopy(1), sheet);
    }
    // renameSheet returns the name the sheet ended up with; labels with angle brackets must come
    // through unchanged.
    EXPECT_EQ(workbook->renameSheet(sheet, labels[i]), labels[i]);
    ASSERT_TRUE(workbook->writeText(sheet, 2, 2, QStringLiteral(" 班主任:王芳")));
    ASSERT_TRUE(workbook->writeText(sheet, 2, 8, QStringLiteral("2026年03月01日")));
    ASSERT_TRUE(workbook->writeText(sheet, 3, 2, QStringLiteral("实验中学 ") + labels[i] + QStringLiteral("班 课程表")));
    for (int p = 0; p < 7; ++p) ASSERT_TRUE(workbook->writeText(sheet, 6, 3 + p, QStringLiteral("08:00 - 08:45")));
    // s runs through the week period by period: 8 lands in row 8, column 4, and 48 in row 13,
    // column 9.
    for (int s = 0; s < 49; ++s) ASSERT_TRUE(workbook->writeText(sheet, 7 + s / 7, 3 + s % 7, QStringLiteral("语文")));
  }
  const auto file = workbook->toData();
  ASSERT_TRUE(file.ok()) << file.message().toStdString();
  const auto back = Workbook::fromData(file.value());
  ASSERT_TRUE(back.ok());
  for (int sheet = 1; sheet <= 3; ++sheet) {
    for (const auto& [row, column] : exportCells()) {
      EXPECT_EQ(back->cellFormat(sheet, row, column), pristine.cellFormat(1, row, column))
          << sheet << ":" << row << "," << column;
    }
  }

  const auto freexl = readWithFreeXl(file.value());
  ASSERT_TRUE(freexl.has_value());
  ASSERT_EQ(freexl->size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ((*freexl)[i].name, labels[i]);
    EXPECT_EQ((*freexl)[i].at(3, 2), QStringLiteral("实验中学 ") + labels[i] + QStringLiteral("班 课程表"));
    EXPECT_EQ((*freexl)[i].at(13, 9), QStringLiteral("语文"));
    EXPECT_EQ((*freexl)[i].at(7, 2), QStringLiteral("星期一"));
  }
}

TEST(Templates, MasterHasHeadingsAndFormattedRowsForEveryClass) {
  const QByteArray file = TimetableTemplates::master();
  const auto freexl = readWithFreeXl(file);
  ASSERT_TRUE(freexl.has_value());
  ASSERT_EQ(freexl->size(), 2u);
  for (const FreeXlSheet& sheet : *freexl) {
    EXPECT_EQ(sheet.at(1, 1), QStringLiteral("班级"));
    // Each day takes seven columns. Sunday, d = 6, starts at 2 + 42 = 44 and ends at 50, the last
    // column used below.
    for (int d = 0; d < 7; ++d) {
      EXPECT_EQ(sheet.at(1, 2 + 7 * d), kDays[d]);
      EXPECT_EQ(sheet.at(2, 2 + 7 * d), QStringLiteral("上午"));
      EXPECT_EQ(sheet.at(2, 6 + 7 * d), QStringLiteral("下午"));
      for (int p = 0; p < 7; ++p) EXPECT_EQ(sheet.at(3, 2 + 7 * d + p), kPeriods[p]);
    }
  }
  // Rows 4 on carry the formats the export's cells take: subjects and
  // teachers on sheet 1, subjects on sheet 2, down to the 403rd class.
  auto workbook = Workbook::fromData(file);
  ASSERT_TRUE(workbook.ok());
  // Zero-based index of the last class. With 403 classes it is 402, so its rows are 808 and 809 on
  // sheet 1, which has two rows a class, and 406 on sheet 2, which has one.
  const int last = TimetableTemplates::kClassRoom - 1;
  // Text is written before the formats are read, since the question is which format newly written
  // cells take on.
  for (const auto& [sheet, row, column] : {std::tuple{1, 4, 1}, std::tuple{1, 5, 2}, std::tuple{1, 4 + 2 * last, 50},
                                            std::tuple{1, 5 + 2 * last, 50}, std::tuple{2, 4, 1}, std::tuple{2, 4 + last, 50}})
    ASSERT_TRUE(workbook->writeText(sheet, row, column, QStringLiteral("数学")));
  const int subject = *workbook->cellFormat(1, 4, 1);
  EXPECT_NE(subject, 15);
  EXPECT_EQ(workbook->cellFormat(1, 4 + 2 * last, 50), subject);
  EXPECT_NE(workbook->cellFormat(1, 5, 2), subject);
  EXPECT_NE(workbook->cellFormat(1, 5, 2), 15);
  EXPECT_EQ(workbook->cellFormat(1, 5 + 2 * last, 50), workbook->cellFormat(1, 5, 2));
  EXPECT_EQ(workbook->cellFormat(2, 4 + last, 50), subject);
  // Heading rows repeat on every printed page: one built-in name per sheet.
  const auto records = recordsOf(workbookStreamOf(file));
  // Finding the second name record also proves the first exists, which the next check
  // dereferences.
  ASSERT_NE(find(records, 0x0018, 1), nullptr);
  // The name's text follows 14 fixed bytes and one string flag byte, so its first character is at
  // offset 15.
  EXPECT_EQ(find(records, 0x0018, 0)->body.at(15), 0x07);  // Print_Titles
}
