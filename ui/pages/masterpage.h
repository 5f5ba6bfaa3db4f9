#pragma once

#include "page.h"

class QComboBox;
class QLabel;

namespace kelvora {

class FlexGrid;

// The master timetable: one row per class, one column per slot of the week;
// shows the timetable, takes presets and marks slots that are not taught.
class MasterPage : public Page {
  Q_OBJECT
 public:
  MasterPage(PageHost& host, QWidget* parent);

  // 1 shows the whole week, 2 the wider cells; toggled by the corner cell.
  int masterZoom = 1;
  // The preset chooser applies picks only while armed.
  bool presetComboArmed = false;

  // One row per class of the class list, labelled.
  void setClassRows();
  void writeFixedTexts();
  void fillPresetList();
  void applyMasterZoom();
  void writeMasterHeaders();
  // Every class row and slot column from the model, by the cell text rule.
  void showTimetable();
  void resetMasterTimetable();
  // The timetable of a run: every cell shows the subject placed there, cells
  // that are not taught included (they show nothing), as an attempt leaves them.
  void showRunTimetable();
  void showRunStatus(const QString& text);
  // Another school: the last run's line is not its own.
  void hideRunStatus();
  QString cellText(int slot, int classIndex) const;

  // Handlers.
  void MSKCB_MouseDown(int button, int shift, int x, int y);
  void Combo7_Click(int position);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitToPanel();

  FlexGrid* MSKCB;
  QComboBox* Combo7;   // preset chooser
  QLabel* runStatus;   // progress of a scheduling run
};

}  // namespace kelvora
