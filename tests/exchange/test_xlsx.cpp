// Reading .xlsx workbooks: every kind of cell, dates in both formats, and
// the limits that keep a small file from costing much.
#include "cellreader.h"
#include "numberformat.h"
#include "xlstestutil.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// Puts one cell element together from raw pieces: c("A2", "", "<v>42</v>") gives a cell with
// reference A2 and the value 42. Nothing is escaped, so a caller writes &amp; where the XML needs
// it, as the formula in C3 does.
QByteArray c(const char* ref, const char* attributes, const char* inside) {
  return QByteArray("<c r=\"") + ref + "\" " + attributes + ">" + inside + "</c>";
}

// Fills in just the sheets and the shared strings, leaving the other parts of XlsxParts at their
// defaults.
XlsxParts sheets(std::vector<XlsxSheet> list, const QByteArray& sharedStrings = {}) {
  XlsxParts parts;
  parts.sheets = std::move(list);
  parts.sharedStrings = sharedStrings;
  return parts;
}

}  // namespace

TEST(XlsxReader, ReadsEveryKindOfCell) {
  XlsxParts parts;
  // Three entries, indexes 0 to 2. The runs of entry 1 are joined, its trailing space is kept and
  // its phonetic reading is left out, which gives "王芳 ". In entry 2 the escape _x000D_ stands for
  // a carriage return.
  parts.sharedStrings = "<si><t>姓名</t></si>"
                        "<si><r><rPr><b/></rPr><t>王</t></r><r><t xml:space=\"preserve\">芳 </t></r>"
                        "<rPh sb=\"0\" eb=\"1\"><t>wang</t></rPh></si>"
                        "<si><t>a_x000D_b</t></si>";
  parts.numFmts = "<numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
                  "<numFmt numFmtId=\"165\" formatCode=\"0.00E+00\"/>";
  // xlsxMembers puts a General format in front of these, so s="1" is number format 14, s="2" is
  // 164, s="3" is 165 and s="4" is 22.
  parts.cellXfs = "<xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"22\"/>";
  // The cells pair with the expected table further down. E2 has a scientific format yet reads as
  // plain 12345, and G3 asks for shared string 99 of three and reads as empty. The row without a
  // reference follows row 3 and becomes row 4. Column AB is 1 * 26 + 2 = 28, and the styled AC70
  // without a value reads as empty.
  const QByteArray cells =
      "<row r=\"1\">" + c("A1", "t=\"s\"", "<v>0</v>") + c("B1", "t=\"s\"", "<v>1</v>") +
      c("C1", "t=\"inlineStr\"", "<is><t>李</t><r><t>强</t></r></is>") + "</row>"
      "<row r=\"2\">" + c("A2", "", "<v>42</v>") + c("B2", "t=\"n\"", "<v>0.1</v>") +
      c("C2", "s=\"1\"", "<v>45536</v>") + c("D2", "s=\"2\"", "<v>45537.0</v>") + c("E2", "s=\"3\"", "<v>12345</v>") +
      c("F2", "s=\"4\"", "<v>45536.5</v>") + "</row>"
      "<row r=\"3\">" + c("A3", "t=\"b\"", "<v>1</v>") + c("B3", "t=\"b\"", "<v>0</v>") +
      c("C3", "t=\"str\"", "<f>B1&amp;\"老师\"</f><v>王芳老师</v>") + c("D3", "", "<f>1+2</f><v>3</v>") +
      c("E3", "t=\"e\"", "<f>1/0</f><v>#DIV/0!</v>") + c("F3", "t=\"s\"", "<v>2</v>") + c("G3", "t=\"s\"", "<v>99</v>") +
      "</row>"
      // No references: the next row, the next column.
      "<row><c t=\"inlineStr\"><is><t>甲</t></is></c><c><v>7</v></c></row>"
      "<row r=\"70\"><c r=\"AB70\" t=\"d\"><v>2024-09-01T00:00:00</v></c><c r=\"AC70\" s=\"1\"/></row>";
  parts.sheets = {{QStringLiteral("名单"), cells}, {QStringLiteral("空白"), {}}};
  const auto book = CellReader::readData(xlsxOf(parts));
  ASSERT_TRUE(book.ok()) << book.message().toStdString();
  // Version 0 marks a workbook that did not come from a BIFF stream.
  EXPECT_EQ(book->biffVersion, 0);
  ASSERT_EQ(book->sheets.size(), 2u);
  EXPECT_EQ(book->sheets[0].name, QStringLiteral("名单"));
  EXPECT_EQ(book->sheets[1].name, QStringLiteral("空白"));
  const SheetText& s = book->sheets[0];
  const std::tuple<int, int, const char*> expected[] = {
      {1, 1, "姓名"},       {1, 2, "王芳 "},      {1, 3, "李强"},       {2, 1, "42"},
      {2, 2, "0.1"},        {2, 3, "2024-09-01"}, {2, 4, "2024-09-02"}, {2, 5, "12345"},
      {2, 6, "2024-09-01 12:00"}, {3, 1, "TRUE"}, {3, 2, "FALSE"},      {3, 3, "王芳老师"},
      {3, 4, "3"},          {3, 5, "#DIV/0!"},    {3, 6, "a\rb"},       {3, 7, ""},
      {4, 1, "甲"},         {4, 2, "7"},          {70, 28, "2024-09-01"}, {70, 29, ""},
  };
  for (const auto& [row, column, text] : expected)
    EXPECT_EQ(s.text(row, column), QString::fromUtf8(text)) << row << "," << column;
  EXPECT_EQ(book->sheets[1].cellCount(), 0);
}

