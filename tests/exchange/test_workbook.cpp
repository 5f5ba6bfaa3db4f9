/*
 * Opens workbooks through Workbook, edits cells and sheet names, saves to bytes and reads the
 * result back to see what changed and what stayed. Input comes from fixture files or from streams
 * put together by WorkbookBuilder. The saved bytes are checked from several sides: reopened with
 * Workbook, read with CellReader, parsed by FreeXL, and compared record by record with the source.
 * Sheets, rows and columns count from 1 in Workbook calls, while CellReader and FreeXL results
 * hold sheets in vectors, so sheet 1 is element 0 there. The tests share no state beyond the
 * fixture files, which they only read.
 */
#include "compoundfile.h"
#include "cellreader.h"
#include "workbook.h"
#include "workbookbuilder.h"
#include "workbookcheck.h"
#include "xlstestutil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <set>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// Every record but the cell table, the shared strings and the positions a
// save rebuilds; BOUNDSHEET without its stream position.
std::vector<std::pair<std::uint16_t, QByteArray>> frameOf(const QByteArray& file) {
  static const std::set<std::uint16_t> rebuilt = {0x0208, 0x00D7, 0x020B, 0x0200, 0x0201, 0x00BE, 0x00FD, 0x0204,
                                                  0x0203, 0x027E, 0x00BD, 0x0205, 0x0006, 0x0207, 0x00D6, 0x00FC,
                                                  0x00FF};
  std::vector<std::pair<std::uint16_t, QByteArray>> frame;
  bool inSst = false;
  for (const RawRecord& r : recordsOf(workbookStreamOf(file))) {
    // A CONTINUE record belongs to whatever came before it, so the flag has to survive a run of
    // them. In 00FC, 003C, 003C, 00EC, 003C the first three are dropped as the string table, and
    // the last 003C stays in the frame because 00EC has cleared the flag.
    const bool continuesSst = r.id == 0x003C && inSst;
    inSst = r.id == 0x00FC || continuesSst;
    if (rebuilt.count(r.id) || continuesSst) continue;
    // The first four bytes of a BOUNDSHEET body are the stream position, which moves whenever the
    // records before that sheet change size. Cutting them off leaves the rest of the entry
    // comparable.
    frame.emplace_back(r.id, r.id == 0x0085 ? r.body.mid(4) : r.body);
  }
  return frame;
}

// A failed load is reported with EXPECT because the fatal ASSERT macros return without a value and
// cannot be used in a function that returns one.
Workbook openFixture(const QString& name) {
  auto workbook = Workbook::fromData(xlsFixture(name));
  EXPECT_TRUE(workbook.ok()) << workbook.message().toStdString();
  return workbook.value();
}

// Returns an empty array when the save fails, so a test that goes on to parse the bytes can stop
// at an ASSERT on isEmpty().
QByteArray saved(const Workbook& workbook) {
  const auto data = workbook.toData();
  EXPECT_TRUE(data.ok()) << data.message().toStdString();
  return data.ok() ? data.value() : QByteArray();
}

}  // namespace

