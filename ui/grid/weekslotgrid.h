#pragma once

#include "flexgrid.h"
#include "schoolmodel.h"

#include <QHash>

namespace kelvora {

// A week to pick slots on: the days of `week` as columns, its periods as rows
// (the morning's, a blank row, the afternoon's). A press on a slot toggles it,
// a press on a day's header the whole day, on a period's label that period
// on every day; slots that are fixed show their label and never toggle.
class WeekSlotGrid : public FlexGrid {
  Q_OBJECT
 public:
  explicit WeekSlotGrid(QWidget* parent = nullptr);

  // The week shown, the fixed slots with their labels, the text of a chosen
  // slot. Chosen slots outside the week are kept as they are.
  void setWeek(SlotSet week, const QHash<int, QString>& fixed = {}, const QString& mark = QStringLiteral("●"));
  SlotSet week() const { return week_; }
  SlotSet chosen() const { return chosen_; }
  void setChosen(SlotSet chosen);

  // The size that shows every cell without scrolling.
  QSize fullSize() const;

  // The grid cell of a slot's day and period, -1 when the week has none.
  int colOfDay(int day) const;
  int rowOfPeriod(int period) const;

 signals:
  void chosenChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void pressed();
  void toggleAll(SlotSet wanted);
  void showChosen();

  SlotSet week_ = 0;
  SlotSet chosen_ = 0;
  QHash<int, QString> fixed_;
  QString mark_;
  std::vector<int> days_;     // day of each column after the first
  std::vector<int> periods_;  // period of each row after the header, -1 for the noon row
};

}  // namespace kelvora
