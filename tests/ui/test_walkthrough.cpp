// The typical use from start to end, as a user goes through it: the school's
// shape, rules and curriculum, class plans, teachers imported and units
// assigned, presets, a scheduling run, the export read back by an
// independent reader, and a restart.
#include "classplanpage.h"
#include "curriculumpage.h"
#include "exportpage.h"
#include "flexgrid.h"
#include "masterpage.h"
#include "overviewpage.h"
#include "rulespage.h"
#include "teacherpage.h"
#include "testwindow.h"
#include "timetablevalidator.h"
#include "xlstestutil.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

int entryStartingWith(QComboBox* box, const QString& text) {
  for (int i = 0; i < box->count(); ++i)
    if (box->itemText(i).startsWith(text)) return i;
  return -1;
}

QString sample(const char* name) { return QStringLiteral(KELVORA_SOURCE_DIR "/data/") + QString::fromUtf8(name); }

}  // namespace

TEST(Walkthrough, TypicalUse) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  f.setSchedulerSeed(2026);
  f.Picture8->clock = [] { return QDateTime(QDate(2026, 3, 1), QTime(14, 30, 0)); };

  // 1. Divisions, the week and the class counts.
  f.pageButtonClick(0);
  OverviewPage* overview = f.Picture1;
  pressCell(control<FlexGrid>(overview, QStringLiteral("MSKS")), 2, 1);
  pick(control<QComboBox>(overview, QStringLiteral("Combo1")), 0);  // 初中 off
  EXPECT_EQ(f.model().classCounts[8], 0);
  pressCell(control<FlexGrid>(overview, QStringLiteral("MSKS")), 2, 1);
  pick(control<QComboBox>(overview, QStringLiteral("Combo1")), 1);  // and on again: two classes per grade
  EXPECT_EQ(f.model().classCounts[8], 2);
  pressCell(control<FlexGrid>(overview, QStringLiteral("MSKS")), 1, 4);
  pick(control<QComboBox>(overview, QStringLiteral("Combo1")), entryStartingWith(control<QComboBox>(overview, QStringLiteral("Combo1")), QStringLiteral("周五下午 第二节")));
  EXPECT_EQ(control<FlexGrid>(overview, QStringLiteral("MSKS"))->text(1, 0), QStringLiteral("小学(34)"));
  control<QScrollBar>(overview, QStringLiteral("HScroll1"), 1)->setValue(3);
  control<QScrollBar>(overview, QStringLiteral("HScroll1"), 1)->setValue(2);

  // 2. A rule and a curriculum value.
  f.pageButtonClick(3);
  ASSERT_EQ(f.model().classCount, 20);
  EXPECT_EQ(f.model().slotPreset[34][0], kPresetNotTaught);  // Friday's 3rd afternoon period
  RulesPage* rules = f.Picture3;
  ASSERT_EQ(f.model().ruleFlags[0][RuleNotFirstMorning][6], 0);
  pressCell(control<FlexGrid>(rules, QStringLiteral("MSFKM")), 7, 7);  // 美术: 不得排于上午第一节
  EXPECT_EQ(f.model().ruleFlags[0][RuleNotFirstMorning][6], 1);
  f.pageButtonClick(4);
  CurriculumPage* curriculum = f.Picture4;
  pressCell(control<FlexGrid>(curriculum, QStringLiteral("MSKB")), 18, 1);  // 活动 in 学前
  control<QLineEdit>(curriculum, QStringLiteral("Text1"))->setText(QStringLiteral("2"));
  curriculum->Command4_Click();
  EXPECT_EQ(f.model().curriculumSchemes[0].periods[0][17], 2);

  // 3. Class plans.
  f.pageButtonClick(1);
  ClassPlanPage* plan = f.Picture2;
  pressCell(control<FlexGrid>(plan, QStringLiteral("MSFBJ")), 3, 1);
  pick(control<QComboBox>(plan, QStringLiteral("Combo3")), 1);  // 文科
  EXPECT_EQ(f.model().classInfo[2].ruleScheme, 1);

  // 4. Teachers from the sample workbook, units from the sample allocation;
  //    the allocation saved and loaded back.
  f.pageButtonClick(2);
  TeacherPage* teachers = f.Picture5;
  w.dialogs->openPaths.push_back(sample("teachers-sample.xls"));
  teachers->Command12_Click();
  EXPECT_NE(f.model().teachers[1].name, QStringLiteral("教师1"));
  EXPECT_EQ(control<FlexGrid>(teachers, QStringLiteral("MSFLS"))->text(1, 1), f.model().teachers[1].name);
  w.dialogs->openPaths.push_back(sample("sample.mkl"));
  teachers->Command14_Click();
  for (int c = 0; c < f.model().classCount; ++c)
    EXPECT_NE(f.model().assignment[1][c], 0) << "语文 of class " << c;
  const auto assigned = f.model().assignment;
  const QString saved = w.path(QStringLiteral("分配.mkl"));
  w.dialogs->savePaths.push_back(saved);
  teachers->Command13_Click();
  EXPECT_EQ(QFile(saved).size(), 13312);
  w.dialogs->openPaths.push_back(saved);
  teachers->Command14_Click();
  EXPECT_EQ(f.model().assignment, assigned);

  // 5. Presets: 语文 fixed on Monday's first period of class 0, Monday's
  //    last period of class 1 kept free.
  f.pageButtonClick(5);
  MasterPage* master = f.Picture7;
  pressCell(control<FlexGrid>(master, QStringLiteral("MSKCB")), 3, 1);
  pick(control<QComboBox>(master, QStringLiteral("Combo7")), 1);
  pressCell(control<FlexGrid>(master, QStringLiteral("MSKCB")), 4, 7);
  pick(control<QComboBox>(master, QStringLiteral("Combo7")), kSubjectNA);
  EXPECT_EQ(control<FlexGrid>(master, QStringLiteral("MSKCB"))->text(4, 7), QStringLiteral("N"));

  // 6. The run, through the checks, to "排课完成".
  f.pageButtonClick(6);
  ASSERT_TRUE(waitForRunEnd(f, 120000));
  ASSERT_EQ(w.dialogs->messages.back().text, QStringLiteral("排课完成"));
  EXPECT_EQ(timetableProblems(f.model()), QStringList());
  EXPECT_EQ(f.model().slotSubject[0][0], 1);
  EXPECT_EQ(f.model().slotSubject[6][1], 0);
  EXPECT_EQ(f.model().slotSubject[34][0], 0);

  // 7. The export, read back by FreeXL.
  f.pageButtonClick(9);
  const size_t before = w.dialogs->messages.size();
  w.dialogs->actionAnswers.push_back(true);  // 打开文件夹
  f.Picture8->Command2_Click();
  // One message: where the workbooks went.
  EXPECT_EQ(w.dialogs->messages.size(), before + 1) << w.dialogs->messages.back().text.toStdString();
  ASSERT_EQ(w.dialogs->shownFolders.size(), 1);
  const QDir folder(w.dialogs->shownFolders[0]);
  ASSERT_TRUE(folder.exists());
  const QStringList books = folder.entryList({QStringLiteral("*.xls")}, QDir::Files);
  ASSERT_EQ(books.size(), 3) << books.join(u' ').toStdString();
  int sheetsSeen = 0;
  bool schoolNameSeen = false;
  for (const QString& book : books) {
    QFile file(folder.filePath(book));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString why;
    const auto sheets = readWithFreeXl(file.readAll(), &why);
    ASSERT_TRUE(sheets.has_value()) << book.toStdString() << ": " << why.toStdString();
    sheetsSeen += int(sheets->size());
    for (const auto& sheet : *sheets)
      for (const auto& [cell, text] : sheet.cells) schoolNameSeen = schoolNameSeen || text.contains(QStringLiteral("示范学校"));
  }
  // A sheet per class and per teacher at work, and the master.
  EXPECT_GE(sheetsSeen, 20 + 20);
  EXPECT_TRUE(schoolNameSeen);

  // Exit without saving the school, and start again: the persistent half
  // comes back, the rest is reset.
  w.dialogs->answers.push_back(MessageAnswer::No);
  f.pageButtonClick(7);
  ASSERT_TRUE(f.hasEnded());
  Form1 again(w.dir.path(), std::make_unique<ScriptedDialogs>());
  again.start();
  const SchoolModel& m = again.model();
  EXPECT_EQ(m.divisionSettings[0].lastSlot, 16 + 2);
  EXPECT_EQ(m.ruleFlags[0][RuleNotFirstMorning][6], 1);
  EXPECT_EQ(m.curriculumSchemes[0].periods[0][17], 2);
  EXPECT_EQ(m.slotPreset[0][0], 1);
  EXPECT_EQ(m.slotPreset[6][1], kSubjectNA);
  EXPECT_EQ(m.teachers[1].name, QStringLiteral("教师1"));
  EXPECT_EQ(m.classInfo[2].ruleScheme, 0);
  for (const auto& row : m.assignment)
    for (const auto t : row) ASSERT_EQ(t, 0);
  for (const auto& row : m.slotTeacher)
    for (const auto t : row) ASSERT_EQ(t, 0);
  // The run's lessons are gone: only the presets' subjects remain.
  EXPECT_EQ(m.slotSubject[1][0], 0);
  EXPECT_EQ(m.slotSubject[0][0], 1);
}
