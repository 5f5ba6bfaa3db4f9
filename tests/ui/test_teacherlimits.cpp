// A teacher's unavailable time, the subject groups' meetings and the venue
// limits as the user edits them in the window, and the free slots the
// teacher page shows for them.
#include "activitiesdialog.h"
#include "flexgrid.h"
#include "form1.h"
#include "rulespage.h"
#include "scripteddialogs.h"
#include "teacherpage.h"
#include "teacherweekdialog.h"
#include "testwindow.h"
#include "weekslotgrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <bit>

using namespace kelvora;
using kelvora::test::control;
using kelvora::test::pressCell;

namespace {

// Drives the real window through mouse presses and dialog buttons, then reads the result from the
// model and the labels. Window sets up a small known school with teacher 3 on the current row, and
// the helpers below it open dialogs, press their buttons and turn a day and period into a grid
// cell. Edits stay inside a dialog until 确定 hands them to the model, so the tests press that or 取消
// before they check the school. Slots are numbered day * 7 + period, both from 0 with Monday as
// day 0, so Wednesday's sixth period is 2 * 7 + 5 = 19.
constexpr int kMaths = 2;
constexpr int kPE = 5;
constexpr int kTeacher = 3;

// Joins one bit for each listed slot; order and repeats make no difference.
SlotSet slotsOf(std::initializer_list<int> list) {
  SlotSet set = 0;
  for (int t : list) set |= slotBit(t);
  return set;
}
// All seven periods of day d: day(2) covers slots 14 to 20. The mask is made a SlotSet before the
// shift because Sunday's shift of 42 would not fit an int.
SlotSet day(int d) { return SlotSet{0x7f} << (d * kPeriodsPerDay); }

// The shipped school with primary taught Monday to Friday (4 + 3 periods)
// and junior on to Saturday morning; the teacher page on show.
struct Window {
  test::TestWindow tw;
  Form1* form = nullptr;
  TeacherPage* page = nullptr;
  FlexGrid* grid = nullptr;

  // The school is edited before the teacher page is opened. The teacher is given maths as subject
  // so that maths meetings count for him even while he teaches no class.
  Window() {
    form = &tw.open();
    form->show();
    test::editSchool(*form, [](SchoolModel& m) {
      // Monday to Friday with 4 + 3 periods makes 35 slots for primary; junior adds Saturday's
      // four morning periods, 39 in all. The tests count on both totals.
      m.divisionSettings[0] = {1, 4, 3, std::uint8_t(LastSlotCode{1, 3}.code())};
      m.divisionSettings[1] = {1, 4, 3, std::uint8_t(LastSlotCode{2, 4}.code())};
      m.divisionSettings[2].takesPart = 0;
      m.teachers[kTeacher].subject = kMaths;
    });
    form->pageButtonClick(PageButton::Teachers);
    page = form->Picture5;
    grid = control<FlexGrid>(page, QStringLiteral("MSFLS"));
    // The week dialog opens for the teacher of the current row, so the row is looked up from the
    // teacher number and selected first.
    grid->setRow(page->rowOfTeacher(kTeacher));
  }
  const SchoolModel& m() const { return form->model(); }
  test::ScriptedDialogs& dialogs() { return *tw.dialogs; }

  // Clicks the button and returns the dialog while it is still open. The checks are EXPECT because
  // ASSERT cannot be used in a function that returns a value; callers therefore have to test for
  // null themselves.
  template <class D>
  D* openDialog(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    // findChild gives the first dialog of this type under the form, so a closed one that is not
    // yet deleted could be returned in place of the new one.
    auto* dialog = form->findChild<D*>();
    EXPECT_NE(dialog, nullptr);
    if (dialog) {
      EXPECT_TRUE(dialog->isVisible());
    }
    return dialog;
  }
  TeacherWeekDialog* openWeek() {
    return openDialog<TeacherWeekDialog>(control<QPushButton>(page, QStringLiteral("unavailableButton")));
  }
  QString hint() const { return control<QLabel>(page, QStringLiteral("freeSlotsHint"))->text(); }
};

// Finds the button by its visible label and adds a failure if there is none. It returns right
// after the click, since the click may close the dialog, and lets the events run first.
void press(QDialog* dialog, const QString& text) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->text() == text && b->isVisible()) {
      QTest::mouseClick(b, Qt::LeftButton);
      QApplication::processEvents();
      return;
    }
  ADD_FAILURE() << "no button " << text.toStdString();
}

