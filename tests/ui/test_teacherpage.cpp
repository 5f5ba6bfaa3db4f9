// The teacher page: names, specialties, sorting, the assignment pop-up and
// its summaries, and the checks before a run as the user meets them.
#include "testwindow.h"
#include "flexgrid.h"
#include "form1.h"
#include "masterpage.h"
#include "prerunchecksui.h"
#include "scripteddialogs.h"
#include "teacherpage.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kelvora;
using kelvora::test::control;
using kelvora::test::ScriptedDialogs;

namespace {

constexpr int kChinese = 1;
constexpr int kMaths = 2;

// A window whose run start is guarded by the checks, as the program's is; the
// run itself does nothing here.
class CheckedForm : public Form1 {
 public:
  using Form1::Form1;
  bool runPreRunChecks() override { return Form1::runPreRunChecks(); }
  void startSchedulerRun() override { ++runs; }
  int runs = 0;
};

// The shipped school (primary and junior, two classes a grade: class 2 is
// 一<1>, class 3 一<2>) on the teacher page, with 语文 at 5 periods in grade 1.
struct Window {
  QTemporaryDir dir;
  ScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<CheckedForm> form;
  TeacherPage* page = nullptr;
  FlexGrid* grid = nullptr;

  Window() {
    const QDir data(QStringLiteral(KELVORA_SOURCE_DIR "/data"));
    for (const QString& name : data.entryList({QStringLiteral("*.dat"), QStringLiteral("*.ini")}, QDir::Files))
      QFile::copy(data.filePath(name), dir.filePath(name));
    auto d = std::make_unique<ScriptedDialogs>();
    dialogs = d.get();
    form = std::make_unique<CheckedForm>(dir.path(), std::move(d));
    form->start();
    form->resize(1366, 768);
    form->show();
    test::editSchool(*form, [](SchoolModel& m) { m.curriculumSchemes[0].periods[1][kChinese] = 5; });
    form->pageButtonClick(2);
    page = form->Picture5;
    grid = control<FlexGrid>(page, QStringLiteral("MSFLS"));
    QApplication::processEvents();
  }
  const SchoolModel& m() const { return form->model(); }

  void click(int row, int col) {
    grid->ensureVisible(row, col);
    const QRect cell = grid->cellRect(row, col);
    ASSERT_FALSE(cell.isEmpty()) << row << ',' << col;
    QTest::mouseClick(grid, Qt::LeftButton, {}, cell.center());
  }
  // The List1 line of a unit, by the numbers at its end.
  int line(int classIndex, int subject) const {
    const QString key = QStringLiteral("%1%2").arg(classIndex, 3, 10, QChar(u'0')).arg(subject, 2, 10, QChar(u'0'));
    for (int i = 0; i < control<QListWidget>(page, QStringLiteral("List1"))->count(); ++i)
      if (control<QListWidget>(page, QStringLiteral("List1"))->item(i)->text().endsWith(key)) return i;
    return -1;
  }
  void tick(int classIndex, int subject) {
    const int i = line(classIndex, subject);
    ASSERT_GE(i, 0);
    QListWidgetItem* item = control<QListWidget>(page, QStringLiteral("List1"))->item(i);
    control<QListWidget>(page, QStringLiteral("List1"))->scrollToItem(item);
    QTest::mouseClick(control<QListWidget>(page, QStringLiteral("List1"))->viewport(), Qt::LeftButton, {}, control<QListWidget>(page, QStringLiteral("List1"))->visualItemRect(item).center());
  }
  QStringList selectedKeys() const {
    QStringList keys;
    for (int i = 0; i < control<QListWidget>(page, QStringLiteral("List1"))->count(); ++i)
      if (control<QListWidget>(page, QStringLiteral("List1"))->item(i)->isSelected()) keys << control<QListWidget>(page, QStringLiteral("List1"))->item(i)->text().right(5);
    return keys;
  }
  // Opens the pop-up of teacher t, ticks the given units on top of the stored
  // ones and confirms.
  void assign(int t, std::initializer_list<std::pair<int, int>> units) {
    click(page->rowOfTeacher(t), 3);
    for (const auto& [c, s] : units) tick(c, s);
    QTest::mouseClick(control<QPushButton>(page, QStringLiteral("Command6")), Qt::LeftButton);
  }
  QString summary(int t) const { return grid->text(page->rowOfTeacher(t), 3); }
};

// Types text as key presses carrying it, the way an input method delivers
// Chinese characters.
void type(QWidget* target, const QString& text) {
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(target, &press);
  }
}

