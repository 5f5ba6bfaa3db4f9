#pragma once

#include "newschool.h"

#include <QWizard>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace kelvora {

// 文件 → 新建学校…: three short pages (the school and its term; grades and
// classes per grade; the week and the curriculum) that end on a NewSchoolChoices.
// The last page shows each grade's weekly periods against the week and will
// not finish while a grade does not fit.
class NewSchoolWizard : public QWizard {
  Q_OBJECT
 public:
  explicit NewSchoolWizard(QWidget* parent = nullptr);

  NewSchoolChoices choices() const;
  // The problem with the choices as they stand, empty when there is none.
  QString problem() const { return newSchoolProblem(choices()); }

  QLineEdit* schoolName;
  QComboBox* term;
  std::array<QSpinBox*, kGrades> classes{};
  QComboBox* days;  // the last taught half-day: Friday morning .. Sunday afternoon
  QSpinBox* morning;
  QSpinBox* afternoon;
  QComboBox* curriculum;
  QLabel* fit;  // each grade's periods against the week, or the problem

 private:
  void showFit();
};

}  // namespace kelvora
