// The 任课表 window in the real main window: typing with completion, pasting
// a spreadsheet block, fills and clears as single steps, the teachers'
// totals beside the grid, and the window's import and export.
#include "assignmentgridmodel.h"
#include "assignmenttabledialog.h"
#include "classplanpage.h"
#include "flexgrid.h"
#include "schoolsession.h"
#include "teacherpage.h"
#include "testwindow.h"
#include "workloaddialog.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// A started main window with three named teachers and the assignment table open, shared by the
// tests below. The member w must stay declared before f, because f is bound to the form that
// w.open() creates.
struct TableWindow {
  TestWindow w;
  Form1& f;
  AssignmentTableDialog* dialog = nullptr;
  const AssignmentTable* table = nullptr;

  TableWindow() : f(w.open()) {
    f.show();
    // The tests refer to these teachers by number: 1 is 王芳, 2 is 李强 and 3 is 吴飞. 王芳 and 吴飞 share
    // the initials wf on purpose of the ambiguity check; 李强 alone answers to lq.
    editSchool(f, [](SchoolModel& m) {
      m.teachers[1].name = QStringLiteral("王芳");
      m.teachers[1].subject = 1;
      m.teachers[2].name = QStringLiteral("李强");
      m.teachers[3].name = QStringLiteral("吴飞");
    });
    f.findChild<QAction*>(QStringLiteral("openAssignmentTable"))->trigger();
    dialog = f.findChild<AssignmentTableDialog*>();
    table = &dialog->gridModel()->table();
  }
  ScriptedDialogs& dialogs() { return *w.dialogs; }
  const SchoolModel& model() const { return f.model(); }
  int teacherAt(int row, int column) const { return table->teacher(model(), row, column); }
  // The top left of a `rows` × `columns` block whose cells all are units.
  std::pair<int, int> blockOfUnits(int rows, int columns) const {
    // Scans row by row and returns the first block that fits. The bounds keep the whole block
    // inside the table, and (-1, -1) means there is none, so callers check the row before using
    // it.
    for (int r = 0; r + rows <= table->rows(); ++r)
      for (int k = 0; k + columns <= table->columns(); ++k) {
        bool all = true;
        for (int i = 0; i < rows && all; ++i)
          for (int j = 0; j < columns && all; ++j) all = table->periods(r + i, k + j) > 0;
        if (all) return {r, k};
      }
    return {-1, -1};
  }
  void select(int top, int left, int bottom, int right) {
    QTableView* grid = dialog->grid();
    grid->setCurrentIndex(grid->model()->index(top, left));
    // Selects the block after the current cell is set, replacing whatever selection that left; the
    // top left cell stays current.
    grid->selectionModel()->select(QItemSelection(grid->model()->index(top, left), grid->model()->index(bottom, right)),
                                   QItemSelectionModel::ClearAndSelect);
  }
};

}  // namespace

TEST(AssignmentTableWindow, APastedBlockIsOneStepWithNewTeachersInOneMessage) {
  TableWindow tw;
  ASSERT_GT(tw.table->rows(), 2);
  const auto [r, k] = tw.blockOfUnits(2, 2);
  ASSERT_GE(r, 0);
  tw.select(r, k, r, k);
  // Read right before the paste, so the revision difference below counts the paste and nothing
  // from the set-up.
  const quint64 before = tw.f.session().revision();
  // As WPS and Excel copy it: CRLF line ends, a blank around a name.
  tw.dialog->paste(QStringLiteral("王芳\t李强\r\n 陈新 \t王芳\r\n"));

  EXPECT_EQ(tw.teacherAt(r, k), 1);
  EXPECT_EQ(tw.teacherAt(r, k + 1), 2);
  EXPECT_EQ(tw.teacherAt(r + 1, k + 1), 1);
  // The new teacher's number is not assumed but read back from the cell that 陈新 was pasted into.
  const int added = tw.teacherAt(r + 1, k);
  EXPECT_EQ(tw.model().teachers[added].name, QStringLiteral("陈新"));
  EXPECT_EQ(tw.model().teachers[added].subject, tw.table->subject(k));
  EXPECT_EQ(tw.f.session().revision(), before + 1) << "one step";
  ASSERT_EQ(tw.dialogs().messages.size(), 1u);
  EXPECT_TRUE(tw.dialogs().messages[0].text.startsWith(QStringLiteral("新增教师 1 位（专业按所在科目）：陈新（")));
  // The teacher page shows the same assignment.
  auto* teacherGrid = control<FlexGrid>(tw.f.Picture5, QStringLiteral("MSFLS"));
  // 王芳 stands on the diagonal of the block, so her total is the sum of those two units: with 5 and
  // 4 periods the text would start with [9].
  EXPECT_TRUE(teacherGrid->text(tw.f.Picture5->rowOfTeacher(1), 3).startsWith(
      QStringLiteral("[%1]").arg(tw.table->periods(r, k) + tw.table->periods(r + 1, k + 1))));

  ASSERT_TRUE(tw.f.undo());
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_EQ(tw.teacherAt(r + i, k + j), 0);
  // Undo takes back the added teacher along with the cells, since both belong to the one step; the
  // record returns to its numbered default name.
  EXPECT_EQ(tw.model().teachers[added].name, QStringLiteral("教师%1").arg(added));
  EXPECT_EQ(teacherGrid->text(tw.f.Picture5->rowOfTeacher(1), 3), QStringLiteral("[0]"));
}

