// The timetable export into a temporary program folder, read back with FreeXL.
#include "subjectnames.h"
#include "timetableexport.h"
#include "timetablemoves.h"
#include "timetabletemplates.h"
#include "xlstestutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// Indexes into the subject tables. The texts expected below, 语文, 数学 and 体育, are the names
// fillSubjectNames gives to these numbers.
constexpr int kChinese = 1;
constexpr int kMaths = 2;
constexpr int kPE = 5;

// Three classes (一<1>, 一<2>, 初二<3>) with a few lessons, and a program
// folder holding the shipped templates.
struct ExportFixture {
  // Serves as both template folder and output root, and is deleted with the fixture, so each
  // fixture starts without earlier exports.
  QTemporaryDir dir;
  SchoolModel model;
  ExportRequest request;

  ExportFixture() {
    fillSubjectNames(model);
    fillGradeShortNames(model);
    model.classCount = 3;
    // A class code is 32 * grade + number, the number counting from 0: 32 * 8 + 2 = 258 is grade
    // 8, third class, shown as 初二<3>.
    model.classInfo[0].code = 32 * 1 + 0;
    model.classInfo[1].code = 32 * 1 + 1;
    model.classInfo[2].code = 32 * 8 + 2;
    model.classInfo[0].headTeacher = 4;  // head teacher of 一<1>
    // Numbering starts at 1. Entry 0 keeps its empty name, which is what empty slots and classes
    // without a head teacher print. Having a name earns nobody a sheet; units do.
    for (int t = 1; t <= kMaxTeachers; ++t) model.teachers[t].name = QStringLiteral("教师%1").arg(t);
    model.teachers[2] = {QStringLiteral("王芳"), kChinese};
    model.teachers[3] = {QStringLiteral("李强"), kMaths};
    model.teachers[4] = {QStringLiteral("赵敏"), kPE};
    // Monday first period: 一<1> 语文 王芳, 一<2> 数学 李强; Tuesday's third:
    // 初二<3> 体育 赵敏; Friday's last: 一<1> and 初二<3> both name 李强.
    auto lesson = [&](int slot, int c, int subject, int teacher) {
      model.slotSubject[slot][c] = std::uint8_t(subject);
      model.slotTeacher[slot][c] = std::uint8_t(teacher);
    };
    lesson(0, 0, kChinese, 2);
    lesson(0, 1, kMaths, 3);
    lesson(9, 2, kPE, 4);
    lesson(34, 0, kMaths, 3);
    lesson(34, 2, kMaths, 3);
    // Their units: what gives each of them a teacher sheet.
    auto unit = [&](int c, int subject, int teacher, int periods) {
      model.curriculumSchemes[0].periods[gradeOfClass(model, c)][subject] = std::uint8_t(periods);
      model.assignment[subject][c] = std::uint8_t(teacher);
    };
    unit(0, kChinese, 2, 5);
    unit(1, kMaths, 3, 5);
    unit(2, kMaths, 3, 5);
    unit(2, kPE, 4, 3);
    for (int p = 0; p < kPeriodsPerDay; ++p) {
      // Tables 0 and 2 are the start and end times for term 0, tables 1 and 3 those for term 1.
      // The hours differ in all four, so a wrong table shows up in the text.
      model.periodTimes[0][p] = QStringLiteral("08:%1").arg(10 * p, 2, 10, QLatin1Char('0'));
      model.periodTimes[2][p] = QStringLiteral("09:%1").arg(10 * p, 2, 10, QLatin1Char('0'));
      model.periodTimes[1][p] = QStringLiteral("07:%1").arg(10 * p, 2, 10, QLatin1Char('0'));
      model.periodTimes[3][p] = QStringLiteral("10:%1").arg(10 * p, 2, 10, QLatin1Char('0'));
    }
    // Five blanks stand for a time that was not set. Start and end of the last period are both
    // blanked, for term 0 only.
    model.periodTimes[0][6] = QStringLiteral("     ");
    model.periodTimes[2][6] = QStringLiteral("     ");

    // The templates come straight from the generator, so these tests do not depend on the
    // committed data files.
    writeFile(QStringLiteral("All.dat"), TimetableTemplates::master());
    writeFile(QStringLiteral("class.dat"), TimetableTemplates::classes());
    writeFile(QStringLiteral("teacher.dat"), TimetableTemplates::teachers());
    request.schoolName = QStringLiteral("实验中学");
    request.templateFolder = dir.path();
    request.outputRoot = dir.path();
    // A fixed clock makes the export folder's name predictable; folder() spells out the same
    // moment and must change with it.
    request.now = QDateTime(QDate(2026, 3, 1), QTime(14, 30, 0));
  }

