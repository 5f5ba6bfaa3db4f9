#pragma once

#include "page.h"

class QComboBox;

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

  void Combo2_Click();
  void MSFKM_MouseDown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeControls();

  FlexGrid* MSFKM;
  QComboBox* Combo2;
};

}  // namespace kelvora