TEST(AssignmentTableWindow, PasteRefusesHeadingsCellsWithoutAUnitAndWhatFallsOutside) {
  TableWindow tw;
  int r = -1, k = -1;
  // Looks for a unit whose right neighbour is a subject the class does not have. A two-cell paste
  // there meets both refusals at once: 语文 lands on the unit, 王芳 on the cell without one. Setting r
  // ends both loops.
  for (int i = 0; i < tw.table->rows() && r < 0; ++i)
    for (int j = 0; j + 1 < tw.table->columns() && r < 0; ++j)
      if (tw.table->periods(i, j) > 0 && tw.table->periods(i, j + 1) == 0) r = i, k = j;
  ASSERT_GE(r, 0);
  tw.select(r, k, r, k);
  tw.dialog->paste(QStringLiteral("语文\t王芳\n"));
  EXPECT_EQ(tw.teacherAt(r, k), 0);
  const int lastRow = tw.table->rows() - 1, lastColumn = tw.table->columns() - 1;
  tw.select(lastRow, lastColumn, lastRow, lastColumn);
  // Pasting 2 × 2 cells at the bottom right corner leaves one cell inside and 4 - 1 = 3 outside,
  // the number the message must give.
  tw.dialog->paste(QStringLiteral("王芳\t李强\n王芳\t李强\n"));
  // Two pastes, one message each, however many cells were refused.
  ASSERT_EQ(tw.dialogs().messages.size(), 2u);
  const QString text = tw.dialogs().messages[0].text;
  EXPECT_TRUE(text.contains(QStringLiteral("“语文”：不是教师姓名"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("“王芳”：该班没有这门课"))) << text.toStdString();
  EXPECT_TRUE(tw.dialogs().messages[1].text.endsWith(QStringLiteral("超出任课表范围的 3 个单元格没有粘贴。")))
      << tw.dialogs().messages[1].text.toStdString();
}

TEST(AssignmentTableWindow, TypingFindsTeachersByNameAndPinyinInitials) {
  TableWindow tw;
  const auto [r, k] = tw.blockOfUnits(1, 3);
  ASSERT_GE(r, 0);
  // Typed into the grid: the key opens the editor, Enter writes the cell.
  tw.select(r, k, r, k);
  tw.dialog->grid()->setFocus();
  // The key that opens the editor must also become its first letter: L here and Q below have to
  // give "lq", not "q".
  QTest::keyClick(tw.dialog->grid(), Qt::Key_L);
  auto* editor = tw.dialog->grid()->findChild<QLineEdit*>(QStringLiteral("nameEditor"));
  // Stops the test here if no editor opened, before the pointer is used.
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Q);
  EXPECT_EQ(editor->text(), QStringLiteral("lq"));
  QTest::keyClick(editor, Qt::Key_Return);
  // The editor commits after the key, and the cell is written after the editor has closed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return tw.teacherAt(r, k) != 0; }, 2000));
  EXPECT_EQ(tw.teacherAt(r, k), 2);

  EXPECT_TRUE(tw.dialog->enterName(r, k + 1, QStringLiteral("王芳 wf")));  // a completion as the list shows it
  EXPECT_EQ(tw.teacherAt(r, k + 1), 1);
  // wf is both 王芳 and 吴飞: asked to say which, nothing changes.
  EXPECT_FALSE(tw.dialog->enterName(r, k + 2, QStringLiteral("WF")));
  EXPECT_EQ(tw.dialogs().messages.back().text, QStringLiteral("“WF”可以是：王芳、吴飞。请输入完整姓名，或从列表中选择。"));
  // A new name is added only when the user says yes.
  tw.dialogs().answers.push_back(MessageAnswer::No);
  // The queued No is used up by this call, so the new teacher is refused and the cell stays empty.
  EXPECT_FALSE(tw.dialog->enterName(r, k + 2, QStringLiteral("赵敏")));
  EXPECT_EQ(tw.teacherAt(r, k + 2), 0);
  // The answer queue is empty again, so the same question now gets the fallback Yes and the
  // teacher is added.
  EXPECT_TRUE(tw.dialog->enterName(r, k + 2, QStringLiteral("赵敏")));
  EXPECT_EQ(tw.model().teachers[tw.teacherAt(r, k + 2)].name, QStringLiteral("赵敏"));
  // An empty name is a valid entry that clears the cell, hence true.
  EXPECT_TRUE(tw.dialog->enterName(r, k + 2, QString()));
  EXPECT_EQ(tw.teacherAt(r, k + 2), 0);
}

