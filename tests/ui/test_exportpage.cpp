// Period times, end times, the minutes box, the term options and the export
// button.
#include "exportpage.h"
#include "flexgrid.h"
#include "teacherpage.h"
#include "testwindow.h"
#include "xls/cellreader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

// Checks the end-time arithmetic by itself, then drives the export page inside a complete main
// window. The page tests open a TestWindow, look controls up by name and index, and compare the
// model, the bytes of sjj.dat, the recorded dialogs or the workbooks read back from disk. Tests
// that export replace page->clock first, because the export folder is named after that moment, and
// queue the dialog answers before the export starts, since the export itself asks the question.
TEST(EndTime, Table) {
  struct Case { const char* start; int minutes; const char* end; };
  // Minutes carry into the hour: 07:55 plus 45 is 08:40, and 06:45 plus 90 passes two hours to
  // 08:15. A blank or unreadable start gives five spaces, as wide as a real time, not an empty
  // string.
  const Case cases[] = {{"07:55", 45, "08:40"}, {"18:55", 60, "19:55"}, {"06:30", 30, "07:00"},
                        {"06:45", 90, "08:15"}, {"     ", 45, "     "}, {"ab:cd", 45, "     "}};
  for (const auto& c : cases)
    EXPECT_EQ(endTimeOf(QString::fromLatin1(c.start), c.minutes), QString::fromLatin1(c.end)) << c.start;
  // The digits before the unit are taken; text that starts without a digit counts as 0.
  EXPECT_EQ(leadingNumber(QStringLiteral("45分钟")), 45);
  EXPECT_EQ(leadingNumber(QStringLiteral("分钟")), 0);
}

// The two inputs behave differently: a picked time goes to sjj.dat at once, while new minutes only
// recompute the end times in the model.
TEST(ExportPage, TimePickerWritesThroughAndMinutesRecomputeEndTimes) {
  TestWindow w;
  Form1& f = w.open();
  // isVisible() below is true only if the window and the page are both shown, so the page has to
  // be opened as well.
  f.show();
  f.pageButtonClick(9);
  ExportPage* page = f.Picture8;
  EXPECT_EQ(f.model().periodTimes[2][0], QStringLiteral("08:45"));

  // The autumn start of the first afternoon period is record 12, offset 132.
  pressCell(control<FlexGrid>(page, QStringLiteral("MSFSJ")), 2, 5);
  EXPECT_TRUE(control<QComboBox>(page, QStringLiteral("Combo9"))->isVisible());
  pick(control<QComboBox>(page, QStringLiteral("Combo9")), 0);  // the blank entry
  EXPECT_EQ(w.fileBytes(QStringLiteral("sjj.dat")).mid(132, 5), QByteArray("     "));
  // Without a start there is no end, so blanking the start blanks the derived time too.
  EXPECT_EQ(f.model().periodTimes[3][4], QStringLiteral("     "));
  pick(control<QComboBox>(page, QStringLiteral("Combo9")), control<QComboBox>(page, QStringLiteral("Combo9"))->findText(QStringLiteral("13:30")));
  EXPECT_EQ(w.fileBytes(QStringLiteral("sjj.dat")).mid(132, 5), QByteArray("13:30"));
  // 13:30 plus the 45 minutes in force gives 14:15.
  EXPECT_EQ(f.model().periodTimes[3][4], QStringLiteral("14:15"));

  // Taken after the last pick, so any later difference in the file could only come from the change
  // of minutes.
  const QByteArray sjj = w.fileBytes(QStringLiteral("sjj.dat"));
  // Cleared so that the flag seen below must have been set by the new minutes and not by something
  // earlier.
  editSchool(f, [](SchoolModel& m) { m.exportSettingsDirty = false; });
  control<QComboBox>(page, QStringLiteral("Combo8"))->setEditText(QStringLiteral("40分钟"));
  EXPECT_TRUE(f.model().exportSettingsDirty);
  // With 40 minutes the 08:00 start now ends at 08:40, and 13:30 ends at 14:10.
  EXPECT_EQ(f.model().periodTimes[2][0], QStringLiteral("08:40"));
  EXPECT_EQ(f.model().periodTimes[3][4], QStringLiteral("14:10"));
  EXPECT_EQ(w.fileBytes(QStringLiteral("sjj.dat")), sjj);
}