TEST(Workbook, FillingAForeignTemplateKeepsEverythingItDoesNotTouch) {
  const QByteArray original = xlsFixture(QStringLiteral("libreoffice-template.xls"));
  Workbook workbook = openFixture(QStringLiteral("libreoffice-template.xls"));
  // The formats are collected before the first write, since the loop at the end compares the saved
  // file with them. Positions without a cell have no format and are left out of the map.
  std::map<std::pair<int, int>, int> formats;
  for (int row = 1; row <= 4; ++row)
    for (int column = 1; column <= 6; ++column)
      if (auto xf = workbook.cellFormat(1, row, column)) formats[{row, column}] = *xf;

  EXPECT_TRUE(workbook.writeText(1, 1, 1, QStringLiteral("初二<3>班 课程表")));  // merged title over A1:C1
  EXPECT_TRUE(workbook.writeText(1, 2, 3, QStringLiteral("数学")));  // inside a MULBLANK
  EXPECT_TRUE(workbook.writeText(1, 3, 5, QStringLiteral("英语")));  // a number becomes text
  EXPECT_TRUE(workbook.writeText(1, 4, 1, QString()));               // a formula emptied
  EXPECT_TRUE(workbook.writeText(1, 6, 7, QStringLiteral("新")));    // a new cell
  EXPECT_TRUE(workbook.writeText(2, 1, 1, QStringLiteral("第二张")));
  const QByteArray file = saved(workbook);
  ASSERT_FALSE(file.isEmpty());

  // Everything but the cell table is as it was, down to the byte.
  EXPECT_EQ(frameOf(file), frameOf(original));
  // Streams beside the workbook stream have to be carried over as well. The names of these two
  // begin with a control character, 5 and 1, which is part of the name.
  const auto before = CompoundFile::read(original);
  const auto after = CompoundFile::read(file);
  for (const QString& stream : {QChar(5) + QStringLiteral("SummaryInformation"), QChar(1) + QStringLiteral("CompObj")}) {
    ASSERT_NE(after->stream(stream), nullptr);
    EXPECT_EQ(*after->stream(stream), *before->stream(stream));
  }

  // Every cell keeps its format, the written ones included.
  const auto back = Workbook::fromData(file);
  ASSERT_TRUE(back.ok()) << back.message().toStdString();
  // cellFormat returns an optional, so a cell that vanished in the save fails here just like one
  // whose format changed.
  for (const auto& [at, xf] : formats) EXPECT_EQ(back->cellFormat(1, at.first, at.second), xf) << at.first << "," << at.second;
  // Row 6, column 7 lies outside the 4 by 6 block collected above, so its expected format is given
  // directly: 15, the default for a new cell.
  EXPECT_EQ(back->cellFormat(1, 6, 7), 15);
  // Row 2, column 2 is a neighbour of the cell written inside the MULBLANK. It must still exist as
  // a blank, which reads as an empty string and not as a missing value.
  EXPECT_EQ(back->readText(1, 2, 2), QString());
  EXPECT_EQ(back->readText(1, 3, 6), QStringLiteral("2"));  // the rest of the MULRK

  // FreeXL sees the same.
  const auto freexl = readWithFreeXl(file);
  ASSERT_TRUE(freexl.has_value());
  ASSERT_EQ(freexl->size(), 2u);
  EXPECT_EQ((*freexl)[0].name, QStringLiteral("模板"));
  EXPECT_EQ((*freexl)[0].at(1, 1), QStringLiteral("初二<3>班 课程表"));
  EXPECT_EQ((*freexl)[0].at(2, 1), QStringLiteral("星期一"));
  EXPECT_EQ((*freexl)[0].at(2, 3), QStringLiteral("数学"));
  EXPECT_EQ((*freexl)[0].at(3, 5), QStringLiteral("英语"));
  EXPECT_EQ((*freexl)[0].at(1, 4), QStringLiteral("42"));
  EXPECT_EQ((*freexl)[0].at(6, 7), QStringLiteral("新"));
  EXPECT_EQ((*freexl)[1].at(1, 1), QStringLiteral("第二张"));
}

