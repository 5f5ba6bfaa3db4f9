#pragma once

#include "page.h"

#include <array>

class QComboBox;
class QScrollBar;

namespace kelvora {

class FlexGrid;

// The school overview: which divisions take part, the shape of their week and
// how many classes each grade has.
class OverviewPage : public Page {
  Q_OBJECT
 public:
  OverviewPage(PageHost& host, QWidget* parent);

  void writeFixedTexts();
  void showDefaultClassCounts();
  void loadOverview();
  void buildGradeList();
  // Grade names, bars and counts from classCounts as they are, without
  // raising the bars' change handling (opening a school document).
  void showClassCounts();
  QString divisionRowText(int division) const;

  void MSKS_MouseDown();
  void Combo1_Click(int position);
  void HScroll1_Change(int grade);
  void HST_Change();

 private:
  void placeControls();

  FlexGrid* MSKS;    // divisions
  FlexGrid* MSBJS;   // grades and class counts
  QComboBox* Combo1; // in-cell editor of MSKS
  std::array<QScrollBar*, 13> HScroll1{};
  QScrollBar* HST;   // sets every enabled grade at once
};

}  // namespace kelvora
