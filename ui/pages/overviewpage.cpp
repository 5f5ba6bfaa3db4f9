/*
 * Shows each division's week and each grade's class count, and turns presses, picks and bar moves
 * into edits of the school. A press on MSKS is kept in editRow and editCol, Combo1 is filled and
 * placed over that cell, and Combo1_Click writes the pick through session().edit(). The bars go
 * through setClassCounts instead, for one grade or for the enabled ones together. Neither path
 * writes the grids itself: loadOverview and showClassCounts copy the model back into the controls.
 */
#include "overviewpage.h"

#include "classlist.h"
#include "flexgrid.h"
#include "dialogs.h"
#include "pagehost.h"
#include "schoolmodel.h"
#include "schoolsession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QScrollBar>

namespace kelvora {

OverviewPage::OverviewPage(PageHost& host, QWidget* parent) : Page(host, parent) {
  MSKS = new FlexGrid(this);
  MSKS->setObjectName(QStringLiteral("MSKS"));
  MSKS->setRows(4);
  MSKS->setCols(5);
  MSKS->setFixedRows(1);
  MSKS->setFixedCols(1);

  MSBJS = new FlexGrid(this);
  MSBJS->setObjectName(QStringLiteral("MSBJS"));
  MSBJS->setRows(14);
  MSBJS->setCols(2);
  MSBJS->setFixedRows(1);
  MSBJS->setFixedCols(1);

  Combo1 = new QComboBox(this);
  Combo1->setObjectName(QStringLiteral("Combo1"));

  for (int g = 0; g < kGrades; ++g) {
    HScroll1[g] = new QScrollBar(Qt::Horizontal, this);
    HScroll1[g]->setObjectName(QStringLiteral("HScroll1_%1").arg(g));
    HScroll1[g]->setRange(0, kMaxClassesPerGrade);
    // Bars start at the default count, so switching off a division at
    // start-up really changes them and zeroes its grades' class counts.
    HScroll1[g]->setValue(2);
    // Connected after setValue, so the start value raises no edit while the page is still being
    // built. The lambda takes g by value because the loop variable is gone when the bar moves.
    connect(HScroll1[g], &QScrollBar::valueChanged, this, [this, g] { HScroll1_Change(g); });
  }
  HST = new QScrollBar(Qt::Horizontal, this);
  HST->setObjectName(QStringLiteral("HST"));
  HST->setRange(0, kMaxClassesPerGrade);
  HST->setValue(2);
  connect(HST, &QScrollBar::valueChanged, this, [this] { HST_Change(); });

  placeControls();
  hideEditor(Combo1);
  connect(MSKS, &FlexGrid::mousePressed, this, [this] { MSKS_MouseDown(); });
  // Only a pick by the user is a choice; the preselection is not.
  connect(Combo1, &QComboBox::activated, this, [this](int p) { Combo1_Click(p); });
}

void OverviewPage::placeControls() {
  // Design size 489 x 409.
  resize(489, 409);
  MSKS->setGeometry(8, 8, 473, 76);
  MSBJS->setGeometry(8, 96, 200, 14 * 20 + 4);
  // Bar g sits beside table row g + 1, 20 pixels per row: g = 0 at y 118, g = 12 at y 358. HST
  // takes the place beside the header row. A change of the row height must move the bars too.
  for (int g = 0; g < kGrades; ++g) HScroll1[g]->setGeometry(216, 96 + 20 * (g + 1) + 2, 200, 16);
  HST->setGeometry(216, 96 + 2, 200, 16);
  MSBJS->setAllRowHeights(300);
  MSBJS->setColWidth(0, 1500);
  MSBJS->setColWidth(1, 1200);
  MSKS->setColWidth(0, 1500);
  for (int c = 1; c < 4; ++c) MSKS->setColWidth(c, 1100);
}

void OverviewPage::writeFixedTexts() {
  const QString heads[4] = {QStringLiteral("参与排课"), QStringLiteral("上午节数"),
                            QStringLiteral("下午节数"), QStringLiteral("排课至...")};
  for (int c = 0; c < 4; ++c) MSKS->setText(0, c + 1, heads[c]);
  // Plain names for the start; loadOverview replaces them with divisionRowText, which adds the
  // weekly period count in brackets.
  for (int d = 0; d < kDivisions; ++d) MSKS->setText(d + 1, 0, divisionName(d));
  MSKS->setColWidth(4, 1560);
  MSBJS->setText(0, 0, QStringLiteral("年级"));
  MSBJS->setText(0, 1, QStringLiteral("班数"));
}

QString OverviewPage::divisionRowText(int d) const {
  return divisionName(d) + u'(' + QString::number(weeklyPeriodCount(model(), d)) + u')';
}

// The texts written here are also what MSKS_MouseDown compares with the entries of Combo1, so both
// must be worded alike or nothing gets preselected.
void OverviewPage::loadOverview() {
  auto& m = model();
  for (int d = 0; d < kDivisions; ++d) {
    const auto& s = m.divisionSettings[d];
    MSKS->setText(d + 1, 1, yesNoText(s.takesPart));
    MSKS->setText(d + 1, 2, QString::number(s.morning));
    MSKS->setText(d + 1, 3, QString::number(s.afternoon));
    MSKS->setText(d + 1, 4, lastSlotLabel(s.lastSlot));
  }
  for (int d = 0; d < kDivisions; ++d) MSKS->setText(d + 1, 0, divisionRowText(d));
}

void OverviewPage::MSKS_MouseDown() {
  auto& m = model();
  // The pressed cell itself: a press on a header makes a data cell current,
  // but it is no press on that cell.
  editRow = MSKS->mouseRow();
  editCol = MSKS->mouseCol();
  const int d = editRow - 1;
  // Headers and presses outside the table only put the editor away. editRow and editCol already
  // hold the rejected cell by then, which is why Combo1_Click tests the range again.
  if (editRow <= 0 || editCol <= 0 || d >= kDivisions || editCol > 4) {
    hideEditor(Combo1);
    return;
  }
  Combo1->clear();
  switch (editCol) {
    case 1: Combo1->addItems({QStringLiteral("否"), QStringLiteral("是")}); break;
    case 2: Combo1->addItems({QStringLiteral("3"), QStringLiteral("4")}); break;
    case 3: Combo1->addItems({QStringLiteral("2"), QStringLiteral("3")}); break;
    case 4: {
      const int morning = m.divisionSettings[d].morning;
      const int afternoon = m.divisionSettings[d].afternoon;
      // h counts half days: even ones are mornings, odd ones afternoons. With 4 morning and 3
      // afternoon periods the list gets 3 × 4 + 3 × 3 = 21 entries.
      for (int h = 0; h < 6; ++h) {
        const int periods = h % 2 == 0 ? morning : afternoon;
        for (int n = 1; n <= periods; ++n) {
          const int code = LastSlotCode{h, n}.code();
          // The entry carries its code at the end, padded to three digits, and Combo1_Click reads
          // it back with right(3). The 17 blanks keep the code out of the first 12 characters,
          // which the preselection below compares, so a label must fit into those 12.
          Combo1->addItem(lastSlotLabel(code) + QString(17, u' ') +
                          QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0')));
        }
      }
      break;
    }
    default: break;
  }
  // Preselect the entry that matches the cell; no choice is made here.
  Combo1->setCurrentIndex(-1);
  const QString shown = MSKS->text(editRow, editCol);
  for (int i = 0; i < Combo1->count(); ++i)
    if (Combo1->itemText(i).left(12).trimmed() == shown) {
      Combo1->setCurrentIndex(i);
      break;
    }
  // The focus matters beyond typing: the guard set by placeEditor puts the editor away when it
  // loses the focus. A cell out of view gets no editor and so no focus.
  if (placeEditor(Combo1, MSKS, editRow, editCol)) Combo1->setFocus();
}

void OverviewPage::Combo1_Click(int position) {
  const int d = editRow - 1;
  const int col = editCol;
  if (d < 0 || d >= kDivisions || col < 1 || col > 4 || position < 0 || position >= Combo1->count()) return;
  const QString chosen = Combo1->itemText(position);
  const DivisionSettings& now = model().divisionSettings[d];
  std::uint8_t value = 0;
  switch (col) {
    case 1: value = chosen == QStringLiteral("是") ? 1 : 0; break;
    case 2:
    // Columns 2 and 3 hold one-digit entries. The last column takes the trailing code, so an entry
    // ending in 012 gives 12.
    case 3: value = std::uint8_t(chosen.left(1).toInt()); break;
    default: value = std::uint8_t(chosen.right(3).toInt()); break;
  }
  // The value the cell already holds changes nothing.
  if (now.byte(col - 1) == value) {
    hideEditor(Combo1);
    return;
  }
  if (col == 1) {
    bool others = false;
    // Switching off the only division that still takes part is refused before any edit starts, so
    // the model and the cell keep their values.
    for (int k = 0; k < kDivisions; ++k) others = others || (k != d && model().divisionSettings[k].takesPart != 0);
    if (value == 0 && !others) {
      dialogs().message(QStringLiteral("不能继续关闭,至少选择一个教学部来进行排课。"));
      hideEditor(Combo1);
      return;
    }
  }
  // Filled inside the edit and read after it, so the message about removed classes comes once the
  // change is made.
  QStringList lost;
  const QString name = col == 1 ? QStringLiteral("修改参与排课") : QStringLiteral("修改%1的作息").arg(divisionName(d));
  session().edit(name, [&](SchoolDocument& doc) {
    SchoolModel& m = doc.model;
    m.divisionSettings[d].byte(col - 1) = value;
    if (col == 1) {
      // The hidden mirrors on the export page follow the pick.
      if (d < 2) doc.exportOptions[std::size_t(d + 4)] = value != 0;
      // Starts from the present counts, so grades of other divisions pass through unchanged. Each
      // grade of this division gets 2 classes when switched on and 0 when switched off; an earlier
      // count is not brought back.
      std::array<int, kGrades> counts{};
      std::copy_n(m.classCounts.begin(), kGrades, counts.begin());
      for (int g = 0; g < kGrades; ++g)
        if (divisionOfGrade(g) == d) counts[g] = value != 0 ? 2 : 0;
      lost = commitClassCounts(m, counts);
    } else {
      // A new shape of the week: the master starts again on it.
      resetMaster(m);
      doc.hasTimetable = false;
    }
  });
  hideEditor(Combo1);
  if (!lost.isEmpty())
    dialogs().message(QStringLiteral("以下班级已去掉，其任课与预设一并取消（可用“撤销”恢复）：\n") +
                      lost.join(u'\n'));
}

// Copies all counts, replaces those of the listed grades and commits the whole set, so the class
// list is brought in line once even when HST changes many grades.
void OverviewPage::setClassCounts(const std::vector<int>& grades, int count, int mergeKey) {
  QStringList lost;
  session().edit(QStringLiteral("修改班数"), [&](SchoolDocument& doc) {
    std::array<int, kGrades> counts{};
    std::copy_n(doc.model.classCounts.begin(), kGrades, counts.begin());
    for (const int g : grades) counts[std::size_t(g)] = count;
    lost = commitClassCounts(doc.model, counts);
  }, {.mergeKey = mergeKey});
  if (!lost.isEmpty())
    dialogs().message(QStringLiteral("以下班级已去掉，其任课与预设一并取消（可用“撤销”恢复）：\n") +
                      lost.join(u'\n'));
}

void OverviewPage::showClassCounts() {
  const auto& m = model();
  for (int g = 0; g < kGrades; ++g) {
    const bool on = m.divisionSettings[divisionOfGrade(g)].takesPart == 1;
    // Without the blocker, setValue would call HScroll1_Change, and merely showing the model would
    // start a new edit.
    const QSignalBlocker block(HScroll1[g]);
    HScroll1[g]->setEnabled(on);
    // A grade whose division is out shows 0 and blank texts, whatever count the model holds. HST
    // is not set here and keeps its own position.
    HScroll1[g]->setValue(on ? m.classCounts[g] : 0);
    MSBJS->setText(g + 1, 0, on ? gradeLongName(g) : QString());
    MSBJS->setText(g + 1, 1, on ? QString::number(m.classCounts[g]) : QString());
  }
}

void OverviewPage::HScroll1_Change(int g) {
  // Dragging a bar is one step per grade.
  setClassCounts({g}, HScroll1[g]->value(), 0x100 + g);
}

void OverviewPage::HST_Change() {
  std::vector<int> grades;
  // The enabled state set by showClassCounts decides which grades take part, so that method must
  // have run after the last change of a division.
  for (int g = 0; g < kGrades; ++g)
    if (HScroll1[g]->isEnabled()) grades.push_back(g);
  // The merge key lies outside the range 0x100 to 0x10C of the single bars, so a move of HST is
  // not taken for a move of one grade.
  setClassCounts(grades, HST->value(), 0x200);
}

}  // namespace kelvora
