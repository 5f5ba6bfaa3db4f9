// "电脑排课" and "停止排课" in the window, with the real engine.
#include "flexgrid.h"
#include "masterpage.h"
#include "naming.h"
#include "schooldocument.h"
#include "schoolfixtures.h"
#include "teacherpage.h"
#include "testwindow.h"
#include "timetablevalidator.h"
#include "timetablewindow.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string_view>

using namespace kelvora;
using namespace kelvora::test;

namespace {

void expectGridShowsModel(Form1& f) {
  FlexGrid* grid = control<FlexGrid>(f.Picture7, QStringLiteral("MSKCB"));
  for (int c = 0; c < f.model().classCount; ++c)
    for (int t = 0; t < kWeekSlots; ++t)
      ASSERT_EQ(grid->text(c + 3, t + 1), subjectInitial(f.model(), f.model().slotSubject[t][c])) << c << ',' << t;
}

void expectButtons(Form1& f, bool running) {
  for (int i = 0; i < 10; ++i) EXPECT_EQ(f.Command1[i]->isEnabled(), running ? i == 8 : i != 8) << i;
}

// A main window whose checks before a run let everything through, so a run
// reaches the ends the checks would refuse; shown, with `school` open.
struct UncheckedForm : Form1 {
  using Form1::Form1;
  bool runPreRunChecks() override { return true; }
};
struct UncheckedWindow {
  explicit UncheckedWindow(const SchoolModel& school) {
    auto scripted = std::make_unique<ScriptedDialogs>();
    dialogs = scripted.get();
    form = std::make_unique<UncheckedForm>(dir.path(), std::move(scripted));
    form->start();
    form->show();
    SchoolDocument document;
    document.model = school;
    form->showSchool(document);
  }
  QTemporaryDir dir;
  ScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<UncheckedForm> form;
};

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
  EXPECT_TRUE(control<QLabel>(f.Picture7, QStringLiteral("runStatus"))->text().startsWith(QStringLiteral("排课完成：共尝试")));
  EXPECT_EQ(timetableProblems(f.model()), QStringList());
  expectGridShowsModel(f);
  // The run writes no data file.
  EXPECT_EQ(w.fileBytes(QStringLiteral("prec.dat")), TestWindow().fileBytes(QStringLiteral("prec.dat")));
}

TEST(SchedulingRun, FailureLeavesOnlyStopEnabledUntilStopOrAnotherSchool) {
  for (const bool openAnother : {false, true}) {
    SCOPED_TRACE(openAnother ? "another school" : "停止排课");
    TestWindow w;
    Form1& f = w.open();
    f.show();
    staffWindow(f);
    // Three presets of 班会 in class 0, whose curriculum asks for one: failure 1.
    editSchool(f, [](SchoolModel& m) {
      for (int t : {0, 7, 14}) m.slotPreset[t][0] = 10;
    });
    f.setSchedulerSeed(1);
    f.pageButtonClick(6);
    ASSERT_TRUE(waitForRunEnd(f, 20000));
    EXPECT_EQ(w.dialogs->messages.back().text, QStringLiteral("排课失败:预谋班会超过数量"));
    expectButtons(f, true);
    EXPECT_TRUE(f.Picture7->isVisibleTo(&f));
    if (!openAnother) {
      f.pageButtonClick(8);
      expectButtons(f, false);
      continue;
    }
    // Opening a school ends the failed state; the run's line was not its own.
    w.dialogs->answers.push_back(MessageAnswer::No);
    f.openSchoolFile(QStringLiteral(KELVORA_SOURCE_DIR "/data/sample.kelvora"));
    expectButtons(f, false);
    EXPECT_TRUE(control<QLabel>(f.Picture7, QStringLiteral("runStatus"))->isHidden());
    EXPECT_TRUE(f.windowTitle().endsWith(QStringLiteral("sample.kelvora")));
  }
}