TEST(AssignmentTableWindow, FillClearAndCopyEachOneStep) {
  TableWindow tw;
  const auto [r, k] = tw.blockOfUnits(3, 2);
  ASSERT_GE(r, 0);
  // Fills the top row of the block only; the two rows below start empty and get their teachers
  // from the fill.
  ASSERT_TRUE(tw.dialog->enterName(r, k, QStringLiteral("王芳")));
  ASSERT_TRUE(tw.dialog->enterName(r, k + 1, QStringLiteral("李强")));
  SchoolSession& session = tw.f.session();

  quint64 revision = session.revision();
  tw.select(r, k, r + 2, k + 1);
  tw.dialog->fillDown();
  // Four cells change, yet the revision moves by one, so a single undo can take the fill back.
  EXPECT_EQ(session.revision(), revision + 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tw.teacherAt(r + i, k), 1);
    EXPECT_EQ(tw.teacherAt(r + i, k + 1), 2);
  }
  // Cells are parted by tabs and each row ends with a line feed, the last one included.
  EXPECT_EQ(tw.dialog->copySelection(), QStringLiteral("王芳\t李强\n王芳\t李强\n王芳\t李强\n"));

  tw.select(r + 1, k, r + 1, k + 1);
  tw.dialog->fillRight();
  // The leftmost cell of the selection is the source, so 王芳 (1) replaces 李强 (2) in the middle row.
  EXPECT_EQ(tw.teacherAt(r + 1, k + 1), 1);

  revision = session.revision();
  tw.select(r, k, r + 2, k + 1);
  QTest::keyClick(tw.dialog->grid(), Qt::Key_Delete);
  EXPECT_EQ(session.revision(), revision + 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tw.teacherAt(r + i, k) + tw.teacherAt(r + i, k + 1), 0);
  ASSERT_TRUE(tw.f.undo());
  // The last row was outside the fill to the right, so undoing the delete must bring back the 2
  // that the fill down put there.
  EXPECT_EQ(tw.teacherAt(r + 2, k + 1), 2);
}

TEST(AssignmentTableWindow, TeacherTotalsAreLiveAndRedPastWhatTheTeacherCanTake) {
  TableWindow tw;
  // Finds a teacher's row by the name shown, or -1. It is called again after the undo instead of
  // trusting the earlier row.
  const auto rowOf = [&](const QString& name) {
    for (int i = 0; i < tw.dialog->teacherList()->rowCount(); ++i)
      if (tw.dialog->teacherList()->item(i, 0)->text() == name) return i;
    return -1;
  };
  // Every unit of the first column to 王芳: far more than a week holds.
  tw.select(0, 0, tw.table->rows() - 1, 0);
  // One pasted name fills the whole selected column. Cells without a unit add 0 periods to the sum
  // below, so they need no special case.
  tw.dialog->paste(QStringLiteral("王芳"));
  int total = 0;
  for (int r = 0; r < tw.table->rows(); ++r) total += tw.table->periods(r, 0);
  const int row = rowOf(QStringLiteral("王芳"));
  ASSERT_GE(row, 0);
  QTableWidget* list = tw.dialog->teacherList();
  EXPECT_EQ(list->item(row, 1)->text(), QString::number(total));
  const int capacity = list->item(row, 2)->text().toInt();
  // Without a total above the capacity the colour check would prove nothing, so the test stops if
  // the data does not give one.
  ASSERT_GT(total, capacity);
  EXPECT_EQ(list->item(row, 1)->foreground().color(), QColor(0xD0, 0x00, 0x00));
  ASSERT_TRUE(tw.f.undo());
  EXPECT_EQ(list->item(rowOf(QStringLiteral("王芳")), 1)->text(), QStringLiteral("0"));
  EXPECT_NE(list->item(rowOf(QStringLiteral("王芳")), 1)->foreground().color(), QColor(0xD0, 0x00, 0x00));
}

