#pragma once

#include "page.h"
#include "prerunchecks.h"
#include "teachingunits.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kelvora {

class FlexGrid;
struct TeacherImport;

// The teachers: names, specialties and which teaching units each one takes.
// Rows of the teacher grid are identified by the hidden number column, so
// sorting never loses track of whose row is whose.
class TeacherPage : public Page {
  Q_OBJECT
 public:
  TeacherPage(PageHost& host, QWidget* parent);

  // The order of the assignment list (排列 toggles it) and each column's
  // next sort direction.
  int assignmentListOrder = 0;
  std::array<int, 4> teacherSortDirection{};

  void writeFixedTexts();
  void fillSubjectList();
  void clearAssignments();
  // Every row from the model, in teacher order, with each teacher's summary
  // worked out from the assignment (opening a school document).
  void showTeachers();
  // Rebuilds List1 for the teacher named on Command9, selecting that
  // teacher's units.
  void refreshAssignmentList();
  // Lays the grid out for the panel's current size.
  void fitToPanel();

  // Handlers. They are public so that the allocation loader and the tests can
  // replay a press and a confirm exactly as the user would.
  void MSFLS_MouseDown(int button, int shift, int x, int y);
  void Text2_Enter();
  void Combo6_Click(int position);
  void Command6_Click();
  void Command7_Click();
  void Command8_Click();
  void Command9_Click();
  // "从电子表格导入教师姓名": teacher names and specialties from a workbook.
  void Command12_Click();
  // "保存分配方式" and "截入分配方式": the assignment to and from an
  // allocation file.
  void Command13_Click();
  void Command14_Click();

  // The allocation loader's replay for one teacher: with column 3 current,
  // makes the teacher's row current, presses it and confirms. False when no
  // row shows that teacher.
  bool replayConfirm(int teacher);

  // "不排课时间": opens the week of the current row's teacher; confirming it
  // stores their unavailable slots.
  void editUnavailableTime();
  // "任课表…" and "课时统计…": the windows over the whole school.
  void openAssignmentTable();
  void openWorkload();
  // Shows the free slots of the current row's teacher and of the pop-up's
  // teacher anew (their week, unavailable time or meetings changed).
  void showFreeSlots();

  // The teacher shown in a grid row (the numeric value of its number column).
  int teacherOfRow(int row) const;
  // The first data row showing `teacher`; -1 when none does.
  int rowOfTeacher(int teacher) const;
  // The teacher the pop-up belongs to (Command9's tag), 0 when none.
  int popupTeacher() const;
  // Summaries in column 3. `resetSummary` writes the cleared "[0]".
  void writeSummary(int row, int total, const QStringList& units);
  void resetSummary(int row);
  // Weekly periods of a row's summary, the number in its brackets. Code
  // that writes column 3 should use the two functions above; a text written
  // straight into the grid is read back.
  int summaryPeriods(int row) const;
  // The grid rows as the checks before a run read them, in grid order.
  std::vector<TeacherRow> teacherRows() const;
  // The units List1 lists, line by line.
  const std::vector<TeachingUnit>& listedUnits() const { return listUnits_; }
  // A List1 line: label, subject, periods, current teacher, then the unit's
  // class and subject numbers pushed out of sight by blanks.
  QString unitLine(const TeachingUnit& unit) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  FlexGrid* MSFLS;
  QLineEdit* Text2;    // in-cell name editor
  QComboBox* Combo6;   // in-cell specialty chooser
  QPushButton* Command12;
  QPushButton* Command13;
  QPushButton* Command14;
  // The assignment pop-up.
  QWidget* Picture6;
  QListWidget* List1;
  QPushButton* Command6;  // "确定"
  QPushButton* Command7;  // "取消"
  QPushButton* Command8;  // "排列"
  QPushButton* Command9;  // the teacher's name; its "tag" property holds the number
  QLabel* popupFreeSlots;  // the pop-up teacher's free slots, under the name
  QPushButton* unavailableButton;  // "不排课时间"
  QPushButton* assignmentTableButton;  // "任课表…"
  QPushButton* workloadButton;         // "课时统计…"
  QLabel* freeSlotsHint;  // the current row's teacher: free slots and load

  void placeEditor(QWidget* editor, int row, int col);
  void hideEditors();
  void showPopupFor(int row);
  void sortByColumn(int col);
  void confirm(int teacher, const std::vector<bool>& selected);
  // A unit as summaries write it: class short code and subject, 1-2语文.
  QString unitCode(const TeachingUnit& unit) const;

  void storeSummary(int row, int periods, const QString& text);

  // What each row's summary says, kept beside its text so the checks before
  // a run need not read numbers back from the grid.
  struct Summary {
    int periods = 0;
    QString text;
  };
  void applyImport(const TeacherImport& found);
  void loadAllocation(const QString& path);

  std::vector<TeachingUnit> listUnits_;
  std::vector<Summary> summaries_;
};

// The compact class code used in teacher summaries: 4-2, M3-1, H1-2.
QString classShortCode(int classCode);

}  // namespace kelvora
