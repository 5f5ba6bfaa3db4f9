// The 任课表's model side: spreadsheet text, what a teacher can take, and
// 课时统计 from the assignment and the timetable.
#include "assignmenttable.h"
#include "schooldocument.h"
#include "workload.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvora;

namespace {

// One primary class (一<1>) taught Monday to Friday, 4 + 3 periods a day:
// 语文 5 periods by teacher 1, who also heads it; 数学 4 by teacher 2.
SchoolDocument oneClass() {
  SchoolDocument doc;
  SchoolModel& m = doc.model;
  fillSubjectNames(m);
  fillGradeShortNames(m);
  // The last field packs where the week ends as 16 * half-day + period. Half-day 0 is Friday
  // morning and 1 Friday afternoon, so 16 * 1 + 3 = 19 ends the week at Friday's third afternoon
  // period, which gives 5 * 7 = 35 periods.
  m.divisionSettings[0] = {1, 4, 3, 16 * 1 + 3};
  m.classCounts[1] = 1;
  m.classCount = 1;
  m.classInfo[0].code = ClassCode{1, 1}.code();
  m.classInfo[0].headTeacher = 1;
  m.curriculumSchemes[0].periods[1][1] = 5;
  m.curriculumSchemes[0].periods[1][2] = 4;
  m.teacherCount = kMaxTeachers;
  m.teachers[1] = {QStringLiteral("王芳"), 1};
  m.teachers[2] = {QStringLiteral("李强"), 2};
  // Indexed by subject, then by class row; the value is the teacher's number.
  m.assignment[1][0] = 1;
  m.assignment[2][0] = 2;
  return doc;
}

}  // namespace

// A line end closes a row and does not open another, so "\n" is one row with one empty cell while
// empty text has no rows. Quotes let a cell hold tabs and line ends, and a doubled quote inside
// them stands for one.
TEST(TabSeparatedText, AsSpreadsheetsCopyIt) {
  const struct {
    const char16_t* text;
    std::vector<QStringList> rows;
  } cases[] = {
      {u"王芳\t李强\n赵敏\t\n", {{u"王芳"_qs, u"李强"_qs}, {u"赵敏"_qs, QString()}}},
      {u"王芳\r\n李强\r\n", {{u"王芳"_qs}, {u"李强"_qs}}},
      {u"王芳\t李强", {{u"王芳"_qs, u"李强"_qs}}},
      {u"\"王\t芳\"\t\"说\"\"好\"\"\n\"\n", {{u"王\t芳"_qs, u"说\"好\"\n"_qs}}},
      {u"\n", {{QString()}}},
      {u"", {}},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(parseTabSeparated(text), c.rows) << text.toStdString();
  }
  const std::vector<QStringList> rows = {{u"王\t芳"_qs, u"说\"好\""_qs}, {QString(), u"李强"_qs}};
  EXPECT_EQ(parseTabSeparated(toTabSeparated(rows)), rows);
}

TEST(TeacherCapacity, FreeSlotsOfTheWeekCutByTheDayLimit) {
  SchoolDocument doc = oneClass();
  SchoolModel& m = doc.model;
  EXPECT_EQ(teacherWeeklyCapacity(m, 1), 35);
  m.teachers[1].unavailable = 0x7F;  // all of Monday
  m.teachers[1].maxPerDay = 2;
  // Monday's seven bits are set, so four days of seven free slots remain; the limit of 2 cuts each
  // to 2, giving 4 * 2 = 8 instead of 28.
  EXPECT_EQ(teacherWeeklyCapacity(m, 1), 8);
  EXPECT_EQ(teacherPeriodTotals(m)[1], 5);
}

TEST(TeacherNames, ByNameLowestNumberFirstAndByShownNumber) {
  SchoolDocument doc = oneClass();
  SchoolModel& m = doc.model;
  m.teachers[7].name = QStringLiteral("王芳");
  m.teachers[9].name = QString();
  m.teachers[10].name = QStringLiteral("教师10");
  const TeacherNameIndex index(m);
  // Teachers 1 and 7 share this name and the lower number wins. The blanks around it, the
  // full-width one included, are ignored.
  EXPECT_EQ(index.find(QStringLiteral(" 王芳　")), 1);
  EXPECT_EQ(index.find(QStringLiteral("教师9")), 9);
  EXPECT_EQ(index.find(QStringLiteral("教师10")), 10);
  EXPECT_EQ(index.find(QStringLiteral("教师1")), 0) << "teacher 1 is called 王芳";
  EXPECT_EQ(index.find(QStringLiteral("赵敏")), 0);
}

TEST(Workload, AssignmentAndTimetableMeasures) {
  SchoolDocument doc = oneClass();
  SchoolModel& m = doc.model;
  Workload w = computeWorkload(doc);
  ASSERT_EQ(w.rows.size(), 2u);
  EXPECT_EQ(w.headings().size(), 7);
  EXPECT_EQ(w.rows[0].name, QStringLiteral("王芳"));
  EXPECT_EQ(w.rows[0].subjects, QStringLiteral("语文"));
  EXPECT_EQ(w.rows[0].classes, QStringLiteral("一<1>"));
  EXPECT_EQ(w.rows[0].headOf, QStringLiteral("一<1>"));
  EXPECT_EQ(w.rows[1].periods, 4);

  // 王芳: Monday periods 1, 3 and the afternoon's 2nd; Tuesday the 2nd period.
  for (const int slot : {0, 2, 5, 8}) m.slotTeacher[slot][0] = 1;
  // Setting this flag adds the four timetable columns, taking the headings from 7 to 11.
  doc.hasTimetable = true;
  w = computeWorkload(doc);
  const QStringList headings = w.headings();
  ASSERT_EQ(headings.size(), 11);
  const WorkloadRow& r = w.rows[0];
  // Wednesday to Friday are empty, hence the minimum 0. Idle periods are gaps between a day's
  // first and last lesson: Monday's slots 1, 3 and 4 lie between 0 and 5, and Tuesday's single
  // lesson leaves none.
  EXPECT_EQ(std::tuple(r.minPerDay, r.maxPerDay, r.morning, r.afternoon, r.idle), std::tuple(0, 3, 3, 1, 3));
  EXPECT_EQ(w.text(0, int(headings.indexOf(QStringLiteral("每天节数")))), QStringLiteral("0–3"));
  EXPECT_EQ(w.sortValue(0, int(headings.indexOf(QStringLiteral("空堂")))), 3);
  // Column 0 holds text, so it has no number to sort by.
  EXPECT_TRUE(std::isnan(w.sortValue(0, 0)));
}
