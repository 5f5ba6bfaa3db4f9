// Presets on the master timetable, the zoom toggle and the master reset.
#include "datafiles.h"
#include "flexgrid.h"
#include "masterpage.h"
#include "testwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

struct MasterFixture : ::testing::Test {
  TestWindow w;
  Form1* f = nullptr;
  MasterPage* page = nullptr;
  FlexGrid* grid = nullptr;
  void SetUp() override {
    f = &w.open();
    f->show();
    f->pageButtonClick(5);
    page = f->Picture7;
    grid = control<FlexGrid>(page, QStringLiteral("MSKCB"));
  }
  std::uint8_t fileByte(const char* name, int c, int t) const {
    return std::uint8_t(w.fileBytes(QString::fromLatin1(name)).at(49 * c + t));
  }
};

}  // namespace

TEST_F(MasterFixture, RectangleChoiceSetsEveryCellAndBothFiles) {
  // Rows 3..4 (classes 0 and 1), columns 2..4 (slots 1..3): six cells.
  dragCells(grid, 3, 2, 4, 4);
  EXPECT_TRUE(control<QComboBox>(page, QStringLiteral("Combo7"))->isVisible());
  const QByteArray precBefore = w.fileBytes(QStringLiteral("prec.dat"));
  pick(control<QComboBox>(page, QStringLiteral("Combo7")), 2);  // 数学
  for (int c = 0; c <= 1; ++c)
    for (int t = 1; t <= 3; ++t) {
      EXPECT_EQ(f->model().slotPreset[t][c], 2);
      EXPECT_EQ(f->model().slotSubject[t][c], 2);
      EXPECT_EQ(grid->text(c + 3, t + 1), QStringLiteral("数"));
      EXPECT_EQ(fileByte("prec.dat", c, t), 2);
      EXPECT_EQ(fileByte("pyrec.dat", c, t), 2);
    }
  // Exactly the six subject bytes changed.
  const QByteArray precAfter = w.fileBytes(QStringLiteral("prec.dat"));
  int changed = 0;
  for (int i = 0; i < precAfter.size(); ++i) changed += precAfter[i] != precBefore[i];
  EXPECT_EQ(changed, 6);
  EXPECT_FALSE(control<QComboBox>(page, QStringLiteral("Combo7"))->isVisible());

  // The empty entry removes them again.
  dragCells(grid, 3, 2, 4, 4);
  pick(control<QComboBox>(page, QStringLiteral("Combo7")), 0);
  EXPECT_EQ(f->model().slotPreset[2][1], 0);
  EXPECT_EQ(grid->text(4, 3), QString());
  EXPECT_EQ(fileByte("pyrec.dat", 1, 2), 0);
}

TEST_F(MasterFixture, NotTaughtCellsKeepTheirMarkAndNaShowsN) {
  // Friday's 4th morning period onwards (slot 35 on) is not taught in the shipped week.
  const int c = 0;
  ASSERT_EQ(f->model().slotPreset[35][c], kPresetNotTaught);
  editSchool(*f, [](SchoolModel& m) { m.slotSubject[35][c] = 5; });
  dragCells(grid, 3, 35, 3, 36);  // slots 34 (taught) and 35 (not taught)
  pick(control<QComboBox>(page, QStringLiteral("Combo7")), kSubjectNA);
  EXPECT_EQ(grid->text(3, 35), QStringLiteral("N"));
  EXPECT_EQ(f->model().slotPreset[34][c], kSubjectNA);
  EXPECT_EQ(grid->text(3, 36), QStringLiteral("×"));
  EXPECT_EQ(f->model().slotPreset[35][c], kPresetNotTaught);
  EXPECT_EQ(f->model().slotSubject[35][c], 0);
  EXPECT_EQ(fileByte("pyrec.dat", c, 35), kPresetNotTaught);
}

