// Divisions, the shape of their week and the class counts.
#include "exportpage.h"
#include "flexgrid.h"
#include "overviewpage.h"
#include "schooldocument.h"
#include "schoolsession.h"
#include "testwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {
// Drives the overview page through its grids, chooser and scroll bars, and checks that a choice
// reaches the model, the data files and other pages while a press that chooses nothing leaves them
// alone. A test first calls open() with the bytes of ks.dat, which sets the window and page
// pointers. It then typically presses a cell of MSKS, picks from Combo1, and compares the grid
// text, the model and the file.
struct OverviewFixture : ::testing::Test {
  TestWindow w;
  Form1* f = nullptr;
  OverviewPage* page = nullptr;
  // Must come before any use of f or page, which are null until then. The file is written before
  // the window opens so that the window starts with these divisions. The window is shown and the
  // page selected because isVisible() is false for a widget whose parents are hidden.
  void open(const QByteArray& ks) {
    w.writeFile(QStringLiteral("ks.dat"), ks);
    f = &w.open();
    f->show();
    f->pageButtonClick(0);
    page = f->Picture1;
  }
  QByteArray ks() const { return w.fileBytes(QStringLiteral("ks.dat")); }
};
// Four bytes per division: takes part, morning periods, afternoon periods, last slot. The length
// is given because the data holds zero bytes; without it the array would end after the first four.
const QByteArray kPrimaryOnly("\x01\x04\x03\x12\x00\x03\x02\x52\x00\x04\x03\x13", 12);
}  // namespace

TEST_F(OverviewFixture, RowTextsAndTheLastSlotList) {
  open(kPrimaryOnly);
  // Five days of 7 periods are 35; the week ends one period early, on Friday's second afternoon
  // period, which leaves 34.
  EXPECT_EQ(control<FlexGrid>(page, QStringLiteral("MSKS"))->text(1, 0), QStringLiteral("小学(34)"));
  EXPECT_EQ(control<FlexGrid>(page, QStringLiteral("MSKS"))->text(1, 4), QStringLiteral("周五下午 第二节"));
  // Junior: 3 morning and 2 afternoon periods, code 16 x 5 + 2.
  pressCell(control<FlexGrid>(page, QStringLiteral("MSKS")), 2, 4);
  // Three days of 3 + 2 periods, starting on Friday, make 15 entries. An entry's text ends in its
  // code as three decimal digits, so the last one, 16 x 5 + 2, reads 082.
  ASSERT_EQ(control<QComboBox>(page, QStringLiteral("Combo1"))->count(), 15);
  EXPECT_EQ(control<QComboBox>(page, QStringLiteral("Combo1"))->itemText(0).left(12).trimmed(), QStringLiteral("周五上午 第一节"));
  EXPECT_TRUE(control<QComboBox>(page, QStringLiteral("Combo1"))->itemText(0).endsWith(QStringLiteral("001")));
  EXPECT_TRUE(control<QComboBox>(page, QStringLiteral("Combo1"))->itemText(14).endsWith(QStringLiteral("082")));
  // The cell's own entry is preselected, and that is not a choice.
  EXPECT_EQ(control<QComboBox>(page, QStringLiteral("Combo1"))->currentIndex(), 14);
  EXPECT_EQ(ks(), kPrimaryOnly);
  EXPECT_FALSE(f->isSchoolChanged());

  pick(control<QComboBox>(page, QStringLiteral("Combo1")), 2);  // 周五上午 第三节
  EXPECT_EQ(f->model().divisionSettings[1].lastSlot, 3);
  // Byte 7 is the fourth byte of the second division's record.
  EXPECT_EQ(std::uint8_t(ks().at(7)), 3);
  EXPECT_EQ(control<FlexGrid>(page, QStringLiteral("MSKS"))->text(2, 4), QStringLiteral("周五上午 第三节"));
  // Four full days of 5 periods and 3 on Friday: 23.
  EXPECT_EQ(control<FlexGrid>(page, QStringLiteral("MSKS"))->text(2, 0), QStringLiteral("初中(23)"));
  EXPECT_TRUE(f->isSchoolChanged());
}

TEST_F(OverviewFixture, TheLastDivisionCannotBeSwitchedOff) {
  open(kPrimaryOnly);
  pressCell(control<FlexGrid>(page, QStringLiteral("MSKS")), 1, 1);
  pick(control<QComboBox>(page, QStringLiteral("Combo1")), 0);  // 否
  EXPECT_EQ(w.dialogs->messageTexts(), QStringList{QStringLiteral("不能继续关闭,至少选择一个教学部来进行排课。")});
  EXPECT_EQ(w.dialogs->messages[0].title, QStringLiteral("提示"));
  // After the refusal the model, the cell and the file must all still say that the division takes
  // part.
  EXPECT_EQ(f->model().divisionSettings[0].takesPart, 1);
  EXPECT_EQ(control<FlexGrid>(page, QStringLiteral("MSKS"))->text(1, 1), QStringLiteral("是"));
  EXPECT_EQ(ks().at(0), 1);
}

