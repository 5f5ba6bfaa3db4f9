// "电脑排课" and "停止排课" in the window, with the real engine.
#include "flexgrid.h"
#include "masterpage.h"
#include "teacherpage.h"
#include "testwindow.h"
#include "timetablevalidator.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

void expectGridShowsModel(Form1& f) {
  FlexGrid* grid = f.Picture7->MSKCB;
  for (int c = 0; c < f.model().classCount; ++c)
    for (int t = 0; t < kWeekSlots; ++t)
      ASSERT_EQ(grid->text(c + 3, t + 1), subjectInitial(f.model(), f.model().slotSubject[t][c])) << c << ',' << t;
}

void expectButtons(Form1& f, bool running) {
  for (int i = 0; i < 10; ++i) EXPECT_EQ(f.Command1[i]->isEnabled(), running ? i == 8 : i != 8) << i;
}

}  // namespace

TEST(SchedulingRun, ShippedSchoolCompletes) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  ASSERT_GT(staffWindow(f), 0);
  f.setSchedulerSeed(20261216);
  f.pageButtonClick(6);
  ASSERT_TRUE(waitForRunEnd(f, 60000));
  ASSERT_FALSE(w.dialogs->messages.empty());
  EXPECT_EQ(w.dialogs->messages.back().text, QStringLiteral("排课完成"));
  expectButtons(f, false);
  EXPECT_FALSE(f.Picture7->isVisibleTo(&f));
  EXPECT_TRUE(f.Picture7->runStatus->text().startsWith(QStringLiteral("排课完成：共尝试")));
  EXPECT_EQ(timetableProblems(f.model()), QStringList());
  expectGridShowsModel(f);
  // The run writes no data file.
  EXPECT_EQ(w.fileBytes(QStringLiteral("prec.dat")), TestWindow().fileBytes(QStringLiteral("prec.dat")));
}

TEST(SchedulingRun, FailureLeavesOnlyStopEnabled) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  staffWindow(f);
  // Three presets of 班会 in class 0, whose curriculum asks for one: failure 1.
  for (int t : {0, 7, 14}) f.model().slotPreset[t][0] = 10;
  f.setSchedulerSeed(1);
  f.pageButtonClick(6);
  ASSERT_TRUE(waitForRunEnd(f, 20000));
  EXPECT_EQ(w.dialogs->messages.back().text, QStringLiteral("排课失败:预谋班会超过数量"));
  expectButtons(f, true);
  EXPECT_TRUE(f.Picture7->isVisibleTo(&f));
  f.pageButtonClick(8);
  expectButtons(f, false);
}

TEST(SchedulingRun, StopKeepsTheLastAttemptInGridAndModel) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  staffWindow(f);
  // Class 0 keeps only Monday morning and the last afternoon periods free: its
  // 26 lessons never fit, so no attempt can complete (and none fails).
  for (int t = 4; t < kWeekSlots; ++t)
    if (f.model().slotPreset[t][0] == 0 && t % 7 != 6) f.model().slotPreset[t][0] = kSubjectNA;
  f.setSchedulerSeed(7);
  f.pageButtonClick(6);
  ASSERT_TRUE(f.isSchedulerRunning()) << w.dialogs->messageTexts().join(u'|').toStdString();
  expectButtons(f, true);
  for (int tick = 0; tick < 5; ++tick) {
    QTest::qWait(120);
    expectGridShowsModel(f);
  }
  EXPECT_TRUE(f.isSchedulerRunning());
  EXPECT_TRUE(f.Picture7->runStatus->text().startsWith(QStringLiteral("正在排课：第 ")));
  const int messages = int(w.dialogs->messages.size());
  f.pageButtonClick(8);
  EXPECT_FALSE(f.isSchedulerRunning());
  expectButtons(f, false);
  EXPECT_EQ(int(w.dialogs->messages.size()), messages);
  expectGridShowsModel(f);
  // Something was placed: the last attempt is shown, not an empty grid.
  int placed = 0;
  for (int t = 0; t < kWeekSlots; ++t) placed += f.model().slotSubject[t][1] != 0;
  EXPECT_GT(placed, 0);
}