// The builder sets up a row format, a column format and a row whose format is unusable, so that
// each step of the fallback is reached by at least one case.
TEST(Workbook, ANewCellTakesTheRowsFormatThenTheColumnsThenTheDefault) {
  WorkbookBuilder builder;
  const int boxed = builder.cellFormat({0, CellStyle::Align::Center, false, false, CellStyle::Line::Thin,
                                        CellStyle::Line::Thin, CellStyle::Line::Thin, CellStyle::Line::Thin});
  const int right = builder.cellFormat({0, CellStyle::Align::Right});
  const int sheet = builder.addSheet(QStringLiteral("S"), {});
  builder.setRow(sheet, 3, 20, boxed);
  builder.setRow(sheet, 6, 20, 0);  // a style format: no cell may use it
  builder.setColumnWidth(sheet, 5, 6, 10, right);
  auto workbook = Workbook::fromStream(builder.stream());
  ASSERT_TRUE(workbook.ok()) << workbook.message().toStdString();
  // Cell (3, 5) has both a row and a column format, and the row wins. Cells (4, 5) and (4, 6) have
  // the column format alone. Row 6 carries format 0, which is passed over, and column 2 has none,
  // so (6, 2) ends at 15 just as the untouched (100, 200) does.
  const std::tuple<int, int, int> cases[] = {
      {3, 5, boxed}, {3, 1, boxed}, {4, 5, right}, {4, 6, right}, {4, 2, 15}, {6, 2, 15}, {100, 200, 15},
  };
  for (const auto& [row, column, xf] : cases) {
    ASSERT_TRUE(workbook->writeText(1, row, column, QStringLiteral("x")));
    EXPECT_EQ(workbook->cellFormat(1, row, column), xf) << row << "," << column;
  }
  // Empty text on an empty cell makes no cell; out-of-range writes are refused.
  EXPECT_TRUE(workbook->writeText(1, 8, 1, QString()));
  EXPECT_FALSE(workbook->cellFormat(1, 8, 1).has_value());
  // The refused writes sit just past the edge of what the file can hold: sheet 2 of 1, row 0 where
  // counting starts at 1, column 257 of 256, row 65537 of 65536, and 32768 characters where 32767
  // fit.
  EXPECT_FALSE(workbook->writeText(2, 1, 1, QStringLiteral("x")));
  EXPECT_FALSE(workbook->writeText(1, 0, 1, QStringLiteral("x")));
  EXPECT_FALSE(workbook->writeText(1, 1, 257, QStringLiteral("x")));
  EXPECT_FALSE(workbook->writeText(1, 65537, 1, QStringLiteral("x")));
  EXPECT_FALSE(workbook->writeText(1, 1, 1, QString(32768, u'a')));
  EXPECT_FALSE(workbook->readText(2, 1, 1).has_value());
  const auto freexl = readWithFreeXl(saved(workbook.value()));
  ASSERT_TRUE(freexl.has_value());
  EXPECT_EQ((*freexl)[0].at(100, 200), QStringLiteral("x"));
}

