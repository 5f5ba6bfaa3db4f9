// The timetable window over a scheduled sample school: the colours of a
// selected lesson's week are the hand-move checker's verdicts, a click moves,
// undo and redo give the timetable back byte for byte, and every change
// reaches the master grid, the preset files and the saved school.
#include "flexgrid.h"
#include "masterpage.h"
#include "naming.h"
#include "schooldocument.h"
#include "pinyin.h"
#include "testwindow.h"
#include "timetablemoves.h"
#include "timetablevalidator.h"
#include "timetablewindow.h"
#include "changenoticedialog.h"
#include "timetablechanges.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <QCompleter>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// A copy of the three slot tables, taken by value so that it stays as it was while the school
// changes. The defaulted comparison covers every slot of every class, so one EXPECT_EQ also
// catches a change in a cell that a move had no business touching. The field types follow
// SchoolModel through decltype.
struct MasterCells {
  decltype(SchoolModel::slotSubject) subject;
  decltype(SchoolModel::slotTeacher) teacher;
  decltype(SchoolModel::slotPreset) preset;
  bool operator==(const MasterCells&) const = default;
};

MasterCells timetableOf(const SchoolModel& m) { return {m.slotSubject, m.slotTeacher, m.slotPreset}; }

// The window takes the keyboard, as when the user clicks into it.
bool activate(QWidget* window) {
  window->activateWindow();
  // Activation is asynchronous: the platform may grant it some events later. qWaitFor keeps the
  // event loop running until the window is active and returns false on timeout. Tests that send
  // shortcuts to the window assert this result first.
  return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// The sample school, scheduled in the window; `openFromMessage` answers the
// completion message with its "查看与调整课表" button.
TimetableWindow* scheduleSample(TestWindow& w, bool openFromMessage = false) {
  Form1& f = w.open();
  const SchoolDocumentResult loaded = loadSchoolDocument(QStringLiteral(KELVORA_SOURCE_DIR "/data/sample.kelvora"));
  // The function returns a pointer, and gtest's ASSERT macros work only in functions returning
  // void. A missing sample or a run that doesn't end therefore throws, which fails the test
  // instead of letting it go on without a timetable.
  if (!loaded.document) throw std::runtime_error("sample school missing");
  EXPECT_EQ(f.showSchool(*loaded.document), QString());
  f.show();
  // A fixed seed is set before the run starts. The tests still search for a suitable slot rather
  // than name one, so they don't depend on where a given lesson lands.
  f.setSchedulerSeed(11);
  // The answer has to be queued before the run starts, because the completion message asks for it
  // while waitForRunEnd is still waiting.
  w.dialogs->actionAnswers.push_back(openFromMessage);
  f.pageButtonClick(PageButton::Schedule);
  if (!waitForRunEnd(f, 60000)) throw std::runtime_error("run did not end");
  EXPECT_EQ(w.dialogs->messages.back().text, QStringLiteral("排课完成"));
  // The run must leave a timetable without problems. Tests that later expect an empty problem
  // list, or a particular problem after an edit, start from this state.
  EXPECT_EQ(timetableProblems(f.model()), QStringList());
  // If the message was answered with its button, the window must already be there, so it is merely
  // fetched. Calling openTimetableWindow here would hide a button that does nothing. A null result
  // is passed on to the caller.
  TimetableWindow* window = openFromMessage ? f.timetableWindow() : f.openTimetableWindow();
  if (window) {
    EXPECT_TRUE(activate(window));
  }
  return window;
}

QTableWidget* grid(TimetableWindow* window) { return control<QTableWidget>(window, QStringLiteral("weekGrid")); }
QString status(TimetableWindow* window) { return control<QLabel>(window, QStringLiteral("statusLine"))->text(); }

// A click on the cell of a week slot, as the user makes it.
void clickSlot(TimetableWindow* window, int slot) {
  const auto [row, column] = window->cellOf(slot);
  // This ASSERT leaves the helper only. The calling test is marked as failed but carries on with
  // its next statement.
  ASSERT_GE(row, 0) << "slot " << slot << " not shown";
  QTableWidget* week = grid(window);
  // An item view takes mouse input on its viewport, and visualItemRect is in viewport coordinates,
  // so the click goes there and not to the table widget itself.
  QTest::mouseClick(week->viewport(), Qt::LeftButton, {}, week->visualItemRect(week->item(row, column)).center());
}

// Null means that the current week has no cell for the slot. Loops over all kWeekSlots rely on
// that to pass over slots outside the shown days.
QTableWidgetItem* cell(TimetableWindow* window, int slot) {
  const auto [row, column] = window->cellOf(slot);
  return row >= 0 ? grid(window)->item(row, column) : nullptr;
}

// The moves judge over a copy of the window's school.
struct Judge {
  // The order of the members matters: copy is built before moves, which is constructed on it. A
  // Judge keeps the timetable it was made from, so after a change in the window a new one is
  // needed to judge the new state.
  explicit Judge(const SchoolModel& model) : copy(model) {}
  SchoolModel copy;
  TimetableMoves moves{copy};
};

// The first slot of class `c` holding a lesson that can move.
int movableLesson(Form1& f, int c) {
  // A lesson qualifies if nothing refuses to let it move and at least one slot would take it. The
  // search runs upwards from slot 0 and returns -1 if the class has no such lesson. While the
  // timetable is unchanged the same call gives the same slot, which some tests use by calling it
  // twice.
  Judge judge(f.model());
  TimetableMoves& moves = judge.moves;
  for (int t = 0; t < kWeekSlots; ++t)
    if (f.model().slotSubject[t][c] != 0 && moves.moveRefusal(c, t).isEmpty()) {
      const LessonTargets targets = moves.legalTargets(c, t);
      if (std::any_of(targets.targets.begin(), targets.targets.end(), [](const TargetVerdict& v) { return v.legal(); }))
        return t;
    }
  return -1;
}

// Gives the lowest slot whose verdict is exactly this kind, or -1. The callers check for -1 before
// they click or plan with it.
int firstTarget(const LessonTargets& targets, TargetKind kind) {
  for (int t = 0; t < kWeekSlots; ++t)
    if (targets.targets[static_cast<std::size_t>(t)].kind == kind) return t;
  return -1;
}

// Every shown slot is coloured as the checker judges it: one colour for the
// lesson, one for moves and swaps, one for refusals with the reason as tip.
void expectColoursFollowVerdicts(TimetableWindow* window, const LessonTargets& expected) {
  ASSERT_TRUE(window->targets().has_value());
  const QColor origin = cell(window, expected.slot)->background().color();
  // No colour is written into the test. The first legal cell sets the legal colour and the first
  // refused cell the illegal one, and later cells are compared with them. If slots 3, 9 and 14 are
  // legal, slot 3 sets the colour and 9 and 14 must match it.
  std::optional<QColor> legal, illegal;
  int shownLegal = 0, shownIllegal = 0;
  for (int t = 0; t < kWeekSlots; ++t) {
    QTableWidgetItem* item = cell(window, t);
    const TargetVerdict& v = expected.targets[static_cast<std::size_t>(t)];
    ASSERT_EQ(window->targets()->targets[static_cast<std::size_t>(t)].kind, v.kind) << t;
    // A slot without a cell cannot be clicked, so it may not be a legal target: the user would
    // have a move that the window never shows.
    if (!item) {
      EXPECT_FALSE(v.legal()) << "a legal target is not shown: " << t;
      continue;
    }
    const QColor colour = item->background().color();
    if (v.legal()) {
      ++shownLegal;
      if (!legal) legal = colour;
      EXPECT_EQ(colour, *legal) << t;
    } else if (v.kind == TargetKind::Illegal) {
      ++shownIllegal;
      if (!illegal) illegal = colour;
      EXPECT_EQ(colour, *illegal) << t;
      EXPECT_EQ(item->toolTip(), v.reason) << t;
      EXPECT_FALSE(v.reason.isEmpty()) << t;
    }
  }
  // Without these counts the loop would also pass on a week with no legal or no refused cell,
  // having compared nothing.
  EXPECT_GT(shownLegal, 0);
  EXPECT_GT(shownIllegal, 0);
  // Both colours must exist before they are dereferenced in the comparisons below.
  ASSERT_TRUE(legal && illegal);
  EXPECT_NE(*legal, *illegal);
  EXPECT_NE(origin, *legal);
  EXPECT_NE(origin, *illegal);
}

}  // namespace

