// The class list and the class plan's choosers.
#include "classplanpage.h"
#include "flexgrid.h"
#include "masterpage.h"
#include "overviewpage.h"
#include "testwindow.h"

#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

TEST(ClassPlan, ListFollowsClassCountsInGradeOrder) {
  TestWindow w;
  Form1& f = w.open();
  editSchool(f, [](SchoolModel& m) {
    for (int g = 0; g < kGrades; ++g) m.classCounts[g] = 0;
    m.classCounts[1] = 2;
    m.classCounts[7] = 3;
  });
  f.rebuildClassList();
  const QStringList labels = {QStringLiteral("一<1>"), QStringLiteral("一<2>"), QStringLiteral("初一<1>"),
                              QStringLiteral("初一<2>"), QStringLiteral("初一<3>")};
  FlexGrid* plan = control<FlexGrid>(f.Picture2, QStringLiteral("MSFBJ"));
  FlexGrid* master = control<FlexGrid>(f.Picture7, QStringLiteral("MSKCB"));
  ASSERT_EQ(f.model().classCount, 5);
  EXPECT_EQ(plan->rows(), 6);
  EXPECT_EQ(master->rows(), 8);
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(plan->text(c + 1, 0), labels[c]);
    EXPECT_EQ(master->text(c + 3, 0), labels[c]);
    EXPECT_EQ(plan->text(c + 1, 1), QStringLiteral("标准"));
    EXPECT_EQ(f.model().classInfo[c].curriculumScheme, 0);
  }
  EXPECT_EQ(f.model().classInfo[2].code, 7 * 32);
  EXPECT_EQ(plan->text(1, 3), QStringLiteral("26"));
  EXPECT_EQ(plan->text(3, 3), QStringLiteral("34"));
}

TEST(ClassPlan, ChoosersApplyAtOnceAndKeepTheTeachersOfTaughtSubjects) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  editSchool(f, [](SchoolModel& m) {
    m.assignment[1][2] = 4;  // 语文 of the third class
    m.assignment[1][3] = 5;
  });
  f.pageButtonClick(1);
  ClassPlanPage* page = f.Picture2;
  FlexGrid* grid = control<FlexGrid>(page, QStringLiteral("MSFBJ"));

  // Rule scheme: applied at once, nothing marked.
  pressCell(grid, 2, 1);
  EXPECT_TRUE(control<QComboBox>(page, QStringLiteral("Combo3"))->isVisible());
  pick(control<QComboBox>(page, QStringLiteral("Combo3")), 1);
  EXPECT_EQ(grid->text(2, 1), QStringLiteral("文科"));
  EXPECT_EQ(f.model().classInfo[1].ruleScheme, 1);

  // A press without a pick changes nothing.
  pressCell(grid, 3, 2);
  EXPECT_TRUE(control<QComboBox>(page, QStringLiteral("Combo5"))->isVisible());
  EXPECT_FALSE(control<QComboBox>(page, QStringLiteral("Combo3"))->isVisible());
  EXPECT_EQ(f.model().classInfo[2].curriculumScheme, 0);

  // Picking the scheme the class already follows changes nothing.
  pick(control<QComboBox>(page, QStringLiteral("Combo5")), 0);
  EXPECT_EQ(f.model().assignment[1][2], 4);
  EXPECT_TRUE(w.dialogs->messages.empty());

  // Curriculum scheme 1 (the senior plan) has nothing for a primary grade:
  // that class's teacher goes, with a message; the other classes' stay.
  pick(control<QComboBox>(page, QStringLiteral("Combo5")), 1);
  EXPECT_EQ(f.model().classInfo[2].curriculumScheme, 1);
  EXPECT_EQ(grid->text(3, 3), QStringLiteral("0"));
  EXPECT_EQ(f.model().assignment[1][2], 0);
  EXPECT_EQ(f.model().assignment[1][3], 5);
  ASSERT_EQ(w.dialogs->messages.size(), 1u);
  EXPECT_TRUE(w.dialogs->messages[0].text.startsWith(QStringLiteral("以下任课因课时为 0 已取消：一<1> 语文（教师4）")))
      << w.dialogs->messages[0].text.toStdString();

  // Head teacher: no teacher has a name yet, so the chooser lists those who
  // teach (教师5 alone now); it opens empty on a class without one.
  pressCell(grid, 2, 4);
  auto* heads = control<QComboBox>(page, QStringLiteral("Combo10"));
  EXPECT_EQ(heads->currentIndex(), -1);
  ASSERT_EQ(heads->count(), 1);
  pick(heads, 0);
  EXPECT_EQ(f.model().classInfo[1].headTeacher, 5);
  EXPECT_EQ(grid->text(2, 4), QStringLiteral("教师5"));
  EXPECT_EQ(f.model().classInfo[0].headTeacher, 0);
}

