// The 任课表 as a workbook: class labels and subject headings as schools
// write them, the import's report, and export → import giving the same
// assignment.
#include "assignmenttablefile.h"
#include "schooldocument.h"
#include "schoolfixtures.h"
#include "xls/cellreader.h"
#include "xlstestutil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// Grade 1 with two classes (语文 5, 数学 4, 品德 2) and grade 3 with one
// (also 英语 3); 初一 with one class (语文 5, 数学 5, 英语 4).
std::unique_ptr<SchoolModel> smallSchool() {
  auto m = emptySchool();
  setDivision(*m, 0, {});
  setDivision(*m, 1, {});
  std::array<int, kGrades> counts{};
  // Classes are numbered grade by grade: 0 and 1 are grade 1, 2 is grade 3 and 3 is grade 7. The
  // import tests below index the assignment by these numbers.
  counts[1] = 2;
  counts[3] = 1;
  counts[7] = 1;
  setClassCounts(*m, counts);
  auto& p = m->curriculumSchemes[0].periods;
  for (int g : {1, 3}) {
    p[g][subject::Chinese] = 5;
    p[g][subject::Maths] = 4;
    p[g][subject::Morals] = 2;
  }
  p[3][subject::English] = 3;
  p[7][subject::Chinese] = 5;
  p[7][subject::Maths] = 5;
  p[7][subject::English] = 4;
  return m;
}

// Turns zero-based lists into a sheet whose rows and columns count from 1. Empty strings are not
// set at all, so they stand for blank cells.
WorkbookText sheetOf(const std::vector<QStringList>& rows) {
  WorkbookText book;
  book.sheets.resize(1);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (qsizetype c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].isEmpty()) book.sheets[0].set(int(r) + 1, int(c) + 1, rows[r][c]);
  return book;
}

}  // namespace

TEST(AssignmentTableLabels, ClassLabelsInTheFormsSchoolsWrite) {
  auto m = emptySchool();
  for (int d = 0; d < kDivisions; ++d) setDivision(*m, d, {});
  std::array<int, kGrades> counts{};
  counts.fill(2);
  // Twelve classes in grade 7 let 十二 and １２ name a real class, while 13 lies just past the end and
  // must give -1.
  counts[7] = 12;
  setClassCounts(*m, counts);
  const auto classOf = [&](int grade, int number) {
    for (int c = 0; c < m->classCount; ++c)
      if (m->classInfo[c].code == ClassCode{grade, number}.code()) return c;
    // Not -1, so that a class missing from the fixture cannot pass for a label that is rightly
    // refused.
    return -2;
  };
  const struct {
    const char16_t* label;
    int grade, number;  // grade -1: no class
  } cases[] = {
      {u"初一<1>", 7, 1},     {u"初一(1)班", 7, 1},  {u"初一（2）班", 7, 2}, {u"初一2班", 7, 2},
      {u"七年级(1)班", 7, 1}, {u"九年级（2）班", 9, 2}, {u"一年级(1)班", 1, 1}, {u"一<2>", 1, 2},
      {u"高一(1)班", 10, 1},  {u"高三<2>", 12, 2},   {u"学前班(1)班", 0, 1}, {u"学前<2>", 0, 2},
      {u" 初一 ( 1 ) 班 ", 7, 1}, {u"初一(十二)班", 7, 12}, {u"初一（１２）班", 7, 12}, {u"6年级2班", 6, 2},
      {u"初一(13)班", -1, 0},  {u"初四(1)班", -1, 0},  {u"初一班", -1, 0},     {u"语文", -1, 0},
      {u"", -1, 0},           {u"初一(1)(2)班", -1, 0},
  };
  for (const auto& c : cases) {
    const QString label = QString::fromUtf16(c.label);
    EXPECT_EQ(classOfLabel(*m, label), c.grade < 0 ? -1 : classOf(c.grade, c.number)) << label.toStdString();
  }
}

