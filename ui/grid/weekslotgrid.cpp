/*
 * Shows a week as a clickable table and keeps the set of chosen slots as bits. setWeek() derives
 * the days and periods from the week, sizes the grid to match and writes the headers; showChosen()
 * then fills the cells from the week, the fixed labels and the choice. A press is translated into
 * a set of slots and handed to toggleAll(), the one place that emits chosenChanged(); setWeek()
 * and setChosen() change the display silently.
 */
#include "weekslotgrid.h"

#include "naming.h"
#include "weekview.h"

#include <QEvent>

namespace kelvora {

namespace {
constexpr SlotSet kDayMask = 0x7f;

// Relies on a day's slots being numbered consecutively from day * kPeriodsPerDay; periodSlots()
// collects one bit per day instead.
SlotSet daySlots(int day) { return kDayMask << (day * kPeriodsPerDay); }
SlotSet periodSlots(int period) {
  SlotSet set = 0;
  for (int d = 0; d < kDays; ++d) set |= slotBit(WeekSlot{d, period}.slot());
  return set;
}
}  // namespace

WeekSlotGrid::WeekSlotGrid(QWidget* parent) : FlexGrid(parent) {
  setFixedRows(1);
  setFixedCols(1);
  // Shown whole (fullSize): nothing to scroll to.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(this, &FlexGrid::mousePressed, this, [this] { pressed(); });
  // Each press toggles, so the second click of a double-click must not count
  // as another press.
  installEventFilter(this);
  viewport()->installEventFilter(this);
}

bool WeekSlotGrid::eventFilter(QObject* watched, QEvent* event) {
  // Qt delivers the second press of a quick pair as this event, so ending it here makes a
  // double-click toggle once.
  if ((watched == this || watched == viewport()) && event->type() == QEvent::MouseButtonDblClick) return true;
  return FlexGrid::eventFilter(watched, event);
}

void WeekSlotGrid::setWeek(SlotSet week, const QHash<int, QString>& fixed, const QString& mark) {
  week_ = week & kAllWeekSlots;
  fixed_ = fixed;
  mark_ = mark;
  const WeekLayout layout = WeekLayout::of(week_);
  days_ = layout.days;
  periods_ = layout.rows();  // -1: noon, between the morning and the afternoon
  setRows(int(periods_.size()) + 1);
  setCols(int(days_.size()) + 1);
  setColWidth(0, 1500);
  for (int c = 1; c < cols(); ++c) {
    setColWidth(c, 1300);
    setColAlignment(c, Qt::AlignCenter);
    setText(0, c, weekDayName(days_[std::size_t(c - 1)]));
  }
  // Must come before the loop, because it sets every row and would undo the lower noon row.
  setAllRowHeights(400);
  for (int r = 1; r < rows(); ++r) {
    const int p = periods_[std::size_t(r - 1)];
    setText(r, 0, p < 0 ? QString() : periodName(p));
    if (p < 0) setRowHeight(r, 120);
  }
  showChosen();
}

void WeekSlotGrid::setChosen(SlotSet chosen) {
  chosen_ = chosen & kAllWeekSlots;
  showChosen();
}

QSize WeekSlotGrid::fullSize() const {
  int w = 0, h = 0;
  for (int c = 0; c < cols(); ++c) w += twipsToPixels(colWidth(c));
  for (int r = 0; r < rows(); ++r) h += twipsToPixels(rowHeight(r));
  const int frame = 2 * frameWidth() + 4;
  return {w + frame, h + frame};
}

int WeekSlotGrid::colOfDay(int day) const {
  for (std::size_t i = 0; i < days_.size(); ++i)
    if (days_[i] == day) return int(i) + 1;
  return -1;
}

// The test for period >= 0 keeps a search for -1 from finding the noon row.
int WeekSlotGrid::rowOfPeriod(int period) const {
  for (std::size_t i = 0; i < periods_.size(); ++i)
    if (periods_[i] == period && period >= 0) return int(i) + 1;
  return -1;
}

void WeekSlotGrid::showChosen() {
  for (int r = 1; r < rows(); ++r) {
    const int p = periods_[std::size_t(r - 1)];
    for (int c = 1; c < cols(); ++c) {
      const int slot = WeekSlot{days_[std::size_t(c - 1)], p}.slot();
      QString text;
      // The noon row has p = -1 and no real slot number, so p is tested before the slot is used. A
      // fixed label wins over the mark, and other cells are emptied.
      if (p >= 0 && hasSlot(week_, slot)) {
        if (fixed_.contains(slot)) text = fixed_.value(slot);
        else if (hasSlot(chosen_, slot)) text = mark_;
      }
      setText(r, c, text);
    }
  }
}

// Fixed slots and slots outside the week are removed first. If a day then leaves 5 slots with 3
// chosen, one press adds the other 2 and the next clears all 5. When nothing is left, no signal is
// sent.
void WeekSlotGrid::toggleAll(SlotSet wanted) {
  for (auto it = fixed_.cbegin(); it != fixed_.cend(); ++it) wanted &= ~slotBit(it.key());
  wanted &= week_;
  if (wanted == 0) return;
  // All chosen: clear them; otherwise choose the rest.
  if ((chosen_ & wanted) == wanted) chosen_ &= ~wanted;
  else chosen_ |= wanted;
  showChosen();
  emit chosenChanged();
}

void WeekSlotGrid::pressed() {
  const int r = mouseRow(), c = mouseCol();
  if (r < 0 || c < 0 || (r == 0 && c == 0)) return;
  // -1 stands for a header as well as for the noon row, so presses there toggle nothing by
  // themselves.
  const int p = r >= 1 && r < rows() ? periods_[std::size_t(r - 1)] : -1;
  const int d = c >= 1 && c < cols() ? days_[std::size_t(c - 1)] : -1;
  if (r == 0) {
    if (d >= 0) toggleAll(daySlots(d));
  } else if (c == 0) {
    if (p >= 0) toggleAll(periodSlots(p));
  } else if (p >= 0 && d >= 0) {
    toggleAll(slotBit(WeekSlot{d, p}.slot()));
  }
}

}  // namespace kelvora