TEST(ClassPlan, ChoosersListCurrentNames) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  f.pageButtonClick(1);
  ClassPlanPage* page = f.Picture2;
  pressCell(control<FlexGrid>(page, QStringLiteral("MSFBJ")), 1, 4);
  // Nobody named and nobody assigned: every teacher is listed.
  ASSERT_EQ(control<QComboBox>(page, QStringLiteral("Combo10"))->count(), kMaxTeachers);
  pick(control<QComboBox>(page, QStringLiteral("Combo10")), 2);
  // A renamed teacher and scheme show under their new names.
  editSchool(f, [](SchoolModel& m) {
    m.teachers[3].name = QStringLiteral("王老师");
    m.curriculumSchemes[0].name = QStringLiteral("新方案");
  });
  f.pageButtonClick(1);
  // Once a teacher has a name, only named teachers (and head teachers) are listed.
  EXPECT_EQ(control<QComboBox>(page, QStringLiteral("Combo10"))->count(), 1);
  EXPECT_EQ(control<QComboBox>(page, QStringLiteral("Combo10"))->itemText(0), QStringLiteral("王老师"));
  EXPECT_EQ(control<QComboBox>(page, QStringLiteral("Combo5"))->itemText(0), QStringLiteral("新方案"));
  EXPECT_EQ(control<FlexGrid>(page, QStringLiteral("MSFBJ"))->text(1, 4), QStringLiteral("王老师"));
  EXPECT_EQ(control<FlexGrid>(page, QStringLiteral("MSFBJ"))->text(1, 2), QStringLiteral("新方案"));
}

TEST(ClassPlan, LargestSchoolReachesItsLastRow) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  editSchool(f, [](SchoolModel& m) {
    for (int g = 0; g < kGrades; ++g) m.classCounts[g] = kMaxClassesPerGrade;
  });
  f.rebuildClassList();
  ASSERT_EQ(f.model().classCount, kMaxClasses);
  f.pageButtonClick(1);
  ClassPlanPage* page = f.Picture2;
  pressCell(control<FlexGrid>(page, QStringLiteral("MSFBJ")), kMaxClasses, 1);
  pick(control<QComboBox>(page, QStringLiteral("Combo3")), 5);
  EXPECT_EQ(f.model().classInfo[kMaxClasses - 1].ruleScheme, 5);
  EXPECT_EQ(control<FlexGrid>(page, QStringLiteral("MSFBJ"))->text(kMaxClasses, 0), QStringLiteral("高三<31>"));
}

TEST(ClassPlan, ClassMeetingTeachersBecomeTheMissingHeadTeachers) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  constexpr int kClassMeeting = 10;
  editSchool(f, [](SchoolModel& m) {
    m.assignment[kClassMeeting][0] = 7;
    m.assignment[kClassMeeting][1] = 8;
    m.classInfo[1].headTeacher = 3;  // kept
  });
  f.pageButtonClick(1);
  QTest::mouseClick(control<QPushButton>(f.Picture2, QStringLiteral("fromClassMeeting")), Qt::LeftButton);
  EXPECT_EQ(f.model().classInfo[0].headTeacher, 7);
  EXPECT_EQ(f.model().classInfo[1].headTeacher, 3);
  EXPECT_EQ(f.model().classInfo[2].headTeacher, 0);
  EXPECT_EQ(w.dialogs->messageTexts(), QStringList{QStringLiteral("已为 1 个班级设定班主任（该班的班会教师）。")});
  EXPECT_EQ(control<FlexGrid>(f.Picture2, QStringLiteral("MSFBJ"))->text(1, 4), QStringLiteral("教师7"));
  // One step.
  ASSERT_TRUE(f.undo());
  EXPECT_EQ(f.model().classInfo[0].headTeacher, 0);
}
