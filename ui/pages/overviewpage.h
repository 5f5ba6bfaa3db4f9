#pragma once

#include "page.h"

#include <array>
#include <vector>

class QComboBox;
class QScrollBar;

namespace kelvora {

class FlexGrid;

// The school overview: which divisions take part, the shape of their week and
// how many classes each grade has. Each pick is one edit with its
// consequences: the class list follows the counts at once (a class that stays
// keeps its teachers and presets), a new week shape resets the master.
class OverviewPage : public Page {
  Q_OBJECT
 public:
  OverviewPage(PageHost& host, QWidget* parent);

  void writeFixedTexts();
  void loadOverview();
  // Grade names, bars and counts from classCounts as they are, without
  // raising the bars' change handling.
  void showClassCounts();
  QString divisionRowText(int division) const;

  void MSKS_MouseDown();
  void Combo1_Click(int position);
  void HScroll1_Change(int grade);
  void HST_Change();

 private:
  void placeControls();
  // The class counts of `grades` set to `count`, as one edit.
  void setClassCounts(const std::vector<int>& grades, int count, int mergeKey);

  FlexGrid* MSKS;    // divisions
  FlexGrid* MSBJS;   // grades and class counts
  QComboBox* Combo1; // in-cell editor of MSKS
  std::array<QScrollBar*, 13> HScroll1{};
  QScrollBar* HST;   // sets every enabled grade at once
};

}  // namespace kelvora