// A school that can never be finished: one 语文 teacher for five classes, and
// 初三 one lesson over its week. The checks would refuse it; here they are
// passed by, and the run ends proven (无法完成) or is stopped.
TEST(SchedulingRun, StopDuringTheRepairKeepsTheBestStateAndListsWhatIsMissing) {
  auto school = buildDenseSchool(DenseSchool::Junior24);
  const int teacher = school->assignment[subject::Chinese][0];
  for (int c = 0; c < 5; ++c) school->assignment[subject::Chinese][c] = std::uint8_t(teacher);
  school->curriculumSchemes[0].periods[9][subject::Music] = 3;
  UncheckedWindow w(*school);
  Form1& f = *w.form;
  ScriptedDialogs* dialogs = w.dialogs;
  f.setSchedulerSeed(8);
  f.pageButtonClick(6);
  expectButtons(f, true);
  // The repair gives up on this school by itself before long: it is stopped
  // as soon as it shows its progress, unless it has already ended. Either way
  // the end says what is still missing, and the best state stays shown.
  const int messages = int(dialogs->messages.size());
  for (int tick = 0; tick < 3000 && f.isSchedulerRunning() &&
                     !control<QLabel>(f.Picture7, QStringLiteral("runStatus"))->text().startsWith(QStringLiteral("正在调整：还有 "));
       ++tick)
    QTest::qWait(5);
  if (f.isSchedulerRunning()) {
    expectGridShowsModel(f);
    f.pageButtonClick(8);
  }
  EXPECT_FALSE(f.isSchedulerRunning());
  expectButtons(f, false);
  ASSERT_EQ(int(dialogs->messages.size()), messages + 1);
  // At least the 13 lessons no timetable holds, all of them listed.
  const QStringList lines = dialogs->messages.back().text.split(u'\n');
  // The teacher's five classes are proven too many: 无法完成.
  static const QRegularExpression headline(QStringLiteral("^无法完成：有 (\\d+) 节课排不下$"));
  const QRegularExpressionMatch m = headline.match(lines.front());
  ASSERT_TRUE(m.hasMatch()) << lines.front().toStdString();
  EXPECT_GE(m.captured(1).toInt(), 13);
  int listed = 0;
  static const QRegularExpression count(QStringLiteral("（(\\d+) 节）："));
  for (qsizetype k = 1; k < lines.size(); ++k) {
    const QRegularExpressionMatch n = count.match(lines[k]);
    listed += n.hasMatch() ? n.captured(1).toInt() : 1;
  }
  EXPECT_EQ(listed, m.captured(1).toInt());
  // The same list in the timetable window, under its headline; a line shows its class.
  TimetableWindow* window = f.openTimetableWindow();
  auto* report = control<QListWidget>(window, QStringLiteral("runReport"));
  ASSERT_EQ(report->count(), lines.size() - 1);
  EXPECT_TRUE(report->isVisibleTo(window));
  EXPECT_TRUE(control<QLabel>(window, QStringLiteral("runTitle"))->text().startsWith(
      QStringLiteral("排课结果：") + lines.front() + QStringLiteral("。未排的课：共 %1 节").arg(m.captured(1))));
  // Each line: the lesson, its teacher, how many are missing, and the run's reason.
  const int last = report->count() - 1;
  const QString reason = lines.back().mid(lines.back().indexOf(u'：'));
  EXPECT_TRUE(report->item(last)->text().startsWith(lines.back().section(u'：', 0, 0).section(u'（', 0, 0)));
  EXPECT_TRUE(report->item(last)->text().endsWith(reason)) << report->item(last)->text().toStdString();
  window->showClass(0);
  QTest::mouseClick(report->viewport(), Qt::LeftButton, {}, report->visualItemRect(report->item(last)).center());
  EXPECT_EQ(window->view(), TimetableWindow::View::Class);
  EXPECT_TRUE(lines.back().startsWith(classLabel(f.model(), window->owner()) + u' ')) << lines.back().toStdString();
  expectGridShowsModel(f);
  int placed = 0;
  for (int t = 0; t < kWeekSlots; ++t) placed += f.model().slotSubject[t][1] != 0;
  EXPECT_GT(placed, 30);
  // Another school: the list was not its own.
  SchoolDocument another;
  another.model = *school;
  f.showSchool(another);
  EXPECT_EQ(report->count(), 0);
  EXPECT_FALSE(report->isVisibleTo(window));
}

