// The teacher import: header search, data rows, subject matching, limits.
#include "cellreader.h"
#include "teacherimport.h"
#include "xlstestutil.h"

#include <QTemporaryDir>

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
    std::array<int, 3> columns;
  };
  const Case cases[] = {
      {"blanks inside a keyword", row({"", "姓  名", " 科目 "}), {2, 3, 30}},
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
    for (int i = 1; i <= rows; ++i) sheet.push_back({QStringLiteral("教师甲%1").arg(i)});
    const auto found = importTeachers(book({sheet}), subjectNames());
    EXPECT_EQ(found.teachers.size(), 254u);
    EXPECT_EQ(found.teachers.back().name, QStringLiteral("教师甲254"));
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
  late[0] = {{}, {}, {}, {}, {}, row({"姓名"}), row({"王芳"})};
  late[9] = {row({"姓名"}), row({"王芳"})};
  EXPECT_EQ(importTeachers(book(late), subjectNames()).outcome, TeacherImport::Outcome::NoNameColumn);

  QTemporaryDir dir;
  const QString text = dir.filePath(QStringLiteral("list.xls"));
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("姓名,科目\n王芳,语文\n");
  f.close();
  for (const QString& path : {text, dir.filePath(QStringLiteral("missing.xls"))})
    EXPECT_EQ(importTeachers(path, subjectNames()).message, failure) << path.toStdString();
}

TEST(TeacherImport, ReadsAWorkbookFromAnotherProgram) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("teachers.xls"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(xlsFixture(QStringLiteral("libreoffice-teachers.xls")));
  f.close();
  const auto found = importTeachers(path, subjectNames());
  // Header 序号 | 姓 名 | 任教学科 | 职称 in row 1.
  EXPECT_EQ(found.headerRow, 1);
  EXPECT_EQ(found.columns, (std::array<int, 3>{2, 3, 4}));
  ASSERT_FALSE(found.teachers.empty());
  EXPECT_EQ(found.teachers[0].name, QStringLiteral("王芳"));
  EXPECT_EQ(found.outcome, TeacherImport::Outcome::Complete);
}