// The weekly periods the page keeps for each row agree with the number its
// summary text shows, whatever was done to the rows.
void expectSummaryNumbersMatchTexts(const Window& w) {
  for (int r = 1; r < w.grid->rows(); ++r) {
    const QString text = w.grid->text(r, 3);
    const int close = int(text.indexOf(u']'));
    ASSERT_GT(close, 1) << r;
    EXPECT_EQ(w.page->summaryPeriods(r), text.mid(1, close - 1).toInt()) << r;
  }
}

}  // namespace

TEST(TeacherPage, StartUpState) {
  Window w;
  EXPECT_EQ(w.grid->rows(), 256);
  EXPECT_EQ(w.grid->text(0, 1), QStringLiteral("姓名"));
  EXPECT_EQ(w.grid->text(0, 3), QStringLiteral("任教学科"));
  EXPECT_EQ(w.grid->colWidth(0), 0);
  for (int r : {1, 128, 255}) {
    EXPECT_EQ(w.grid->text(r, 0), QString::number(r));
    EXPECT_EQ(w.grid->text(r, 1), QStringLiteral("教师") + QString::number(r));
    EXPECT_EQ(w.grid->text(r, 3), QStringLiteral("[0]"));
    EXPECT_EQ(w.m().teachers[r].name, QStringLiteral("教师") + QString::number(r));
  }
  EXPECT_EQ(control<QComboBox>(w.page, QStringLiteral("Combo6"))->count(), 27);
  EXPECT_EQ(control<QComboBox>(w.page, QStringLiteral("Combo6"))->itemText(5), QStringLiteral("体育"));
  EXPECT_TRUE(control<QWidget>(w.page, QStringLiteral("Picture6"))->isHidden());
  EXPECT_LT(control<QLineEdit>(w.page, QStringLiteral("Text2"))->y(), 0);
  EXPECT_LT(control<QComboBox>(w.page, QStringLiteral("Combo6"))->y(), 0);
  // The list was built with no teacher: every unit, none selected.
  EXPECT_EQ(control<QListWidget>(w.page, QStringLiteral("List1"))->count(), teachingUnitCount(w.m()));
  EXPECT_TRUE(w.selectedKeys().isEmpty());
}

TEST(TeacherPage, UnitLinesInBothOrders) {
  Window w;
  w.click(3, 3);
  ASSERT_FALSE(control<QWidget>(w.page, QStringLiteral("Picture6"))->isHidden());
  EXPECT_EQ(control<QPushButton>(w.page, QStringLiteral("Command9"))->text(), QStringLiteral("教师3"));
  const QString gap(29, u' ');
  // Class by class: 学前<1> first, its subjects in number order.
  const TeachingUnit first = w.page->listedUnits().front();
  EXPECT_EQ(first.classIndex, 0);
  EXPECT_EQ(control<QListWidget>(w.page, QStringLiteral("List1"))->item(0)->text(), w.page->unitLine(first));
  const int i = w.line(2, kChinese);
  ASSERT_GE(i, 0);
  EXPECT_EQ(control<QListWidget>(w.page, QStringLiteral("List1"))->item(i)->text(), QStringLiteral("一<1> 语文[5] ") + gap + QStringLiteral("00201"));
  // Subject by subject after "排列": every class's 语文 before any 数学.
  QTest::mouseClick(control<QPushButton>(w.page, QStringLiteral("Command8")), Qt::LeftButton);
  EXPECT_EQ(w.page->assignmentListOrder, 1);
  const auto& units = w.page->listedUnits();
  ASSERT_EQ(int(units.size()), control<QListWidget>(w.page, QStringLiteral("List1"))->count());
  EXPECT_EQ(units[0].subject, kChinese);
  EXPECT_EQ(units[1].subject, kChinese);
  EXPECT_EQ(units[1].classIndex, 1);
  for (std::size_t k = 1; k < units.size(); ++k) EXPECT_LE(units[k - 1].subject, units[k].subject);
  QTest::mouseClick(control<QPushButton>(w.page, QStringLiteral("Command8")), Qt::LeftButton);
  EXPECT_EQ(w.page->assignmentListOrder, 0);
  EXPECT_EQ(w.page->listedUnits().front().classIndex, 0);
}