TEST(TimetableWindow, OpensFromTheCompletionMessageAndTheMenu) {
  TestWindow w;
  TimetableWindow* window = scheduleSample(w, true);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(w.dialogs->actionTexts, QStringList{QStringLiteral("查看与调整课表")});
  QAction* menu = w.form->findChild<QAction*>(QStringLiteral("openTimetableWindow"));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->text(), QStringLiteral("查看与调整课表…"));
  EXPECT_EQ(menu->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));

  // The class week shows the division's days and the lessons with their teachers.
  const SchoolModel& m = w.form->model();
  auto* owner = control<QComboBox>(window, QStringLiteral("ownerChooser"));
  EXPECT_EQ(owner->count(), m.classCount);
  EXPECT_EQ(owner->currentText(), classLabel(m, 0));
  EXPECT_EQ(grid(window)->columnCount(), 5);
  for (int t = 0; t < kWeekSlots; ++t) {
    if (m.slotSubject[t][0] == 0) continue;
    // The cell begins with the subject, a line break and the teacher's name. Only the start is
    // compared, as a cell can carry more text, such as the 固定 mark of a fixed lesson.
    EXPECT_TRUE(cell(window, t)->text().startsWith(subjectDisplayName(m, m.slotSubject[t][0]) + u'\n' +
                                                   m.teachers[m.slotTeacher[t][0]].name))
        << t;
  }
  // The teacher chooser lists those with lessons first.
  pick(control<QComboBox>(window, QStringLiteral("viewChooser")), 1);
  // teacherWeeks supplies the expected order. The item data holds the teacher's number, so the
  // first and last entries of the teaching group are compared by number, and every entry after
  // that group must carry the （无课） suffix.
  const std::vector<PrintedWeek> teaching = teacherWeeks(m);
  ASSERT_FALSE(teaching.empty());
  EXPECT_EQ(owner->itemData(0).toInt(), teaching.front().index);
  EXPECT_EQ(owner->itemData(int(teaching.size()) - 1).toInt(), teaching.back().index);
  for (int i = int(teaching.size()); i < owner->count(); ++i)
    EXPECT_TRUE(owner->itemText(i).endsWith(QStringLiteral("（无课）"))) << i;

  // A teacher's unavailable slot is marked in their week, with the reason.
  const int teacher = teaching.front().index;
  // Looks for the teacher's first slot without a lesson; a negative class means that they teach
  // nobody then. The mark is tested on such a slot, where no lesson competes for the cell.
  // Reaching kWeekSlots would mean a full week, which the next check rules out.
  int free = 0;
  while (free < kWeekSlots && Judge(w.form->model()).moves.classOfTeacherLesson(teacher, free) >= 0) ++free;
  ASSERT_LT(free, kWeekSlots);
  // The assignment replaces the whole mask, so this slot is the teacher's single unavailable one.
  // The edit goes to the school and not through the window, which is why refresh() follows before
  // the cells are read.
  editSchool(*w.form, [&](SchoolModel& m) { m.teachers[teacher].unavailable = slotBit(free); });
  window->refresh();
  window->showTeacher(teacher);
  EXPECT_EQ(cell(window, free)->text(), QStringLiteral("不排课"));
  EXPECT_EQ(cell(window, free)->toolTip(), SchoolConstraints(w.form->model()).unavailableReason(teacher, free));
}