TEST(AssignmentTableLabels, SubjectHeadingsByNameVariantAndTodaysNames) {
  auto m = emptySchool();
  // Subject 0 means the heading names no subject. 班主任 belongs here too: the import takes that
  // column as head teachers, not as a subject.
  const struct {
    const char16_t* heading;
    int subject;
  } cases[] = {
      {u"语文", subject::Chinese},     {u"数 学", subject::Maths},      {u"外语", subject::English},
      {u"思想品德", subject::Morals},  {u"道德与法治", subject::Morals}, {u"信息技术", subject::Computing},
      {u"信息科技", subject::Computing}, {u"体育与健康", subject::Sports}, {u"心理", 0},
      {u"班主任", 0},                  {u"", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(subjectOfHeading(*m, QString::fromUtf16(c.heading)), c.subject) << QString::fromUtf16(c.heading).toStdString();
}

// The import runs in two steps: reading finds the heading row and the cells, applying matches the
// names and changes the school. The sheet mixes cells that must land with cells that must be
// refused, and both sides are checked in full.
TEST(AssignmentTableImport, AssignsAddsTeachersAndReportsWhatItCouldNotRead) {
  auto m = smallSchool();
  m->teachers[1].name = QStringLiteral("王芳");
  m->teachers[1].subject = subject::Chinese;
  m->teachers[2].name = QStringLiteral("李强");
  // Teacher 3 has no name of its own but a unit: not free for a new name.
  m->assignment[subject::Morals][1] = 3;
  m->assignment[subject::Maths][0] = 2;  // the empty cell below leaves it

  // The title in row 1 pushes the headings to row 2, so the classes start at row 3. Columns run
  // from A for 序号 to H for 班主任, and refusals are reported by these positions.
  const WorkbookText book = sheetOf({
      {QStringLiteral("2026 年秋季任课表")},
      {QStringLiteral("序号"), QStringLiteral("班 级"), QStringLiteral("语文"), QStringLiteral("数学"),
       QStringLiteral("英语"), QStringLiteral("道德与法治"), QStringLiteral("心理"), QStringLiteral("班主任")},
      {QStringLiteral("1"), QStringLiteral("一年级(1)班"), QStringLiteral("王芳"), QString(), QString(),
       QStringLiteral("赵敏"), QStringLiteral("孙丽"), QStringLiteral("王芳")},
      {QStringLiteral("2"), QStringLiteral("一(2)班"), QStringLiteral(" 王芳 "), QStringLiteral("周杰"),
       QStringLiteral("李强"), QStringLiteral("赵敏")},
      {QStringLiteral("3"), QStringLiteral("三年级（1）班"), QStringLiteral("教师3"), QStringLiteral("李强"),
       QStringLiteral("周杰")},
      {QStringLiteral("4"), QStringLiteral("五年级(1)班"), QStringLiteral("王芳")},
      {QStringLiteral("5"), QString(), QStringLiteral("钱七")},
      {},
      {QStringLiteral("6"), QStringLiteral("初一<1>"), QStringLiteral("李强")},
  });
  const AssignmentImport found = readAssignmentTable(book, *m);
  ASSERT_EQ(found.outcome, AssignmentImport::Outcome::Read);
  EXPECT_EQ(found.headerRow, 2);
  const AssignmentChange change = applyAssignmentImport(*m, found);

  EXPECT_EQ(m->assignment[subject::Chinese][0], 1);
  EXPECT_EQ(m->assignment[subject::Chinese][1], 1);
  EXPECT_EQ(m->assignment[subject::Maths][0], 2) << "an empty cell leaves the unit as it was";
  // The name under 班主任 goes to the class itself, not to a unit of the assignment table.
  EXPECT_EQ(m->classInfo[0].headTeacher, 1);
  EXPECT_EQ(m->assignment[subject::Chinese][2], 3) << "教师3 is teacher 3";
  EXPECT_EQ(m->assignment[subject::Maths][2], 2);
  EXPECT_EQ(m->assignment[subject::Chinese][3], 2);
  // New names take the first free numbers (3 is in use) in the order the
  // cells name them, with the column's subject; a name used twice is one teacher.
  EXPECT_EQ(m->teachers[4].name, QStringLiteral("赵敏"));
  EXPECT_EQ(m->teachers[4].subject, subject::Morals);
  EXPECT_EQ(m->assignment[subject::Morals][0], 4);
  EXPECT_EQ(m->assignment[subject::Morals][1], 4);
  EXPECT_EQ(m->teachers[5].name, QStringLiteral("周杰"));
  // 周杰 first appears under 数学 in row 4 and again under 英语 in row 5; the first column decides the
  // subject.
  EXPECT_EQ(m->teachers[5].subject, subject::Maths);
  EXPECT_EQ(m->assignment[subject::English][2], 5);
  ASSERT_EQ(change.added.size(), 2u);
  // Row 3 gives three, counting the head teacher, row 4 three without the refused 英语 cell, row 5
  // three and row 9 one, which makes 10.
  EXPECT_EQ(change.assigned, 10);

  std::vector<std::tuple<int, int, QString>> refused;
  // Refusals from reading and from applying come back as one list in sheet order. An unknown
  // heading or class label is listed once, at its own cell, so 孙丽 below 心理 and 王芳 beside 五年级(1)班
  // get no entries. Row 7 is listed because it has a name but no class, while the blank row 8 is
  // passed over.
  for (const RefusedCell& r : refusedCells(found, change)) refused.emplace_back(r.row, r.column, r.text);
  const std::vector<std::tuple<int, int, QString>> expected = {
      {2, 7, QStringLiteral("心理")},
      {4, 5, QStringLiteral("李强")},  // 一(2)班 has no 英语
      {6, 2, QStringLiteral("五年级(1)班")},
      {7, 2, QString()},
  };
  EXPECT_EQ(refused, expected);
  EXPECT_EQ(m->teachers[6].name, QStringLiteral("教师6")) << "孙丽 under an unknown subject adds no one";

  const QString report = assignmentImportReport(*m, found, change);
  // Columns are shown as letters here, so column 7 is G and column 5 is E. The check covers the
  // start of the report, up to the second of the four refusals.
  EXPECT_TRUE(report.startsWith(QStringLiteral("已分配 10 个任课单元格。\n新增教师 2 位（专业按所在科目）：赵敏（品德）、周杰（数学）。\n"
                                               "以下 4 个单元格未能读入：\n第2行 第G列 “心理”：不认识这个科目，该列未导入\n"
                                               "第4行 第E列 “李强”：该班没有这门课")))
      << report.toStdString();
}

TEST(AssignmentTableImport, WithoutAClassHeadingNothingIsRead) {
  auto m = smallSchool();
  const AssignmentImport found = readAssignmentTable(sheetOf({{QStringLiteral("姓名"), QStringLiteral("语文")}}), *m);
  EXPECT_EQ(found.outcome, AssignmentImport::Outcome::NoHeader);
  EXPECT_TRUE(found.message.contains(QStringLiteral("班级")));
  // Applying an import that found no heading row is allowed and assigns nothing.
  EXPECT_EQ(applyAssignmentImport(*m, found).assigned, 0);

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("不是表格.xls"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("班级\t语文\n");
  // Closing flushes the text, so the reader sees the whole file. Despite its .xls name it holds
  // plain text, which counts as unreadable rather than as a sheet without headings.
  file.close();
  EXPECT_EQ(readAssignmentTable(path, *m).outcome, AssignmentImport::Outcome::Unreadable);
}

TEST(AssignmentTableImport, AllNumbersTakenRefusesNewNames) {
  auto m = smallSchool();
  for (int t = 1; t <= kMaxTeachers; ++t) m->teachers[t].name = QStringLiteral("甲%1").arg(t);
  const AssignmentImport found = readAssignmentTable(
      sheetOf({{QStringLiteral("班级"), QStringLiteral("语文")}, {QStringLiteral("一(1)班"), QStringLiteral("新人")}}), *m);
  // The refusal turns up in the change and not in the reading, since new names get their numbers
  // when the import is applied.
  const AssignmentChange change = applyAssignmentImport(*m, found);
  ASSERT_EQ(change.refused.size(), 1u);
  EXPECT_EQ(change.refused[0].reason, QStringLiteral("教师已满 255 位，无法新增"));
  // The refused name leaves its unit unassigned.
  EXPECT_EQ(m->assignment[subject::Chinese][0], 0);
}

// Export to .xls, then import into the school with no assignment and no head
// teachers: the same assignment and head teachers come back.
class AssignmentTableRoundTrip : public testing::TestWithParam<int> {};

TEST_P(AssignmentTableRoundTrip, ExportThenImportIsExact) {
  SchoolModel original;
  // Parameter 0 takes the shipped sample school and any other value the built XL school.
  if (GetParam() == 0) {
    const auto doc = loadSchoolDocument(QStringLiteral(KELVORA_SOURCE_DIR "/data/sample.kelvora"));
    ASSERT_TRUE(doc.document) << doc.error.toStdString();
    original = doc.document->model;
  } else {
    original = *buildSchool(SchoolSize::XL);
  }
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("任课表.xls"));
  ASSERT_EQ(exportAssignmentTable(original, path), QString());
  // A reader we did not write sees the same table.
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  QString why;
  const auto sheets = readWithFreeXl(written.readAll(), &why);
  ASSERT_TRUE(sheets) << why.toStdString();
  EXPECT_EQ(sheets->at(0).name, QStringLiteral("任课表"));
  EXPECT_EQ(sheets->at(0).at(1, 1), QStringLiteral("班级"));
  EXPECT_EQ(sheets->at(0).at(2, 1), classLabel(original, 0));
  // One heading row plus one row for each class, with class 0 in row 2.
  EXPECT_EQ(int(sheets->at(0).rows), original.classCount + 1);

  // The teachers stay in the emptied copy, so exported names must find their old numbers and none
  // may be added. Assignment and head teachers are cleared, so what matches at the end has come
  // through the file.
  SchoolModel emptied = original;
  emptied.assignment = {};
  for (int c = 0; c < emptied.classCount; ++c) emptied.classInfo[c].headTeacher = 0;
  const AssignmentImport found = readAssignmentTable(path, emptied);
  ASSERT_EQ(found.outcome, AssignmentImport::Outcome::Read) << found.message.toStdString();
  const AssignmentChange change = applyAssignmentImport(emptied, found);
  EXPECT_TRUE(found.notRead.empty());
  EXPECT_TRUE(change.refused.empty());
  EXPECT_TRUE(change.added.empty());
  // Without this, a school with nothing assigned would pass the comparisons below with nothing
  // imported.
  EXPECT_GT(change.assigned, 0);
  EXPECT_TRUE(emptied.assignment == original.assignment);
  // Compares the whole class records, which brings in the head teachers cleared above.
  EXPECT_TRUE(emptied.classInfo == original.classInfo);
  EXPECT_TRUE(emptied.teachers == original.teachers);
}

// The values select the school in the test body: 0 for the sample, 1 for XL.
INSTANTIATE_TEST_SUITE_P(SampleAndXL, AssignmentTableRoundTrip, testing::Values(0, 1));