TEST(ExportPage, TimesBoxEnablesTheTermOptions) {
  TestWindow w;
  Form1& f = w.open();
  ExportPage* page = f.Picture8;
  EXPECT_FALSE(control<QRadioButton>(page, QStringLiteral("Option1"), 0)->isEnabled());
  // Qt lets a program check a disabled radio button, so the term can be set before the times box
  // enables it.
  control<QRadioButton>(page, QStringLiteral("Option1"), 1)->setChecked(true);
  control<QCheckBox>(page, QStringLiteral("Check2"), 0)->setChecked(true);
  EXPECT_TRUE(control<QRadioButton>(page, QStringLiteral("Option1"), 0)->isEnabled());
  EXPECT_TRUE(control<QRadioButton>(page, QStringLiteral("Option1"), 1)->isEnabled());
  control<QCheckBox>(page, QStringLiteral("Check2"), 0)->setChecked(false);
  EXPECT_FALSE(control<QRadioButton>(page, QStringLiteral("Option1"), 1)->isEnabled());
  // Clearing the times box disables the options but keeps the chosen term.
  EXPECT_EQ(page->selectedTerm(), 1);
  EXPECT_TRUE(control<QCheckBox>(page, QStringLiteral("Check2"), 6)->isChecked());
}

namespace {

// The sheets of an exported workbook, read back.
WorkbookText exported(const QString& folder, const QString& name) {
  auto book = CellReader::readFile(QDir(folder).filePath(name));
  // A function that returns a value cannot use ASSERT, so a failed read is recorded here and an
  // empty workbook goes back. Callers therefore assert on the sheets before indexing them.
  EXPECT_TRUE(book.ok()) << name.toStdString() << ": " << book.message().toStdString();
  return book ? book.value() : WorkbookText{};
}

}  // namespace