TEST(TeacherPage, SummariesFollowConfirmsAndDisplacedTeachers) {
  Window w;
  w.assign(3, {{2, kChinese}, {3, kChinese}});
  EXPECT_EQ(w.summary(3), QStringLiteral("[10] 1-1语文,1-2语文"));
  EXPECT_EQ(w.m().assignment[kChinese][2], 3);
  EXPECT_EQ(w.m().assignment[kChinese][3], 3);
  EXPECT_TRUE(control<QWidget>(w.page, QStringLiteral("Picture6"))->isHidden());

  // The current teacher's name now shows on the unit's line.
  w.click(w.page->rowOfTeacher(4), 3);
  EXPECT_TRUE(control<QListWidget>(w.page, QStringLiteral("List1"))->item(w.line(2, kChinese))->text().startsWith(QStringLiteral("一<1> 语文[5] 教师3 ")));
  w.tick(2, kChinese);
  QTest::mouseClick(control<QPushButton>(w.page, QStringLiteral("Command6")), Qt::LeftButton);
  EXPECT_EQ(w.m().assignment[kChinese][2], 4);
  EXPECT_EQ(w.summary(4), QStringLiteral("[5] 1-1语文"));
  EXPECT_EQ(w.summary(3), QStringLiteral("[5] 1-2语文"));

  // Teacher 5 takes from 4 and from 3: both are confirmed again, in list order.
  const int mathsPeriods = unitPeriods(w.m(), 10, kMaths);
  w.assign(5, {{3, kChinese}, {2, kChinese}, {10, kMaths}});
  EXPECT_EQ(w.summary(5), QStringLiteral("[%1] 1-1语文,1-2语文,5-1数学").arg(10 + mathsPeriods));
  EXPECT_EQ(w.summary(4), QStringLiteral("[0] "));
  EXPECT_EQ(w.summary(3), QStringLiteral("[0] "));
  // The last displaced teacher (3, met on the later line) is where the
  // re-confirms end.
  EXPECT_EQ(w.grid->row(), w.page->rowOfTeacher(3));
  EXPECT_EQ(w.grid->col(), 3);
  EXPECT_EQ(w.page->popupTeacher(), 3);
  EXPECT_TRUE(control<QWidget>(w.page, QStringLiteral("Picture6"))->isHidden());

  // Confirming with nothing selected gives every unit back.
  w.click(w.page->rowOfTeacher(5), 3);
  QTest::mouseClick(control<QPushButton>(w.page, QStringLiteral("Command9")), Qt::LeftButton);
  EXPECT_TRUE(w.selectedKeys().isEmpty());
  QTest::mouseClick(control<QPushButton>(w.page, QStringLiteral("Command6")), Qt::LeftButton);
  EXPECT_EQ(w.summary(5), QStringLiteral("[0] "));
  EXPECT_EQ(w.m().assignment[kChinese][2], 0);
  EXPECT_EQ(w.m().assignment[kMaths][10], 0);

  w.form->clearAssignments();
  EXPECT_EQ(w.summary(5), QStringLiteral("[0]"));
  expectSummaryNumbersMatchTexts(w);
  // A summary written straight into the grid is what counts.
  w.grid->setText(w.page->rowOfTeacher(5), 3, QStringLiteral("[7] 1-1语文"));
  EXPECT_EQ(w.page->summaryPeriods(w.page->rowOfTeacher(5)), 7);
}

TEST(TeacherPage, ArrangeAndCancelDropUnconfirmedTicks) {
  Window w;
  w.assign(6, {{2, kMaths}});
  w.click(w.page->rowOfTeacher(6), 3);
  EXPECT_EQ(w.selectedKeys(), QStringList{QStringLiteral("00202")});
  w.tick(4, kMaths);
  w.tick(2, kMaths);  // a second click unticks
  EXPECT_EQ(w.selectedKeys(), QStringList{QStringLiteral("00402")});
  QTest::mouseClick(control<QPushButton>(w.page, QStringLiteral("Command8")), Qt::LeftButton);
  EXPECT_EQ(w.selectedKeys(), QStringList{QStringLiteral("00202")});

  w.tick(5, kMaths);
  QTest::mouseClick(control<QPushButton>(w.page, QStringLiteral("Command7")), Qt::LeftButton);
  EXPECT_TRUE(control<QWidget>(w.page, QStringLiteral("Picture6"))->isHidden());
  EXPECT_EQ(w.m().assignment[kMaths][5], 0);
  w.click(w.page->rowOfTeacher(6), 3);
  EXPECT_EQ(w.selectedKeys(), QStringList{QStringLiteral("00202")});
}