TEST(TimetableWindow, SelectedLessonColoursEverySlotAsTheChecker) {
  TestWindow w;
  TimetableWindow* window = scheduleSample(w);
  Form1& f = *w.form;
  // The first and the last class are tried, so that a mistake in turning a class number into a
  // chooser entry or a table column shows at either end.
  for (const int c : {0, f.model().classCount - 1}) {
    window->showClass(c);
    const int from = movableLesson(f, c);
    ASSERT_GE(from, 0);
    clickSlot(window, from);
    Judge judge(f.model());
  TimetableMoves& moves = judge.moves;
    expectColoursFollowVerdicts(window, moves.legalTargets(c, from));
    // A refused target says why in the status line and changes nothing.
    const int refused = firstTarget(moves.legalTargets(c, from), TargetKind::Illegal);
    const TargetVerdict verdict = moves.verdict(c, from, refused);
    // A target refused because a teacher is busy can bring up the offer of a two-step swap, which
    // has a test of its own. The plain refusal is checked on other targets: the reason is in the
    // status line, the timetable is unchanged and the lesson stays selected for another try.
    if (verdict.busyTeacher == 0) {
      const MasterCells before = timetableOf(f.model());
      w.dialogs->answers = {MessageAnswer::No};  // a chain round it, if offered, declined
      clickSlot(window, refused);
      EXPECT_TRUE(status(window).endsWith(verdict.reason)) << status(window).toStdString();
      EXPECT_EQ(timetableOf(f.model()), before);
      EXPECT_TRUE(window->hasSelection());
    }
    clickSlot(window, from);  // the lesson again: no selection
    EXPECT_FALSE(window->hasSelection());
  }

  // The teacher's week: their lesson is judged in its class's week.
  const int teacher = f.model().slotTeacher[movableLesson(f, 0)][0];
  window->showTeacher(teacher);
  // Nothing has moved since the search above, so this is the same slot, and the teacher is known
  // to have a lesson with class 0 in it.
  const int from = movableLesson(f, 0);
  clickSlot(window, from);
  Judge judge(f.model());
  TimetableMoves& moves = judge.moves;
  // In a teacher's week a click gives just the teacher and the slot. The class whose week is
  // judged has to be worked out from these two.
  ASSERT_EQ(window->targets()->classIndex, moves.classOfTeacherLesson(teacher, from));
  const LessonTargets expected = moves.legalTargets(window->targets()->classIndex, from);
  for (int t = 0; t < kWeekSlots; ++t)
    EXPECT_EQ(window->targets()->targets[static_cast<std::size_t>(t)].kind, expected.targets[static_cast<std::size_t>(t)].kind);
}

TEST(TimetableWindow, MovesAndSwapsReachEverythingAndUndoRestoresEveryByte) {
  TestWindow w;
  TimetableWindow* window = scheduleSample(w);
  Form1& f = *w.form;
  const MasterCells original = timetableOf(f.model());
  FlexGrid* master = control<FlexGrid>(f.Picture7, QStringLiteral("MSKCB"));

  // A move, then a swap, each by two clicks.
  for (const TargetKind kind : {TargetKind::Move, TargetKind::Swap}) {
    // The loop's ++c still runs after the round that found a target, hence the --c below. If class
    // 0 has one, c is 1 when the loop stops and goes back to 0. With no target anywhere, to stays
    // -1 and the ASSERT ends the test.
    int c = 0, from = -1, to = -1;
    for (; c < f.model().classCount && to < 0; ++c) {
      from = movableLesson(f, c);
      if (from >= 0) to = firstTarget(Judge(f.model()).moves.legalTargets(c, from), kind);
    }
    --c;
    ASSERT_GE(to, 0) << "no target of that kind in the sample";
    window->showClass(c);
    Judge judge(f.model());
  TimetableMoves& moves = judge.moves;
    // The plan is made before the clicks, on a copy, and applied to a second copy. The window's
    // result is then compared with that copy as a whole, so the two clicks must do exactly what
    // the plan says and nothing more.
    const std::optional<TimetableChange> plan = moves.planMove(c, from, to);
    ASSERT_TRUE(plan);
    SchoolModel expected = f.model();
    TimetableMoves(expected).apply(*plan);
    clickSlot(window, from);
    clickSlot(window, to);
    EXPECT_EQ(timetableOf(f.model()), timetableOf(expected));
    EXPECT_EQ(status(window), QStringLiteral("已") + plan->description);
    for (const int t : {from, to}) {
      // In the master grid, class c is at row c + 3 and slot t at column t + 1, so class 2 in slot
      // 7 is read from row 5, column 8. cellText takes the same pair as slot first, then class.
      EXPECT_EQ(master->text(c + 3, t + 1), f.Picture7->cellText(t, c)) << t;
      const int s = f.model().slotSubject[t][c];
      // The first line of a cell is the subject. After a plain move the slot left behind holds
      // subject 0 and must show an empty cell.
      EXPECT_EQ(cell(window, t)->text().section(u'\n', 0, 0), s != 0 ? subjectDisplayName(f.model(), s) : QString()) << t;
    }
  }
  const MasterCells moved = timetableOf(f.model());
  EXPECT_NE(moved, original);
  EXPECT_EQ(timetableProblems(f.model()), QStringList());
  EXPECT_TRUE(control<QPushButton>(window, QStringLiteral("undoButton"))->isEnabled());

  // The saved school holds the moved lessons and validates.
  const SchoolDocumentResult saved = parseSchoolDocument(schoolDocumentJson(f.currentSchool()));
  ASSERT_TRUE(saved.document);
  EXPECT_EQ(saved.document->model.slotSubject, f.model().slotSubject);
  EXPECT_EQ(saved.document->model.slotTeacher, f.model().slotTeacher);
  EXPECT_EQ(timetableProblems(saved.document->model), QStringList());

  // Ctrl+Z twice gives the run's timetable back, Ctrl+Y twice the moved one.
  ASSERT_TRUE(activate(window));
  for (int i = 0; i < 2; ++i) QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
  // Two changes were made, so two undos must bring back the timetable as the run left it. A third
  // would undo the run itself, which is why the button names it next.
  EXPECT_EQ(timetableOf(f.model()), original);
  // The step before the moves is the run, in the one history of the school.
  EXPECT_EQ(control<QPushButton>(window, QStringLiteral("undoButton"))->text(), QStringLiteral("撤销：电脑排课"));
  for (int c = 0; c < f.model().classCount; ++c)
    for (int t = 0; t < kWeekSlots; ++t)
      ASSERT_EQ(master->text(c + 3, t + 1), f.Picture7->cellText(t, c));
  for (int i = 0; i < 2; ++i) QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(timetableOf(f.model()), moved);
  EXPECT_FALSE(control<QPushButton>(window, QStringLiteral("redoButton"))->isEnabled());
  // The run wrote no data file, nor did the moves.
  EXPECT_EQ(w.fileBytes(QStringLiteral("prec.dat")), TestWindow().fileBytes(QStringLiteral("prec.dat")));
}