TEST_F(OverviewFixture, SwitchingDivisionsSetsTheirGrades) {
  open(kPrimaryOnly);
  pressCell(control<FlexGrid>(page, QStringLiteral("MSKS")), 2, 1);
  pick(control<QComboBox>(page, QStringLiteral("Combo1")), 1);  // junior on
  // Grades 7 to 9 belong to the junior division; switching it on gives them 2 classes each.
  for (int g = 7; g <= 9; ++g) {
    EXPECT_TRUE(control<QScrollBar>(page, QStringLiteral("HScroll1"), g)->isEnabled());
    EXPECT_EQ(f->model().classCounts[g], 2);
  }
  EXPECT_EQ(control<FlexGrid>(page, QStringLiteral("MSBJS"))->text(8, 0), QStringLiteral("初一"));
  // Grades 0 to 6 are the seven primary ones, so 14 + 6 = 20 classes.
  EXPECT_EQ(f->model().classCount, 7 * 2 + 3 * 2);
  EXPECT_TRUE(control<QCheckBox>(f->Picture8, QStringLiteral("Check2"), 5)->isChecked());

  // HST sets the count for all grades of the divisions that take part; grades 10 to 12 stay at 0
  // because theirs is off.
  control<QScrollBar>(page, QStringLiteral("HST"))->setValue(5);
  for (int g = 0; g <= 9; ++g) EXPECT_EQ(f->model().classCounts[g], 5) << g;
  for (int g = 10; g <= 12; ++g) EXPECT_EQ(f->model().classCounts[g], 0) << g;

  pressCell(control<FlexGrid>(page, QStringLiteral("MSKS")), 1, 1);
  pick(control<QComboBox>(page, QStringLiteral("Combo1")), 0);  // primary off
  // Switching off clears the counts and blanks the rows; grade g is shown in row g + 1.
  for (int g = 0; g <= 6; ++g) {
    EXPECT_FALSE(control<QScrollBar>(page, QStringLiteral("HScroll1"), g)->isEnabled());
    EXPECT_EQ(f->model().classCounts[g], 0);
    EXPECT_EQ(control<FlexGrid>(page, QStringLiteral("MSBJS"))->text(g + 1, 0), QString());
    EXPECT_EQ(control<FlexGrid>(page, QStringLiteral("MSBJS"))->text(g + 1, 1), QString());
  }
  // The junior grades keep their five classes each.
  f->pageButtonClick(1);
  EXPECT_EQ(f->model().classCount, 15);
}

TEST_F(OverviewFixture, PeriodChangeResetsTimetableButKeepsClassesAndAssignment) {
  open(kPrimaryOnly);
  const int classes = f->model().classCount;
  // One assignment and one preset of class 0, to tell what the change keeps from what it resets.
  editSchool(*f, [](SchoolModel& m) {
    m.assignment[1][0] = 7;
    m.slotPreset[0][0] = 2;
  });
  pressCell(control<FlexGrid>(page, QStringLiteral("MSKS")), 1, 3);
  pick(control<QComboBox>(page, QStringLiteral("Combo1")), 0);  // 2 afternoon periods
  EXPECT_EQ(std::uint8_t(ks().at(2)), 2);
  f->pageButtonClick(5);
  EXPECT_EQ(f->model().classCount, classes);
  EXPECT_EQ(f->model().assignment[1][0], 7);
  EXPECT_EQ(f->model().slotPreset[0][0], 0);
  // Slots count from 0, so slot 6 is Monday's seventh period, which is gone with 4 + 2 periods a
  // day.
  EXPECT_EQ(f->model().slotPreset[6][0], kPresetNotTaught);
}

TEST_F(OverviewFixture, HeaderClickOrNoChoiceChangesNothing) {
  open(kPrimaryOnly);
  pressCell(control<FlexGrid>(page, QStringLiteral("MSKS")), 1, 2);
  ASSERT_TRUE(control<QComboBox>(page, QStringLiteral("Combo1"))->isVisible());
  // A header press makes (1, 2) current in the grid, yet it is no press on
  // that cell: the chooser goes and nothing can be picked for it.
  for (const auto& [row, col] : {std::pair{0, 2}, std::pair{2, 0}, std::pair{0, 0}}) {
    // The chooser is opened again in each round; otherwise the check below would pass from the
    // second round on without testing anything.
    pressCell(control<FlexGrid>(page, QStringLiteral("MSKS")), 1, 2);
    pressCell(control<FlexGrid>(page, QStringLiteral("MSKS")), row, col);
    EXPECT_FALSE(control<QComboBox>(page, QStringLiteral("Combo1"))->isVisible()) << row << ',' << col;
    // Row and column 0 are headers, so a 0 in either means that no cell is being edited.
    EXPECT_TRUE(f->Picture1->editRow == 0 || f->Picture1->editCol == 0);
  }
  EXPECT_EQ(ks(), kPrimaryOnly);
  EXPECT_FALSE(f->isSchoolChanged());
  const int before = f->model().classCount;
  // Leaving the page must not apply a choice either.
  f->pageButtonClick(1);
  EXPECT_EQ(f->model().classCount, before);
}

