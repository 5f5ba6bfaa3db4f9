/*
 * Checks the text, sheet names and versions that CellReader gets out of workbooks, and the error
 * it gives for input it can't read. The input is a fixture made by a spreadsheet program or a
 * stream put together here record by record. readStream() takes such a bare stream and readData()
 * a whole file, so streams meant for readData() are first wrapped by CompoundFile. Records count
 * rows and columns from 0 but text() from 1, so a cell written at (1, 2) is read back as text(2,
 * 3).
 */
#include "cellreader.h"
#include "compoundfile.h"
#include "xlstestutil.h"

#include <gtest/gtest.h>

#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstring>

using namespace kelvora;
using namespace kelvora::test;

namespace {

QByteArray number(double value) {
  QByteArray out(8, '\0');
  std::memcpy(out.data(), &value, 8);
  return out;
}

QByteArray cellPrefix(int row, int column) { return le16(row) + le16(column) + le16(15); }

// A BIFF8 stream with one sheet holding the given cell records and a
// shared string table with the given strings.
QByteArray biff8Stream(const QByteArray& cells, const QStringList& strings = {}) {
  // The count stands twice, for all and for unique strings. Each string is its length in UTF-16
  // units, a flag byte 1 for two-byte characters, and the characters.
  QByteArray sst = le32(static_cast<std::uint32_t>(strings.size())) + le32(static_cast<std::uint32_t>(strings.size()));
  for (const QString& s : strings) {
    sst += le16(static_cast<std::uint32_t>(s.size())) + QByteArray(1, '\x01');
    for (const QChar c : s) sst += le16(c.unicode());
  }
  QByteArray out = record(0x0809, le16(0x0600) + le16(0x0005) + QByteArray(12, '\0'));
  // The sheet offset stays 0 instead of the real position, so tests built on this need a reader
  // that finds the sheet all the same.
  out += record(0x0085, le32(0) + QByteArray(2, '\0') + QByteArray("\x02\x00Hi", 4));
  out += record(0x00FC, sst);
  out += record(0x000A, {});
  out += record(0x0809, le16(0x0600) + le16(0x0010) + QByteArray(12, '\0'));
  out += cells;
  out += record(0x000A, {});
  return out;
}

}  // namespace

TEST(CellReader, ReadsALibreOfficeWorkbook) {
  const auto book = CellReader::readData(xlsFixture(QStringLiteral("libreoffice-teachers.xls")));
  ASSERT_TRUE(book.ok()) << book.message().toStdString();
  EXPECT_EQ(book->biffVersion, 8);
  ASSERT_EQ(book->sheets.size(), 3u);
  EXPECT_EQ(book->sheets[0].name, QStringLiteral("教师名单"));
  EXPECT_EQ(book->sheets[1].name, QStringLiteral("第二页"));
  EXPECT_EQ(book->sheets[2].name, QStringLiteral("Sheet3"));
  const SheetText& list = book->sheets[0];
  const std::tuple<int, int, const char*> expected[] = {
      {1, 1, "序号"}, {1, 2, "姓 名"}, {1, 3, "任教学科"}, {2, 1, "1"},        {2, 2, "王芳"},
      {3, 4, "高级教师"}, {4, 3, "3"}, {4, 4, "2.5"},   {5, 1, "1234567"}, {5, 2, "-7"},
      {5, 3, "0.1"},  {5, 4, "123456789012"},
  };
  for (const auto& [row, column, text] : expected)
    EXPECT_EQ(list.text(row, column), QString::fromUtf8(text)) << row << "," << column;
  EXPECT_EQ(list.text(6, 1), QString());
  EXPECT_EQ(list.lastRow(), 5);
  EXPECT_EQ(book->sheets[1].text(1, 2), QStringLiteral("Mixed 中文 text"));
  EXPECT_EQ(book->sheets[1].text(2, 1), QStringLiteral("#DIV/0!"));  // formula with an error result
  EXPECT_EQ(book->sheets[1].text(2, 2), QStringLiteral("TRUE"));     // formula with a boolean result
  EXPECT_EQ(book->sheets[2].cellCount(), 0);
}

// A FORMULA record holds no text itself. Its string result comes in a STRING record after it, so
// the reader has to remember the formula's cell until then.
TEST(CellReader, TakesTheCachedTextOfAStringFormula) {
  const auto book = CellReader::readData(xlsFixture(QStringLiteral("gnumeric-teachers.xls")));
  ASSERT_TRUE(book.ok()) << book.message().toStdString();
  EXPECT_EQ(book->sheets[0].text(4, 2), QStringLiteral("王芳老师"));
  EXPECT_EQ(book->sheets[0].text(4, 3), QStringLiteral("3"));
}