  // Has to return void, because ASSERT_TRUE leaves the function with a bare return. A failure here
  // ends this helper but not the constructor or test that called it.
  void writeFile(const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  QString folder() const { return dir.filePath(QStringLiteral("课程表/03-01-2026 143000")); }

  // Reports trouble with EXPECT, as a function with a return value cannot use ASSERT, and then
  // gives back an empty list. Callers therefore check the number of sheets before indexing.
  std::vector<FreeXlSheet> read(const QString& name) const {
    QFile f(QDir(folder()).filePath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    QString why;
    auto sheets = readWithFreeXl(f.readAll(), &why);
    EXPECT_TRUE(sheets.has_value()) << name.toStdString() << ": " << why.toStdString();
    return sheets ? *sheets : std::vector<FreeXlSheet>{};
  }

  // Exports the model and request as they stand at the call, so tests make their changes first and
  // may run the same fixture again.
  ExportResult run() { return exportTimetables(model, request); }
};

}  // namespace

TEST(TimetableExport, FolderNamesAndDateTexts) {
  EXPECT_EQ(exportDateText(QDate(2026, 3, 1)), QStringLiteral("2026年03月01日"));
  EXPECT_EQ(exportFolderName(QDateTime(QDate(2026, 3, 1), QTime(14, 30, 0))), QStringLiteral("03-01-2026 143000"));
  // Month, day and year, then the time without separators. Single digits are padded, so 9:05:07
  // becomes 090507.
  EXPECT_EQ(exportFolderName(QDateTime(QDate(2026, 12, 31), QTime(9, 5, 7))), QStringLiteral("12-31-2026 090507"));
  EXPECT_EQ(exportTermText(0, true), QStringLiteral("(春季)"));
  EXPECT_EQ(exportTermText(1, true), QStringLiteral("(秋季)"));
  // The second argument says whether times are added. Without them the term text is empty,
  // whichever term is given.
  EXPECT_EQ(exportTermText(1, false), QString());
}

TEST(TimetableExport, MasterSheetsHoldSubjectsTeachersAndInitials) {
  ExportFixture fx;
  fx.request.options.addTimes = true;  // the master's name never carries the term
  const ExportResult result = fx.run();
  EXPECT_TRUE(result.complete()) << result.problemText().toStdString();
  EXPECT_TRUE(result.folderMade);
  EXPECT_EQ(result.folder, fx.folder());
  const auto sheets = fx.read(QStringLiteral("总课表.xls"));
  ASSERT_GE(sheets.size(), 2u);
  const FreeXlSheet& full = sheets[0];
  const FreeXlSheet& brief = sheets[1];
  EXPECT_EQ(full.at(1, 1), QStringLiteral("班级"));  // the template's heading stays
  // On the full sheet class c has its subjects in row 4 + 2 * c and its teachers in the row below,
  // so the three classes start at rows 4, 6 and 8.
  EXPECT_EQ(full.at(4, 1), QStringLiteral("一<1>"));
  EXPECT_EQ(full.at(6, 1), QStringLiteral("一<2>"));
  EXPECT_EQ(full.at(8, 1), QStringLiteral("初二<3>"));
  EXPECT_EQ(full.at(4, 2), QStringLiteral("语文"));
  EXPECT_EQ(full.at(5, 2), QStringLiteral("王芳"));
  EXPECT_EQ(full.at(6, 2), QStringLiteral("数学"));
  EXPECT_EQ(full.at(7, 2), QStringLiteral("李强"));
  // Lessons stand in column 2 + slot, here slot 9 for Tuesday's third period.
  EXPECT_EQ(full.at(8, 2 + 9), QStringLiteral("体育"));
  EXPECT_EQ(full.at(9, 2 + 9), QStringLiteral("赵敏"));
  // An empty slot writes the names of entry 0, which are empty.
  EXPECT_EQ(full.at(4, 3), QString());
  // The second sheet has one row a class, 4 + c, and shows just the first character of each
  // subject. Row 7 would belong to a fourth class and stays empty.
  EXPECT_EQ(brief.at(4, 1), QStringLiteral("一<1>"));
  EXPECT_EQ(brief.at(6, 1), QStringLiteral("初二<3>"));
  EXPECT_EQ(brief.at(4, 2), QStringLiteral("语"));
  EXPECT_EQ(brief.at(5, 2), QStringLiteral("数"));
  EXPECT_EQ(brief.at(6, 2 + 34), QStringLiteral("数"));
  EXPECT_EQ(brief.at(7, 1), QString());
}

// Sheets follow the teachers' numbers without gaps: a teacher with no unit is left out and the
// next one takes the place. Run with and without the subject option, since it changes the lesson
// cells but not which teachers are listed.
TEST(TimetableExport, TeacherSheetsAreDenseAndFollowTheOptions) {
  for (const bool showSubject : {true, false}) {
    SCOPED_TRACE(showSubject);
    ExportFixture fx;
    fx.request.options.addTimes = true;
    fx.request.options.subjectInTeacherSheets = showSubject;
    // Teacher 1 has a lesson but no unit and is skipped; teacher 5 has a
    // unit but no lesson yet and gets an empty week.
    fx.model.slotSubject[20][1] = kChinese;
    // Slot 20 is Wednesday's last period. 一<2> has no teacher assigned for 语文, so this lesson
    // gives teacher 1 no unit.
    fx.model.slotTeacher[20][1] = 1;
    // Grade 8 is that of 初二<3>, class index 2. With the assignment below this completes a unit for
    // teacher 5, while no slot names that teacher.
    fx.model.curriculumSchemes[0].periods[8][kChinese] = 4;
    fx.model.assignment[kChinese][2] = 5;
    const ExportResult result = fx.run();
    EXPECT_TRUE(result.complete()) << result.problemText().toStdString();
    const auto sheets = fx.read(QStringLiteral("教师课表(春季).xls"));
    // Teachers 2, 3, 4 and 5, in that order.
    ASSERT_EQ(sheets.size(), 4u);
    EXPECT_EQ(sheets[0].name, QStringLiteral("王芳"));
    EXPECT_EQ(sheets[1].name, QStringLiteral("李强"));
    EXPECT_EQ(sheets[2].name, QStringLiteral("赵敏"));
    EXPECT_EQ(sheets[3].name, QStringLiteral("教师5"));

    const FreeXlSheet& wang = sheets[0];
    EXPECT_EQ(wang.at(2, 2), QStringLiteral("王芳"));
    EXPECT_EQ(wang.at(3, 2), QStringLiteral(" 科目:语文"));
    EXPECT_EQ(wang.at(2, 8), QStringLiteral("2026年03月01日"));
    // Period p is in column 3 + p. Term 0 takes its start from table 0 and its end from table 2,
    // so p = 0 gives 08:00 - 09:00 and p = 5, in column 8, 08:50 - 09:50.
    EXPECT_EQ(wang.at(6, 3), QStringLiteral("08:00 - 09:00"));
    EXPECT_EQ(wang.at(6, 8), QStringLiteral("08:50 - 09:50"));
    // An unset start time: five blanks, " - ", five blanks.
    EXPECT_EQ(wang.at(6, 9), QStringLiteral("      -      "));
    EXPECT_EQ(wang.at(7, 2), QStringLiteral("星期一"));  // the template's heading
    EXPECT_EQ(wang.at(7, 3), showSubject ? QStringLiteral("一<1> 语文") : QStringLiteral("一<1>"));
    // 李强 is in two classes on Friday's last period: the later class shows.
    EXPECT_EQ(sheets[1].at(7, 3), showSubject ? QStringLiteral("一<2> 数学") : QStringLiteral("一<2>"));
    // Row 11 is 7 + 4, Friday, and column 9 the seventh period. Classes 0 and 2 both claim this
    // cell, and the one with the higher index is what remains.
    EXPECT_EQ(sheets[1].at(11, 9), showSubject ? QStringLiteral("初二<3> 数学") : QStringLiteral("初二<3>"));
    EXPECT_EQ(sheets[2].at(8, 5), showSubject ? QStringLiteral("初二<3> 体育") : QStringLiteral("初二<3>"));
    // Checks just the lesson cells; the headings around an empty week still come from the
    // template.
    for (int row = 7; row <= 13; ++row)
      for (int column = 3; column <= 9; ++column) EXPECT_EQ(sheets[3].at(row, column), QString());
  }
}

// A lesson moved by hand is where the class and teacher sheets show it.
TEST(TimetableExport, AHandMoveShowsInTheExport) {
  ExportFixture fx;
  TimetableMoves moves(fx.model);
  // 一<1>'s 语文 from Monday's first period to Wednesday's second.
  const std::optional<TimetableChange> change = moves.planMove(0, 0, 2 * kPeriodsPerDay + 1);
  // planMove hands back an optional, and it must hold a change before the dereference below.
  ASSERT_TRUE(change.has_value());
  // Changes the fixture's own model, which the following run() reads. The target slot 2 * 7 + 1 =
  // 15 appears in row 9, column 4.
  moves.apply(*change);
  EXPECT_TRUE(fx.run().complete());
  const auto classes = fx.read(QStringLiteral("班级课表.xls"));
  ASSERT_FALSE(classes.empty());
  EXPECT_EQ(classes[0].at(7, 3), QString());             // Monday, first period
  EXPECT_EQ(classes[0].at(9, 4), QStringLiteral("语文"));  // Wednesday, second period
  const auto teachers = fx.read(QStringLiteral("教师课表.xls"));
  // Looked up by name, so the check does not lean on the order of the teacher sheets.
  const auto wang = std::find_if(teachers.begin(), teachers.end(),
                                 [](const FreeXlSheet& sheet) { return sheet.name == QStringLiteral("王芳"); });
  ASSERT_NE(wang, teachers.end());
  EXPECT_EQ(wang->at(7, 3), QString());
  // Compares the beginning alone, which holds whether or not the subject follows the class name.
  EXPECT_TRUE(wang->at(9, 4).startsWith(QStringLiteral("一<1>")));
}

TEST(TimetableExport, ClassSheetsCarryHeadTeacherSchoolTermAndTimes) {
  ExportFixture fx;
  fx.request.options.addTimes = true;
  // Term 1 switches two things together: the file name says 秋季 and the times come from tables 1
  // and 3, hence 07:00 - 10:00 below.
  fx.request.term = 1;
  EXPECT_TRUE(fx.run().complete());
  const auto sheets = fx.read(QStringLiteral("班级课表(秋季).xls"));
  ASSERT_EQ(sheets.size(), 3u);  // the one template sheet, copied for each class
  EXPECT_EQ(sheets[0].name, QStringLiteral("一<1>"));
  EXPECT_EQ(sheets[2].name, QStringLiteral("初二<3>"));
  const FreeXlSheet& first = sheets[0];
  // Teacher 4, the head teacher set in the fixture. The label itself begins with a blank, which
  // belongs to the expected text.
  EXPECT_EQ(first.at(2, 2), QStringLiteral(" 班主任:赵敏"));
  EXPECT_EQ(first.at(2, 8), QStringLiteral("2026年03月01日"));
  EXPECT_EQ(first.at(3, 2), QStringLiteral("实验中学 一<1>班 课程表"));
  EXPECT_EQ(first.at(6, 3), QStringLiteral("07:00 - 10:00"));
  EXPECT_EQ(first.at(7, 3), QStringLiteral("语文"));
  // Slot 34, Friday's last period. Two classes share 李强 there, but on class sheets each lesson has
  // its own cell, so nothing is overwritten.
  EXPECT_EQ(first.at(11, 9), QStringLiteral("数学"));
  EXPECT_EQ(first.at(5, 3), QStringLiteral("一"));  // the template's period heading
  // No head teacher: the name of teacher 0, which is empty.
  EXPECT_EQ(sheets[1].at(2, 2), QStringLiteral(" 班主任:"));
  EXPECT_EQ(sheets[2].at(8, 5), QStringLiteral("体育"));
}

TEST(TimetableExport, WithoutTimesNamesCarryNoTermAndTimeRowsAreEmpty) {
  ExportFixture fx;
  const ExportResult result = fx.run();
  EXPECT_TRUE(result.complete());
  // The listing is sorted by name, so it proves which files exist and that there are no others,
  // but not the order of writing. That order is read from result.written below.
  const QStringList names = QDir(fx.folder()).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(names, (QStringList{QStringLiteral("总课表.xls"), QStringLiteral("教师课表.xls"),
                                QStringLiteral("班级课表.xls")}));
  // Written in the order master, teachers, classes.
  EXPECT_TRUE(result.written[0].endsWith(QStringLiteral("总课表.xls")));
  EXPECT_TRUE(result.written[1].endsWith(QStringLiteral("教师课表.xls")));
  for (const QString& name : {QStringLiteral("教师课表.xls"), QStringLiteral("班级课表.xls")}) {
    const auto sheets = fx.read(name);
    ASSERT_FALSE(sheets.empty());
    // Row 6 is the time row. It must stay blank although the model does have times, because the
    // option is off.
    for (int column = 3; column <= 9; ++column) EXPECT_EQ(sheets[0].at(6, column), QString()) << column;
  }
}

// With no classes the export still succeeds and writes its workbooks. The class workbook keeps the
// template's one sheet under its own name, and the cells read back equal the template's.
TEST(TimetableExport, NoClassesLeavesTheTemplatesAsTheyAre) {
  ExportFixture fx;
  fx.model.classCount = 0;
  EXPECT_TRUE(fx.run().complete());
  const auto classes = fx.read(QStringLiteral("班级课表.xls"));
  const auto templ = readWithFreeXl(TimetableTemplates::classes());
  ASSERT_TRUE(templ.has_value());
  // Sizes are compared before the first sheet of each list is indexed.
  ASSERT_EQ(classes.size(), templ->size());
  EXPECT_EQ(classes[0].name, (*templ)[0].name);
  EXPECT_EQ(classes[0].cells, (*templ)[0].cells);
  const auto master = fx.read(QStringLiteral("总课表.xls"));
  const auto masterTempl = readWithFreeXl(TimetableTemplates::master());
  ASSERT_EQ(master.size(), 2u);
  EXPECT_EQ(master[0].cells, (*masterTempl)[0].cells);
  EXPECT_EQ(master[1].cells, (*masterTempl)[1].cells);
}

TEST(TimetableExport, SameNamedTeachersGetDistinctSheets) {
  ExportFixture fx;
  // Teachers 2 and 3 now share a name. Sheet names must be unique within a workbook, so the later
  // teacher's sheet gets (2) added.
  fx.model.teachers[3].name = QStringLiteral("王芳");
  // A slash is not allowed in a sheet name and becomes an underscore there.
  fx.model.teachers[4].name = QStringLiteral("a/b");
  fx.request.options.master = fx.request.options.classes = false;
  EXPECT_TRUE(fx.run().complete());
  const auto sheets = fx.read(QStringLiteral("教师课表.xls"));
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_EQ(sheets[0].name, QStringLiteral("王芳"));
  EXPECT_EQ(sheets[1].name, QStringLiteral("王芳(2)"));
  EXPECT_EQ(sheets[2].name, QStringLiteral("a_b"));
  // The cell keeps the name as it is.
  EXPECT_EQ(sheets[2].at(2, 2), QStringLiteral("a/b"));
}

TEST(TimetableExport, FailedStepsAreListedAndTheRestIsWritten) {
  // A missing template: that workbook is listed, the others are written.
  {
    ExportFixture fx;
    QFile::remove(fx.dir.filePath(QStringLiteral("teacher.dat")));
    const ExportResult result = fx.run();
    EXPECT_FALSE(result.complete());
    // An entry is the workbook's name, a full-width colon and the reason. Comparing the whole list
    // also shows that nothing else failed.
    EXPECT_EQ(result.notWritten, QStringList{QStringLiteral("教师课表.xls：找不到或无法读取模板 teacher.dat")});
    EXPECT_EQ(result.written.size(), 2);
    EXPECT_TRUE(result.problemText().startsWith(QStringLiteral("导出课表时以下内容没有写出：\n")));
    EXPECT_TRUE(QFile::exists(QDir(fx.folder()).filePath(QStringLiteral("班级课表.xls"))));
  }
  // A template that is not a workbook.
  {
    ExportFixture fx;
    fx.writeFile(QStringLiteral("All.dat"), QByteArray("not a workbook"));
    const ExportResult result = fx.run();
    // Unreadable content is reported with the same wording as a missing template, so the text does
    // not tell the two apart.
    EXPECT_EQ(result.notWritten, QStringList{QStringLiteral("总课表.xls：找不到或无法读取模板 All.dat")});
  }
  // No folder can be made where a file stands in the way.
  {
    ExportFixture fx;
    // 课程表 is the parent of the dated folder. With a plain file of that name in place, no folder
    // can be created below it.
    fx.writeFile(QStringLiteral("课程表"), QByteArray("x"));
    const ExportResult result = fx.run();
    EXPECT_FALSE(result.folderMade);
    // One entry for the folder, which comes first, and three more, as many as the workbooks asked
    // for.
    ASSERT_EQ(result.notWritten.size(), 4);
    EXPECT_TRUE(result.notWritten[0].startsWith(QStringLiteral("无法建立文件夹 ")));
    EXPECT_TRUE(result.written.isEmpty());
  }
  // A file standing where a workbook goes.
  {
    ExportFixture fx;
    // mkpath creates a folder bearing the workbook's name, so the save cannot put a file there.
    // The dated folder now exists before the export runs, and the other two workbooks are still
    // written into it.
    ASSERT_TRUE(QDir().mkpath(QDir(fx.folder()).filePath(QStringLiteral("总课表.xls"))));
    const ExportResult result = fx.run();
    EXPECT_EQ(result.notWritten, QStringList{QStringLiteral("总课表.xls：无法保存到导出文件夹")});
    EXPECT_EQ(result.written.size(), 2);
  }
}

TEST(TimetableExport, TheFolderIsMadeEvenWithNothingToWrite) {
  ExportFixture fx;
  fx.request.options.master = fx.request.options.classes = fx.request.options.teachers = false;
  // Makes sure the parent folder is absent beforehand, so the folder found afterwards was made by
  // this run.
  ASSERT_FALSE(QDir(fx.dir.filePath(QStringLiteral("课程表"))).exists());
  const ExportResult result = fx.run();
  EXPECT_TRUE(result.complete());
  EXPECT_TRUE(result.folderMade);
  EXPECT_TRUE(QDir(fx.folder()).exists());
  EXPECT_TRUE(QDir(fx.folder()).isEmpty());
  // A second export within the same second uses the same folder.
  fx.request.options.master = true;
  // The request's clock has not moved, so the folder name is the same; finding it already there is
  // not a failure.
  EXPECT_TRUE(fx.run().complete());
  EXPECT_TRUE(QFile::exists(QDir(fx.folder()).filePath(QStringLiteral("总课表.xls"))));
}

// Works on a bare model without exporting. Each of the two expected teachers has a complete unit,
// and teachers 3 and 5 each lack one condition.
TEST(TimetableExport, TeachersWithUnitsAreThoseWithSheets) {
  SchoolModel model;
  model.classCount = 2;
  model.classInfo[0].code = 32 * 1 + 0;
  model.classInfo[1].code = 32 * 8 + 2;
  model.classInfo[2].code = 32 * 0 + 0;  // past the class list
  model.curriculumSchemes[0].periods[1][kChinese] = 7;
  model.curriculumSchemes[0].periods[8][kPE] = 3;
  // Gives grade 0 periods for 语文, so the class past the list would count as a unit if it were
  // looked at. The class count alone has to keep teacher 5 out.
  model.curriculumSchemes[0].periods[0][kChinese] = 7;
  model.assignment[kChinese][0] = 2;
  model.assignment[kPE][1] = 4;
  model.assignment[kMaths][0] = 3;    // no periods: not a unit
  model.assignment[kChinese][2] = 5;  // a class that is not on the list
  const std::array<bool, kTeacherRecords> teaches = teachersWithUnits(model);
  // Goes through every record, including 0, so a flag set for the wrong teacher fails with that
  // number.
  for (int m = 0; m < kTeacherRecords; ++m) EXPECT_EQ(teaches[std::size_t(m)], m == 2 || m == 4) << m;
}

TEST(TimetableExport, OptionsFromTheSchoolDocument) {
  SchoolDocument document;
  // A document nobody has changed must yield the default options.
  EXPECT_EQ(exportOptionsOf(document), ExportOptions{});
  // These flags are filled by position, so the order of the document's fields matters. In the
  // expected value the fields are named, and options not named there keep their defaults.
  document.exportOptions = {true, false, true, false, true, true, false};
  EXPECT_EQ(exportOptionsOf(document), (ExportOptions{.addTimes = true,
                                                      .master = false,
                                                      .classes = true,
                                                      .teachers = false,
                                                      .subjectInTeacherSheets = false}));
}

// Renamed subjects are what every workbook says.
TEST(TimetableExport, RenamedSubjectsShowEverywhere) {
  ExportFixture fx;
  // renameSubject answers with a text, and an empty one means the rename went through. The lessons
  // were placed before this, and they hold subject numbers, so they pick up the new name.
  ASSERT_EQ(renameSubject(fx.model, kChinese, QStringLiteral("国文")), QString());
  ASSERT_EQ(renameSubject(fx.model, kMaths, QStringLiteral("算术")), QString());
  fx.request.options.subjectInTeacherSheets = true;
  EXPECT_TRUE(fx.run().complete());
  const auto master = fx.read(QStringLiteral("总课表.xls"));
  ASSERT_GE(master.size(), 2u);
  EXPECT_EQ(master[0].at(4, 2), QStringLiteral("国文"));
  // The initial is taken from the new name as well: 算 from 算术, in the row of 一<2>.
  EXPECT_EQ(master[1].at(5, 2), QStringLiteral("算"));
  const auto classes = fx.read(QStringLiteral("班级课表.xls"));
  ASSERT_FALSE(classes.empty());
  EXPECT_EQ(classes[0].at(7, 3), QStringLiteral("国文"));
  const auto teachers = fx.read(QStringLiteral("教师课表.xls"));
  ASSERT_GE(teachers.size(), 2u);
  EXPECT_EQ(teachers[0].at(3, 2), QStringLiteral(" 科目:国文"));
  EXPECT_EQ(teachers[1].at(7, 3), QStringLiteral("一<2> 算术"));
}

// 只列上课的日子: a class lists its division's days, a teacher the days of
// all their classes; without the option every day stays.
TEST(TimetableExport, TeachingDaysOnlyLeavesOutDaysNotTaught) {
  for (const bool only : {true, false}) {
    SCOPED_TRACE(only);
    ExportFixture fx;
    // Division 0 is the one 一<1> follows and division 1 that of 初二<3>. The two settings differ
    // just in the last number, 19 against 36, which sets how far the week reaches.
    fx.model.divisionSettings[0] = {1, 4, 3, 16 * 1 + 3};  // to Friday afternoon
    fx.model.divisionSettings[1] = {1, 4, 3, 16 * 2 + 4};  // and Saturday morning
    fx.request.options.teachingDaysOnly = only;
    EXPECT_TRUE(fx.run().complete());
    const auto classes = fx.read(QStringLiteral("班级课表.xls"));
    ASSERT_EQ(classes.size(), 3u);
    // Row 12 is 7 + 5, Saturday, and row 13 Sunday. A day left out has an empty heading, while the
    // remaining days keep their usual rows.
    EXPECT_EQ(classes[0].at(12, 2), only ? QString() : QStringLiteral("星期六"));
    EXPECT_EQ(classes[2].at(12, 2), QStringLiteral("星期六"));
    EXPECT_EQ(classes[2].at(13, 2), only ? QString() : QStringLiteral("星期日"));
    const auto teachers = fx.read(QStringLiteral("教师课表.xls"));
    ASSERT_EQ(teachers.size(), 3u);
    EXPECT_EQ(teachers[0].at(12, 2), only ? QString() : QStringLiteral("星期六"));  // 王芳: 一<1> only
    // One class with Saturday lessons is enough: 李强 also teaches 一<2>, whose week ends on Friday,
    // yet the day stays on the sheet.
    EXPECT_EQ(teachers[1].at(12, 2), QStringLiteral("星期六"));                     // 李强: 初二<3> too
    EXPECT_EQ(teachers[1].at(11, 2), QStringLiteral("星期五"));
  }
}
