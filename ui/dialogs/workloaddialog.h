#pragma once

#include <QDialog>

class QLabel;
class QTableWidget;

namespace kelvora {

class Dialogs;
class SchoolSession;

// 课时统计: one line a teacher with their subjects, classes, weekly periods
// and the classes they head, and with a timetable their lessons a day,
// mornings, afternoons and free periods between lessons. A press on a
// heading sorts by that column; 导出… writes the table as .xls.
class WorkloadDialog : public QDialog {
  Q_OBJECT
 public:
  WorkloadDialog(SchoolSession& session, Dialogs& dialogs, QWidget* parent);

  // Shows the window of `parent` (made on the first call), in front.
  static WorkloadDialog* showFor(QWidget* parent, SchoolSession& session, Dialogs& dialogs);

  QTableWidget* table() const { return table_; }
  void refresh();
  void exportTable();

 private:
  SchoolSession& session_;
  Dialogs& dialogs_;
  QTableWidget* table_;
  QLabel* summary_;
};

}  // namespace kelvora