// A place on the week grid: a slot (day, period), a day's header (period
// -1) or a period's label (day -1).
struct Spot {
  int day;
  int period;
};

// Row 0 holds the day headers and column 0 the period labels, so a -1 in either field lands there:
// {2, -1} is Wednesday's header, {-1, 4} the label of the first afternoon period. rowOfPeriod()
// allows for the noon row between periods 3 and 4.
void pressSpot(WeekSlotGrid* g, Spot s) {
  pressCell(g, s.period < 0 ? 0 : g->rowOfPeriod(s.period), s.day < 0 ? 0 : g->colOfDay(s.day));
}

}  // namespace

TEST(TeacherLimits, WeekPressesMarkSlotsDaysAndPeriods) {
  // Teacher 3 teaches nothing yet: the week is every division's, Monday to
  // Saturday morning. Sunday's slot 44 was set before and stays.
  struct Case {
    // The presses run in order on a new window for each case; expected leaves out slot 44, which
    // the final check adds.
    const char* what;
    std::vector<Spot> presses;
    SlotSet expected;
  };
  const SlotSet wednesday = day(2);
  const SlotSet firstAfternoon = slotsOf({4, 11, 18, 25, 32});  // Saturday has no afternoon
  // A header or label press fills its whole line unless the line is already full, and then clears
  // it. With {2, 0} pressed first only slot 14 is set, so the header press completes 14 to 20
  // instead of flipping each slot.
  const Case cases[] = {
      {"one slot", {{2, 5}}, slotsOf({19})},
      {"a slot twice", {{2, 5}, {2, 5}}, 0},
      {"a day", {{2, -1}}, wednesday},
      {"a day twice", {{2, -1}, {2, -1}}, 0},
      {"a partly marked day fills up", {{2, 0}, {2, -1}}, wednesday},
      {"a period on every day", {{-1, 4}}, firstAfternoon},
      {"a period then one slot off", {{-1, 4}, {1, 4}}, firstAfternoon & ~slotsOf({11})},
      {"Saturday morning", {{5, -1}}, slotsOf({35, 36, 37, 38})},
  };
  for (const Case& c : cases) {
    Window w;
    // Slot 44 is 6 * 7 + 2, a day for which the dialog has no column. The confirm must carry it
    // over, not overwrite the set with just what the grid shows.
    test::editSchool(*w.form, [&](SchoolModel& m) { m.teachers[kTeacher].unavailable = slotsOf({44}); });
    TeacherWeekDialog* dialog = w.openWeek();
    ASSERT_NE(dialog, nullptr);
    auto* g = control<WeekSlotGrid>(dialog, QStringLiteral("weekGrid"));
    EXPECT_EQ(g->cols(), 7) << c.what;               // label + Monday..Saturday
    EXPECT_EQ(g->rows(), 1 + 4 + 1 + 3) << c.what;   // header, morning, noon, afternoon
    for (const Spot& s : c.presses) pressSpot(g, s);
    press(dialog, QStringLiteral("确定"));
    EXPECT_EQ(w.m().teachers[kTeacher].unavailable, c.expected | slotsOf({44})) << c.what;
  }
}

TEST(TeacherLimits, WeekFollowsTheTeachersDivisionsMeetingsStayAndCancelKeeps) {
  Window w;
  // One primary class: the week ends on Friday.
  int primary = -1;
  // Stops at the first class of division 0; if there is none, primary stays -1 and the ASSERT
  // below keeps it from being used as an index.
  for (int c = 0; c < w.m().classCount && primary < 0; ++c)
    if (divisionOfClass(w.m(), c) == 0) primary = c;
  ASSERT_GE(primary, 0);
  // With a class of his own the teacher's week comes from that class's division alone, so
  // Saturday's column goes: label plus five days.
  test::editSchool(*w.form, [&](SchoolModel& m) { m.assignment[kMaths][primary] = kTeacher; });
  // Slot 16 is Wednesday's third period. The meeting reaches the teacher through his subject,
  // maths.
  test::editSchool(*w.form, [&](SchoolModel& m) { m.activities = {{QStringLiteral("数学教研"), kMaths, slotsOf({16})}}; });

  TeacherWeekDialog* dialog = w.openWeek();
  ASSERT_NE(dialog, nullptr);
  auto* g = control<WeekSlotGrid>(dialog, QStringLiteral("weekGrid"));
  EXPECT_EQ(g->cols(), 6);
  EXPECT_EQ(g->text(g->rowOfPeriod(2), g->colOfDay(2)), QStringLiteral("数学教研"));
  pressSpot(g, {2, 2});  // the meeting: not the teacher's own to toggle
  EXPECT_EQ(g->chosen(), 0u);
  pressSpot(g, {2, -1});
  // The header press marks the other six periods of Wednesday and passes over the meeting.
  EXPECT_EQ(g->chosen(), day(2) & ~slotsOf({16}));
  EXPECT_EQ(g->text(g->rowOfPeriod(2), g->colOfDay(2)), QStringLiteral("数学教研"));
  // 35 slots, less the 6 just marked and the 1 of the meeting, leave 28.
  EXPECT_EQ(control<QLabel>(dialog, QStringLiteral("freeSlotCount"))->text(), QStringLiteral("可排 28 节（本周共 35 节）"));
  press(dialog, QStringLiteral("取消"));
  EXPECT_EQ(w.m().teachers[kTeacher].unavailable, 0u);

}

