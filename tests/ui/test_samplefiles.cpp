// A newcomer's first minute with the sample files: import the teacher list,
// load the allocation, schedule, export, and read the workbooks back with
// FreeXL.
#include "exportpage.h"
#include "flexgrid.h"
#include "naming.h"
#include "teacherpage.h"
#include "testwindow.h"
#include "timetablevalidator.h"
#include "xlstestutil.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// Walks one school through the window from import to exported workbooks, with each step building
// on the model the last one left. File choices and answers are queued in the scripted dialogs
// before the click that uses them, and the messages pile up, so their count and order show what
// each step said. After the run the model is the reference: the workbooks are read back from disk
// and compared with it cell by cell.
const QString kData = QStringLiteral(KELVORA_SOURCE_DIR "/data/");

// Returns the sheets of one workbook, or an empty list if FreeXL cannot read it. The checks are
// EXPECT because gtest's ASSERT needs a function returning void; callers stop at their own check
// of the sheet count.
std::vector<FreeXlSheet> readBack(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  QString why;
  auto sheets = readWithFreeXl(f.readAll(), &why);
  EXPECT_TRUE(sheets.has_value()) << path.toStdString() << ": " << why.toStdString();
  return sheets ? *sheets : std::vector<FreeXlSheet>{};
}

}  // namespace

TEST(SampleFiles, ImportLoadScheduleExport) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  const SchoolModel& m = f.model();
  f.pageButtonClick(2);
  TeacherPage* teachers = f.Picture5;
  w.dialogs->openPaths.push_back(kData + QStringLiteral("teachers-sample.xls"));
  QTest::mouseClick(control<QPushButton>(teachers, QStringLiteral("Command12")), Qt::LeftButton);
  // The list names one specialty that is no subject of the school.
  const QString unknown = QStringLiteral("以下专业无法识别，这些教师的专业已留空，请在“专业*”一栏选择：心理健康（1 人）");
  // Compares the complete list of messages, so an extra one fails as well as a missing one.
  EXPECT_EQ(w.dialogs->messageTexts(), (QStringList{QStringLiteral("导入完成,共导入60个数据"), unknown}));
  EXPECT_EQ(m.teachers[1].name, QStringLiteral("王秀英"));
  w.dialogs->openPaths.push_back(kData + QStringLiteral("sample.mkl"));
  QTest::mouseClick(control<QPushButton>(teachers, QStringLiteral("Command14")), Qt::LeftButton);
  // Still the two messages from the import: loading the allocation reports nothing.
  EXPECT_EQ(w.dialogs->messages.size(), 2u);
  EXPECT_TRUE(control<FlexGrid>(teachers, QStringLiteral("MSFLS"))->text(1, 3).startsWith(QStringLiteral("[15] 0-1语文,")));

  // The checks before the run ask nothing; the run completes.
  f.setSchedulerSeed(20260301);
  QTest::mouseClick(f.Command1[6], Qt::LeftButton);
  ASSERT_TRUE(waitForRunEnd(f, 120000));
  // Just one text has been added since the import, which shows that the checks before the run
  // stayed silent.
  ASSERT_EQ(w.dialogs->messageTexts(),
            (QStringList{QStringLiteral("导入完成,共导入60个数据"), unknown, QStringLiteral("排课完成")}));
  EXPECT_EQ(timetableProblems(m), QStringList());

  f.pageButtonClick(9);
  ExportPage* page = f.Picture8;
  // The folder is named after the time of the export, month first: 1 March 2026 at 14:30:00 gives
  // 03-01-2026 143000. A fixed clock makes that path predictable.
  page->clock = [] { return QDateTime(QDate(2026, 3, 1), QTime(14, 30, 0)); };
  control<QCheckBox>(page, QStringLiteral("Check2"), 0)->setChecked(true);
  w.dialogs->actionAnswers.push_back(true);  // 打开文件夹
  QTest::mouseClick(control<QPushButton>(page, QStringLiteral("Command2")), Qt::LeftButton);
  EXPECT_EQ(w.dialogs->messages.size(), 4u);  // and where the workbooks went
  const QString folder = w.path(QStringLiteral("课程表/03-01-2026 143000"));
  ASSERT_EQ(w.dialogs->shownFolders, QStringList{folder});
  const QDir out(folder);

  const auto master = readBack(out.filePath(QStringLiteral("总课表.xls")));
  ASSERT_EQ(master.size(), 2u);
  // The first sheet gives each class two rows, subjects above teachers, while the second gives it
  // one row of initials. Class 3 is in rows 10 and 11 of the first sheet and row 7 of the second.
  // In both, slot s is in column 2 + s.
  for (int i = 0; i < m.classCount; ++i) {
    ASSERT_EQ(master[0].at(4 + 2 * i, 1), classLabel(m, i));
    for (int s = 0; s < kWeekSlots; ++s) {
      ASSERT_EQ(master[0].at(4 + 2 * i, 2 + s), subjectDisplayName(m, m.slotSubject[s][i])) << i << ',' << s;
      ASSERT_EQ(master[0].at(5 + 2 * i, 2 + s), m.teachers[m.slotTeacher[s][i]].name) << i << ',' << s;
      ASSERT_EQ(master[1].at(4 + i, 2 + s), subjectInitial(m, m.slotSubject[s][i])) << i << ',' << s;
    }
  }

  // One sheet for each of the 50 teachers with lessons, in list order, each
  // holding as many lessons as the teacher's summary counts.
  const auto teacherBook = readBack(out.filePath(QStringLiteral("教师课表(春季).xls")));
  ASSERT_EQ(teacherBook.size(), 50u);
  for (int t = 1; t <= 50; ++t) {
    // Teachers are numbered from 1 and sheets from 0.
    const FreeXlSheet& sheet = teacherBook[std::size_t(t - 1)];
    EXPECT_EQ(sheet.name, m.teachers[t].name);
    EXPECT_EQ(sheet.at(3, 2), QStringLiteral(" 科目:") + subjectDisplayName(m, m.teachers[t].subject));
    EXPECT_EQ(sheet.at(6, 3), QStringLiteral("08:00 - 08:45"));
    // Counts the filled cells of the seven by seven block of lessons; each comparison adds 0 or 1.
    int lessons = 0;
    for (int row = 7; row <= 13; ++row)
      for (int column = 3; column <= 9; ++column) lessons += !sheet.at(row, column).isEmpty();
    EXPECT_EQ(lessons, teachers->summaryPeriods(teachers->rowOfTeacher(t))) << t;
  }

  const auto classBook = readBack(out.filePath(QStringLiteral("班级课表(春季).xls")));
  ASSERT_EQ(int(classBook.size()), m.classCount);
  for (int i = 0; i < m.classCount; ++i) {
    EXPECT_EQ(classBook[std::size_t(i)].name, classLabel(m, i));
    EXPECT_EQ(classBook[std::size_t(i)].at(3, 2),
              QStringLiteral("示范学校 ") + classLabel(m, i) + QStringLiteral("班 课程表"));
    // The week is folded into rows of seven: slot 16 is in row 7 + 2 = 9, column 3 + 2 = 5.
    for (int s = 0; s < kWeekSlots; ++s)
      ASSERT_EQ(classBook[std::size_t(i)].at(7 + s / 7, 3 + s % 7), subjectDisplayName(m, m.slotSubject[s][i]));
  }
}