TEST(AssignmentTableWindow, ACurriculumChangeShowsAtOnceInTheGridAndTheTeacherPage) {
  TableWindow tw;
  const auto [r, k] = tw.blockOfUnits(1, 1);
  ASSERT_TRUE(tw.dialog->enterName(r, k, QStringLiteral("王芳")));
  const int c = tw.table->classIndex(r), s = tw.table->subject(k);
  // Kept as a number because the edit below changes what the table reports for this cell.
  const int periods = tw.table->periods(r, k);
  editSchool(tw.f, [&](SchoolModel& m) {
    // The entry is shared by classes of the same grade and scheme, but 王芳 teaches just this one
    // unit, so her total rises by exactly 1.
    m.curriculumSchemes[m.classInfo[c].curriculumScheme].periods[gradeOfClass(m, c)][s] = std::uint8_t(periods + 1);
  });
  EXPECT_EQ(tw.dialog->gridModel()->table().periods(r, k), periods + 1);
  auto* teacherGrid = control<FlexGrid>(tw.f.Picture5, QStringLiteral("MSFLS"));
  EXPECT_TRUE(teacherGrid->text(tw.f.Picture5->rowOfTeacher(1), 3).startsWith(QStringLiteral("[%1]").arg(periods + 1)));
  int weekly = 0;
  // Sums the class's week from the model itself, to compare with what the class page shows in row
  // c + 1.
  for (int subject = 0; subject < kListedSubjects; ++subject) weekly += unitPeriods(tw.model(), c, subject);
  EXPECT_EQ(control<FlexGrid>(tw.f.Picture2, QStringLiteral("MSFBJ"))->text(c + 1, 3), QString::number(weekly));
}

TEST(AssignmentTableWindow, ExportThenImportFromTheWindowGivesTheSameAssignment) {
  TableWindow tw;
  staffWindow(tw.f);
  // A copy, not a reference: the assignments in the live model are cleared before the import.
  const SchoolModel staffed = tw.model();
  // The path is queued first because the export asks for its file while it runs, and an empty
  // queue would cancel it.
  tw.dialogs().savePaths.push_back(tw.w.path(QStringLiteral("任课表.xls")));
  tw.dialog->exportTable();
  EXPECT_EQ(tw.dialogs().messages.back().text, QStringLiteral("任课表已导出到 ") + tw.w.path(QStringLiteral("任课表.xls")));
  tw.f.clearAssignments();
  tw.dialogs().openPaths.push_back(tw.w.path(QStringLiteral("任课表.xls")));
  tw.dialog->importTable();
  // The assignments were cleared in between, so a match can come from the imported file alone.
  EXPECT_TRUE(tw.model().assignment == staffed.assignment);
  EXPECT_TRUE(tw.dialogs().messages.back().text.startsWith(QStringLiteral("已分配 "))) << tw.dialogs().messages.back().text.toStdString();
  EXPECT_EQ(tw.dialogs().messages.back().icon, MessageIcon::Information);
}

TEST(WorkloadWindow, SortsByTheNumberOfPeriods) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  staffWindow(f);
  f.findChild<QAction*>(QStringLiteral("openWorkload"))->trigger();
  auto* dialog = f.findChild<WorkloadDialog*>();
  ASSERT_NE(dialog, nullptr);
  QTableWidget* table = dialog->table();
  // Enough rows for the order to be worth checking.
  ASSERT_GT(table->rowCount(), 3);
  const int column = 4;
  EXPECT_EQ(table->horizontalHeaderItem(column)->text(), QStringLiteral("周课时"));
  table->sortItems(column, Qt::DescendingOrder);
  // Compares neighbours as numbers. A sort by text would put 9 before 12 in descending order and
  // fail here.
  for (int r = 1; r < table->rowCount(); ++r)
    EXPECT_GE(table->item(r - 1, column)->text().toInt(), table->item(r, column)->text().toInt());
}