TEST(CellReader, ReadsExcel95Workbooks) {
  // gnumeric's Excel 95 file: code page 1200, UTF-16 bytes.
  const auto utf16 = CellReader::readData(xlsFixture(QStringLiteral("gnumeric-biff7.xls")));
  ASSERT_TRUE(utf16.ok()) << utf16.message().toStdString();
  EXPECT_EQ(utf16->biffVersion, 5);
  EXPECT_EQ(utf16->sheets[0].name, QStringLiteral("教师名单"));
  EXPECT_EQ(utf16->sheets[0].text(2, 2), QStringLiteral("王芳"));
  EXPECT_EQ(utf16->sheets[0].text(4, 4), QStringLiteral("2.5"));

  // A Chinese Excel 95 file: GBK text, a "Book" stream small enough for the
  // mini stream, LABEL, RK, NUMBER and a string formula with its STRING.
  QStringEncoder gbk("GBK");
  auto bytes = [&](const QString& s) { return QByteArray(gbk.encode(s)); };
  // Excel 95 text has no flag byte and its length counts encoded bytes, so 姓名 is written with
  // length 4, not 2.
  auto label = [&](int row, int col, const QString& s) {
    return record(0x0204, cellPrefix(row, col) + le16(static_cast<std::uint32_t>(bytes(s).size())) + bytes(s));
  };
  const QByteArray name = bytes(QStringLiteral("教师"));
  QByteArray stream = record(0x0809, le16(0x0500) + le16(0x0005) + le16(0x0DBB) + le16(0x07CC));
  // The code page comes before the sheet name and the labels because their bytes can't be decoded
  // without it.
  stream += record(0x0042, le16(936));
  stream += record(0x0085, le32(0) + QByteArray(2, '\0') + QByteArray(1, static_cast<char>(name.size())) + name);
  stream += record(0x000A, {});
  stream += record(0x0809, le16(0x0500) + le16(0x0010) + le16(0x0DBB) + le16(0x07CC));
  stream += label(0, 0, QStringLiteral("姓名"));
  stream += label(1, 0, QStringLiteral("王芳"));
  // (3 << 2) | 2 is 14: bit 1 marks an integer and the upper 30 bits hold the 3.
  stream += record(0x027E, cellPrefix(1, 1) + le32((3u << 2) | 2));
  stream += record(0x0203, cellPrefix(1, 2) + number(2.5));
  // FF FF at the end of the 8-byte result says that it is no number, and the 0 at its start that
  // the text is in a STRING record. That record has to follow, and its length 4 again counts
  // bytes.
  stream += record(0x0006, cellPrefix(2, 0) + QByteArray("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8) + QByteArray(8, '\0'));
  stream += record(0x0207, le16(4) + bytes(QStringLiteral("李强")));
  stream += record(0x000A, {});
  CompoundFile file;
  file.setStream(QStringLiteral("Book"), stream);
  const auto book = CellReader::readData(file.write().value());
  ASSERT_TRUE(book.ok()) << book.message().toStdString();
  EXPECT_EQ(book->biffVersion, 5);
  EXPECT_EQ(book->codePage, 936);
  ASSERT_EQ(book->sheets.size(), 1u);
  EXPECT_EQ(book->sheets[0].name, QStringLiteral("教师"));
  EXPECT_EQ(book->sheets[0].text(1, 1), QStringLiteral("姓名"));
  EXPECT_EQ(book->sheets[0].text(2, 1), QStringLiteral("王芳"));
  EXPECT_EQ(book->sheets[0].text(2, 2), QStringLiteral("3"));
  EXPECT_EQ(book->sheets[0].text(2, 3), QStringLiteral("2.5"));
  EXPECT_EQ(book->sheets[0].text(3, 1), QStringLiteral("李强"));
}

TEST(CellReader, NumbersReadAsTheCellShowsThem) {
  struct Case {
    QByteArray cell;
    const char* text;
  };
  // In an RK value bit 0 divides by 100 and bit 1 marks a 30-bit integer, so 314 with both bits
  // set is 3.14. With both clear the value is the upper half of a double: 0x40040000 is 2.5.
  // Numbers are expected with at most 15 significant digits, which cuts 1/3 after fifteen 3s and
  // gives 1e15 an exponent.
  const Case cases[] = {
      {record(0x027E, cellPrefix(0, 0) + le32((3u << 2) | 2)), "3"},
      {record(0x027E, cellPrefix(0, 0) + le32(static_cast<std::uint32_t>(-7 * 4) | 2)), "-7"},
      {record(0x027E, cellPrefix(0, 0) + le32((314u << 2) | 3)), "3.14"},
      {record(0x027E, cellPrefix(0, 0) + le32(0x40040000)), "2.5"},
      {record(0x0203, cellPrefix(0, 0) + number(1234567.0)), "1234567"},
      {record(0x0203, cellPrefix(0, 0) + number(0.1)), "0.1"},
      {record(0x0203, cellPrefix(0, 0) + number(1.0 / 3)), "0.333333333333333"},
      {record(0x0203, cellPrefix(0, 0) + number(1e15)), "1e+15"},
      {record(0x0205, cellPrefix(0, 0) + QByteArray("\x00\x00", 2)), "FALSE"},
      {record(0x0205, cellPrefix(0, 0) + QByteArray("\x2A\x01", 2)), "#N/A"},
      {record(0x00FD, cellPrefix(0, 0) + le32(1)), "第二"},
      {record(0x00FD, cellPrefix(0, 0) + le32(7)), ""},  // no such string: empty, not a crash
  };
  for (const Case& c : cases) {
    const auto book = CellReader::readStream(biff8Stream(c.cell, {QStringLiteral("first"), QStringLiteral("第二")}));
    ASSERT_TRUE(book.ok()) << c.text;
    EXPECT_EQ(book->sheets[0].text(1, 1), QString::fromUtf8(c.text));
  }
  // MULRK: one record, several cells.
  const QByteArray mulrk = record(0x00BD, le16(4) + le16(2) + le16(15) + le32((5u << 2) | 2) + le16(15) +
                                              le32(0x40040000) + le16(3));
  // The record gives row 4 and first column 2, then a format index and an RK value per cell, and
  // last column 3 at the end. Counted from 1 the cells are in row 5, columns 3 and 4.
  const auto book = CellReader::readStream(biff8Stream(mulrk));
  ASSERT_TRUE(book.ok());
  EXPECT_EQ(book->sheets[0].text(5, 3), QStringLiteral("5"));
  EXPECT_EQ(book->sheets[0].text(5, 4), QStringLiteral("2.5"));
}

TEST(CellReader, ForeignAndLockedFilesGiveClearErrors) {
  QByteArray locked = biff8Stream({});
  // The BOF has 4 header bytes and 16 data bytes, so the second record starts at 20.
  locked.insert(20, record(0x002F, le16(1) + QByteArray(52, '\x5A')));  // FILEPASS right after the BOF
  CompoundFile lockedFile;
  lockedFile.setStream(QStringLiteral("Workbook"), locked);
  CompoundFile noWorkbook;
  noWorkbook.setStream(QStringLiteral("WordDocument"), QByteArray(5000, 'x'));

  struct Case {
    const char* what;
    QByteArray data;
    XlsError error;
  };
  // The signature decides which error is due: a zip signature followed by garbage counts as a
  // damaged workbook, while plain text and empty data are no workbook at all.
  const Case cases[] = {
      {"password-protected", lockedFile.write().value(), XlsError::Encrypted},
      {"zip signature and garbage", QByteArray("PK\x03\x04", 4) + QByteArray(600, 'z'), XlsError::Corrupt},
      {"text", QByteArray("姓名,科目\n王芳,语文\n").repeated(30), XlsError::NotWorkbook},
      {"empty", QByteArray(), XlsError::NotWorkbook},
      {"Excel 4 worksheet", record(0x0409, QByteArray(6, '\0')) + QByteArray(100, '\0'), XlsError::Unsupported},
      {"other compound file", noWorkbook.write().value(), XlsError::NotWorkbook},
  };
  for (const Case& c : cases) {
    const auto book = CellReader::readData(c.data);
    ASSERT_FALSE(book.ok()) << c.what;
    EXPECT_EQ(book.error(), c.error) << c.what << ": " << book.message().toStdString();
    EXPECT_FALSE(book.message().isEmpty());
  }
  QTemporaryDir dir;
  const auto missing = CellReader::readFile(dir.filePath(QStringLiteral("none.xls")));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), XlsError::CannotRead);
}