TEST(TeacherPage, NameEditorKeepsNineCharactersAndMovesDown) {
  Window w;
  w.click(1, 1);
  ASSERT_FALSE(control<QLineEdit>(w.page, QStringLiteral("Text2"))->isHidden());
  EXPECT_EQ(control<QLineEdit>(w.page, QStringLiteral("Text2"))->text(), QStringLiteral("教师1"));
  EXPECT_EQ(control<QLineEdit>(w.page, QStringLiteral("Text2"))->selectedText(), QStringLiteral("教师1"));
  EXPECT_EQ(control<QLineEdit>(w.page, QStringLiteral("Text2"))->geometry().topLeft(), w.grid->mapTo(w.page, w.grid->cellRect(1, 1).topLeft()));
  type(control<QLineEdit>(w.page, QStringLiteral("Text2")), QStringLiteral("欧阳一二三四五六七八九十"));
  QTest::keyClick(control<QLineEdit>(w.page, QStringLiteral("Text2")), Qt::Key_Return);
  EXPECT_EQ(w.m().teachers[1].name, QStringLiteral("欧阳一二三四五六七"));
  EXPECT_EQ(w.grid->text(1, 1), QStringLiteral("欧阳一二三四五六七"));
  // On to row 2, ready for the next name.
  EXPECT_EQ(w.page->editRow, 2);
  EXPECT_EQ(w.grid->row(), 2);
  EXPECT_EQ(control<QLineEdit>(w.page, QStringLiteral("Text2"))->text(), QStringLiteral("教师2"));
  EXPECT_EQ(control<QLineEdit>(w.page, QStringLiteral("Text2"))->selectedText(), QStringLiteral("教师2"));
  type(control<QLineEdit>(w.page, QStringLiteral("Text2")), QStringLiteral("李华"));
  QTest::keyClick(control<QLineEdit>(w.page, QStringLiteral("Text2")), Qt::Key_Return);
  EXPECT_EQ(w.m().teachers[2].name, QStringLiteral("李华"));

  // The last row has no next one: the editor stays on it.
  w.click(255, 1);
  type(control<QLineEdit>(w.page, QStringLiteral("Text2")), QStringLiteral("末位"));
  QTest::keyClick(control<QLineEdit>(w.page, QStringLiteral("Text2")), Qt::Key_Return);
  EXPECT_EQ(w.m().teachers[255].name, QStringLiteral("末位"));
  EXPECT_EQ(w.page->editRow, 255);
  EXPECT_FALSE(control<QLineEdit>(w.page, QStringLiteral("Text2"))->isHidden());

  // A press elsewhere moves the editor out of view.
  w.click(3, 3);
  EXPECT_LT(control<QLineEdit>(w.page, QStringLiteral("Text2"))->y(), 0);
}

TEST(TeacherPage, SpecialtyChooserPreselectsWithoutChoosing) {
  Window w;
  test::editSchool(*w.form, [&](SchoolModel& m) { m.teachers[7].subject = 4; });
  w.click(7, 2);
  ASSERT_FALSE(control<QComboBox>(w.page, QStringLiteral("Combo6"))->isHidden());
  EXPECT_EQ(control<QComboBox>(w.page, QStringLiteral("Combo6"))->currentIndex(), 4);
  EXPECT_EQ(w.grid->text(7, 2), QStringLiteral("音乐"));  // a preselection writes nothing
  control<QComboBox>(w.page, QStringLiteral("Combo6"))->activated(5);
  EXPECT_EQ(w.m().teachers[7].subject, 5);
  EXPECT_EQ(w.grid->text(7, 2), QStringLiteral("体育"));
}