TEST_F(MasterFixture, HeaderPressAppliesToAWholeColumnOrRow) {
  // A slot header: that slot of every class.
  pressCell(grid, 2, 5);
  pick(control<QComboBox>(page, QStringLiteral("Combo7")), 5);  // 体育
  for (int c = 0; c < f->model().classCount; ++c) EXPECT_EQ(f->model().slotPreset[4][c], 5) << c;
  // A class label: all 49 slots of that class, "×" cells left alone.
  pressCell(grid, 4, 0);
  pick(control<QComboBox>(page, QStringLiteral("Combo7")), 1);  // 语文
  for (int t = 0; t < kWeekSlots; ++t) {
    const bool taught = isTeachingSlot(f->model(), 1, t);
    EXPECT_EQ(f->model().slotPreset[t][1], taught ? 1 : kPresetNotTaught) << t;
    EXPECT_EQ(grid->text(4, t + 1), taught ? QStringLiteral("语") : QStringLiteral("×")) << t;
  }
}

TEST_F(MasterFixture, PreselectionIsNoChoiceAndCornerTogglesZoom) {
  editSchool(*f, [](SchoolModel& m) { m.slotSubject[0][0] = 3; });
  const QByteArray before = w.fileBytes(QStringLiteral("pyrec.dat"));
  pressCell(grid, 3, 1);
  EXPECT_EQ(control<QComboBox>(page, QStringLiteral("Combo7"))->currentIndex(), 3);
  EXPECT_TRUE(f->Picture7->presetComboArmed);
  EXPECT_EQ(w.fileBytes(QStringLiteral("pyrec.dat")), before);

  emit grid->mousePressed(1, 0, 100, 100);  // upper-left part of the corner
  EXPECT_EQ(f->Picture7->masterZoom, 2);
  EXPECT_EQ(grid->colWidth(0), 1800);
  EXPECT_EQ(grid->colWidth(1), 550);
  emit grid->mousePressed(1, 0, 100, 100);
  EXPECT_EQ(f->Picture7->masterZoom, 1);
  EXPECT_EQ(grid->colWidth(0), 900);
  EXPECT_EQ(grid->colWidth(49), 275);
  EXPECT_EQ(grid->fontSize(), 9);
}

TEST(MasterReset, WeekEndingFridayMorningAfterPeriodTwo) {
  TestWindow w;
  // Primary division only: 4 + 3 periods, last slot Friday morning period 2 (code 2).
  w.writeFile(QStringLiteral("ks.dat"), QByteArray("\x01\x04\x03\x02\x00\x04\x03\x13\x00\x04\x03\x13", 12));
  Form1& f = w.open();
  f.resetMasterTimetable();
  FlexGrid* grid = control<FlexGrid>(f.Picture7, QStringLiteral("MSKCB"));
  ASSERT_GT(f.model().classCount, 0);
  for (int t = 0; t < kWeekSlots; ++t) {
    const bool taught = t <= 29;  // Friday morning periods 1 and 2 are slots 28 and 29
    EXPECT_EQ(grid->text(3, t + 1), taught ? QString() : QStringLiteral("×")) << t;
    EXPECT_EQ(f.model().slotPreset[t][0], taught ? 0 : kPresetNotTaught) << t;
  }
  // Every class row reaches the files, rows without a class as zeros.
  const QByteArray pyrec = w.fileBytes(QStringLiteral("pyrec.dat"));
  ASSERT_EQ(pyrec.size(), DataFiles::kMasterFileSize);
  EXPECT_EQ(std::uint8_t(pyrec.at(30)), kPresetNotTaught);
  EXPECT_EQ(pyrec.at(49 * 415 + 48), 0);
}

TEST(MasterStatus, LineSetWhileThePageIsHiddenKeepsTheGridBelowIt) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  f.pageButtonClick(8);  // a stop: no page shown when the last line comes
  MasterPage* page = f.Picture7;
  page->showRunStatus(QStringLiteral("已停止排课：共尝试 3 次，用时 1.0 秒"));
  f.pageButtonClick(5);
  FlexGrid* grid = control<FlexGrid>(page, QStringLiteral("MSKCB"));
  ASSERT_TRUE(control<QLabel>(page, QStringLiteral("runStatus"))->isVisible());
  EXPECT_GE(grid->geometry().top(), control<QLabel>(page, QStringLiteral("runStatus"))->geometry().bottom());
  // The corner takes the press that toggles the zoom.
  const QPoint corner = grid->mapTo(page, QPoint(4, 4));
  QWidget* under = page->childAt(corner);
  ASSERT_TRUE(under == grid || under == grid->viewport());
  QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(page, corner));
  EXPECT_EQ(f.Picture7->masterZoom, 2);
}