// The week, 每天最多, 最多连上 and the school's noon rule are one step of the
// history: one undo takes all four back, one redo brings them again.
TEST(TeacherLimits, DayLimitsAndTheWeekAreOneUndoStep) {
  Window w;
  TeacherWeekDialog* dialog = w.openWeek();
  ASSERT_NE(dialog, nullptr);
  auto* perDay = control<QSpinBox>(dialog, QStringLiteral("maxPerDay"));
  auto* inRow = control<QSpinBox>(dialog, QStringLiteral("maxConsecutive"));
  auto* acrossNoon = control<QCheckBox>(dialog, QStringLiteral("consecutiveAcrossNoon"));
  // The text is compared, not the value: a limit of 0 means no limit and is shown as 不限.
  EXPECT_EQ(perDay->text(), QStringLiteral("不限"));
  EXPECT_EQ(inRow->text(), QStringLiteral("不限"));
  EXPECT_FALSE(acrossNoon->isChecked());
  pressSpot(control<WeekSlotGrid>(dialog, QStringLiteral("weekGrid")), {2, 5});
  perDay->setValue(4);
  inRow->setValue(3);
  acrossNoon->setChecked(true);
  press(dialog, QStringLiteral("确定"));
  const Teacher& t = w.m().teachers[kTeacher];
  EXPECT_EQ(t.unavailable, slotsOf({19}));
  EXPECT_EQ(t.maxPerDay, 4);
  EXPECT_EQ(t.maxConsecutive, 3);
  EXPECT_TRUE(w.m().consecutiveAcrossNoon);

  ASSERT_TRUE(w.form->undo());
  EXPECT_EQ(w.m().teachers[kTeacher].unavailable, 0u);
  EXPECT_EQ(w.m().teachers[kTeacher].maxPerDay, 0);
  EXPECT_EQ(w.m().teachers[kTeacher].maxConsecutive, 0);
  EXPECT_FALSE(w.m().consecutiveAcrossNoon);
  ASSERT_TRUE(w.form->redo());
  EXPECT_EQ(w.m().teachers[kTeacher].unavailable, slotsOf({19}));
  EXPECT_EQ(w.m().teachers[kTeacher].maxPerDay, 4);
  EXPECT_EQ(w.m().teachers[kTeacher].maxConsecutive, 3);
  EXPECT_TRUE(w.m().consecutiveAcrossNoon);

  // Opened again, the dialog shows what was set.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The deferred deletes are run just above so that findChild cannot return the first, closed
  // dialog with its old widgets.
  dialog = w.openWeek();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(control<QSpinBox>(dialog, QStringLiteral("maxPerDay"))->value(), 4);
  EXPECT_TRUE(control<QCheckBox>(dialog, QStringLiteral("consecutiveAcrossNoon"))->isChecked());
  press(dialog, QStringLiteral("取消"));
}