// After a run without time gives up, 继续尝试 gives it the time the user picks:
// the window runs again with "停止排课", and ends complete, or with the fullest
// timetable kept (one step of the history) and what is still missing.
TEST(SchedulingRun, ContinueGivesAnUnfinishedRunTimeAndKeepsWhatItReached) {
  struct Case {
    const char* what;
    std::unique_ptr<SchoolModel> school;
    const char* seconds;
    const char* end;  // the start of the last message
  };
  Case cases[] = {{"a tight school that time finishes", tightFeasibleSchool(95, 1), "60", "排课完成"},
                  {"a school no run has finished", randomSchool(37), "1", "未在时限内完成：有 "}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    UncheckedWindow w(*c.school);
    Form1& f = *w.form;
    ScriptedDialogs* dialogs = w.dialogs;
    f.setSchedulerSeed(11);
    dialogs->choices = {0, 2};  // 继续尝试, then 确定 if it ends unfinished again
    dialogs->actionAnswers = {false};
    dialogs->inputs = {QString::fromUtf8(c.seconds)};
    f.pageButtonClick(6);
    ASSERT_TRUE(waitForRunEnd(f, 30000));
    ASSERT_GE(dialogs->messages.size(), 2u);
    const QString first = dialogs->messages[dialogs->messages.size() - 2].text;
    EXPECT_TRUE(first.startsWith(QStringLiteral("排课未完成：有 "))) << first.toStdString();
    ASSERT_EQ(dialogs->inputPrompts.size(), 1);
    EXPECT_EQ(dialogs->inputPrompts[0], QStringLiteral("继续尝试多少秒？（1 到 3600）"));
    EXPECT_TRUE(dialogs->messages.back().text.startsWith(QString::fromUtf8(c.end))) << dialogs->messages.back().text.toStdString();
    expectButtons(f, false);
    expectGridShowsModel(f);
    // What the continued run reached is the school's timetable.
    int lessons = 0;
    for (int k = 0; k < f.model().classCount; ++k)
      for (int t = 0; t < kWeekSlots; ++t) lessons += f.model().slotSubject[t][k] != 0;
    EXPECT_GT(lessons, 0);
    const auto findings = timetableFindings(f.model());
    for (const Finding& finding : findings) EXPECT_EQ(finding.kind, Finding::Kind::PeriodCount) << finding.text.toStdString();
    if (std::string_view(c.end) == "排课完成") {
      EXPECT_TRUE(findings.empty());
    }
  }
}

// An unfinished run keeps its fullest week; 手工补排 opens the timetable
// window on it, where the tray lists every lesson still missing.
TEST(SchedulingRun, AnUnfinishedRunOpensTheTrayOnManualFinish) {
  UncheckedWindow w(*randomSchool(37));
  Form1& f = *w.form;
  ScriptedDialogs* dialogs = w.dialogs;
  f.setSchedulerSeed(11);
  dialogs->choices = {1};  // 手工补排
  f.pageButtonClick(6);
  ASSERT_TRUE(waitForRunEnd(f, 30000));
  ASSERT_FALSE(dialogs->choiceButtons.empty());
  EXPECT_EQ(dialogs->choiceButtons.back(),
            (QStringList{QStringLiteral("继续尝试"), QStringLiteral("手工补排"), QStringLiteral("确定")}));
  TimetableWindow* window = f.timetableWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  int missing = 0;
  for (const MissingLesson& lesson : window->missing()) missing += lesson.count;
  EXPECT_GT(missing, 0);
  EXPECT_TRUE(dialogs->messages.back().text.contains(QStringLiteral("有 %1 节课排不下").arg(missing)))
      << dialogs->messages.back().text.toStdString();
}
