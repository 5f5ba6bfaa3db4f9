// The teacher import: header search, data rows, subject matching, limits.
#include "cellreader.h"
#include "compoundfile.h"
#include "subjectnames.h"
#include "teacherimport.h"
#include "xlstestutil.h"

#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

SubjectNameTable subjectNames() {
  SchoolModel model;
  fillSubjectNames(model);
  return model.subjectNames;
}

// A workbook of sheets given as rows of cells, from row 1 and column 1.
WorkbookText book(const std::vector<std::vector<QStringList>>& sheets) {
  WorkbookText out;
  for (const auto& rows : sheets) {
    SheetText sheet;
    // The cells are set with row and column from 1. An empty string is skipped and so leaves the
    // cell unset, while a sheet without rows is still added and keeps its number.
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (qsizetype c = 0; c < rows[r].size(); ++c)
        if (!rows[r][c].isEmpty()) sheet.set(int(r) + 1, int(c) + 1, rows[r][c]);
    out.sheets.push_back(sheet);
  }
  return out;
}

QStringList row(std::initializer_list<const char*> cells) {
  QStringList out;
  for (const char* c : cells) out << QString::fromUtf8(c);
  return out;
}

QStringList names(const TeacherImport& found) {
  QStringList out;
  for (const auto& t : found.teachers) out << t.name;
  return out;
}

}  // namespace