TEST(Workbook, RenamedAndCopiedSheetsKeepFormatsAndGetValidNames) {
  Workbook workbook = openFixture(QStringLiteral("libreoffice-template.xls"));
  EXPECT_EQ(workbook.renameSheet(1, QStringLiteral("初二<3>")), QStringLiteral("初二<3>"));
  // addSheetCopy returns the number of the new sheet, which goes to the end. The copy takes the
  // source name with the first free counter, so a second copy of sheet 1 gets (3) because (2) is
  // in use.
  EXPECT_EQ(workbook.addSheetCopy(1), 3);
  EXPECT_EQ(workbook.sheetName(3), QStringLiteral("初二<3> (2)"));
  EXPECT_EQ(workbook.addSheetCopy(1), 4);
  EXPECT_EQ(workbook.sheetName(4), QStringLiteral("初二<3> (3)"));
  // Names are compared without regard to case, so "second" collides with sheet 2 and gets a
  // counter. The return value is the name really given, which may differ from the one asked for.
  EXPECT_EQ(workbook.renameSheet(3, QStringLiteral("second")), QStringLiteral("second (2)"));  // "Second" is taken
  EXPECT_EQ(workbook.renameSheet(4, QStringLiteral("a/b:c")), QStringLiteral("a_b_c"));
  EXPECT_EQ(workbook.renameSheet(4, QStringLiteral("''")), QStringLiteral("a_b_c"));  // nothing usable: kept
  EXPECT_FALSE(workbook.renameSheet(5, QStringLiteral("x")).has_value());
  EXPECT_FALSE(workbook.addSheetCopy(9).has_value());
  // Written to the first copy alone. The comparison below leaves out row 2, column 3 for its text
  // but still checks its format, which the write must not change.
  EXPECT_TRUE(workbook.writeText(3, 2, 3, QStringLiteral("语文")));
  const QByteArray file = saved(workbook);
  ASSERT_FALSE(file.isEmpty());

  const auto back = Workbook::fromData(file);
  ASSERT_TRUE(back.ok());
  ASSERT_EQ(back->sheetCount(), 4);
  for (int row = 1; row <= 4; ++row) {
    for (int column = 1; column <= 6; ++column) {
      EXPECT_EQ(back->cellFormat(3, row, column), back->cellFormat(1, row, column)) << row << "," << column;
      if (!(row == 2 && column == 3)) {
        EXPECT_EQ(back->readText(3, row, column), back->readText(1, row, column)) << row << "," << column;
      }
    }
  }
  // The copy brings the merged cells, widths and page setup, but neither the
  // prototype's drawing records nor its place as the active sheet.
  std::vector<std::vector<RawRecord>> substreams;
  // Each 0x0809 record opens a new substream. The globals come first and take index 0, so
  // substreams[n] is sheet n and four sheets give five entries. The stream has to begin with such
  // a record, or back() would be called on an empty vector.
  for (const RawRecord& r : recordsOf(workbookStreamOf(file))) {
    if (r.id == 0x0809) substreams.emplace_back();
    substreams.back().push_back(r);
  }
  ASSERT_EQ(substreams.size(), 5u);
  // Collects the bodies in stream order, so comparing two results also compares how many records
  // there are and their sequence.
  auto bodies = [](const std::vector<RawRecord>& records, std::uint16_t id) {
    std::vector<QByteArray> out;
    for (const RawRecord& r : records)
      if (r.id == id) out.push_back(r.body);
    return out;
  };
  for (const std::uint16_t id : {0x00E5, 0x007D, 0x00A1, 0x0055})
    EXPECT_EQ(bodies(substreams[3], id), bodies(substreams[1], id)) << std::hex << id;
  EXPECT_FALSE(bodies(substreams[1], 0x00EC).empty());
  EXPECT_TRUE(bodies(substreams[3], 0x00EC).empty());
  // Byte 1 is the high half of a little-endian flags word, so the mask 0x06 tests bits 9 and 10 of
  // it. Both must be clear in the copy.
  EXPECT_EQ(bodies(substreams[3], 0x023E).at(0).at(1) & 0x06, 0);

  const auto freexl = readWithFreeXl(file);
  ASSERT_TRUE(freexl.has_value());
  QStringList names;
  for (const auto& sheet : *freexl) names.append(sheet.name);
  EXPECT_EQ(names, (QStringList{QStringLiteral("初二<3>"), QStringLiteral("Second"), QStringLiteral("second (2)"),
                                QStringLiteral("a_b_c")}));
  EXPECT_EQ((*freexl)[2].at(1, 1), QStringLiteral("课程表"));
  EXPECT_EQ((*freexl)[2].at(2, 3), QStringLiteral("语文"));
}

