#pragma once

#include "schoolmodel.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QSpinBox;

namespace kelvora {

class WeekSlotGrid;

// One teacher's week, to mark when they cannot teach (不排课时间). The days
// are those of the divisions the teacher teaches in; the subject group's
// meetings show by name and stay as they are. Under the week, the teacher's
// limits on a day (每天最多 N 节, 最多连上 N 节, 0 shown as 不限) and the
// school's choice whether a run of lessons goes on across the noon break.
class TeacherWeekDialog : public QDialog {
  Q_OBJECT
 public:
  TeacherWeekDialog(const SchoolModel& model, int teacher, QWidget* parent = nullptr);

  int teacher() const { return teacher_; }
  // The teacher's own unavailable slots as marked.
  SlotSet unavailable() const;
  // The limits as set: 0 for 不限.
  int maxPerDay() const;
  int maxConsecutive() const;
  // For the whole school: whether lessons either side of noon count as one after another.
  bool consecutiveAcrossNoon() const;

 private:
  void showCount();

  const SchoolModel& model_;
  int teacher_;
  WeekSlotGrid* grid_;
  QLabel* count_;
  QSpinBox* maxPerDay_;
  QSpinBox* maxConsecutive_;
  QCheckBox* acrossNoon_;
};

}  // namespace kelvora
