#pragma once

#include "schoolmodel.h"

#include <QDialog>

class QLabel;

namespace kelvora {

class WeekSlotGrid;

// One teacher's week, to mark when they cannot teach (不排课时间). The days
// are those of the divisions the teacher teaches in; the subject group's
// meetings show by name and stay as they are.
class TeacherWeekDialog : public QDialog {
  Q_OBJECT
 public:
  TeacherWeekDialog(const SchoolModel& model, int teacher, QWidget* parent = nullptr);

  int teacher() const { return teacher_; }
  // The teacher's own unavailable slots as marked.
  SlotSet unavailable() const;

 private:
  void showCount();

  const SchoolModel& model_;
  int teacher_;
  WeekSlotGrid* grid_;
  QLabel* count_;
};

}  // namespace kelvora
