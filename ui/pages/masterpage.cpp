/*
 * Shows the week of all classes in one grid and lets the user preset a subject for a block of
 * cells. Class i stands in row i + 3 and slot w in column w + 1, after the three heading rows and
 * the heading column. setClassRows must run before the timetable is shown, since cells are filled
 * only for rows that exist. A press lays the chooser over the current cell, and a pick writes to
 * the model through session().edit without touching the grid's texts itself.
 */
#include "masterpage.h"

#include "flexgrid.h"
#include "dialogs.h"
#include "naming.h"
#include "pagehost.h"
#include "schoolmodel.h"
#include "schoolsession.h"
#include "classlist.h"

#include <QComboBox>
#include <QLabel>

namespace kelvora {

MasterPage::MasterPage(PageHost& host, QWidget* parent) : Page(host, parent) {
  MSKCB = new FlexGrid(this);
  MSKCB->setObjectName(QStringLiteral("MSKCB"));
  // One heading column and 49 slots, seven days of seven periods. Until setClassRows runs there
  // are only the heading rows.
  MSKCB->setCols(50);
  MSKCB->setRows(3);
  MSKCB->setFixedRows(3);
  MSKCB->setFixedCols(1);
  for (int c = 1; c < 50; ++c) MSKCB->setColAlignment(c, Qt::AlignCenter);
  Combo7 = new QComboBox(this);
  Combo7->setObjectName(QStringLiteral("Combo7"));
  runStatus = new QLabel(this);
  runStatus->setObjectName(QStringLiteral("runStatus"));
  runStatus->hide();
  hideEditor(Combo7);
  connect(MSKCB, &FlexGrid::mousePressed, this,
          [this](int button, int shift, int x, int y) { MSKCB_MouseDown(button, shift, x, y); });
  // Only a pick by the user is a choice; the preselection on a press is not.
  connect(Combo7, &QComboBox::activated, this, [this](int p) { Combo7_Click(p); });
}

// The status line takes 24 pixels from the top of the grid while it is shown. In a panel 600 high
// the grid then starts at 32 and is 560 high, which leaves the margin of 8 below. Sizes stop at 0
// in a very small panel.
void MasterPage::fitToPanel() {
  const int margin = 8;
  // Whether the line is shown on the page, even while the page itself is hidden.
  const int status = runStatus->isHidden() ? 0 : 24;
  MSKCB->setGeometry(margin, margin + status, std::max(0, width() - 2 * margin),
                     std::max(0, height() - 2 * margin - status));
  runStatus->setGeometry(margin, 4, std::max(0, width() - 2 * margin), 20);
}

void MasterPage::resizeEvent(QResizeEvent* event) {
  Page::resizeEvent(event);
  fitToPanel();
}

void MasterPage::writeFixedTexts() {
  MSKCB->setText(0, 0, QStringLiteral("星期"));
  MSKCB->setText(1, 0, QStringLiteral("午别"));
  MSKCB->setText(2, 0, QStringLiteral("节别"));
}

// Combo7_Click stores the position in this list as the subject number, so the entries must stay in
// subject order with nothing put before them.
void MasterPage::fillPresetList() {
  const QSignalBlocker block(Combo7);
  for (int s = 0; s < kListedSubjects; ++s) Combo7->addItem(subjectDisplayName(model(), s));
  Combo7->addItem(QStringLiteral("NA(不排)"));
  Combo7->setCurrentIndex(-1);
}

void MasterPage::applyMasterZoom() {
  const int z = masterZoom;
  MSKCB->setColWidth(0, 900 * z);
  for (int c = 1; c < 50; ++c) MSKCB->setColWidth(c, 275 * z);
  MSKCB->setAllRowHeights(225 * z);
  MSKCB->setFontSize(9 * z);
}

// The class count is held to 0..kMaxClasses; 12 classes make 15 rows.
void MasterPage::setClassRows() {
  const SchoolModel& m = model();
  const int count = std::clamp(m.classCount, 0, kMaxClasses);
  MSKCB->setRows(count + 3);
  for (int c = 0; c < count; ++c) MSKCB->setText(c + 3, 0, classLabel(m, c));
}

void MasterPage::writeMasterHeaders() {
  // The day over its first period; "上午" and "下午" spelt down the first
  // two periods of their half; each period's number within its half.
  for (int d = 0; d < kDays; ++d) {
    for (int k = 0; k < kPeriodsPerDay; ++k) {
      // On the second day (d = 1) the fifth period (k = 4) falls in column 12 and is the first of
      // its half, so it gets the first character of the half-day name.
      const int col = 7 * d + k + 1;
      const int inHalf = k < 4 ? k : k - 4;
      MSKCB->setText(0, col, k == 0 ? weekDayNumeral(d) : QString());
      MSKCB->setText(1, col, inHalf < 2 ? halfDayName(k).mid(inHalf, 1) : QString());
      MSKCB->setText(2, col, periodNumeral(k));
    }
  }
}

// The preset is tested first, so a slot that is not taught shows × whatever subject is stored for
// it.
QString MasterPage::cellText(int slot, int classIndex) const {
  const auto& m = model();
  if (m.slotPreset[slot][classIndex] == kPresetNotTaught) return QStringLiteral("×");
  return subjectInitial(m, m.slotSubject[slot][classIndex]);
}

void MasterPage::showTimetable() {
  const int count = std::min(model().classCount, MSKCB->rows() - 3);
  for (int i = 0; i < count; ++i)
    for (int w = 0; w < kWeekSlots; ++w) MSKCB->setText(i + 3, w + 1, cellText(w, i));
}

// Writes only cells whose text differs, which spares redrawing the rest. A × from showTimetable is
// replaced too, as presets are not looked at here.
void MasterPage::showRunTimetable() {
  const auto& m = model();
  const int count = std::min(m.classCount, MSKCB->rows() - 3);
  for (int i = 0; i < count; ++i)
    for (int w = 0; w < kWeekSlots; ++w) {
      const QString text = subjectInitial(m, m.slotSubject[w][i]);
      if (MSKCB->text(i + 3, w + 1) != text) MSKCB->setText(i + 3, w + 1, text);
    }
}

void MasterPage::hideRunStatus() {
  if (runStatus->isHidden()) return;
  runStatus->clear();
  runStatus->hide();
  fitToPanel();
}

// The layout is redone only when the line appears; later texts just replace the old one.
void MasterPage::showRunStatus(const QString& text) {
  runStatus->setText(text);
  if (runStatus->isHidden()) {
    runStatus->show();
    fitToPanel();
  }
}

void MasterPage::resetMasterTimetable() {
  session().edit(QStringLiteral("清空总课表"), [](SchoolDocument& doc) {
    resetMaster(doc.model);
    doc.hasTimetable = false;
  });
}

// The row and column come from the grid's current cell; x and y serve only to recognise the
// corner.
void MasterPage::MSKCB_MouseDown(int, int, int x, int y) {
  auto& m = model();
  if (x < 400 && y < 225) {
    // Switches between the two zooms: 3 - 1 is 2 and 3 - 2 is 1.
    masterZoom = 3 - masterZoom;
    applyMasterZoom();
    hideEditor(Combo7);
    return;
  }
  const int r = MSKCB->row();
  const int col = MSKCB->col();
  const int c = r - 3;
  const int t = col - 1;
  if (c < 0 || c >= kClassRows || t < 0 || t >= kWeekSlots) return;
  // Wide enough to read the entry at either zoom.
  if (!placeEditor(Combo7, MSKCB, r, col, 72)) return;
  presetComboArmed = false;
  // A subject number beyond the list selects its last entry, NA(不排).
  Combo7->setCurrentIndex(std::min<int>(m.slotSubject[t][c], Combo7->count() - 1));
  presetComboArmed = true;
  Combo7->setFocus();
}

// Applies the pick to the whole selected block, in a single edit.
void MasterPage::Combo7_Click(int p) {
  if (!presetComboArmed) return;
  if (p < 0 || p > kSubjectNA) return;
  int r1 = MSKCB->row(), r2 = MSKCB->rowSel(), c1 = MSKCB->col(), c2 = MSKCB->colSel();
  if (r1 < 3 || r2 < 3 || c1 < 1 || c2 < 1) return;
  // A selection dragged upwards or to the left has its end before its start: rows 8 to 5 become 5
  // to 8.
  if (r1 > r2) std::swap(r1, r2);
  if (c1 > c2) std::swap(c1, c2);
  // Row kClassRows + 2 holds the last class index the arrays take, kClassRows - 1.
  r2 = std::min(r2, std::min(MSKCB->rows() - 1, kClassRows + 2));
  c2 = std::min(c2, kWeekSlots);
  session().edit(QStringLiteral("修改预设"), [&](SchoolDocument& doc) {
    SchoolModel& m = doc.model;
    for (int r = r1; r <= r2; ++r) {
      const int c = r - 3;
      for (int col = c1; col <= c2; ++col) {
        const int t = col - 1;
        // Not a teaching slot: its preset stays.
        if (m.slotPreset[t][c] > 30) {
          m.slotSubject[t][c] = 0;
          continue;
        }
        // Preset and subject are set together, so the timetable holds the pick without a
        // scheduling run.
        m.slotPreset[t][c] = std::uint8_t(p);
        m.slotSubject[t][c] = std::uint8_t(p);
      }
    }
  });
  hideEditor(Combo7);
}

}  // namespace kelvora