// All cases run in one open dialog, so whatever an earlier case added is still there for the later
// ones. The accepted case stands last in each table: put first, its name or subject could make the
// cases after it fail as duplicates.
TEST(TeacherLimits, ActivityAndVenueInputIsCheckedWithAMessage) {
  struct ActivityCase {
    QString name;
    int subject;  // -1: none chosen
    std::vector<Spot> presses;
    QString message;  // empty: taken
  };
  // An empty message means the input is accepted and no message box may appear.
  const QString taken;
  // One case for each refusal: blank name, no subject, no slot, name in use. The last has spaces
  // around its name, which must be gone when it is stored.
  const ActivityCase activityCases[] = {
      {QStringLiteral("  "), kMaths, {{2, 5}}, QStringLiteral("请填写教研活动的名称。")},
      {QStringLiteral("数学教研"), -1, {{2, 5}}, QStringLiteral("请选择教研活动所属的科目（该科目的专业教师参加）。")},
      {QStringLiteral("数学教研"), kMaths, {}, QStringLiteral("请在周表中点选教研活动的时间，至少一节。")},
      {QStringLiteral("语文教研"), 1, {{0, 6}}, QStringLiteral("已有名为“语文教研”的教研活动，请换一个名称。")},
      {QStringLiteral(" 数学教研 "), kMaths, {{2, 5}, {-1, 6}}, taken},
  };
  struct VenueCase {
    int subject;
    QString most;
    QString message;
  };
  // Zero, a written-out numeral and an empty field all get the range message. Subject 1 already
  // has a limit in the school, and its message quotes the present value, 1. Spaces around a number
  // are accepted.
  const VenueCase venueCases[] = {
      {-1, QStringLiteral("3"), QStringLiteral("请选择使用该场地的科目。")},
      {kPE, QStringLiteral("0"), QStringLiteral("每节最多的班数请填 1 到 403 之间的整数。")},
      {kPE, QStringLiteral("三"), QStringLiteral("每节最多的班数请填 1 到 403 之间的整数。")},
      {kPE, QString(), QStringLiteral("每节最多的班数请填 1 到 403 之间的整数。")},
      {1, QStringLiteral("2"), QStringLiteral("语文 已有场地限制（每节最多 1 个班），请先删除原来的再添加。")},
      {kPE, QStringLiteral(" 3 "), taken},
  };

  Window w;
  // Gives the duplicate-name case something to clash with, and must come out of the dialog
  // unchanged and first in the list.
  const Activity before{QStringLiteral("语文教研"), 1, slotsOf({4})};
  test::editSchool(*w.form, [&](SchoolModel& m) { m.activities = {before}; });
  test::editSchool(*w.form, [&](SchoolModel& m) { m.venueLimits = {{1, 1}}; });
  w.form->pageButtonClick(PageButton::Rules);
  auto* dialog =
      w.openDialog<ActivitiesDialog>(control<QPushButton>(w.form->Picture3, QStringLiteral("activitiesButton")));
  ASSERT_NE(dialog, nullptr);
  auto* slotGrid = control<WeekSlotGrid>(dialog, QStringLiteral("activitySlots"));
  for (const ActivityCase& c : activityCases) {
    // Messages pile up over the whole window, so they are cleared to leave just those of this
    // case.
    w.dialogs().messages.clear();
    control<QLineEdit>(dialog, QStringLiteral("activityName"))->setText(c.name);
    // Subjects count from 1 and the box's entries from 0, hence the - 1. A subject of -1 becomes
    // -2, below any real entry, and stands for no choice.
    test::pick(control<QComboBox>(dialog, QStringLiteral("activitySubject")), c.subject - 1);
    // Presses toggle, so slots left from the case before would be switched off by the same press.
    slotGrid->setChosen(0);
    for (const Spot& s : c.presses) pressSpot(slotGrid, s);
    press(dialog, QStringLiteral("添加"));
    EXPECT_EQ(w.dialogs().messageTexts(), c.message.isEmpty() ? QStringList() : QStringList{c.message})
        << c.name.toStdString();
  }
  for (const VenueCase& c : venueCases) {
    w.dialogs().messages.clear();
    test::pick(control<QComboBox>(dialog, QStringLiteral("venueSubject")), c.subject - 1);
    control<QLineEdit>(dialog, QStringLiteral("venueMax"))->setText(c.most);
    // Found by object name because press() goes by label and stops at the first visible 添加, the
    // one that adds activities.
    dialog->findChild<QPushButton*>(QStringLiteral("addVenueLimit"))->click();
    EXPECT_EQ(w.dialogs().messageTexts(), c.message.isEmpty() ? QStringList() : QStringList{c.message})
        << c.most.toStdString();
  }
  // Nothing reaches the school before the confirm.
  EXPECT_EQ(w.m().activities.size(), 1u);
  press(dialog, QStringLiteral("确定"));
  // {2, 5} gives slot 19 and the label press {-1, 6} gives 6, 13, 20, 27 and 34. Saturday's 41 is
  // missing because no division teaches that afternoon.
  const std::vector<Activity> activities = {before, {QStringLiteral("数学教研"), kMaths, slotsOf({19, 6, 13, 20, 27, 34})}};
  EXPECT_EQ(w.m().activities, activities);
  const std::vector<VenueLimit> limits = {{1, 1}, {kPE, 3}};
  EXPECT_EQ(w.m().venueLimits, limits);
}

