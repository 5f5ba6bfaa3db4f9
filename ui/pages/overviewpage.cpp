#include "overviewpage.h"

#include "datafiles.h"
#include "flexgrid.h"
#include "dialogs.h"
#include "pagehost.h"
#include "schoolmodel.h"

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
  for (int d = 0; d < kDivisions; ++d) MSKS->setText(d + 1, 0, divisionName(d));
  MSKS->setColWidth(4, 1560);
  MSBJS->setText(0, 0, QStringLiteral("年级"));
  MSBJS->setText(0, 1, QStringLiteral("班数"));
}

void OverviewPage::showDefaultClassCounts() {
  for (int g = 0; g < kGrades; ++g) {
    model().classCounts[g] = 2;
    MSBJS->setText(g + 1, 1, QStringLiteral("2"));
  }
}

QString OverviewPage::divisionRowText(int d) const {
  return divisionName(d) + u'(' + QString::number(weeklyPeriodCount(model(), d)) + u')';
}

void OverviewPage::loadOverview() {
  auto& m = model();
  for (int d = 0; d < kDivisions; ++d) {
    const auto& s = m.divisionSettings[d];
    MSKS->setText(d + 1, 1, yesNoText(s.takesPart));
    host.divisionParticipationChanged(d, s.takesPart != 0);
    MSKS->setText(d + 1, 2, QString::number(s.morning));
    MSKS->setText(d + 1, 3, QString::number(s.afternoon));
    MSKS->setText(d + 1, 4, lastSlotLabel(s.lastSlot));
  }
  for (int d = 0; d < kDivisions; ++d) MSKS->setText(d + 1, 0, divisionRowText(d));
}

void OverviewPage::buildGradeList() {
  auto& m = model();
  for (int d = 0; d < kDivisions; ++d) {
    const int first = d == 0 ? 0 : (d == 1 ? 7 : 10);
    const int last = d == 0 ? 6 : (d == 1 ? 9 : 12);
    if (m.divisionSettings[d].takesPart == 1) {
      for (int g = first; g <= last; ++g) MSBJS->setText(g + 1, 0, gradeLongName(g));
      for (int g = first; g <= last; ++g) {
        HScroll1[g]->setEnabled(true);
        HScroll1[g]->setValue(2);
      }
    } else {
      for (int g = first; g <= last; ++g) {
        HScroll1[g]->setValue(0);
        MSBJS->setText(g + 1, 0, QString());
        MSBJS->setText(g + 1, 1, QString());
        HScroll1[g]->setEnabled(false);
      }
    }
  }
}

void OverviewPage::MSKS_MouseDown() {
  auto& m = model();
  // The pressed cell itself: a press on a header makes a data cell current,
  // but it is no press on that cell.
  editRow = MSKS->mouseRow();
  editCol = MSKS->mouseCol();
  const int d = editRow - 1;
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
      for (int h = 0; h < 6; ++h) {
        const int periods = h % 2 == 0 ? morning : afternoon;
        for (int n = 1; n <= periods; ++n) {
          const int code = LastSlotCode{h, n}.code();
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
  if (placeEditor(Combo1, MSKS, editRow, editCol)) Combo1->setFocus();
}

void OverviewPage::Combo1_Click(int position) {
  auto& m = model();
  const int d = editRow - 1;
  const int col = editCol;
  if (d < 0 || d >= kDivisions || col < 1 || col > 4 || position < 0 || position >= Combo1->count()) return;
  const QString chosen = Combo1->itemText(position);
  switch (col) {
    case 1: {
      m.divisionSettings[d].takesPart = chosen == QStringLiteral("是") ? 1 : 0;
      host.divisionParticipationChanged(d, m.divisionSettings[d].takesPart != 0);
      bool any = false;
      for (int k = 0; k < kDivisions; ++k) any = any || m.divisionSettings[k].takesPart != 0;
      if (!any) {
        dialogs().message(QStringLiteral("不能继续关闭,至少选择一个教学部来进行排课。"));
        m.divisionSettings[d].takesPart = 1;
        Combo1->setCurrentIndex(1);
        Combo1_Click(1);
        return;
      }
      buildGradeList();
      m.overviewClassesDirty = true;
      break;
    }
    case 2:
    case 3:
      m.divisionSettings[d].byte(col - 1) = std::uint8_t(chosen.left(1).toInt());
      m.overviewPeriodsDirty = true;
      break;
    case 4:
      m.divisionSettings[d].lastSlot = std::uint8_t(chosen.right(3).toInt());
      m.overviewPeriodsDirty = true;
      break;
    default: break;
  }
  MSKS->setText(d + 1, 0, divisionRowText(d));
  MSKS->setText(editRow, col, chosen.left(12).trimmed());
  dataFiles().writeDivisionSetting(d, col - 1, m.divisionSettings[d].byte(col - 1));
}

void OverviewPage::showClassCounts() {
  const auto& m = model();
  for (int g = 0; g < kGrades; ++g) {
    const bool on = m.divisionSettings[divisionOfGrade(g)].takesPart == 1;
    const QSignalBlocker block(HScroll1[g]);
    HScroll1[g]->setEnabled(on);
    HScroll1[g]->setValue(on ? m.classCounts[g] : 0);
    MSBJS->setText(g + 1, 0, on ? gradeLongName(g) : QString());
    MSBJS->setText(g + 1, 1, on ? QString::number(m.classCounts[g]) : QString());
  }
}

void OverviewPage::HScroll1_Change(int g) {
  model().classCounts[g] = HScroll1[g]->value();
  MSBJS->setText(g + 1, 1, QString::number(HScroll1[g]->value()));
  model().overviewClassesDirty = true;
}

void OverviewPage::HST_Change() {
  for (int g = 0; g < kGrades; ++g)
    if (HScroll1[g]->isEnabled()) HScroll1[g]->setValue(HST->value());
}

}  // namespace kelvora