TEST(ExportPage, ExportButtonWritesTheChosenWorkbooksAndShowsTheFolder) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  // Teachers 2 and 5 teach (the assignment says so, however the teacher grid
  // is sorted); nobody else gets a sheet.
  editSchool(f, [](SchoolModel& m) {
    m.teachers[2].name = QStringLiteral("王芳");
    m.teachers[5].name = QStringLiteral("李强");
    m.curriculumSchemes[std::size_t(m.classInfo[0].curriculumScheme)].periods[0][1] = 6;
    m.curriculumSchemes[std::size_t(m.classInfo[1].curriculumScheme)].periods[0][2] = 5;
    // The assignment is indexed by subject, then class: subject 1 of class 0 goes to teacher 2,
    // subject 2 of class 1 to teacher 5. The slot entries below repeat the same pairs, so
    // timetable and assignment agree.
    m.assignment[1][0] = 2;
    m.assignment[2][1] = 5;
    m.slotSubject[0][0] = 1;
    m.slotTeacher[0][0] = 2;
    m.slotSubject[8][1] = 2;
    m.slotTeacher[8][1] = 5;
  });
  const SchoolModel& m = f.model();
  TeacherPage* teachers = f.Picture5;
  f.pageButtonClick(2);
  // A press on the header row sorts the teacher grid. The assertion after it makes sure teacher 5
  // really moved; otherwise an export that confused grid rows with teacher numbers could still
  // pass.
  pressCell(control<FlexGrid>(teachers, QStringLiteral("MSFLS")), 0, 1);
  ASSERT_NE(teachers->rowOfTeacher(5), 5);

  f.pageButtonClick(9);
  ExportPage* page = f.Picture8;
  // 1 March 2026, 08:05:09 becomes the folder name 03-01-2026 080509 and the date printed on the
  // sheets.
  page->clock = [] { return QDateTime(QDate(2026, 3, 1), QTime(8, 5, 9)); };
  control<QLineEdit>(page, QStringLiteral("Text3"))->setText(QStringLiteral("实验小学"));
  control<QCheckBox>(page, QStringLiteral("Check2"), 0)->setChecked(true);
  control<QRadioButton>(page, QStringLiteral("Option1"), 1)->setChecked(true);
  // With these two boxes cleared, the exact folder listing below must hold just the teacher and
  // class workbooks.
  control<QCheckBox>(page, QStringLiteral("Check2"), 6)->setChecked(false);
  control<QCheckBox>(page, QStringLiteral("Check2"), 1)->setChecked(false);
  // Queued before the click, because the message with this action appears while the click is being
  // handled.
  w.dialogs->actionAnswers.push_back(true);  // 打开文件夹
  QTest::mouseClick(control<QPushButton>(page, QStringLiteral("Command2")), Qt::LeftButton);

  const QString folder = w.path(QStringLiteral("课程表/03-01-2026 080509"));
  EXPECT_EQ(w.dialogs->messageTexts(), QStringList{QStringLiteral("课程表已导出到以下文件夹：\n") + QDir::toNativeSeparators(folder)});
  EXPECT_EQ(w.dialogs->actionTexts, QStringList{QStringLiteral("打开文件夹")});
  EXPECT_EQ(w.dialogs->shownFolders, QStringList{folder});
  EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
            (QStringList{QStringLiteral("教师课表(秋季).xls"), QStringLiteral("班级课表(秋季).xls")}));
  const WorkbookText teacherBook = exported(folder, QStringLiteral("教师课表(秋季).xls"));
  // Two sheets, in teacher number order 2 then 5, whatever order the sorted grid shows.
  ASSERT_EQ(teacherBook.sheets.size(), 2u);
  EXPECT_EQ(teacherBook.sheets[0].name, QStringLiteral("王芳"));
  EXPECT_EQ(teacherBook.sheets[1].name, QStringLiteral("李强"));
  // Slot 8 of class index 1 comes back at row 8, column 4 of teacher 5's sheet.
  EXPECT_EQ(teacherBook.sheets[1].text(8, 4), QStringLiteral("学前<2>"));
  EXPECT_EQ(teacherBook.sheets[1].text(2, 8), QStringLiteral("2026年03月01日"));
  // The shipped school starts at 08:00 with 45-minute periods; autumn chosen.
  EXPECT_EQ(teacherBook.sheets[1].text(6, 3), m.periodTimes[1][0] + QStringLiteral(" - ") + m.periodTimes[3][0]);
  const WorkbookText classBook = exported(folder, QStringLiteral("班级课表(秋季).xls"));
  // Unlike the teacher workbook, this one has a sheet for each class of the school, not only the
  // two given lessons above.
  ASSERT_EQ(int(classBook.sheets.size()), m.classCount);
  EXPECT_EQ(classBook.sheets[0].text(3, 2), QStringLiteral("实验小学 学前<1>班 课程表"));
  EXPECT_EQ(classBook.sheets[0].text(7, 3), QStringLiteral("语文"));
}

TEST(ExportPage, WhatWasNotWrittenIsListedInOneMessage) {
  TestWindow w;
  Form1& f = w.open();
  // Removed after the window is open, so that only the export meets the missing template.
  QFile::remove(w.path(QStringLiteral("class.dat")));
  ExportPage* page = f.Picture8;
  page->clock = [] { return QDateTime(QDate(2026, 3, 1), QTime(14, 30, 0)); };
  page->Command2_Click();
  // The rest was written: one message names what was not, and where the rest went.
  const QString folder = w.path(QStringLiteral("课程表/03-01-2026 143000"));
  ASSERT_EQ(w.dialogs->messages.size(), 1u);
  EXPECT_EQ(w.dialogs->messages[0].text,
            QStringLiteral("导出课表时以下内容没有写出：\n班级课表.xls：找不到或无法读取模板 class.dat\n\n课程表已导出到以下文件夹：\n") +
                QDir::toNativeSeparators(folder));
  EXPECT_EQ(w.dialogs->messages[0].title, QStringLiteral("提示"));
  EXPECT_TRUE(w.dialogs->shownFolders.isEmpty());  // 打开文件夹 was not pressed
  // The times box was left off, so the file names carry no term suffix.
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("总课表.xls"))));
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("教师课表.xls"))));
}