TEST(XlsxReader, SheetsComeInTheWorkbooksOrder) {
  // The workbook lists sheet2.xml first, a chart sheet between, and names
  // its parts with a path from the package root.
  const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  auto members = xlsxMembers(sheets({{QStringLiteral("一"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"},
                                      {QStringLiteral("二"), "<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>"}}));
  // Replaces two members after the package is laid out. Sheet B leads through id b to sheet2.xml,
  // which holds 2, and sheet A through id a to sheet1.xml, which holds 1. A reader that went by
  // file names would swap them. The namespace prefix is x instead of the usual r, and one target
  // contains "..", so neither may be taken literally.
  for (auto& [path, data] : members) {
    if (path == QStringLiteral("xl/workbook.xml"))
      data = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:x=\"" + rel +
             "\"><sheets><sheet name=\"B\" x:id=\"b\"/><sheet name=\"图\" x:id=\"c\"/><sheet name=\"A\" x:id=\"a\"/>"
             "</sheets></workbook>";
    if (path == QStringLiteral("xl/_rels/workbook.xml.rels"))
      data = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"a\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
             "<Relationship Id=\"b\" Type=\"" + rel + "/worksheet\" Target=\"/xl/worksheets/../worksheets/sheet2.xml\"/>"
             "<Relationship Id=\"c\" Type=\"" + rel + "/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
             "</Relationships>";
  }
  const auto book = CellReader::readData(zipOf(members));
  ASSERT_TRUE(book.ok()) << book.message().toStdString();
  // The chart sheet is passed over by its relationship type. Its target has no member in the
  // package, so trying to open it would find nothing.
  ASSERT_EQ(book->sheets.size(), 2u);
  EXPECT_EQ(book->sheets[0].name, QStringLiteral("B"));
  EXPECT_EQ(book->sheets[0].text(1, 1), QStringLiteral("2"));
  EXPECT_EQ(book->sheets[1].name, QStringLiteral("A"));
  EXPECT_EQ(book->sheets[1].text(1, 1), QStringLiteral("1"));
}

TEST(NumberFormats, DatesAndTimesByFormat) {
  struct Case {
    int id;
    const char* code;
    DateKind kind;
  };
  // Built-in ids are decided without a format code, while 164 needs its code read. Letters in
  // quotes or in a bracketed colour do not count, so "day" and [Red] give None although both
  // contain a d. An m next to an h means minutes, which makes [h]:mm a time, while mmm alone is a
  // date.
  const Case cases[] = {
      {0, "", DateKind::None},          {14, "", DateKind::Date},           {22, "", DateKind::DateTime},
      {20, "", DateKind::Time},         {31, "", DateKind::Date},           {57, "", DateKind::Date},
      {164, "General", DateKind::None}, {164, "0.00E+00", DateKind::None},  {164, "#,##0.00", DateKind::None},
      {164, "yyyy/m/d", DateKind::Date}, {164, "mmm", DateKind::Date},      {164, "[h]:mm", DateKind::Time},
      {164, "h:mm AM/PM", DateKind::Time}, {164, "yyyy-mm-dd hh:mm", DateKind::DateTime},
      {164, "\"day\"0", DateKind::None}, {164, "[Red]0.0", DateKind::None}, {164, "[$-804]e\"年\"m\"月\"", DateKind::Date},
      {164, "0;\"d\"", DateKind::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dateKindOfFormat(c.id, QString::fromUtf8(c.code)), c.kind) << c.id << " " << c.code;

  struct Serial {
    double value;
    DateKind kind;
    bool date1904;
    const char* text;
  };
  // The 1900 system contains a 29 February 1900 that never existed, so serials 59, 60 and 61 have
  // to come out as three consecutive days. The 1904 system starts 1462 days later: 44074 + 1462 =
  // 45536, the same day in September 2024. The value 45536.9999999 is less than a hundredth of a
  // second before midnight and rounds into the next day. Negative serials and those past the year
  // 9999, such as 3e6, stay plain numbers.
  const Serial serials[] = {
      {45536, DateKind::Date, false, "2024-09-01"}, {1, DateKind::Date, false, "1900-01-01"},
      {59, DateKind::Date, false, "1900-02-28"},    {60, DateKind::Date, false, "1900-02-29"},
      {61, DateKind::Date, false, "1900-03-01"},    {0, DateKind::Date, true, "1904-01-01"},
      {44074, DateKind::Date, true, "2024-09-01"},  {0.75, DateKind::Time, false, "18:00"},
      {0.5000115740740741, DateKind::Time, false, "12:00:01"}, {45536.25, DateKind::DateTime, false, "2024-09-01 06:00"},
      {45536.9999999, DateKind::Date, false, "2024-09-02"}, {-1, DateKind::Date, false, "-1"},
      {3e6, DateKind::Date, false, "3000000"},        {45536, DateKind::None, false, "45536"},
  };
  for (const Serial& s : serials)
    EXPECT_EQ(serialText(s.value, s.kind, s.date1904), QString::fromUtf8(s.text)) << s.value;
}

TEST(XlsxReader, LimitsEndTheReadWithAClearError) {
  QByteArray many;
  // Fifty rows of one cell each, so the row and cell limits can be tested apart, and a shared
  // string of 5000 bytes that by itself exceeds the 4000-byte limit in the last case.
  for (int r = 1; r <= 50; ++r) many += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>1</v></c></row>";
  const QByteArray file = xlsxOf(sheets({{QStringLiteral("a"), many}}, "<si><t>" + QByteArray(5000, 'x') + "</t></si>"));
  struct Case {
    const char* what;
    ReadLimits limits;
    bool ok;
  };
  auto limits = [](int rows, qint64 cells, qint64 bytes) {
    ReadLimits l;
    l.rows = rows;
    l.cells = cells;
    l.bytes = bytes;
    return l;
  };
  // Limits are inclusive: 50 rows and 50 cells pass at exactly 50. Each failing case tightens one
  // limit and leaves the other two roomy, so the error can come from that limit alone.
  const Case cases[] = {
      {"within every limit", limits(50, 50, 20000), true},
      {"a row past the limit", limits(49, 1000, 20000), false},
      {"more cells than the limit", limits(1000, 49, 20000), false},
      {"more unpacked bytes than the limit", limits(1000, 1000, 4000), false},
  };
  for (const Case& c : cases) {
    const auto book = CellReader::readData(file, c.limits);
    EXPECT_EQ(book.ok(), c.ok) << c.what;
    if (!c.ok) {
      EXPECT_EQ(book.error(), XlsError::TooLarge) << c.what;
      EXPECT_FALSE(book.message().isEmpty());
    }
  }
}

TEST(XlsxReader, AnUnpackedSizeIsCheckedBeforeUnpacking) {
  // A zip bomb in small: the directory claims 4 GB for the worksheet. The
  // reader refuses it by the claim, without inflating anything.
  QByteArray file = xlsxOf(sheets({{QStringLiteral("a"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}}));
  const QByteArray name = "xl/worksheets/sheet1.xml";
  // Walks the central directory by its entry signature. The file name starts 46 bytes into an
  // entry, after the fixed fields, and the uncompressed size sits at offset 24. The new size also
  // takes four bytes, so no other offset in the archive moves.
  for (qsizetype at = file.indexOf("PK\x01\x02"); at >= 0; at = file.indexOf("PK\x01\x02", at + 4)) {
    if (file.mid(at + 46, name.size()) != name) continue;
    // 0xFFFFFFF0 stays below 0xFFFFFFFF, which in a zip directory means that the real size is kept
    // in a ZIP64 field.
    file.replace(at + 24, 4, le32(0xFFFFFFF0));  // uncompressed size in the central directory
  }
  const auto book = CellReader::readData(file);
  // This also fails if the loop above found no matching entry, because the undamaged file would
  // read without error.
  ASSERT_FALSE(book.ok());
  EXPECT_EQ(book.error(), XlsError::TooLarge) << book.message().toStdString();
}

TEST(XlsxReader, DamagedPackagesNeverCrashTheReader) {
  XlsxParts parts;
  parts.sharedStrings = "<si><t>姓名</t></si><si><r><t>王</t></r><r><t>芳</t></r></si>";
  parts.cellXfs = "<xf numFmtId=\"14\"/>";
  parts.sheets = {{QStringLiteral("a"), "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>45536</v></c>"
                                       "</row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row>"},
                  {QStringLiteral("b"), "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>"}};
  // The package is built once and copied for each round, so damage does not add up from one round
  // to the next.
  const QByteArray original = xlsxOf(parts);
  QRandomGenerator random(0x7A1F);
  // An unset variable reads as 0, so 2000 rounds is the floor. A larger value lengthens the run
  // and a smaller one has no effect.
  const int rounds = std::max(2000, qEnvironmentVariableIntValue("KELVORA_FUZZ_ROUNDS"));
  for (int round = 0; round < rounds; ++round) {
    QByteArray data = original;
    for (int e = 1 + random.bounded(3); e > 0; --e) {
      const qsizetype at = random.bounded(int(data.size()));
      switch (random.bounded(4)) {
        case 0: data[at] = char(data[at] ^ (1 << random.bounded(8))); break;
        case 1: data[at] = char(random.bounded(256)); break;
        // A cut at position 0 leaves nothing, and the check after the switch then ends the edits,
        // since there is no position left to pick. The empty array still goes to the reader.
        case 2: data.truncate(at); break;
        // The four random bytes are shortened near the end, so this overwrites in place and keeps
        // the length. With two bytes left, two are replaced.
        default: data.replace(at, std::min<qsizetype>(4, data.size() - at), le32(random.generate()).left(data.size() - at)); break;
      }
      if (data.isEmpty()) break;
    }
    const auto book = CellReader::readData(data);
    // Either outcome is accepted for damaged data, but an error has to come with a message.
    if (!book) {
      EXPECT_FALSE(book.message().isEmpty());
    }
  }
}
