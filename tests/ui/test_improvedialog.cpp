// 优化课表 in the window: the search runs on a worker thread, and its week
// reaches the school as one step that 撤销 takes back byte for byte.
#include "improvedialog.h"
#include "schedulerinput.h"
#include "schedulerrun.h"
#include "schooldocument.h"
#include "schoolsession.h"
#include "scripteddialogs.h"
#include "timetablequality.h"
#include "timetablevalidator.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// Covers the improve search from the button to the session: a scheduled school goes in, and a
// better week comes out as a single undo step, or a message if there is no timetable.
// scheduledSample() supplies that school by running the scheduler on the sample file to its end
// and writing the result into the document. Both tests load it into a SchoolSession, which the
// dialog works on, so results are read from the session and from the scripted messages.
SchoolDocument scheduledSample() {
  SchoolDocumentResult loaded = loadSchoolDocument(QStringLiteral(KELVORA_SOURCE_DIR "/data/sample.kelvora"));
  if (!loaded.document) throw std::runtime_error("sample school missing");
  SchoolDocument doc = *loaded.document;
  SchedulerRun run(std::make_shared<const SchedulerInput>(doc.model), 1, 1);
  run.start();
  run.wait();
  run.latest().timetable.applyTo(doc.model);
  // applyTo() only gets the model, so the document's flag has to be set here.
  doc.hasTimetable = true;
  return doc;
}

}  // namespace

TEST(ImproveDialog, TheImprovedWeekIsOneStepThatUndoTakesBack) {
  SchoolSession session;
  session.load(scheduledSample(), false);
  // A copy, because the session's model changes below and undo is compared with this state.
  const SchoolModel original = session.model();
  const TimetableQuality before = measureQuality(original);
  ScriptedDialogs dialogs;
  ImproveDialog dialog(session, dialogs);
  QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("startButton")), Qt::LeftButton);
  EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("startButton"))->isEnabled());
  dialog.finish();

  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(session.undoText(), QStringLiteral("优化课表"));
  EXPECT_EQ(timetableProblems(session.model()), QStringList());
  const TimetableQuality after = measureQuality(session.model());
  // Idle periods must at least halve: from 10, at most 5 may remain.
  EXPECT_LE(after.idle * 2, before.idle);
  EXPECT_LT(after.objective, before.objective);
  EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("objectiveLabel"))->text().contains(QStringLiteral("可撤销")));

  ASSERT_TRUE(session.undo());
  EXPECT_TRUE(session.model().slotSubject == original.slotSubject);
  EXPECT_TRUE(session.model().slotTeacher == original.slotTeacher);
  // One undo used up the history, so the search added exactly one step.
  EXPECT_FALSE(session.canUndo());
}

TEST(ImproveDialog, WithoutATimetableItSaysToScheduleFirst) {
  SchoolSession session;
  SchoolDocument doc = scheduledSample();
  // The lessons stay in the model; only the flag is cleared, so the refusal depends on the flag.
  doc.hasTimetable = false;
  session.load(doc, false);
  ScriptedDialogs dialogs;
  ImproveDialog dialog(session, dialogs);
  EXPECT_FALSE(dialog.start());
  EXPECT_EQ(dialogs.messageTexts(), QStringList{QStringLiteral("还没有课表，请先排课，再优化课表。")});
  EXPECT_FALSE(session.canUndo());
}
