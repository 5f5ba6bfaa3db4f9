// One owner for the school: every edit a user makes in the window is one
// step that marks the school unsaved, and undo and redo bring back the school
// and its data files byte for byte.
#include "curriculumpage.h"
#include "exportpage.h"
#include "overviewpage.h"
#include "rulespage.h"
#include "datafiles.h"
#include "flexgrid.h"
#include "masterpage.h"
#include "schooldocument.h"
#include "schoolsession.h"
#include "teacherpage.h"
#include "testwindow.h"
#include "timetablevalidator.h"
#include "timetablewindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// Compares complete snapshots of the school around edits made through the window's own controls. A
// snapshot joins the document's JSON with the bytes of the data files listed here, so a step that
// restores the model but not its files fails. The helpers bring a window to a known school, with
// or without a timetable, and make one hand adjustment. The tests then check undo and redo, the
// unsaved mark, the question before a run that would replace hand work, and saving without
// changes.
const QStringList kMirrored = {QStringLiteral("ks.dat"),  QStringLiteral("kmgh.dat"),  QStringLiteral("kb.dat"),
                               QStringLiteral("prec.dat"), QStringLiteral("pyrec.dat"), QStringLiteral("sjj.dat")};

// The school and the data files that mirror it.
struct State {
  // The whole school as it would be saved, so a difference in anything the document holds counts.
  QByteArray document;
  // In the order of kMirrored; the comparison goes by position.
  QList<QByteArray> files;
  bool operator==(const State&) const = default;
};

// Reads the files from disk at the moment of the call, so an edit must already have written them
// when it returns.
State stateOf(TestWindow& w) {
  State s{schoolDocumentJson(w.form->currentSchool()), {}};
  for (const QString& name : kMirrored) s.files << w.fileBytes(name);
  return s;
}

// The sample school (staffed), with a run's timetable when `run`.
Form1& scheduledSample(TestWindow& w, bool run = true) {
  Form1& f = w.open();
  const SchoolDocumentResult loaded = loadSchoolDocument(QStringLiteral(KELVORA_SOURCE_DIR "/data/sample.kelvora"));
  // Throws because gtest's ASSERT cannot be used in a function that returns a reference, and going
  // on would dereference a missing document.
  if (!loaded.document) throw std::runtime_error("sample school missing");
  // An empty string means the school was shown without an error.
  EXPECT_EQ(f.showSchool(*loaded.document), QString());
  f.show();
  // Leaves the school staffed but not scheduled, for the case in which the run itself is the edit.
  if (!run) return f;
  f.setSchedulerSeed(11);
  f.pageButtonClick(PageButton::Schedule);
  if (!waitForRunEnd(f, 60000)) throw std::runtime_error("run did not end");
  return f;
}

// Moves the first lesson of class 0 that can move, by two clicks.
void moveALesson(Form1& f) {
  // The first click selects a lesson and makes the window work out its targets; the second, on a
  // slot marked Move, carries it out. Slots are tried in order until one lesson has such a target.
  TimetableWindow* window = f.openTimetableWindow();
  ASSERT_NE(window, nullptr);
  window->showClass(0);
  for (int from = 0; from < kWeekSlots; ++from) {
    if (f.model().slotSubject[from][0] == 0) continue;
    window->clickSlot(from);
    // A lesson can be refused as a whole, with a reason; then no target is worth looking at and
    // the next lesson is tried.
    if (!window->targets() || !window->targets()->refusal.isEmpty()) {
      window->clearSelection();
      continue;
    }
    for (int to = 0; to < kWeekSlots; ++to)
      if (window->targets()->targets[std::size_t(to)].kind == TargetKind::Move) {
        window->clickSlot(to);
        // Stops after a single move, so callers get one step to undo.
        return;
      }
    // The selection is dropped before the next lesson is tried, so that the next click selects
    // afresh and is not taken as the target for this one.
    window->clearSelection();
  }
  FAIL() << "no lesson of class 0 can move";
}

}  // namespace

