// 文件 → 新建学校…: the wizard's choices and the school it leaves in the window.
#include "curriculumpage.h"
#include "flexgrid.h"
#include "newschoolwizard.h"
#include "schoolsession.h"
#include "testwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

// Follows a new school from the wizard's fields to the main window. The first test sets the
// widgets and reads back choices(), the problem() text and the fit label, which have to agree on
// whether a grade's weekly lessons fit the teaching slots. The second skips the widgets and hands
// a NewSchoolChoices to showNewSchool(), then checks the session, a page's grid and the data
// files.
TEST(NewSchoolWizard, ChoicesMakeTheSpecAndAGradeThatDoesNotFitStopsIt) {
  NewSchoolWizard wizard;
  wizard.schoolName->setText(QStringLiteral("实验中学"));
  wizard.term->setCurrentIndex(1);
  for (int g = 7; g <= 9; ++g) wizard.classes[g]->setValue(6);
  wizard.days->setCurrentIndex(2);  // 周一至周五，周六上午
  const NewSchoolChoices choices = wizard.choices();
  EXPECT_EQ(choices.schoolName, QStringLiteral("实验中学"));
  EXPECT_EQ(choices.term, 1);
  EXPECT_EQ(choices.classCounts[8], 6);
  // Five days plus Saturday morning come from the days list; 4 morning and 3 afternoon periods are
  // the values of spin boxes not touched so far.
  EXPECT_EQ(choices.week, (SchoolWeek{5, true, 4, 3}));
  EXPECT_EQ(choices.curriculum, CurriculumTemplate::National);
  EXPECT_EQ(wizard.problem(), QString());
  EXPECT_TRUE(wizard.fit->text().contains(QStringLiteral("初一：6 个班，每周 34 节")));

  wizard.days->setCurrentIndex(0);
  wizard.morning->setValue(3);
  wizard.afternoon->setValue(2);
  // Five days of 3 + 2 periods give 25 slots, too few for 34 lessons.
  const QString why = QStringLiteral("初一每周 34 节，超过一周的 25 个上课时段：请增加上课天数或每天的节数，或选用“空白”课标");
  EXPECT_EQ(wizard.problem(), why);
  EXPECT_TRUE(wizard.fit->text().contains(why));
  wizard.curriculum->setCurrentIndex(1);  // 空白 fits any week
  EXPECT_EQ(wizard.problem(), QString());
}

TEST(NewSchoolWizard, TheNewSchoolFillsThePagesAndIsUnsaved) {
  TestWindow w;
  Form1& f = w.open();
  // An unsaved school: the save question comes first, and 取消 keeps it.
  f.session().edit(QStringLiteral("x"), [](SchoolDocument& d) { d.schoolName = QStringLiteral("旧学校"); });
  // Queued first, because newSchool() asks its question during the call.
  w.dialogs->answers.push_back(MessageAnswer::Cancel);
  f.newSchool();
  EXPECT_EQ(w.dialogs->messageTexts(), QStringList{QStringLiteral("学校信息尚未保存，是否保存？")});
  EXPECT_EQ(f.session().school().schoolName, QStringLiteral("旧学校"));

  NewSchoolChoices choices;
  choices.schoolName = QStringLiteral("实验中学");
  choices.classCounts[7] = choices.classCounts[8] = choices.classCounts[9] = 6;
  f.showNewSchool(choices);
  // Three grades of 6 classes make 18.
  EXPECT_EQ(f.model().classCount, 18);
  EXPECT_EQ(f.session().school().schoolName, QStringLiteral("实验中学"));
  EXPECT_TRUE(f.documentPath().isEmpty());
  EXPECT_TRUE(f.isSchoolChanged());
  // The edit made to the old school must not be undoable in the new one.
  EXPECT_FALSE(f.session().canUndo());
  EXPECT_EQ(control<FlexGrid>(f.Picture4, QStringLiteral("MSKB"))->text(9, 0), QStringLiteral("道德与法治"));
  // 34 lessons against 5 x (4 + 3) = 35 slots.
  EXPECT_EQ(control<FlexGrid>(f.Picture4, QStringLiteral("MSKB"))->text(1, 8), QStringLiteral("34/35"));
  // The data files beside the program hold it at once.
  EXPECT_TRUE(w.fileBytes(QStringLiteral("kmmc.dat")).contains(QStringLiteral("道德与法治").toUtf8()));
  // Four bytes per division, so offset 4 starts the second one, the junior division.
  EXPECT_EQ(w.fileBytes(QStringLiteral("ks.dat")).mid(4, 4), QByteArray("\x01\x04\x03\x13", 4));
}