TEST(TeacherLimits, EditRemoveAndCancelInTheMeetingsDialog) {
  Window w;
  test::editSchool(*w.form, [&](SchoolModel& m) { m.activities = {{QStringLiteral("语文教研"), 1, slotsOf({4})}, {QStringLiteral("数学教研"), kMaths, slotsOf({16})}}; });
  test::editSchool(*w.form, [&](SchoolModel& m) { m.venueLimits = {{kPE, 3}}; });
  // A copy, not a reference, so that it still holds the old list when the cancel is checked.
  const auto beforeActivities = w.m().activities;
  // From the menu 课表.
  QAction* action = nullptr;
  // Entries of the menu bar without a submenu are passed over, as menu() is null for them.
  for (QAction* menu : w.form->menuBar()->actions())
    if (menu->text() == QStringLiteral("课表") && menu->menu())
      for (QAction* a : menu->menu()->actions())
        if (a->text() == QStringLiteral("教研活动与场地…")) action = a;
  ASSERT_NE(action, nullptr);

  action->trigger();
  auto* dialog = w.form->findChild<ActivitiesDialog*>();
  ASSERT_NE(dialog, nullptr);
  auto* list = control<QListWidget>(dialog, QStringLiteral("activityList"));
  // Selecting a row loads its name and slots into the fields, which changeActivity() then writes
  // back to that row.
  list->setCurrentRow(1);
  EXPECT_EQ(control<QLineEdit>(dialog, QStringLiteral("activityName"))->text(), QStringLiteral("数学教研"));
  EXPECT_EQ(control<WeekSlotGrid>(dialog, QStringLiteral("activitySlots"))->chosen(), slotsOf({16}));
  // Renaming to the other's name is refused; its own name is fine.
  control<QLineEdit>(dialog, QStringLiteral("activityName"))->setText(QStringLiteral("语文教研"));
  // The name check must leave out the selected row, or an activity could not be changed without
  // renaming it as well.
  EXPECT_FALSE(dialog->changeActivity());
  control<QLineEdit>(dialog, QStringLiteral("activityName"))->setText(QStringLiteral("数学教研"));
  pressSpot(control<WeekSlotGrid>(dialog, QStringLiteral("activitySlots")), {3, 4});
  EXPECT_TRUE(dialog->changeActivity());
  list->setCurrentRow(0);
  EXPECT_TRUE(dialog->removeActivity());
  control<QListWidget>(dialog, QStringLiteral("venueList"))->setCurrentRow(0);
  EXPECT_TRUE(dialog->removeVenueLimit());
  EXPECT_FALSE(dialog->removeVenueLimit());  // nothing left to remove: a message
  press(dialog, QStringLiteral("取消"));
  // A change and two removals were accepted inside the dialog, yet 取消 drops them all.
  EXPECT_EQ(w.m().activities, beforeActivities);
  EXPECT_EQ(w.m().venueLimits.size(), 1u);

  action->trigger();
  QApplication::processEvents();
  dialog = nullptr;
  // The cancelled dialog may still be a child of the form, so the visible one is picked here where
  // findChild might give the old one.
  for (auto* d : w.form->findChildren<ActivitiesDialog*>())
    if (d->isVisible()) dialog = d;
  ASSERT_NE(dialog, nullptr);
  // Row 1 is the maths meeting again, since the removal in the first dialog was cancelled.
  control<QListWidget>(dialog, QStringLiteral("activityList"))->setCurrentRow(1);
  pressSpot(control<WeekSlotGrid>(dialog, QStringLiteral("activitySlots")), {3, 4});
  ASSERT_TRUE(dialog->changeActivity());
  press(dialog, QStringLiteral("确定"));
  // {3, 4} is slot 3 * 7 + 4 = 25, added to the 16 that was there.
  EXPECT_EQ(w.m().activities[1].weekSlots, slotsOf({16, 25}));
}