TEST(Workbook, LongSharedStringTablesSplitIntoContinueRecords) {
  // Strings of every length up to a few hundred, Latin and Chinese, so
  // headers and characters fall on every side of the 8224-byte borders;
  // then strings that span one and several borders.
  QRandomGenerator random(20260301);
  // For mixed text two characters in three, on average, come from the 0x5000 code points starting
  // at 0x4E00 and the rest are Latin letters. One wide character is enough to make the string need
  // two bytes per character.
  auto text = [&](int length, bool chinese) {
    QString s;
    for (int i = 0; i < length; ++i)
      s.append(chinese && random.bounded(3) ? QChar(0x4E00 + random.bounded(0x5000)) : QChar(u'a' + random.bounded(26)));
    return s;
  };
  QStringList texts;
  for (int i = 0; i < 700; ++i) texts.append(text(1 + random.bounded(300), i % 2));
  // At two bytes per character 4101 characters fill 8202 bytes, just short of one 8224-byte
  // record, so this string crosses one border at most. The 20000 characters of the last string
  // need 40000 bytes and therefore at least five records.
  texts.append(text(4101, true));
  texts.append(text(4500, false));
  const QString spanning = text(20000, true);

  WorkbookBuilder builder;
  builder.addSheet(QStringLiteral("strings"), {});
  builder.addSheet(QStringLiteral("long"), {});
  auto workbook = Workbook::fromStream(builder.stream());
  ASSERT_TRUE(workbook.ok());
  for (int i = 0; i < texts.size(); ++i) ASSERT_TRUE(workbook->writeText(1, 1 + i, 1, texts[i]));
  const QByteArray file = saved(workbook.value());
  ASSERT_FALSE(file.isEmpty());
  int continues = 0;
  for (const RawRecord& r : recordsOf(workbookStreamOf(file))) continues += r.id == 0x003C ? 1 : 0;
  // Guards the test itself: without many splits the comparisons below would pass and say nothing
  // about the borders.
  EXPECT_GT(continues, 20);

  const auto ours = CellReader::readData(file);
  ASSERT_TRUE(ours.ok());
  const auto freexl = readWithFreeXl(file);
  ASSERT_TRUE(freexl.has_value());
  ASSERT_EQ(freexl->size(), 2u);
  for (int i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(ours->sheets[0].text(1 + i, 1), texts[i]) << i;
    EXPECT_EQ((*freexl)[0].at(1 + i, 1), texts[i]) << i;
  }

  // A string over three records: FreeXL 1.0.6 gives up on those (0 sheets),
  // so only our reader and the check read it.
  ASSERT_TRUE(workbook->writeText(2, 1, 1, spanning));
  const QByteArray longFile = saved(workbook.value());
  ASSERT_FALSE(longFile.isEmpty());
  const auto longBack = CellReader::readData(longFile);
  ASSERT_TRUE(longBack.ok());
  EXPECT_EQ(longBack->sheets[1].text(1, 1), spanning);
  // The second save builds the string table again with the long string in it. The last of the 700
  // random strings, in row 700, must still resolve to its own text.
  EXPECT_EQ(longBack->sheets[0].text(700, 1), texts[699]);
}

TEST(Workbook, SavingReplacesTheFileOrLeavesItAlone) {
  QTemporaryDir dir;
  Workbook workbook = openFixture(QStringLiteral("libreoffice-teachers.xls"));
  ASSERT_TRUE(workbook.writeText(1, 2, 2, QStringLiteral("赵敏")));
  const QString path = dir.filePath(QStringLiteral("总课表.xls"));
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  // The old contents are written and the file is closed before the save, so the save meets an
  // existing file that this test no longer holds open.
  old.write("old contents");
  old.close();
  ASSERT_TRUE(workbook.save(path).ok());
  const auto reread = Workbook::open(path);
  ASSERT_TRUE(reread.ok()) << reread.message().toStdString();
  EXPECT_EQ(reread->readText(1, 2, 2), QStringLiteral("赵敏"));
  // A cell the test did not write, to show that the saved file holds the whole workbook and not
  // just the edit.
  EXPECT_EQ(reread->readText(1, 3, 2), QStringLiteral("李强"));

  // The parent folders do not exist. Saving does not create them but reports CannotWrite.
  const auto failed = workbook.save(dir.filePath(QStringLiteral("missing/folder/a.xls")));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), XlsError::CannotWrite);
}

TEST(Workbook, RefusesWhatItCannotEdit) {
  struct Case {
    const char* what;
    QByteArray data;
    XlsError error;
  };
  // The second input is 1000 bytes long, more than the 512 bytes of a compound file header, so it
  // is not merely too short to be looked at.
  const Case cases[] = {
      {"Excel 95", xlsFixture(QStringLiteral("gnumeric-biff7.xls")), XlsError::Unsupported},
      {"not a workbook", QByteArray("hello").repeated(200), XlsError::NotWorkbook},
  };
  for (const Case& c : cases) {
    const auto workbook = Workbook::fromData(c.data);
    ASSERT_FALSE(workbook.ok()) << c.what;
    EXPECT_EQ(workbook.error(), c.error) << c.what;
  }
}