TEST(TeacherPage, HeaderSortsKeepEveryRowTiedToItsTeacher) {
  Window w;
  test::editSchool(*w.form, [&](SchoolModel& m) { m.curriculumSchemes[0].periods[1][kMaths] = 6; });
  test::editSchool(*w.form, [&](SchoolModel& m) { m.curriculumSchemes[0].periods[2][kMaths] = 6; });
  w.assign(9, {{2, kChinese}});
  w.assign(10, {{3, kMaths}, {4, kMaths}});
  ASSERT_EQ(w.summary(10), QStringLiteral("[12] 1-2数学,2-1数学"));
  // Name column: first press descending, the next ascending, as strings.
  w.click(0, 1);
  EXPECT_EQ(w.page->teacherSortDirection[1], 1);
  EXPECT_EQ(w.grid->text(1, 1), QStringLiteral("教师99"));
  EXPECT_EQ(w.grid->text(255, 1), QStringLiteral("教师1"));
  w.click(0, 1);
  EXPECT_EQ(w.page->teacherSortDirection[1], 0);
  EXPECT_EQ(w.grid->text(1, 1), QStringLiteral("教师1"));
  EXPECT_EQ(w.grid->text(2, 1), QStringLiteral("教师10"));
  // The summary column keeps its own direction: "[5] …" above "[12] …".
  w.click(0, 3);
  EXPECT_EQ(w.page->teacherSortDirection[3], 1);
  EXPECT_EQ(w.page->teacherSortDirection[1], 0);
  EXPECT_EQ(w.page->teacherOfRow(1), 9);
  EXPECT_EQ(w.page->teacherOfRow(2), 10);
  for (int r = 1; r < w.grid->rows(); ++r)
    EXPECT_EQ(w.grid->text(r, 1), w.m().teachers[w.page->teacherOfRow(r)].name) << r;
  expectSummaryNumbersMatchTexts(w);

  // Edits on the sorted grid reach the teacher the row shows.
  w.click(0, 1);  // descending by name again: row 1 is 教师99
  ASSERT_EQ(w.page->teacherOfRow(1), 99);
  w.click(1, 1);
  type(control<QLineEdit>(w.page, QStringLiteral("Text2")), QStringLiteral("赵老师"));
  QTest::keyClick(control<QLineEdit>(w.page, QStringLiteral("Text2")), Qt::Key_Return);
  EXPECT_EQ(w.m().teachers[99].name, QStringLiteral("赵老师"));
  EXPECT_EQ(w.m().teachers[1].name, QStringLiteral("教师1"));
  w.click(2, 2);
  const int second = w.page->teacherOfRow(2);
  control<QComboBox>(w.page, QStringLiteral("Combo6"))->activated(3);
  EXPECT_EQ(w.m().teachers[second].subject, 3);
  EXPECT_EQ(w.grid->text(2, 2), QStringLiteral("英语"));
  w.assign(99, {{5, kChinese}});
  EXPECT_EQ(w.grid->text(1, 3), QStringLiteral("[%1] 2-2语文").arg(unitPeriods(w.m(), 5, kChinese)));
  EXPECT_EQ(w.m().assignment[kChinese][5], 99);
  expectSummaryNumbersMatchTexts(w);

  // A sort while the pop-up is open: the confirm still writes its own
  // teacher's row, and no other.
  const QString before99 = w.summary(99);
  w.click(w.page->rowOfTeacher(10), 3);
  w.tick(4, kMaths);  // untick 二<1> 数学
  w.click(0, 2);
  QTest::mouseClick(control<QPushButton>(w.page, QStringLiteral("Command6")), Qt::LeftButton);
  EXPECT_EQ(w.summary(10), QStringLiteral("[6] 1-2数学"));
  EXPECT_EQ(w.summary(99), before99);
  expectSummaryNumbersMatchTexts(w);
}

TEST(TeacherPage, ConfirmReplayedFromCode) {
  Window w;
  // What the allocation loader does: write the table, refresh, and replay a
  // press in column 3 and the confirm for each teacher in it.
  test::editSchool(*w.form, [&](SchoolModel& m) { m.assignment[kChinese][2] = 12; });
  test::editSchool(*w.form, [&](SchoolModel& m) { m.assignment[kChinese][3] = 12; });
  test::editSchool(*w.form, [&](SchoolModel& m) { m.assignment[kMaths][2] = 3; });
  w.page->refreshAssignmentList();
  w.grid->setCol(3);
  for (int t : {12, 3}) {
    w.grid->setRow(w.page->rowOfTeacher(t));
    w.page->MSFLS_MouseDown(1, 0, 500, 500);
    EXPECT_FALSE(control<QWidget>(w.page, QStringLiteral("Picture6"))->isHidden());
    EXPECT_EQ(w.page->popupTeacher(), t);
    w.page->Command6_Click();
  }
  EXPECT_EQ(w.summary(12), QStringLiteral("[10] 1-1语文,1-2语文"));
  EXPECT_EQ(w.summary(3), QStringLiteral("[%1] 1-1数学").arg(unitPeriods(w.m(), 2, kMaths)));
  test::editSchool(*w.form, [&](SchoolModel& m) { m.assignment[kMaths][3] = 3; });
  EXPECT_TRUE(w.page->replayConfirm(3));
  EXPECT_EQ(w.summary(3), QStringLiteral("[%1] 1-1数学,1-2数学").arg(2 * unitPeriods(w.m(), 2, kMaths)));
  EXPECT_FALSE(w.page->replayConfirm(0));
}

