#pragma once

#include "schoolmodel.h"
#include "timetablemoves.h"
#include "weekview.h"

#include <QTableWidget>

#include <optional>
#include <utility>
#include <vector>

namespace kelvora {

// The week of the timetable window: one column a day, one row a period with
// its time, a thin row between morning and afternoon. Each cell shows its
// lessons and, in its colour and tooltip, what it is: not taught, kept free,
// fixed, the teacher's unavailable time, or, with a lesson selected, whether
// that lesson may go there. The text grows with the cells.
class TimetableWeekGrid : public QTableWidget {
  Q_OBJECT
 public:
  TimetableWeekGrid(const SchoolModel& model, QWidget* parent = nullptr);

  // Lays out the week of `view` (its whole week) with the period times of
  // `term`, and paints it.
  void lay(const WeekView& view, int term);
  // Paints every cell again from the model: `targets` are the selected
  // lesson's verdicts, `jumped` the slot a problem line pointed at.
  void paint(const WeekView& view, const std::optional<LessonTargets>& targets, int jumped);

  // The grid cell of a week slot (row, column); (-1, -1) when not shown.
  std::pair<int, int> cellOf(int slot) const;
  int slotAt(int row, int column) const;
  const std::vector<int>& days() const { return days_; }
  // The period of each row, -1 for the break between the halves.
  const std::vector<int>& rowPeriods() const { return rowPeriod_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void paintCell(const WeekView& view, int slot, const SchoolConstraints& limits, const std::optional<LessonTargets>& targets,
                 int jumped);
  void fitFont();

  const SchoolModel& model_;
  std::vector<int> days_;
  std::vector<int> rowPeriod_;
};

}  // namespace kelvora