TEST(TeacherImport, HeaderCells) {
  struct Case {
    const char* what;
    QStringList header;
    // The columns of name, subject and rank in this order, counted from 1; 30 stands for a field
    // without a header.
    std::array<int, 3> columns;
  };
  // Cells are matched from left to right, and a field that has its column keeps it. 职 alone fits
  // two fields: in column 1 it takes the subject, so 科目 in column 3 comes too late, but behind 专业,
  // which has already taken the subject, it becomes the rank. 教师姓名 holds two keywords and is
  // passed over, so the name is found in column 2.
  const Case cases[] = {
      {"blanks inside a keyword", row({"", "姓  名", " 科目 "}), {2, 3, 30}},
      {"full-width blanks", row({"姓　名", "　科　目", "职　称"}), {1, 2, 3}},
      {"a part of a keyword", row({"名", "学科"}), {1, 2, 30}},
      {"职 is the subject when nothing took it", row({"职", "名字", "科目"}), {2, 1, 30}},
      {"职 is the rank once the subject is taken", row({"专业", "职", "老师"}), {3, 1, 2}},
      {"two keywords in one cell match nothing", row({"教师姓名", "姓名"}), {2, 30, 30}},
      {"the first cell of a field wins", row({"姓名", "教师", "工龄", "职称"}), {1, 30, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TeacherImport found = importTeachers(book({{c.header, row({"甲", "乙", "丙", "丁"})}}), subjectNames());
    EXPECT_EQ(found.columns, c.columns);
    EXPECT_EQ(found.headerRow, 1);
  }
}

TEST(TeacherImport, TheFirstOfTheBestRowsIsTheHeader) {
  // Sheet 1 row 3 and sheet 2 row 1 both match two fields; row 2 of sheet 1
  // matches one. Rows below row 5 are never looked at.
  const auto found = importTeachers(
      book({{row({"学校名单"}), row({"", "老师"}), row({"", "姓名", "科目"}), row({"", "王芳", "语文"}),
             row({"", "李强", "数学"})},
            {row({"姓名", "职称", "", ""}), row({"张三", "一级"})}}),
      subjectNames());
  // The tie goes to the earlier sheet. The import then starts below the header, so rows 4 and 5
  // give the two teachers and 张三 of sheet 2 is left out.
  EXPECT_EQ(found.headerSheet, 1);
  EXPECT_EQ(found.headerRow, 3);
  EXPECT_EQ(found.outcome, TeacherImport::Outcome::Complete);
  EXPECT_EQ(names(found), (QStringList{QStringLiteral("王芳"), QStringLiteral("李强")}));
  EXPECT_EQ(found.message, QStringLiteral("导入完成,共导入2个数据"));
}

TEST(TeacherImport, RowsUntilTheFirstEmptyOne) {
  const auto found = importTeachers(book({{row({"姓名", "任教学科", "职称"}), row({"王芳", "语文", "高级"}),
                                           row({"", "体育与健康", ""}), row({"", "", "二级"}),
                                           row({"赵敏", "心理", ""}), row({"", "", ""}), row({"孙丽", "英语"})}}),
                                    subjectNames());
  // Rows 2 to 5 each have some text and give four teachers. Row 6 is empty and ends the list, so
  // 孙丽 in row 7 is not read.
  ASSERT_EQ(found.teachers.size(), 4u);
  EXPECT_EQ(found.count, 4);
  // An empty name with a subject or a rank is a teacher with an empty name.
  EXPECT_EQ(names(found), (QStringList{QStringLiteral("王芳"), QString(), QString(), QStringLiteral("赵敏")}));
  EXPECT_EQ(found.teachers[0].subject, 1);
  EXPECT_EQ(found.teachers[1].subject, 5);  // by its second name
  EXPECT_EQ(found.teachers[2].subject, 0);
  // No subject is called 心理: nothing matches.
  EXPECT_EQ(found.teachers[3].subject, 0);
  EXPECT_EQ(found.teachers[3].subjectText, QStringLiteral("心理"));
}

TEST(TeacherImport, TheHighestMatchingSubjectWins) {
  SubjectNameTable table = subjectNames();
  table[20][3] = QStringLiteral("语文");  // 语文 is now subject 1 and subject 20
  const auto found = importTeachers(book({{row({"姓名", "科目"}), row({"王芳", "语文"})}}), table);
  EXPECT_EQ(found.teachers[0].subject, 20);
}

TEST(TeacherImport, WithoutASubjectHeaderNothingIsMatched) {
  // The subject field reads column 30 when it has no header.
  std::vector<QStringList> rows{row({"姓名"}), row({"王芳"})};
  // Each row is padded to 29 cells, which puts 语文 in column 30, the very column given for a
  // missing header. The text is there in both rows and still must not become a subject.
  for (auto& r : rows) {
    while (r.size() < 29) r << QString();
    r << QStringLiteral("语文");
  }
  const auto found = importTeachers(book({rows, {}}), subjectNames());
  ASSERT_EQ(found.teachers.size(), 1u);
  EXPECT_EQ(found.teachers[0].subject, 0);
  EXPECT_EQ(found.columns[1], 30);
}

TEST(TeacherImport, TwoHundredFiftyFourRowsFitAndTheNextOneIsTooMany) {
  for (const int rows : {254, 255, 300}) {
    SCOPED_TRACE(rows);
    std::vector<QStringList> sheet{row({"教师"})};
    // A cell like 教师甲1 contains a header keyword too. It could match one field at most, as row 1
    // does, and the first of equal rows is the header.
    for (int i = 1; i <= rows; ++i) sheet.push_back({QStringLiteral("教师甲%1").arg(i)});
    const auto found = importTeachers(book({sheet}), subjectNames());
    EXPECT_EQ(found.teachers.size(), 254u);
    EXPECT_EQ(found.teachers.back().name, QStringLiteral("教师甲254"));
    // Data row 255 changes the outcome, not the teachers: the first 254 are kept and the rest
    // dropped. The outcome and the message tell the caller that rows are missing.
    if (rows == 254) {
      EXPECT_EQ(found.outcome, TeacherImport::Outcome::Complete);
      EXPECT_EQ(found.message, QStringLiteral("导入完成,共导入254个数据"));
    } else {
      EXPECT_EQ(found.outcome, TeacherImport::Outcome::Full);
      EXPECT_EQ(found.message, QStringLiteral("数据满 "));
    }
  }
}

TEST(TeacherImport, NoNameHeaderNoWorkbookNoTeachers) {
  const QString failure = QStringLiteral("导入失败，请规范名称字段为:老师 教师 姓名 名字。");
  // A subject and a rank, but no name.
  auto found = importTeachers(book({{row({"科目", "职称"}), row({"语文", "一级"})}}), subjectNames());
  EXPECT_EQ(found.outcome, TeacherImport::Outcome::NoNameColumn);
  EXPECT_EQ(found.message, failure);
  EXPECT_TRUE(found.teachers.empty());
  // Nothing recognisable at all, an empty workbook.
  EXPECT_EQ(importTeachers(book({{row({"a", "b"})}}), subjectNames()).message, failure);
  EXPECT_EQ(importTeachers(WorkbookText{}, subjectNames()).message, failure);
  // A header past row 5 or past sheet 9 is not found.
  std::vector<std::vector<QStringList>> late(10);
  // The header of the first sheet is in row 6 and the other one in sheet 10, index 9, each just
  // past what is searched.
  late[0] = {{}, {}, {}, {}, {}, row({"姓名"}), row({"王芳"})};
  late[9] = {row({"姓名"}), row({"王芳"})};
  EXPECT_EQ(importTeachers(book(late), subjectNames()).outcome, TeacherImport::Outcome::NoNameColumn);
}

TEST(TeacherImport, ReadsAWorkbookFromAnotherProgram) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("teachers.xls"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(xlsFixture(QStringLiteral("libreoffice-teachers.xls")));
  // Closing writes out what is still buffered, so it has to come before the import opens the path.
  f.close();
  const auto found = importTeachers(path, subjectNames());
  // Header 序号 | 姓 名 | 任教学科 | 职称 in row 1.
  EXPECT_EQ(found.headerRow, 1);
  EXPECT_EQ(found.columns, (std::array<int, 3>{2, 3, 4}));
  ASSERT_FALSE(found.teachers.empty());
  EXPECT_EQ(found.teachers[0].name, QStringLiteral("王芳"));
  EXPECT_EQ(found.outcome, TeacherImport::Outcome::Complete);
}

namespace {

// Replaces a file of the same name. The QFile is closed by its destructor when the function ends,
// so the data is written out before the caller uses the path. The directory must outlive that use,
// as its destructor deletes the files.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data) {
  const QString path = dir.filePath(name);
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(data);
  return path;
}

QByteArray number(double value) {
  QByteArray out(8, '\0');
  std::memcpy(out.data(), &value, 8);
  return out;
}

// A BIFF8 workbook by hand: one sheet of the given cell records, a shared
// string table, XF 15 (general) and XF 16 (built-in date format 14).
QByteArray xlsOf(const QByteArray& cells, const QStringList& strings, const QByteArray& globalsExtra = {}) {
  QByteArray sst = le32(std::uint32_t(strings.size())) + le32(std::uint32_t(strings.size()));
  for (const QString& s : strings) {
    sst += le16(std::uint32_t(s.size())) + QByteArray(1, '\x01');
    for (const QChar ch : s) sst += le16(ch.unicode());
  }
  QByteArray globals = record(0x0809, le16(0x0600) + le16(0x0005) + QByteArray(12, '\0')) + globalsExtra;
  // Cells name their XF record by position, so all 17 are needed for index 16 to exist. Only the
  // last one has format 14.
  for (int xf = 0; xf < 17; ++xf) globals += record(0x00E0, le16(0) + le16(xf == 16 ? 14 : 0) + QByteArray(16, '\0'));
  const QByteArray sheetName = QByteArray("\x04\x00list", 6);
  const qsizetype boundSheetSize = 4 + 4 + 2 + sheetName.size();
  // The offset of the sheet stands inside the globals and must be known before they are finished.
  // It is what is there already, including globalsExtra, plus the BOUNDSHEET of 4 + 4 + 2 + 6 = 16
  // bytes, the SST with its 4-byte header and the 4-byte EOF. A record added behind this point has
  // to be counted here, or the offset misses the sheet's BOF.
  const qsizetype sheetAt = globals.size() + boundSheetSize + 4 + sst.size() + 4;
  globals += record(0x0085, le32(std::uint32_t(sheetAt)) + QByteArray(2, '\0') + sheetName);
  globals += record(0x00FC, sst) + record(0x000A, {});
  const QByteArray stream = globals + record(0x0809, le16(0x0600) + le16(0x0010) + QByteArray(12, '\0')) + cells +
                            record(0x000A, {});
  CompoundFile file;
  file.setStream(QStringLiteral("Workbook"), stream);
  return file.write().value();
}

// Row and column are given from 1, as text() and the sheet XML count them, and stored from 0.
QByteArray cell(std::uint16_t id, int row, int column, int xf, const QByteArray& rest) {
  return record(id, le16(std::uint32_t(row - 1)) + le16(std::uint32_t(column - 1)) + le16(std::uint32_t(xf)) + rest);
}

}  // namespace

TEST(TeacherImport, AnXlsxListImportsLikeTheSameXlsList) {
  // 姓名 | 任教学科 | 入职日期, three teachers: shared and inline strings, a
  // number as a name, a date, and a name from a formula.
  XlsxParts parts;
  // The fourth string, index 3, is split into a plain and a bold run; its text is both joined, 王芳.
  parts.sharedStrings = "<si><t>姓　名</t></si><si><t>任教学科</t></si><si><t>入职日期</t></si>"
                        "<si><r><t>王</t></r><r><rPr><b/></rPr><t>芳</t></r></si><si><t>语文</t></si>";
  // Format 14 makes the numbers of cells with s="1" read as dates.
  parts.cellXfs = "<xf numFmtId=\"14\"/>";
  parts.sheets = {{QStringLiteral("list"),
                   "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                   "<c r=\"C1\" t=\"s\"><v>2</v></c></row>"
                   "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>3</v></c><c r=\"B2\" t=\"s\"><v>4</v></c>"
                   "<c r=\"C2\" s=\"1\"><v>45536</v></c></row>"
                   "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>李强</t></is></c>"
                   "<c r=\"B3\" t=\"inlineStr\"><is><t>数学</t></is></c><c r=\"C3\" s=\"1\"><v>43905</v></c></row>"
                   "<row r=\"4\"><c r=\"A4\" t=\"str\"><f>\"赵\"&amp;\"敏\"</f><v>赵敏</v></c>"
                   "<c r=\"B4\"><v>1001</v></c></row>"
                   "<row r=\"5\"><c r=\"A5\" s=\"1\"><v>45537</v></c></row>"}};

  const QStringList strings{QStringLiteral("姓　名"), QStringLiteral("任教学科"), QStringLiteral("入职日期"),
                            QStringLiteral("王芳"), QStringLiteral("语文"), QStringLiteral("李强"), QStringLiteral("数学")};
  auto sstCell = [](int row, int column, int index) { return cell(0x00FD, row, column, 15, le32(std::uint32_t(index))); };
  // The same cells as records, with XF 16 where the XML has s="1". The formula in row 4 has FF FF
  // at the end of its result, so its text is taken from the STRING record behind it, 0x8D75 0x654F
  // for 赵敏; that record has to follow its formula.
  const QByteArray cells =
      sstCell(1, 1, 0) + sstCell(1, 2, 1) + sstCell(1, 3, 2) + sstCell(2, 1, 3) + sstCell(2, 2, 4) +
      cell(0x0203, 2, 3, 16, number(45536)) + sstCell(3, 1, 5) + sstCell(3, 2, 6) +
      cell(0x027E, 3, 3, 16, le32((43905u << 2) | 2)) +
      cell(0x0006, 4, 1, 15, QByteArray("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8) + QByteArray(6, '\0')) +
      record(0x0207, le16(2) + QByteArray(1, '\x01') + le16(0x8D75) + le16(0x654F)) +
      cell(0x027E, 4, 2, 15, le32((1001u << 2) | 2)) + cell(0x0203, 5, 1, 16, number(45537));

  // Each under the other's name: the content decides how it is read.
  QTemporaryDir dir;
  const TeacherImport fromXlsx =
      importTeachers(writeFile(dir, QStringLiteral("list.xls"), xlsxOf(parts)), subjectNames());
  const TeacherImport fromXls =
      importTeachers(writeFile(dir, QStringLiteral("list.xlsx"), xlsOf(cells, strings)), subjectNames());
  // Row 5 has only a date in the name column, 45537, and its displayed text 2024-09-02 becomes the
  // fourth name. The number 1001 in the subject column is likewise kept as text.
  for (const TeacherImport* found : {&fromXlsx, &fromXls}) {
    EXPECT_EQ(found->outcome, TeacherImport::Outcome::Complete) << found->message.toStdString();
    EXPECT_EQ(found->message, QStringLiteral("导入完成,共导入4个数据"));
    EXPECT_EQ(names(*found), (QStringList{QStringLiteral("王芳"), QStringLiteral("李强"), QStringLiteral("赵敏"),
                                          QStringLiteral("2024-09-02")}));
    ASSERT_EQ(found->teachers.size(), 4u);
    EXPECT_EQ(found->teachers[0].subject, 1);
    EXPECT_EQ(found->teachers[1].subject, 2);
    EXPECT_EQ(found->teachers[2].subjectText, QStringLiteral("1001"));
  }
  // The import doesn't show every cell, so all 15 are compared directly as well, unset ones such
  // as C4 included. 45536 in C2 reads as 2024-09-01 and 43905 in C3, an RK integer in the .xls, as
  // 2020-03-15.
  const auto xlsx = CellReader::readData(xlsxOf(parts));
  const auto xls = CellReader::readData(xlsOf(cells, strings));
  ASSERT_TRUE(xlsx.ok() && xls.ok());
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(xlsx->sheets[0].text(r, c), xls->sheets[0].text(r, c)) << r << "," << c;
  EXPECT_EQ(xls->sheets[0].text(2, 3), QStringLiteral("2024-09-01"));
  EXPECT_EQ(xls->sheets[0].text(3, 3), QStringLiteral("2020-03-15"));
}

TEST(TeacherImport, EachUnreadableFileSaysWhy) {
  const QString noHeader = QStringLiteral("导入失败，请规范名称字段为:老师 教师 姓名 名字。");
  // The FILEPASS record goes in as globalsExtra and so stands directly behind the BOF.
  QByteArray lockedXls = xlsOf({}, {}, record(0x002F, le16(1) + QByteArray(52, '\x5A')));
  // A password-protected .xlsx is a compound file with these two streams, not a zip, so it has to
  // be recognised by its streams.
  CompoundFile lockedXlsx;
  lockedXlsx.setStream(QStringLiteral("EncryptionInfo"), QByteArray(5000, '\x04'));
  lockedXlsx.setStream(QStringLiteral("EncryptedPackage"), QByteArray(5000, '\x33'));
  CompoundFile document;
  document.setStream(QStringLiteral("WordDocument"), QByteArray(5000, 'x'));
  XlsxParts listParts;
  listParts.sheets = {{QStringLiteral("a"), "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>姓名</t></is></c>"
                                            "</row><row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"}};
  const QByteArray list = xlsxOf(listParts);
  XlsxParts subjectsOnly;
  subjectsOnly.sheets = {{QStringLiteral("a"), "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>科目</t></is></c></row>"}};
  XlsxParts tall;
  // Only two rows are stored, but the second is numbered 70000, so the limit is on the row number
  // and not on the count of rows.
  tall.sheets = {{QStringLiteral("a"), "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>姓名</t></is></c></row>"
                                       "<row r=\"70000\"><c r=\"A70000\"><v>1</v></c></row>"}};
  std::vector<std::pair<QString, QByteArray>> noWorkbook = {{QStringLiteral("word/document.xml"), "<document/>"}};
  std::vector<std::pair<QString, QByteArray>> ods = {
      {QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
      {QStringLiteral("content.xml"), "<office:document-content/>"}};

  struct Case {
    const char* what;
    QByteArray data;
    const char* starts;
  };
  // Damage is told from a wrong kind of file. A zip has its directory at the end, so half an .xlsx
  // loses it but still starts like a zip; an .xls cut at 700 bytes keeps its 512-byte header and
  // little else. Both count as damaged. The last two cases can be read, and the one without a name
  // header has a message of its own.
  const Case cases[] = {
      {"password-protected .xls", lockedXls, "无法读取该文件：文件已加密"},
      {"password-protected .xlsx", lockedXlsx.write().value(), "无法读取该文件：文件已加密"},
      {"text under an .xls name", QByteArray("姓名,科目\n王芳,语文\n"), "无法读取该文件：不是电子表格文件"},
      {"an empty file", QByteArray(), "无法读取该文件：不是电子表格文件"},
      {"a Word document", document.write().value(), "无法读取该文件：不是电子表格文件"},
      {"a zip without a workbook", zipOf(noWorkbook), "无法读取该文件：不是电子表格文件"},
      {"a cut .xlsx", list.left(list.size() / 2), "无法读取该文件：文件已损坏"},
      {"zip signature and garbage", QByteArray("PK\x03\x04", 4) + QByteArray(600, 'z'), "无法读取该文件：文件已损坏"},
      {"a cut .xls", xlsOf({}, {}).left(700), "无法读取该文件：文件已损坏"},
      {"a web page saved as .xls", QByteArray("<html><body><table><tr><td>姓名</td></tr></table></body></html>"),
       "无法读取该文件：不支持这种电子表格格式"},
      {"an OpenDocument spreadsheet", zipOf(ods), "无法读取该文件：不支持这种电子表格格式"},
      {"an Excel 4 worksheet", record(0x0409, QByteArray(6, '\0')) + QByteArray(100, '\0'),
       "无法读取该文件：不支持这种电子表格格式"},
      {"a row past 65536", xlsxOf(tall), "无法读取该文件：文件过大"},
      {"a readable workbook without a name header", xlsxOf(subjectsOnly), "导入失败，请规范名称字段为:老师 教师 姓名 名字。"},
      {"a readable list", list, "导入完成,共导入1个数据"},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    const TeacherImport found = importTeachers(writeFile(dir, QStringLiteral("list.xls"), c.data), subjectNames());
    EXPECT_TRUE(found.message.startsWith(QString::fromUtf8(c.starts))) << c.what << ": " << found.message.toStdString();
    if (found.outcome != TeacherImport::Outcome::Complete) {
      EXPECT_TRUE(found.teachers.empty()) << c.what;
    }
    // Outcome and message must agree: Unreadable goes with the messages that begin with 无法读取 and
    // with no other.
    EXPECT_EQ(found.outcome == TeacherImport::Outcome::Unreadable, QString::fromUtf8(c.starts).startsWith(u"无法读取"))
        << c.what;
  }
  const TeacherImport missing = importTeachers(dir.filePath(QStringLiteral("none.xlsx")), subjectNames());
  EXPECT_EQ(missing.outcome, TeacherImport::Outcome::Unreadable);
  EXPECT_TRUE(missing.message.startsWith(QStringLiteral("无法读取该文件：文件不存在。"))) << missing.message.toStdString();
  EXPECT_NE(missing.message, noHeader);
}

TEST(TeacherImport, ApplyingStoresNamesAndMatchedSubjectsOnly) {
  SchoolModel model;
  fillSubjectNames(model);
  model.teacherCount = 2;
  // Teacher numbers start at 1, so the first imported row goes to teachers[1]. Record 4 lies past
  // both the old count of 2 and the three imported teachers, and must stay as it is.
  model.teachers[1] = {QStringLiteral("教师1"), 7};
  model.teachers[2] = {QStringLiteral("教师2"), 7};
  model.teachers[4] = {QStringLiteral("教师4"), 7};
  const auto found = importTeachers(
      book({{row({"姓名", "科目"}), row({"王芳", "语文"}), row({"李强", "心理"}), row({"赵敏", ""})}}), subjectNames());
  // Applying overwrites the names, but a subject only where one was matched, so 李强 keeps the 7.
  // The teacher count rises from 2 to 3.
  applyTeacherImport(model, found);
  EXPECT_EQ(model.teachers[1].name, QStringLiteral("王芳"));
  EXPECT_EQ(model.teachers[1].subject, 1);
  EXPECT_EQ(model.teachers[2].name, QStringLiteral("李强"));
  EXPECT_EQ(model.teachers[2].subject, 7);  // 心理 matched nothing
  EXPECT_EQ(model.teachers[3].name, QStringLiteral("赵敏"));
  EXPECT_EQ(model.teachers[4].name, QStringLiteral("教师4"));
  EXPECT_EQ(model.teacherCount, 3);
}

TEST(TeacherImport, RenamedSubjectsMatchTheirOldAndNewNames) {
  SchoolModel model;
  fillSubjectNames(model);
  // An empty result means that the rename was accepted. The old names still match through the
  // model's own table, which is why that table is passed below and not a new one from
  // subjectNames().
  ASSERT_EQ(renameSubject(model, 8, QStringLiteral("道德与法治")), QString());
  ASSERT_EQ(renameSubject(model, 20, QStringLiteral("信息科技")), QString());
  const auto found = importTeachers(book({{row({"姓名", "科目"}), row({"王芳", "品德"}), row({"李强", "道德与法治"}),
                                           row({"赵敏", "计算机"}), row({"孙丽", "信息科技"})}}),
                                    model.subjectNames);
  ASSERT_EQ(found.teachers.size(), 4u);
  EXPECT_EQ(found.teachers[0].subject, 8);
  EXPECT_EQ(found.teachers[1].subject, 8);
  EXPECT_EQ(found.teachers[2].subject, 20);
  EXPECT_EQ(found.teachers[3].subject, 20);
}
