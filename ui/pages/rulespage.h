#pragma once

#include "page.h"

class QComboBox;
class QPushButton;

namespace kelvora {

class FlexGrid;

// The placement rules: subjects against the eight rule kinds for one of the six
// rule schemes; every press toggles one flag and writes it through.
class RulesPage : public Page {
  Q_OBJECT
 public:
  RulesPage(PageHost& host, QWidget* parent);

  // The rule scheme on show (its chooser's entry), 0 when none is chosen.
  int shownScheme() const;
  // Chooses and shows a scheme as a pick of the user would.
  void chooseScheme(int scheme);

  void fillRuleSchemeList();
  void writeSubjectLabels();
  void writeFixedTexts();
  void showRuleScheme(int scheme);

  // "教研活动与场地…": the meetings and venue limits in a dialog; confirming
  // it gives them to the school.
  void editActivitiesAndVenues();

  void Combo2_Click();
  void MSFKM_MouseDown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeControls();

  FlexGrid* MSFKM;
  QComboBox* Combo2;
  QPushButton* activitiesButton;
};

}  // namespace kelvora