TEST(TimetableWindow, ABusyTeacherOffersTheTwoStepSwapOnDemand) {
  TestWindow w;
  TimetableWindow* window = scheduleSample(w);
  Form1& f = *w.form;
  // A target refused only because the teacher is busy, with a way round.
  int c = 0, from = -1, to = -1;
  std::optional<TimetableChange> plan;
  // All three loops stop once a plan is found, but each counter is stepped once more on the way
  // out. A plan for class 1 from slot 4 to slot 9 leaves 2, 5 and 10, and the three decrements
  // after the ASSERT restore them.
  for (c = 0; c < f.model().classCount && !plan; ++c)
    for (from = 0; from < kWeekSlots && !plan; ++from) {
      SchoolModel copy = f.model();
      TimetableMoves moves(copy);
      if (copy.slotSubject[from][c] == 0 || !moves.moveRefusal(c, from).isEmpty()) continue;
      // planTwoStep is asked only where the verdict names a busy teacher, and it may still find no
      // way round. The search then goes on with the next target.
      for (to = 0; to < kWeekSlots && !plan; ++to)
        if (moves.verdict(c, from, to).busyTeacher != 0) plan = moves.planTwoStep(c, from, to);
    }
  ASSERT_TRUE(plan) << "the sample has no two-step swap";
  --c, --from, --to;
  window->showClass(c);
  const MasterCells before = timetableOf(f.model());

  w.dialogs->answers = {MessageAnswer::No, MessageAnswer::Yes};
  // The first round declines and the second accepts, in the order in which the answers are queued.
  for (const bool accept : {false, true}) {
    clickSlot(window, from);
    clickSlot(window, to);
    ASSERT_EQ(w.dialogs->messages.back().buttons, MessageButtons::YesNo);
    EXPECT_TRUE(w.dialogs->messages.back().text.contains(plan->description));
    if (!accept) {
      EXPECT_EQ(timetableOf(f.model()), before);
      // After the refusal the lesson is still selected. This click clears the selection, so that
      // the first click of the next round selects the lesson again instead of dropping it.
      clickSlot(window, from);
    }
  }
  SchoolModel expected = f.model();
  // The school has already changed, so the expected result is rebuilt: the three slot tables go
  // back to the state before the swap, and then the plan is applied to them.
  expected.slotSubject = before.subject, expected.slotTeacher = before.teacher, expected.slotPreset = before.preset;
  TimetableMoves(expected).apply(*plan);
  EXPECT_EQ(timetableOf(f.model()), timetableOf(expected));
  EXPECT_EQ(timetableProblems(f.model()), QStringList());
  // One undo takes back the whole chain. The two-step swap is a single entry in the history, so
  // the user can't stop halfway through it.
  ASSERT_TRUE(window->undo());
  EXPECT_EQ(timetableOf(f.model()), before);
}

TEST(TimetableWindow, FixingALessonWritesItsPresetAndUndoTakesItBack) {
  TestWindow w;
  TimetableWindow* window = scheduleSample(w);
  Form1& f = *w.form;
  const QByteArray presetsBefore = w.fileBytes(QStringLiteral("prec.dat"));
  const int from = movableLesson(f, 0);
  const int subject = f.model().slotSubject[from][0];
  clickSlot(window, from);
  control<QPushButton>(window, QStringLiteral("fixButton"))->click();
  // A preset holds the number of the subject fixed in that slot, and 0 means that the slot is not
  // fixed. Unlike a move, fixing writes prec.dat at once, so the file's bytes are compared as
  // well.
  EXPECT_EQ(f.model().slotPreset[from][0], subject);
  EXPECT_NE(w.fileBytes(QStringLiteral("prec.dat")), presetsBefore);
  EXPECT_TRUE(cell(window, from)->text().contains(QStringLiteral("固定")));

  // The fixed lesson refuses to move, and says so.
  clickSlot(window, from);
  const QString refusal = Judge(f.model()).moves.moveRefusal(0, from);
  ASSERT_FALSE(refusal.isEmpty());
  EXPECT_TRUE(status(window).endsWith(refusal));
  // The button now takes the fix back (取消固定), as a step of its own.
  auto* fix = control<QPushButton>(window, QStringLiteral("fixButton"));
  EXPECT_TRUE(fix->isEnabled());
  EXPECT_EQ(fix->text(), QStringLiteral("取消固定"));
  fix->click();
  EXPECT_EQ(f.model().slotPreset[from][0], 0);
  EXPECT_EQ(f.model().slotSubject[from][0], subject);
  EXPECT_EQ(w.fileBytes(QStringLiteral("prec.dat")), presetsBefore);

  ASSERT_TRUE(window->undo());
  EXPECT_EQ(f.model().slotPreset[from][0], subject);
  // The first undo takes back the release and restores the preset; this second one takes back the
  // fix itself. The file must then match its first state byte for byte.
  ASSERT_TRUE(window->undo());
  EXPECT_EQ(f.model().slotPreset[from][0], 0);
  EXPECT_EQ(w.fileBytes(QStringLiteral("prec.dat")), presetsBefore);
}

