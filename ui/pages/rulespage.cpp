/*
 * Shows one rule scheme at a time as a table of marks, subjects down and rule kinds across, and
 * flips a flag when a cell is pressed. The scheme on show is the current index of Combo2, and a
 * change of it redraws the table from the model. A press writes only the model; the mark changes
 * when the window shows the pages anew after the edit. Meetings and venue limits are edited in a
 * separate dialog and written when it is accepted.
 */
#include "rulespage.h"

#include "activitiesdialog.h"
#include "flexgrid.h"
#include "dialogs.h"
#include "naming.h"
#include "pagehost.h"
#include "schoolmodel.h"
#include "schoolsession.h"

#include <QComboBox>
#include <QEvent>
#include <QPushButton>

namespace kelvora {

namespace {
// For display only: a press reads the flag in the model, not the mark in the cell.
const QString kMark = QStringLiteral("●");
}

RulesPage::RulesPage(PageHost& host, QWidget* parent) : Page(host, parent) {
  MSFKM = new FlexGrid(this);
  MSFKM->setObjectName(QStringLiteral("MSFKM"));
  MSFKM->setRows(28);
  MSFKM->setCols(9);
  MSFKM->setFixedRows(1);
  MSFKM->setFixedCols(1);
  for (int c = 1; c < 9; ++c) MSFKM->setColAlignment(c, Qt::AlignCenter);
  Combo2 = new QComboBox(this);
  Combo2->setObjectName(QStringLiteral("Combo2"));
  activitiesButton = new QPushButton(QStringLiteral("教研活动与场地…"), this);
  activitiesButton->setObjectName(QStringLiteral("activitiesButton"));
  connect(activitiesButton, &QPushButton::clicked, this, &RulesPage::editActivitiesAndVenues);
  placeControls();
  guardChooser(Combo2);
  // Selecting a scheme from the program shows it too.
  connect(Combo2, &QComboBox::currentIndexChanged, this, [this] { Combo2_Click(); });
  connect(MSFKM, &FlexGrid::mousePressed, this, [this] { MSFKM_MouseDown(); });
  // Every press toggles a flag, so the second click of a double-click must
  // not count as a press: it would toggle the flag straight back.
  MSFKM->installEventFilter(this);
  // Mouse events over the cells of a scrolling widget arrive at its viewport, so filtering the
  // grid alone would miss them.
  MSFKM->viewport()->installEventFilter(this);
}

bool RulesPage::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == MSFKM || watched == MSFKM->viewport()) && event->type() == QEvent::MouseButtonDblClick)
    return true;
  return Page::eventFilter(watched, event);
}

void RulesPage::placeControls() {
  // Design size 1009 x 497.
  resize(1009, 497);
  Combo2->setGeometry(8, 8, 160, 26);
  activitiesButton->setGeometry(176, 8, 150, 26);
  MSFKM->setGeometry(8, 38, 993, 452);
}

void RulesPage::fillRuleSchemeList() {
  // Adding the first entry to an empty box makes it current, which would draw scheme 0 unasked.
  // The list ends with no choice instead. Entries are appended, so one call per page is enough.
  const QSignalBlocker block(Combo2);
  for (int r = 0; r < kRuleSchemes; ++r) Combo2->addItem(ruleSchemeName(r));
  Combo2->setCurrentIndex(-1);
}

void RulesPage::writeSubjectLabels() {
  for (int s = 0; s < kListedSubjects; ++s) MSFKM->setText(s + 1, 0, subjectDisplayName(model(), s));
}

void RulesPage::writeFixedTexts() {
  for (int k = 0; k < kRuleKinds; ++k) MSFKM->setText(0, k + 1, ruleKindName(k));
  MSFKM->setColWidth(0, 480);
  for (int c = 1; c <= 4; ++c) MSFKM->setColWidth(c, 2000);
  // Column 8, the last rule kind, keeps its default width.
  for (int c = 5; c <= 7; ++c) MSFKM->setColWidth(c, 1720);
}

void RulesPage::showRuleScheme(int r) {
  // An index of -1, as an empty choice gives, leaves the table as it is.
  if (r < 0 || r >= kRuleSchemes) return;
  const auto& flags = model().ruleFlags[r];
  for (int s = 0; s < kListedSubjects; ++s)
    for (int k = 0; k < kRuleKinds; ++k) MSFKM->setText(s + 1, k + 1, flags[k][s] ? kMark : QString());
}

int RulesPage::shownScheme() const { return std::max(0, Combo2->currentIndex()); }
// Choosing the scheme that is already current raises no signal, so the table is not redrawn.
void RulesPage::chooseScheme(int scheme) { Combo2->setCurrentIndex(scheme); }

void RulesPage::editActivitiesAndVenues() {
  auto* dialog = new ActivitiesDialog(model(), dialogs(), window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The dialog still exists here, since closing deletes it only once control is back in the event
  // loop. Cancelling leaves the school unchanged.
  connect(dialog, &QDialog::accepted, this, [this, dialog] {
    session().edit(QStringLiteral("修改教研活动与场地"), [dialog](SchoolDocument& doc) {
      doc.model.activities = dialog->activities();
      doc.model.venueLimits = dialog->venueLimits();
    });
  });
  dialog->open();
}

void RulesPage::Combo2_Click() { showRuleScheme(Combo2->currentIndex()); }

void RulesPage::MSFKM_MouseDown() {
  // The blank corner, and the space beyond the last row or column, hold no
  // flag: the current cell stays as it was and nothing changes.
  const int pressedRow = MSFKM->mouseRow(), pressedCol = MSFKM->mouseCol();
  if (pressedRow < 0 || (pressedRow == 0 && pressedCol == 0)) return;
  const int r = Combo2->currentIndex();
  // Taken from the current cell, not the pressed one, so a press on a header other than the corner
  // acts on the data cell that is current then.
  const int s = MSFKM->row() - 1;
  const int k = MSFKM->col() - 1;
  if (r < 0 || r >= kRuleSchemes || s < 0 || s >= kListedSubjects || k < 0 || k >= kRuleKinds) return;
  session().edit(QStringLiteral("修改排课规则"), [&](SchoolDocument& doc) {
    // The order is scheme, kind, subject, the same as in showRuleScheme, although the table has
    // subjects as rows.
    auto& flag = doc.model.ruleFlags[r][k][s];
    flag = flag == 0 ? 1 : 0;
  });
}

}  // namespace kelvora