TEST(ExportPage, AFolderThatCannotBeShownIsNamedInAMessage) {
  TestWindow w;
  Form1& f = w.open();
  w.dialogs->folderOpens = false;
  // Accepting the offer to open the folder is what leads to the second message; the first one
  // still reports a finished export.
  w.dialogs->actionAnswers.push_back(true);
  ExportPage* page = f.Picture8;
  page->clock = [] { return QDateTime(QDate(2026, 3, 1), QTime(14, 30, 0)); };
  page->Command2_Click();
  const QString folder = QDir::toNativeSeparators(w.path(QStringLiteral("课程表/03-01-2026 143000")));
  EXPECT_EQ(w.dialogs->messageTexts(),
            (QStringList{QStringLiteral("课程表已导出到以下文件夹：\n") + folder,
                         QStringLiteral("无法打开文件夹：本机没有能打开文件夹的程序（xdg-open），或它没有打开。请在文件管理器中打开：\n") + folder}));
}

TEST(ExportPage, ExportToARememberedFolderWithTeachingDaysOnly) {
  // Both windows share this settings folder, while each has its own program folder. The first
  // window is destroyed before the second opens, so the folder and the check box can only come
  // back through the stored settings.
  QTemporaryDir settings, elsewhere;
  const QDateTime moment(QDate(2026, 3, 1), QTime(9, 0, 0));
  {
    TestWindow w;
    Form1& f = w.open();
    f.rememberWindowPlaces(settings.path());
    ExportPage* page = f.Picture8;
    EXPECT_EQ(page->exportRoot(), w.dir.path());  // beside the program at first
    // Stands in for the folder picker and checks that it is offered the current export root as its
    // starting point.
    page->chooseFolder = [&](const QString& start) -> std::optional<QString> {
      EXPECT_EQ(start, w.dir.path());
      return elsewhere.path();
    };
    page->chooseExportFolder();
    control<QCheckBox>(page, QStringLiteral("teachingDaysOnly"))->setChecked(true);
    EXPECT_TRUE(control<QLabel>(page, QStringLiteral("exportFolder"))->text().contains(QDir::toNativeSeparators(elsewhere.path())));
  }
  TestWindow w;
  Form1& f = w.open();
  f.rememberWindowPlaces(settings.path());
  ExportPage* page = f.Picture8;
  EXPECT_EQ(page->exportRoot(), elsewhere.path());
  EXPECT_TRUE(control<QCheckBox>(page, QStringLiteral("teachingDaysOnly"))->isChecked());
  page->clock = [moment] { return moment; };
  page->Command2_Click();
  const QString folder = QDir(elsewhere.path()).filePath(QStringLiteral("课程表/03-01-2026 090000"));
  const WorkbookText classBook = exported(folder, QStringLiteral("班级课表.xls"));
  ASSERT_FALSE(classBook.sheets.empty());
  // The shipped school teaches Monday to Friday: Saturday and Sunday are not listed.
  EXPECT_EQ(classBook.sheets[0].text(11, 2), QStringLiteral("星期五"));
  // Friday in row 11 puts Monday in row 7; the two rows after Friday must stay empty.
  EXPECT_EQ(classBook.sheets[0].text(12, 2), QString());
  EXPECT_EQ(classBook.sheets[0].text(13, 2), QString());
  const WorkbookText master = exported(folder, QStringLiteral("总课表.xls"));
  ASSERT_FALSE(master.sheets.empty());
}