TEST(TimetableWindow, FixingAWholeWeekIsOneStep) {
  TestWindow w;
  TimetableWindow* window = scheduleSample(w);
  Form1& f = *w.form;
  const QByteArray pyrecBefore = w.fileBytes(QStringLiteral("pyrec.dat"));
  window->showClass(1);
  auto* fixAll = control<QPushButton>(window, QStringLiteral("fixAllButton"));
  EXPECT_EQ(fixAll->text(), QStringLiteral("固定本班全部课"));
  fixAll->click();
  int lessons = 0;
  for (int t = 0; t < kWeekSlots; ++t) {
    if (const int s = f.model().slotSubject[t][1]; s != 0) {
      EXPECT_EQ(f.model().slotPreset[t][1], s) << t;
      ++lessons;
    }
  }
  // Guards against an empty week, for which the loop above would have compared nothing.
  EXPECT_GT(lessons, 20);
  // The first six characters are the word for undo, the colon, the word for fixing and a space.
  // What follows them is left open here.
  EXPECT_EQ(control<QPushButton>(window, QStringLiteral("undoButton"))->text().left(6), QStringLiteral("撤销：固定 "));
  // A teacher's week: every class they teach.
  const int teacher = f.model().slotTeacher[movableLesson(f, 0)][0];
  window->showTeacher(teacher);
  EXPECT_EQ(fixAll->text(), QStringLiteral("固定该教师全部课"));
  fixAll->click();
  for (int c = 0; c < f.model().classCount; ++c)
    for (int t = 0; t < kWeekSlots; ++t) {
      if (f.model().slotTeacher[t][c] == teacher) {
        EXPECT_EQ(f.model().slotPreset[t][c], f.model().slotSubject[t][c]);
      }
    }
  // Each press of the button was one step, however many lessons it fixed, so two undos must
  // restore the preset file.
  ASSERT_TRUE(window->undo());
  ASSERT_TRUE(window->undo());
  EXPECT_EQ(w.fileBytes(QStringLiteral("pyrec.dat")), pyrecBefore);
}

TEST(TimetableWindow, ProblemLinesJumpToTheirCell) {
  TestWindow w;
  TimetableWindow* window = scheduleSample(w);
  Form1& f = *w.form;
  const int c = f.model().classCount - 1;
  const int slot = movableLesson(f, c);
  // Edited elsewhere: a lesson with a teacher it was not assigned.
  editSchool(f, [&](SchoolModel& m) { m.slotTeacher[slot][c] = std::uint8_t(m.slotTeacher[slot][c] == 1 ? 2 : 1); });
  window->refresh();
  auto* list = control<QListWidget>(window, QStringLiteral("problemList"));
  const QStringList problems = timetableProblems(f.model());
  ASSERT_FALSE(problems.isEmpty());
  ASSERT_EQ(list->count(), problems.size());
  int line = 0;
  // The wrong teacher may cause several problems, so the line is found by its start, the class
  // label and the slot's long name. If none matches, line ends up equal to the count and the
  // ASSERT below stops the test before item(line) is used.
  while (line < list->count() && !list->item(line)->text().startsWith(classLabel(f.model(), c) + u' ' + weekSlotLongName(slot)))
    ++line;
  ASSERT_LT(line, list->count());
  // Class 0 is shown first, so the jump has to change the owner as well as the current cell. The
  // edited lesson is in the last class.
  window->showClass(0);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(line)).center());
  EXPECT_EQ(window->view(), TimetableWindow::View::Class);
  EXPECT_EQ(window->owner(), c);
  const auto [row, column] = window->cellOf(slot);
  EXPECT_EQ(grid(window)->currentRow(), row);
  EXPECT_EQ(grid(window)->currentColumn(), column);
  EXPECT_EQ(status(window), list->item(line)->text());
}

TEST(TimetableWindow, PrintsTheWeekAllClassesAndAllTeachersToPdf) {
  TestWindow w;
  TimetableWindow* window = scheduleSample(w);
  const struct {
    const char* button;
    QString file;
  } cases[] = {{"printWeekButton", w.path(QStringLiteral("week"))},
               {"printClassesButton", w.path(QStringLiteral("classes.pdf"))},
               {"printTeachersButton", w.path(QStringLiteral("teachers.pdf"))}};
  for (const auto& each : cases) {
    w.dialogs->savePaths.push_back(each.file);
    control<QPushButton>(window, QString::fromLatin1(each.button))->click();
    // The first case gives the path without a suffix and expects .pdf to be added: "week" becomes
    // "week.pdf". The other two already end in .pdf and must stay as they are.
    const QString written = each.file.endsWith(QStringLiteral(".pdf")) ? each.file : each.file + QStringLiteral(".pdf");
    QFile pdf(written);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << each.button;
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF")) << each.button;
    EXPECT_TRUE(status(window).contains(written)) << each.button;
  }
  // Cancelled: nothing written, nothing said.
  const std::size_t messages = w.dialogs->messages.size();
  // No path is queued for this click, which stands for a cancelled file dialog. A message about it
  // would be wrong, as the user chose not to print.
  control<QPushButton>(window, QStringLiteral("printClassesButton"))->click();
  EXPECT_EQ(w.dialogs->messages.size(), messages);
  // A folder that does not exist: the printer's message.
  w.dialogs->savePaths.push_back(w.path(QStringLiteral("no/such/folder/x.pdf")));
  control<QPushButton>(window, QStringLiteral("printClassesButton"))->click();
  EXPECT_EQ(w.dialogs->messages.size(), messages + 1);
}