TEST(PreRunChecksInTheWindow, RefusalsLandOnTheTeacherPage) {
  Window w;
  w.form->pageButtonClick(5);
  // Nothing assigned yet: "电脑排课" is refused.
  w.form->pageButtonClick(6);
  ASSERT_EQ(w.dialogs->messages.size(), 1u);
  const auto& msg = w.dialogs->messages[0];
  EXPECT_EQ(msg.text, QStringLiteral("由于大部分课程未分配，无法执行，请分配任教学科"));
  EXPECT_EQ(msg.buttons, MessageButtons::Ok);
  EXPECT_EQ(msg.title, QStringLiteral("提示"));
  EXPECT_TRUE(w.page->isVisibleTo(w.form.get()));
  EXPECT_FALSE(w.form->Picture7->isVisibleTo(w.form.get()));
  EXPECT_EQ(w.form->runs, 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(w.form->Command1[i]->isEnabled(), i != 8) << i;
}

TEST(PreRunChecksInTheWindow, CancelSilencesQuestionsButNotRefusals) {
  Window w;
  // The shipped week: A = 20, P = 15.
  test::editSchool(*w.form, [&](SchoolModel& m) { m.curriculumSchemes[0].periods[1][kChinese] = 10; });
  test::editSchool(*w.form, [&](SchoolModel& m) { m.curriculumSchemes[0].periods[1][kMaths] = 2; });
  w.assign(1, {{2, kChinese}, {3, kChinese}});
  w.assign(2, {{2, kMaths}});
  EXPECT_FALSE(w.form->runPreRunChecks());
  EXPECT_EQ(w.dialogs->messageTexts(),
            QStringList{QStringLiteral("由于教师1的正课数大于19，没有足够空间安排，请重新分配任教学科")});

  // 9 + 9 lessons: Q1 for teacher 1, answered Cancel, so teacher 2's few
  // lessons (Q4) are not asked about; the unassigned units still refuse.
  test::editSchool(*w.form, [&](SchoolModel& m) { m.curriculumSchemes[0].periods[1][kChinese] = 9; });
  w.assign(1, {});
  ASSERT_EQ(w.summary(1), QStringLiteral("[18] 1-1语文,1-2语文"));
  w.dialogs->messages.clear();
  w.dialogs->answers = {MessageAnswer::Cancel};
  w.form->pageButtonClick(0);
  EXPECT_FALSE(w.form->runPreRunChecks());
  ASSERT_EQ(w.dialogs->messages.size(), 2u);
  EXPECT_EQ(w.dialogs->messages[0].text, QStringLiteral("教师1正课过多，您确定需要这样排课吗？"));
  EXPECT_EQ(w.dialogs->messages[0].buttons, MessageButtons::YesNoCancel);
  EXPECT_EQ(w.dialogs->messages[0].icon, MessageIcon::Critical);
  EXPECT_EQ(w.dialogs->messages[0].title, QStringLiteral("提示"));
  EXPECT_EQ(w.dialogs->messages[1].text, QStringLiteral("由于大部分课程未分配，无法执行，请分配任教学科"));
  EXPECT_TRUE(w.page->isVisibleTo(w.form.get()));

  // Answering No stops at once.
  w.dialogs->messages.clear();
  w.dialogs->answers = {MessageAnswer::No};
  EXPECT_FALSE(w.form->runPreRunChecks());
  EXPECT_EQ(w.dialogs->messages.size(), 1u);
}

TEST(PreRunChecksInTheWindow, AFittingAssignmentAsksNothing) {
  Window w;
  // Only 一年级 has lessons: two units of 语文, both with teacher 1.
  test::editSchool(*w.form, [](SchoolModel& m) {
    for (auto& grade : m.curriculumSchemes[0].periods) grade.fill(0);
    m.curriculumSchemes[0].periods[1][kChinese] = 5;
  });
  w.assign(1, {{2, kChinese}, {3, kChinese}});
  ASSERT_EQ(control<QListWidget>(w.page, QStringLiteral("List1"))->count(), 2);
  w.form->pageButtonClick(6);
  EXPECT_TRUE(w.dialogs->messages.empty());
  EXPECT_EQ(w.form->runs, 1);
  EXPECT_TRUE(w.form->Picture7->isVisibleTo(w.form.get()));
}
