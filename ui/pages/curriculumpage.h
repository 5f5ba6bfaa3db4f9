#pragma once

#include "page.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvora {

class FlexGrid;

// The curriculum standards: weekly periods per subject and grade for one of
// the ten schemes, with each grade's weekly total against its teaching slots.
class CurriculumPage : public Page {
  Q_OBJECT
 public:
  CurriculumPage(PageHost& host, QWidget* parent);

  // Chooses and shows a scheme as a pick of the user would.
  void chooseScheme(int scheme);
  // The scheme chooser shows the model's scheme names.
  void showSchemeNames();
  void addSchemeName(const QString& name);
  void writeSubjectLabels();
  void writeFixedTexts();
  void showCurriculumScheme();

  void MSKB_MouseDown();
  void Command4_Click();
  void Command3_Click();
  // 科目名称…: renames the subject of the current row; 添加科目: names the
  // first free subject number.
  void renameSubjectClicked();
  void addSubjectClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeControls();

  FlexGrid* MSKB;
  QComboBox* Combo4;
  QLineEdit* Text1;
  QPushButton* Command3;  // "修改名称"
  QPushButton* Command4;  // "修改选定值"
  QPushButton* Command5;  // hidden, no behaviour
  QLabel* overfull;       // the grades whose lessons pass their week's slots
  QPushButton* renameSubject;
  QPushButton* addSubject;
  bool pressedOnName_ = false;  // the last press was on a subject's name
  int shownScheme() const;
};

// The value of the number a text starts with (sign, digits, decimal point),
// rounded half to even; nullopt when it is too large to be a period count.
// A text without a leading number gives 0.
std::optional<int> roundedLeadingValue(const QString& text);

}  // namespace kelvora