TEST(TimetableWindow, WithoutATimetableTheCheckSaysSoAndCtrlSSaves) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  TimetableWindow* window = f.openTimetableWindow();
  ASSERT_NE(window, nullptr);
  // No run yet: one line, not a list of every lesson.
  EXPECT_EQ(control<QLabel>(window, QStringLiteral("problemsTitle"))->text(), QStringLiteral("课表检查：还没有课表，请先“电脑排课”。"));
  // isVisibleTo asks whether the list would show inside its window. The answer doesn't depend on
  // the window itself being on screen.
  EXPECT_FALSE(control<QListWidget>(window, QStringLiteral("problemList"))->isVisibleTo(window));
  ASSERT_TRUE(activate(window));
  w.dialogs->savePaths.push_back(w.path(QStringLiteral("在调课时保存")));
  QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(w.dialogs->fileDialogTitles, QStringList{QStringLiteral("保存学校")});
  // The name was given without a suffix, and the saved file must carry .kelvora.
  EXPECT_TRUE(QFile::exists(w.path(QStringLiteral("在调课时保存.kelvora"))));
}

TEST(TimetableWindow, AWindowOfItsOwnThatKeepsItsPlace) {
  QTemporaryDir places;
  QSize size;
  // Every round builds a new main window. Only the places folder outlives the first, so a matching
  // size in the second must have come from there.
  for (int round = 0; round < 2; ++round) {
    TestWindow w;
    Form1& f = w.open();
    f.rememberWindowPlaces(places.path());
    f.show();
    TimetableWindow* window = f.openTimetableWindow();
    ASSERT_NE(window, nullptr);
    // Not a child of the main window, so not kept above it.
    EXPECT_EQ(window->parentWidget(), nullptr);
    if (round == 0) {
      window->resize(900, 560);
      // The size is read back instead of assumed, because a widget's minimum size can make it
      // larger than the one asked for.
      size = window->size();
      window->close();  // its place is kept
    } else {
      EXPECT_EQ(window->size(), size);
    }
    // The program's end takes the window with it.
    f.close();
    // With no parent, the window isn't closed by Qt along with the main window. Form1 has to close
    // it itself, or it would keep the program running.
    EXPECT_FALSE(window->isVisible());
  }
}

TEST(TimetableWindow, TypingFindsATeacherByNameOrInitials) {
  TestWindow w;
  TimetableWindow* window = scheduleSample(w);
  Form1& f = *w.form;
  pick(control<QComboBox>(window, QStringLiteral("viewChooser")), 1);
  const int teacher = f.model().slotTeacher[movableLesson(f, 0)][0];
  const QString name = teacherDisplayName(f.model(), teacher);
  QCompleter* finder = control<QComboBox>(window, QStringLiteral("ownerChooser"))->completer();
  ASSERT_NE(finder, nullptr);
  // The teacher must be found by the pinyin initials and also by the last character of the name:
  // for 李华 that is 华. A completer matching just the beginning of the name would fail the second
  // case.
  for (const QString& typed : {pinyinInitials(name), name.right(1)}) {
    SCOPED_TRACE(typed.toStdString());
    finder->setCompletionPrefix(typed);
    QString found;
    // setCurrentRow returns false past the last match, which ends the loop. Other teachers may
    // share the initials, so the match is recognised by the full name followed by a space.
    for (int k = 0; finder->setCurrentRow(k); ++k)
      if (finder->currentCompletion().startsWith(name + u' ')) found = finder->currentCompletion();
    ASSERT_FALSE(found.isEmpty());
    // Back to a class first, as otherwise the teacher shown by the previous round would satisfy
    // the checks even if choosing a match did nothing.
    window->showClass(0);
    pick(control<QComboBox>(window, QStringLiteral("viewChooser")), 1);
    // Emitting the signal stands for choosing the entry in the completer's pop-up list, so no
    // pop-up has to be opened.
    emit finder->activated(found);
    EXPECT_EQ(window->view(), TimetableWindow::View::Teacher);
    EXPECT_EQ(window->owner(), teacher);
  }
}

