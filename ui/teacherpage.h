#pragma once

#include "page.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kelvora {

class FlexGrid;

// The teachers: names, specialties and which teaching units each one takes.
class TeacherPage : public Page {
  Q_OBJECT
 public:
  TeacherPage(Form1& form, QWidget* parent);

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
  QPushButton* Command9;  // the teacher's name; its tag holds the number

  void writeFixedTexts();
  void fillSubjectList();
  void initTeachers();
  void clearAssignments();
  void refreshAssignmentList();
  // Lays the grid out for the panel's current size.
  void fitToPanel();

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// The compact class code used in teacher summaries: 4-2, M3-1, H1-2.
QString classShortCode(int classCode);

}  // namespace kelvora