TEST(TeacherLimits, FreeSlotsShownFollowTheModel) {
  Window w;
  // Builds the expected text from the model and compares both places that show it. The line under
  // the grid is checked by its start, as more may follow the count; the pop-up must match exactly.
  auto expectShown = [&](const char* when) {
    const int free = teacherFreeSlotCount(w.m(), kTeacher);
    // Slots of the teacher's week that are not free, whether marked by him or taken by a meeting.
    // After Monday is marked this is 39 - 32 = 7; at 0 the bracket is left out.
    const int off = std::popcount(teacherWeekSlots(w.m(), kTeacher)) - free;
    QString text = QStringLiteral("可排 %1 节").arg(free);
    if (off > 0) text += QStringLiteral("（不排课 %1 节）").arg(off);
    EXPECT_TRUE(w.hint().startsWith(w.m().teachers[kTeacher].name + QStringLiteral("：") + text)) << when << ' '
                                                                                               << w.hint().toStdString();
    EXPECT_EQ(control<QLabel>(w.page, QStringLiteral("popupFreeSlots"))->text(), text) << when;
  };
  // The pop-up of teacher 3: Monday to Saturday morning, 39 slots.
  pressCell(w.grid, w.page->rowOfTeacher(kTeacher), 3);
  // The number is written out here and in the later counts because expectShown() asks the model
  // for its own expectation and would agree with a wrong count.
  EXPECT_EQ(control<QLabel>(w.page, QStringLiteral("popupFreeSlots"))->text(), QStringLiteral("可排 39 节"));
  expectShown("at first");

  TeacherWeekDialog* week = w.openWeek();
  ASSERT_NE(week, nullptr);
  pressSpot(control<WeekSlotGrid>(week, QStringLiteral("weekGrid")), {0, -1});
  press(week, QStringLiteral("确定"));
  // Monday's seven periods are gone: 39 - 7 = 32.
  EXPECT_EQ(teacherFreeSlotCount(w.m(), kTeacher), 32);
  expectShown("after Monday off");

  // A maths meeting on Tuesday's first two periods, from the menu while the
  // teacher page is on show.
  auto* dialog = [&] {
    // Called on the rules page directly, without switching to it, so the teacher page stays on
    // show and has to refresh itself when the dialog is confirmed.
    w.form->Picture3->editActivitiesAndVenues();
    return w.form->findChild<ActivitiesDialog*>();
  }();
  ASSERT_NE(dialog, nullptr);
  control<QLineEdit>(dialog, QStringLiteral("activityName"))->setText(QStringLiteral("数学教研"));
  test::pick(control<QComboBox>(dialog, QStringLiteral("activitySubject")), kMaths - 1);
  auto* g = control<WeekSlotGrid>(dialog, QStringLiteral("activitySlots"));
  pressSpot(g, {1, 0});
  pressSpot(g, {1, 1});
  ASSERT_TRUE(dialog->addActivity());
  press(dialog, QStringLiteral("确定"));
  // Slots 7 and 8 go to the meeting: 32 - 2 = 30.
  EXPECT_EQ(teacherFreeSlotCount(w.m(), kTeacher), 30);
  expectShown("after the meeting");

  // The load beyond the free slots is named.
  w.page->writeSummary(w.page->rowOfTeacher(kTeacher), 31, {QStringLiteral("1-1数学")});
  w.page->showFreeSlots();
  EXPECT_TRUE(w.hint().endsWith(QStringLiteral("，任教 31 节，超出 1 节"))) << w.hint().toStdString();
  // The summary column keeps its text.
  EXPECT_EQ(w.grid->text(w.page->rowOfTeacher(kTeacher), 3), QStringLiteral("[31] 1-1数学"));
  // The day limits are said beside the free slots.
  test::editSchool(*w.form, [](SchoolModel& m) {
    m.teachers[kTeacher].maxPerDay = 4;
    m.teachers[kTeacher].maxConsecutive = 2;
  });
  // The limits were edited in the model directly, not through a dialog, so the labels are
  // refreshed by hand before they are read.
  w.page->showFreeSlots();
  EXPECT_TRUE(control<QLabel>(w.page, QStringLiteral("popupFreeSlots"))->text().endsWith(QStringLiteral("，每天最多 4 节，最多连上 2 节")));
}
