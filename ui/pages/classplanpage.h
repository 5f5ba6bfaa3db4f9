#pragma once

#include "page.h"

class QComboBox;
class QPushButton;

namespace kelvora {

class FlexGrid;

// The class plan: every class with its rule scheme, curriculum scheme, weekly
// total and head teacher.
class ClassPlanPage : public Page {
  Q_OBJECT
 public:
  ClassPlanPage(PageHost& host, QWidget* parent);

  // Appends a curriculum scheme to the scheme chooser (start-up).
  void addCurriculumSchemeName(const QString& name);
  void writeFixedTexts();
  void fillRuleSchemeList();
  // The class rows of this grid and of the master grid from the class
  // records as they are.
  void showClassList();
  int weeklyTotal(int classIndex, int scheme) const;
  // The choosers and the grid follow renamed schemes and teachers.
  void refreshNames();

  // "班会教师即班主任": every class without a head teacher gets its 班会
  // teacher, as one edit.
  void headTeachersFromClassMeeting();

  // Handlers.
  void MSFBJ_MouseDown();
  void Combo3_Click(int position);
  void Combo5_Click(int position);
  void Combo10_Click(int position);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void placeControls();

  FlexGrid* MSFBJ;
  QComboBox* Combo3;   // rule scheme chooser (column 1)
  QComboBox* Combo5;   // curriculum scheme chooser (column 2)
  QComboBox* Combo10;  // head teacher chooser (column 4); item data: the teacher
  QPushButton* fromClassMeeting;  // "班会教师即班主任"
};

}  // namespace kelvora
