#pragma once

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QStringListModel;
class QTableView;
class QTableWidget;

namespace kelvora {

class AssignmentGridModel;
class Dialogs;
class SchoolSession;
struct NamedCell;

// The 任课表 window: who teaches what, class by class and subject by subject,
// as schools keep it in a spreadsheet. A name is typed into a cell (with
// completion from the teachers' names and their pinyin initials), pasted as a
// block from a spreadsheet, filled right or down, or cleared; each of these
// is one step of the school's history. Beside the grid, each teacher's
// weekly periods, red when more than the teacher can take. The whole table
// is imported from and exported to a workbook.
class AssignmentTableDialog : public QDialog {
  Q_OBJECT
 public:
  AssignmentTableDialog(SchoolSession& session, Dialogs& dialogs, QWidget* parent);

  // Shows the window of `parent` (made on the first call), in front.
  static AssignmentTableDialog* showFor(QWidget* parent, SchoolSession& session, Dialogs& dialogs);

  QTableView* grid() const { return grid_; }
  QTableWidget* teacherList() const { return teachers_; }
  AssignmentGridModel* gridModel() const { return model_; }

  // What the keys and buttons do, also for the tests.
  // A typed name for one cell: a teacher's name, a completion, pinyin
  // initials that name one teacher, or (after asking) a new teacher. False
  // when nothing changed.
  bool enterName(int row, int column, const QString& text);
  // Tab-separated text pasted with its top left at the current cell; one
  // cell of text fills every selected cell.
  void paste(const QString& text);
  void pasteFromClipboard();
  // The selected block as tab-separated text (also put on the clipboard).
  QString copySelection();
  void clearSelected();
  void fillDown();
  void fillRight();
  void importTable();
  void exportTable();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void schoolChanged(unsigned parts);
  void showTeachers();
  void refreshCompletions();
  // The selected block: first and last row and column; false when nothing is selected.
  bool selectedBlock(int& top, int& left, int& bottom, int& right) const;
  // Writes names as one step named `name`, then reports new teachers (with
  // `reportAdded`), cells not taken and cells outside the table in one message.
  void writeNames(const QString& name, const std::vector<NamedCell>& cells, int outside = 0, bool reportAdded = true);
  // Ctrl+D (down) and Ctrl+R: the first row (column) of the selection into the rest.
  void fill(bool down);
  // Writes teacher numbers to units (no new teachers) as one step.
  void writeTeachers(const QString& name, const std::vector<std::pair<NamedCell, int>>& units);

  SchoolSession& session_;
  Dialogs& dialogs_;
  AssignmentGridModel* model_;
  QTableView* grid_;
  QTableWidget* teachers_;
  QLabel* hint_;
  QStringListModel* completions_;
};

}  // namespace kelvora