// Every case follows the same path: save, edit, undo, redo. One undo must bring back the state
// before the edit in full, so an edit recorded as two steps fails here.
TEST(SchoolSession, EveryEditIsOneStepThatUndoAndRedoTakeBack) {
  // Where a case starts: the school the window opens with, the staffed sample without a run, or
  // the sample with a finished timetable.
  enum class School { Shipped, Sample, Scheduled };
  struct Case {
    const char* name;
    School school;
    std::function<void(TestWindow&, Form1&)> edit;
  };
  const Case cases[] = {
      {"rule toggle", School::Shipped,
       [](TestWindow&, Form1& f) {
         f.pageButtonClick(PageButton::Rules);
         pressCell(control<FlexGrid>(f.Picture3, QStringLiteral("MSFKM")), 3, 5);
       }},
      {"overview pick", School::Shipped,
       [](TestWindow&, Form1& f) {
         f.pageButtonClick(PageButton::Overview);
         pressCell(control<FlexGrid>(f.Picture1, QStringLiteral("MSKS")), 1, 3);
         auto* box = control<QComboBox>(f.Picture1, QStringLiteral("Combo1"));
         // Takes whichever of the first two entries is not current, because picking the current
         // one would be no edit.
         pick(box, box->currentIndex() == 0 ? 1 : 0);
       }},
      {"period time", School::Shipped,
       [](TestWindow&, Form1& f) {
         f.pageButtonClick(PageButton::Export);
         pressCell(control<FlexGrid>(f.Picture8, QStringLiteral("MSFSJ")), 1, 1);
         auto* box = control<QComboBox>(f.Picture8, QStringLiteral("Combo9"));
         pick(box, box->findText(QStringLiteral("07:25")));
       }},
      {"curriculum value", School::Shipped,
       [](TestWindow&, Form1& f) {
         f.pageButtonClick(PageButton::Curriculum);
         pressCell(control<FlexGrid>(f.Picture4, QStringLiteral("MSKB")), 2, 2);
         control<QLineEdit>(f.Picture4, QStringLiteral("Text1"))->setText(QStringLiteral("9"));
         f.Picture4->Command4_Click();
       }},
      {"preset", School::Shipped,
       [](TestWindow&, Form1& f) {
         f.pageButtonClick(PageButton::Master);
         pressCell(control<FlexGrid>(f.Picture7, QStringLiteral("MSKCB")), 3, 2);
         pick(control<QComboBox>(f.Picture7, QStringLiteral("Combo7")), 5);
       }},
      {"school name", School::Shipped,
       [](TestWindow&, Form1& f) {
         f.pageButtonClick(PageButton::Export);
         auto* name = control<QLineEdit>(f.Picture8, QStringLiteral("Text3"));
         // The clearing belongs to the step too: it and the six keys are seven changes of text,
         // yet one undo must bring back the old name.
         name->clear();
         QTest::keyClicks(name, QStringLiteral("shiyan"));  // one step, however many keys
       }},
      {"teacher rename", School::Shipped,
       [](TestWindow&, Form1& f) {
         f.pageButtonClick(PageButton::Teachers);
         pressCell(control<FlexGrid>(f.Picture5, QStringLiteral("MSFLS")), 3, 1);
         control<QLineEdit>(f.Picture5, QStringLiteral("Text2"))->setText(QStringLiteral("王芳"));
         f.Picture5->Text2_Enter();
       }},
      {"assignment", School::Shipped,
       [](TestWindow&, Form1& f) {
         f.pageButtonClick(PageButton::Teachers);
         pressCell(control<FlexGrid>(f.Picture5, QStringLiteral("MSFLS")), 4, 3);
         control<QListWidget>(f.Picture5, QStringLiteral("List1"))->item(1)->setSelected(true);
         f.Picture5->Command6_Click();
       }},
      {"run", School::Sample,
       [](TestWindow&, Form1& f) {
         // The sample has not been scheduled yet, so this run fills the timetable, and the whole
         // result must be one step.
         f.setSchedulerSeed(12);
         f.pageButtonClick(PageButton::Schedule);
         ASSERT_TRUE(waitForRunEnd(f, 60000));
       }},
      {"move", School::Scheduled, [](TestWindow&, Form1& f) { moveALesson(f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow w;
    // scheduledSample() opens the window itself, so open() is called once whichever branch is
    // taken.
    Form1& f = c.school == School::Shipped ? w.open() : scheduledSample(w, c.school == School::Scheduled);
    f.show();
    // Saved first, so the edit alone makes the school unsaved.
    w.dialogs->savePaths.push_back(w.path(QStringLiteral("saved.kelvora")));
    ASSERT_TRUE(f.saveSchool());
    ASSERT_FALSE(f.isSchoolChanged());
    // Taken after saving, as the state that undo has to reach.
    const State before = stateOf(w);

    c.edit(w, f);
    const State after = stateOf(w);
    // Without this an edit that did nothing would pass the comparison after undo. The dialogs'
    // messages are printed because they may say why the edit was refused.
    ASSERT_TRUE(after.document != before.document) << w.dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(f.isSchoolChanged());
    EXPECT_TRUE(f.windowTitle().endsWith(u'*'));
    EXPECT_TRUE(f.session().canUndo());

    ASSERT_TRUE(f.undo());
    EXPECT_TRUE(stateOf(w) == before);
    // Undo leads back to the saved content, so the unsaved mark must go, and redo must bring it
    // back.
    EXPECT_FALSE(f.isSchoolChanged());
    EXPECT_FALSE(f.windowTitle().endsWith(u'*'));
    ASSERT_TRUE(f.redo());
    // Compares with EXPECT_TRUE so that a failure does not print whole documents and files.
    EXPECT_TRUE(stateOf(w) == after);
    EXPECT_TRUE(f.isSchoolChanged());

  }
}

TEST(SchoolSession, TheEditMenuNamesTheStepAndUndoShowsItOnThePage) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  f.pageButtonClick(PageButton::Rules);
  FlexGrid* rules = control<FlexGrid>(f.Picture3, QStringLiteral("MSFKM"));
  const QString was = rules->text(3, 5);
  pressCell(rules, 3, 5);
  // Makes sure the press changed the visible cell; otherwise the check after undo would prove
  // nothing.
  ASSERT_NE(rules->text(3, 5), was);
  auto* undo = f.findChild<QAction*>(QStringLiteral("undoAction"));
  auto* redo = f.findChild<QAction*>(QStringLiteral("redoAction"));
  ASSERT_TRUE(undo && redo);
  EXPECT_EQ(undo->text(), QStringLiteral("撤销：修改排课规则"));
  EXPECT_FALSE(redo->isEnabled());
  // Triggered while the rules page is open, so the cell must be redrawn without the page being
  // chosen again.
  undo->trigger();
  EXPECT_EQ(rules->text(3, 5), was);
  EXPECT_EQ(redo->text(), QStringLiteral("重做：修改排课规则"));
  // The press was the single step in the history, so nothing is left to undo.
  EXPECT_FALSE(undo->isEnabled());
}

TEST(SchoolSession, ARunOverAHandAdjustedTimetableAsksFirst) {
  struct Case {
    int answer;  // 固定后排课, 直接排课, 取消
    bool runs;
    bool fixed;
  };
  // The answer is the index of the button: 0 fixes the lessons and runs, 1 runs at once, 2
  // cancels.
  for (const Case& c : {Case{0, true, true}, Case{1, true, false}, Case{2, false, false}}) {
    SCOPED_TRACE(c.answer);
    TestWindow w;
    Form1& f = scheduledSample(w);
    // A fresh run's timetable is not asked about.
    EXPECT_TRUE(w.dialogs->choiceButtons.empty());
    moveALesson(f);
    // A copy of the hand-adjusted school, since the run may replace the timetable in the window's
    // model.
    const SchoolModel moved = f.model();
    // Drops the messages of the first run, so that the question is the first one in the list.
    w.dialogs->messages.clear();
    w.dialogs->choices.push_back(c.answer);
    f.setSchedulerSeed(3);
    f.pageButtonClick(PageButton::Schedule);
    ASSERT_EQ(w.dialogs->choiceButtons.size(), 1u);
    EXPECT_EQ(w.dialogs->messages.front().text, QStringLiteral("当前课表有手工调整，重新排课将替换它。是否先固定当前所有课？"));
    EXPECT_EQ(w.dialogs->choiceButtons[0],
              (QStringList{QStringLiteral("固定后排课"), QStringLiteral("直接排课"), QStringLiteral("取消")}));
    // A quick run may already be over by now, so a message after the question counts as a run too.
    // After a cancel neither may be true.
    EXPECT_EQ(f.isSchedulerRunning() || w.dialogs->messages.size() > 1, c.runs);
    ASSERT_TRUE(waitForRunEnd(f, 60000));
    int fixedLessons = 0;
    // Counts the lessons whose preset is the very subject that stood in that slot before the run.
    for (int t = 0; t < kWeekSlots; ++t)
      for (int k = 0; k < f.model().classCount; ++k)
        fixedLessons += moved.slotSubject[t][k] != 0 && f.model().slotPreset[t][k] == moved.slotSubject[t][k];
    if (c.fixed) {
      // Every lesson was fixed where it stood, so the run kept them all.
      EXPECT_EQ(f.model().slotSubject, moved.slotSubject);
      // Guards against an empty timetable, for which the comparison above would hold without
      // anything being fixed.
      EXPECT_GT(fixedLessons, 100);
    } else {
      // Running directly or cancelling must not leave fixed lessons behind. After a direct run the
      // timetable itself may differ, so it is not compared.
      EXPECT_EQ(f.model().slotPreset, moved.slotPreset);
    }
    if (!c.runs) {
      EXPECT_EQ(f.model().slotSubject, moved.slotSubject);
    }
  }
}

TEST(SchoolSession, SavingAnOpenedSchoolUnchangedGivesItsBytes) {
  for (const char* name : {"L", "XL"}) {
    SCOPED_TRACE(name);
    TestWindow w;
    Form1& f = w.open();
    const QString source = QStringLiteral(KELVORA_SOURCE_DIR "/bench/schools/%1.kelvora").arg(QString::fromLatin1(name));
    f.openSchoolFile(source);
    // Opening must not count as a change, or the save below would not be that of an untouched
    // school.
    ASSERT_FALSE(f.isSchoolChanged());
    const QString copy = w.path(QStringLiteral("copy.kelvora"));
    w.dialogs->savePaths.push_back(copy);
    ASSERT_TRUE(f.saveSchool());
    // The chooser was told to ask before replacing a file.
    EXPECT_EQ(w.dialogs->saveConfirmsOverwrite, std::vector<bool>{true});
    QFile a(source), b(copy);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Byte for byte, so the order of keys and the layout of the text must survive too, not just
    // the values.
    EXPECT_TRUE(a.readAll() == b.readAll());
  }
}