namespace {

// Presses, drags and lets go as a hand on the mouse does.
void dragSlot(TimetableWindow* window, int from, int to) {
  QTableWidget* week = grid(window);
  const auto centre = [&](int slot) {
    const auto [row, column] = window->cellOf(slot);
    return week->visualItemRect(week->item(row, column)).center();
  };
  const QPoint a = centre(from), b = centre(to);
  QTest::mousePress(week->viewport(), Qt::LeftButton, {}, a);
  // The first step is 12 pixels, more than Qt's default start-drag distance of 10, so the movement
  // counts as a drag and not as an unsteady click. The midpoint and the target follow, as they
  // would from a real mouse.
  for (const QPoint p : {a + QPoint(12, 0), (a + b) / 2, b}) {
    // The event is built by hand so that it reports the left button as held. For a move, button()
    // is NoButton and the held button is in buttons(); without it this would look like plain
    // hovering.
    QMouseEvent move(QEvent::MouseMove, p, week->viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(week->viewport(), &move);
  }
  QTest::mouseRelease(week->viewport(), Qt::LeftButton, {}, b);
}

}  // namespace

// After an incomplete week: the tray lists what is missing, a selected one
// colours its class's week as the placing judge does, a click puts it in,
// and undo takes it out again.
TEST(TimetableWindow, TheTrayPlacesMissingLessons) {
  TestWindow w;
  TimetableWindow* window = scheduleSample(w);
  Form1& f = *w.form;
  const int c = 2;
  const int slot = movableLesson(f, c);
  const int subject = f.model().slotSubject[slot][c];
  // Subject and teacher are cleared together, so the slot is truly empty and the class is short of
  // exactly one lesson.
  editSchool(f, [&](SchoolModel& m) { m.slotSubject[slot][c] = m.slotTeacher[slot][c] = 0; });
  window->refresh();
  auto* tray = control<QListWidget>(window, QStringLiteral("runReport"));
  ASSERT_EQ(window->missing().size(), 1u);
  ASSERT_EQ(tray->count(), 1);
  EXPECT_TRUE(tray->isVisibleTo(window));
  EXPECT_TRUE(tray->item(0)->text().startsWith(classLabel(f.model(), c) + u' ' + subjectDisplayName(f.model(), subject)))
      << tray->item(0)->text().toStdString();

  QTest::mouseClick(tray->viewport(), Qt::LeftButton, {}, tray->visualItemRect(tray->item(0)).center());
  ASSERT_TRUE(window->placing());
  EXPECT_EQ(window->owner(), c);
  Judge judge(f.model());
  // The lesson to be placed has no slot of its own, so it is judged by class and subject, not by
  // class and origin as in a move.
  const LessonTargets expected = judge.moves.placementTargets(c, subject);
  int green = -1;
  for (int t = 0; t < kWeekSlots; ++t) {
    ASSERT_EQ(window->targets()->targets[std::size_t(t)].kind, expected.targets[std::size_t(t)].kind) << t;
    // The first slot of kind Move is taken. It may be another slot than the one emptied above, and
    // the test holds for either.
    if (green < 0 && expected.targets[std::size_t(t)].kind == TargetKind::Move) green = t;
  }
  ASSERT_GE(green, 0);
  const MasterCells before = timetableOf(f.model());
  clickSlot(window, green);
  EXPECT_EQ(f.model().slotSubject[green][c], subject);
  EXPECT_TRUE(window->missing().empty());
  EXPECT_FALSE(tray->isVisibleTo(window));
  EXPECT_FALSE(window->placing());
  ASSERT_TRUE(window->undo());
  // Undo returns to the week with the gap, not to the run's full week: the gap came from the edit
  // above, before the snapshot. The lesson is therefore listed as missing again.
  EXPECT_EQ(timetableOf(f.model()), before);
  EXPECT_EQ(window->missing().size(), 1u);
}

// The keyboard alone: arrows move the cursor, Space selects, Enter places,
// Esc cancels and, with nothing selected, closes the window.
TEST(TimetableWindow, KeyboardSelectsMovesAndCancels) {
  TestWindow w;
  TimetableWindow* window = scheduleSample(w);
  Form1& f = *w.form;
  window->showClass(0);
  const int from = movableLesson(f, 0);
  const LessonTargets targets = Judge(f.model()).moves.legalTargets(0, from);
  const int to = firstTarget(targets, TargetKind::Move);
  ASSERT_GE(to, 0);
  QTableWidget* week = grid(window);
  week->setFocus();
  // A known starting cell for walk, which steps from wherever the cursor stands.
  week->setCurrentCell(0, 0);
  const auto [fromRow, fromColumn] = window->cellOf(from);
  const auto [toRow, toColumn] = window->cellOf(to);
  // Walk the cursor with the arrows.
  const auto walk = [&](int row, int column) {
    while (week->currentRow() < row) QTest::keyClick(week, Qt::Key_Down);
    while (week->currentRow() > row) QTest::keyClick(week, Qt::Key_Up);
    while (week->currentColumn() < column) QTest::keyClick(week, Qt::Key_Right);
    while (week->currentColumn() > column) QTest::keyClick(week, Qt::Key_Left);
    // The break between the halves is a row of its own: step over it.
    if (week->currentRow() != row) week->setCurrentCell(row, column);
  };
  walk(fromRow, fromColumn);
  QTest::keyClick(week, Qt::Key_Space);
  ASSERT_TRUE(window->hasSelection());
  QTest::keyClick(week, Qt::Key_Escape);
  EXPECT_FALSE(window->hasSelection());
  EXPECT_TRUE(window->isVisible());

  // Escape cleared the selection but left the cursor on the lesson, so Space selects the same one
  // again.
  QTest::keyClick(week, Qt::Key_Space);
  walk(toRow, toColumn);
  const std::optional<TimetableChange> plan = Judge(f.model()).moves.planMove(0, from, to);
  ASSERT_TRUE(plan);
  QTest::keyClick(week, Qt::Key_Return);
  EXPECT_EQ(status(window), QStringLiteral("已") + plan->description);
  // For this move the plan's last cell is the target, so its subjectAfter is what the slot must
  // now hold.
  EXPECT_EQ(f.model().slotSubject[to][0], plan->cells.back().subjectAfter);

  QTest::keyClick(week, Qt::Key_Escape);  // nothing selected: the window goes
  EXPECT_FALSE(window->isVisible());
}

TEST(TimetableWindow, DraggingALessonMovesIt) {
  TestWindow w;
  TimetableWindow* window = scheduleSample(w);
  Form1& f = *w.form;
  window->showClass(1);
  const int from = movableLesson(f, 1);
  Judge judge(f.model());
  const LessonTargets targets = judge.moves.legalTargets(1, from);
  // A swap is preferred and a plain move is the fallback. In both cases the dragged lesson ends up
  // in to, which the second drag below starts from.
  const int to = firstTarget(targets, TargetKind::Swap) >= 0 ? firstTarget(targets, TargetKind::Swap) : firstTarget(targets, TargetKind::Move);
  ASSERT_GE(to, 0);
  const std::optional<TimetableChange> plan = judge.moves.planMove(1, from, to);
  ASSERT_TRUE(plan);
  SchoolModel expected = f.model();
  TimetableMoves(expected).apply(*plan);
  dragSlot(window, from, to);
  EXPECT_EQ(timetableOf(f.model()), timetableOf(expected));
  EXPECT_FALSE(window->hasSelection());
  // Let go where it started: nothing moves, the lesson stays selected.
  const MasterCells before = timetableOf(f.model());
  // With both ends equal the pointer goes 12 pixels out and returns to the start before the button
  // is let go, so a drag begins but has no new slot to drop on.
  dragSlot(window, to, to);
  EXPECT_EQ(timetableOf(f.model()), before);
}

// 每日尽可能不重复 alone: amber, asked, made on yes, then a note in the check.
TEST(TimetableWindow, AnAmberMoveIsMadeAfterConfirming) {
  TestWindow w;
  TimetableWindow* window = scheduleSample(w);
  Form1& f = *w.form;
  int c = 0, from = -1, to = -1;
  for (c = 0; c < f.model().classCount && to < 0; ++c)
    for (from = 0; from < kWeekSlots && to < 0; ++from) {
      Judge judge(f.model());
      if (f.model().slotSubject[from][c] == 0 || !judge.moves.moveRefusal(c, from).isEmpty()) continue;
      to = firstTarget(judge.moves.legalTargets(c, from), TargetKind::Discouraged);
    }
  ASSERT_GE(to, 0) << "the sample has no move that only rule 4 discourages";
  // c and from are loop counters and were stepped once too often when the search stopped: class 0,
  // slot 5 leaves 1 and 6. to is set by firstTarget and is already right.
  --c, --from;
  window->showClass(c);
  clickSlot(window, from);
  const QColor amber = cell(window, to)->background().color();
  for (int t = 0; t < kWeekSlots; ++t) {
    // The colour is taken from the screen, and no shown cell of another kind may share it, so the
    // user can tell a discouraged move from a legal or a refused one.
    if (cell(window, t) && window->targets()->targets[std::size_t(t)].kind != TargetKind::Discouraged) {
      EXPECT_NE(cell(window, t)->background().color(), amber) << t;
    }
  }
  EXPECT_TRUE(cell(window, to)->toolTip().contains(QStringLiteral("每日尽可能不重复")));

  const MasterCells before = timetableOf(f.model());
  w.dialogs->answers = {MessageAnswer::No};
  clickSlot(window, to);
  EXPECT_EQ(timetableOf(f.model()), before);
  w.dialogs->answers = {MessageAnswer::Yes};
  // After No the lesson is still selected, so clicking the target again is enough to bring the
  // question back.
  clickSlot(window, to);
  EXPECT_TRUE(w.dialogs->messages.back().text.contains(QStringLiteral("尽量遵守")));
  EXPECT_NE(timetableOf(f.model()), before);
  EXPECT_EQ(timetableProblems(f.model()), QStringList());
  // Breaking a rule that is kept where possible gives a note, not a problem: the problem list
  // stays empty while the notes do not.
  EXPECT_FALSE(timetableNotes(f.model()).isEmpty());
  EXPECT_TRUE(control<QLabel>(window, QStringLiteral("problemsTitle"))->text().contains(QStringLiteral("条提示")));
}

// 调课通知单: the moves since the run, per teacher, printed one slip each;
// undone moves drop out.
TEST(TimetableWindow, TheChangeNoticeListsMovesPerTeacherAndPrints) {
  TestWindow w;
  TimetableWindow* window = scheduleSample(w);
  Form1& f = *w.form;
  window->showClass(0);
  const int from = movableLesson(f, 0);
  const int to = firstTarget(Judge(f.model()).moves.legalTargets(0, from), TargetKind::Move);
  ASSERT_GE(to, 0);
  // Read before the clicks, because after the move the slot from no longer holds this lesson.
  const int teacher = f.model().slotTeacher[from][0];
  clickSlot(window, from);
  clickSlot(window, to);

  ChangeNoticeDialog notice(f.session(), *w.dialogs);
  ASSERT_EQ(notice.baselines().size(), 2u);  // as opened, and after the run (chosen)
  ASSERT_EQ(notice.changes().size(), 1u);
  // The subject is read at to, where the lesson now stands, while from comes from before the move.
  // One moved lesson gives one entry with both slots.
  EXPECT_EQ(notice.changes()[0], (LessonChange{0, f.model().slotSubject[to][0], teacher, from, to}));
  auto* tree = control<QTreeWidget>(&notice, QStringLiteral("noticeTree"));
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_TRUE(tree->topLevelItem(0)->text(0).startsWith(teacherDisplayName(f.model(), teacher)));
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0),
            QStringLiteral("%1 %2：%3 → %4").arg(classLabel(f.model(), 0), subjectText(f.model(), f.model().slotSubject[to][0]),
                                                 weekSlotLongName(from), weekSlotLongName(to)));
  QTemporaryDir dir;
  w.dialogs->savePaths.push_back(dir.filePath(QStringLiteral("通知")));
  ASSERT_TRUE(notice.printNotices());
  QFile pdf(dir.filePath(QStringLiteral("通知.pdf")));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5) == "%PDF-");

  ASSERT_TRUE(window->undo());
  // A new dialog is built on the session after the undo, so its list comes from the timetable as
  // it is now and not from the one the first dialog was opened on.
  EXPECT_TRUE(ChangeNoticeDialog(f.session(), *w.dialogs).changes().empty());
}