TEST_F(OverviewFixture, PickingWhatTheCellHoldsChangesNothing) {
  open(kPrimaryOnly);
  editSchool(*f, [](SchoolModel& m) {
    m.assignment[1][3] = 7;
    m.slotPreset[0][3] = 2;
    m.slotSubject[0][3] = 2;
  });
  // A count other than the 2 that switching a division on gives, so picking 是 again would show if
  // it reset the classes.
  control<QScrollBar>(page, QStringLiteral("HScroll1"), 1)->setValue(4);
  const SchoolDocument before = f->currentSchool();
  const QByteArray presets = w.fileBytes(QStringLiteral("pyrec.dat"));
  // 是 for the division that takes part, and each period count it has.
  for (const auto& [col, position] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 1}}) {
    // Entry 1 is the current value in all three columns: 是, 4 morning and 3 afternoon periods.
    pressCell(control<FlexGrid>(page, QStringLiteral("MSKS")), 1, col);
    pick(control<QComboBox>(page, QStringLiteral("Combo1")), position);
  }
  f->pageButtonClick(1);
  // Comparing the JSON covers the whole document, not just the fields edited above.
  EXPECT_EQ(schoolDocumentJson(f->currentSchool()), schoolDocumentJson(before));
  EXPECT_EQ(f->model().classCounts[1], 4);
  EXPECT_EQ(w.fileBytes(QStringLiteral("pyrec.dat")), presets);
  EXPECT_EQ(ks(), kPrimaryOnly);
}

TEST_F(OverviewFixture, AClassCountKeepsEveryClassThatStays) {
  open(kPrimaryOnly);
  // 一<2> (index 3) and 二<1> (index 4) have a teacher, a preset, a head teacher.
  editSchool(*f, [](SchoolModel& m) {
    // Classes are numbered in grade order, two per grade here: grade 0 has 0 and 1, 一年级 has 2 and
    // 3, 二年级 starts at 4. The values depend on c, so data that lands on the wrong class is
    // noticed.
    for (const int c : {3, 4}) {
      m.assignment[1][c] = std::uint8_t(10 + c);
      m.slotPreset[2][c] = m.slotSubject[2][c] = 1;
      m.classInfo[c].headTeacher = 20 + c;
    }
  });
  // Finds a class by its code, because its index shifts when an earlier grade grows or shrinks; -1
  // if it is gone.
  const auto classOf = [this](int code) {
    for (int c = 0; c < f->model().classCount; ++c)
      if (f->model().classInfo[c].code == code) return c;
    return -1;
  };
  // One more class in 一年级: 二<1> moves down a row and keeps all of it.
  control<QScrollBar>(page, QStringLiteral("HScroll1"), 1)->setValue(3);
  const int second = classOf(ClassCode{2, 1}.code());
  // Two classes of grade 0 and three of 一年级 come before it.
  ASSERT_EQ(second, 5);
  EXPECT_EQ(f->model().assignment[1][second], 14);
  EXPECT_EQ(f->model().slotPreset[2][second], 1);
  EXPECT_EQ(f->model().classInfo[second].headTeacher, 24);
  EXPECT_EQ(f->model().assignment[1][classOf(ClassCode{1, 2}.code())], 13);
  EXPECT_EQ(f->model().assignment[1][4], 0);  // the new 一<3>
  // The file holds 49 bytes per class, so slot 2 of class 5 is byte 247.
  EXPECT_EQ(w.fileBytes(QStringLiteral("pyrec.dat")).at(49 * second + 2), 1);
  EXPECT_TRUE(w.dialogs->messages.empty());

  // One class in 一年级: 一<2> goes, and the message says what went with it.
  control<QScrollBar>(page, QStringLiteral("HScroll1"), 1)->setValue(1);
  // 一<3> goes as well, but it held nothing and so is not listed.
  EXPECT_EQ(w.dialogs->messageTexts(),
            QStringList{QStringLiteral("以下班级已去掉，其任课与预设一并取消（可用“撤销”恢复）：\n一<2>：任课 1 项、预设 1 节、班主任")});
  EXPECT_EQ(f->model().assignment[1][classOf(ClassCode{2, 1}.code())], 14);
  // The bar's moves were one step; undo brings 一<2> back with all of it.
  ASSERT_TRUE(f->undo());
  // Back to 2, not to 3: one undo passes over both moves of the bar, yet the values set by
  // editSchool() before them remain.
  EXPECT_EQ(f->model().classCounts[1], 2);
  EXPECT_EQ(f->model().assignment[1][3], 13);
  EXPECT_EQ(f->model().classInfo[3].headTeacher, 23);
  EXPECT_EQ(control<FlexGrid>(page, QStringLiteral("MSBJS"))->text(2, 1), QStringLiteral("2"));
  EXPECT_EQ(w.fileBytes(QStringLiteral("pyrec.dat")).at(49 * 3 + 2), 1);
}
