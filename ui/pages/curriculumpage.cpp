/*
 * Edits the weekly periods that each curriculum scheme gives every subject and grade. The chooser
 * selects the scheme, and a change of its index redraws the grid; a press on a cell copies its
 * value to the text box, and applying the box writes one value to the whole selection. Renaming
 * schemes and renaming or adding subjects start from a dialog, and all changes pass through
 * session().edit(). Subject s stands in row s + 1 and grade g in column g + 1, with row 1 showing
 * the totals.
 */
#include "curriculumpage.h"

#include "classlist.h"
#include "dialogs.h"
#include "flexgrid.h"
#include "pagehost.h"
#include "gbk.h"
#include "naming.h"
#include "schoolmodel.h"
#include "schoolsession.h"
#include "subjectnames.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace kelvora {

namespace {
// Longest scheme name that fits its kb.dat record.
constexpr int kMaxSchemeNameBytes = 94;
}  // namespace

// Reads a number from the start of the text and ignores what follows: " 12x" gives 12, "3.5" gives
// 4 and "2.5" gives 2. Text without digits, empty text included, gives 0 and not a failure;
// nullopt is kept for values too large to use.
std::optional<int> roundedLeadingValue(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t')) ++i;
  QString number;
  if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) number += text.at(i++);
  bool digits = false;
  // isDigit() also accepts digits of other scripts, hence the limit to ASCII.
  while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
    number += text.at(i++);
    digits = true;
  }
  if (i < text.size() && text.at(i) == u'.') {
    number += text.at(i++);
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
      number += text.at(i++);
      digits = true;
    }
  }
  if (!digits) return 0;
  bool ok = false;
  const double value = number.toDouble(&ok);
  // Checked before the conversion, because a double outside the range of int has no defined
  // result.
  if (!ok || std::abs(value) > 1e6) return std::nullopt;
  return int(std::nearbyint(value));  // default rounding mode: halves to even
}

CurriculumPage::CurriculumPage(PageHost& host, QWidget* parent) : Page(host, parent) {
  MSKB = new FlexGrid(this);
  MSKB->setObjectName(QStringLiteral("MSKB"));
  MSKB->setRows(28);
  MSKB->setCols(14);
  MSKB->setFixedRows(2);
  MSKB->setFixedCols(1);
  Combo4 = new QComboBox(this);
  Combo4->setObjectName(QStringLiteral("Combo4"));
  Text1 = new QLineEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Command3 = new QPushButton(QStringLiteral("修改名称"), this);
  Command3->setObjectName(QStringLiteral("Command3"));
  Command4 = new QPushButton(QStringLiteral("修改选定值"), this);
  Command4->setObjectName(QStringLiteral("Command4"));
  Command5 = new QPushButton(QStringLiteral("从电子表格导入"), this);
  Command5->setObjectName(QStringLiteral("Command5"));
  Command5->hide();
  overfull = new QLabel(this);
  overfull->setObjectName(QStringLiteral("overfull"));
  overfull->setStyleSheet(QStringLiteral("color: #c00000;"));
  renameSubject = new QPushButton(QStringLiteral("科目名称…"), this);
  renameSubject->setObjectName(QStringLiteral("renameSubject"));
  renameSubject->setToolTip(QStringLiteral("修改选定行的科目名称（也可双击科目名称）"));
  addSubject = new QPushButton(QStringLiteral("添加科目"), this);
  addSubject->setObjectName(QStringLiteral("addSubject"));
  placeControls();
  connect(renameSubject, &QPushButton::clicked, this, [this] { renameSubjectClicked(); });
  connect(addSubject, &QPushButton::clicked, this, [this] { addSubjectClicked(); });
  MSKB->viewport()->installEventFilter(this);
  guardChooser(Combo4);
  // This signal also fires when code changes the index, so chooseScheme() redraws the grid without
  // a call of its own. Choosing the scheme already shown fires nothing.
  connect(Combo4, &QComboBox::currentIndexChanged, this, [this] { showCurriculumScheme(); });
  connect(MSKB, &FlexGrid::mousePressed, this, [this](int, int, int x, int) {
    // A press on a subject's name selects its row and makes its first value
    // current; a double click there renames the subject.
    pressedOnName_ = x < MSKB->colWidth(0);
    MSKB_MouseDown();
  });
  connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  // Enter in the value box applies it, as 修改选定值 does.
  connect(Text1, &QLineEdit::returnPressed, this, [this] { Command4_Click(); });
}

void CurriculumPage::placeControls() {
  // Design size 865 x 481, a little taller so all 28 rows show without
  // scrolling and the line about overfull grades fits under them.
  resize(865, 528);
  Combo4->setGeometry(8, 8, 260, 26);
  Command3->setGeometry(276, 8, 100, 26);
  Text1->setGeometry(420, 8, 80, 26);
  Command4->setGeometry(508, 8, 110, 26);
  renameSubject->setGeometry(640, 8, 100, 26);
  addSubject->setGeometry(748, 8, 100, 26);
  MSKB->setGeometry(8, 40, 849, 452);
  overfull->setGeometry(8, 498, 849, 24);
  // 1300 + 13 * 820 = 11960 twips, about 797 px at 96 dpi, so all 14 columns fit the 849 px grid.
  MSKB->setColWidth(0, 1300);  // six-character subject names
  for (int c = 1; c < 14; ++c) MSKB->setColWidth(c, 820);
  for (int c = 1; c < 14; ++c) MSKB->setColAlignment(c, Qt::AlignCenter);
}

int CurriculumPage::shownScheme() const { return Combo4->currentIndex(); }

void CurriculumPage::chooseScheme(int scheme) { Combo4->setCurrentIndex(scheme); }

void CurriculumPage::showSchemeNames() {
  const QSignalBlocker block(Combo4);
  for (int i = 0; i < kCurriculumSchemes && i < Combo4->count(); ++i)
    Combo4->setItemText(i, model().curriculumSchemes[i].name);
}

// Qt makes the first entry of an empty chooser current by itself. The blocker keeps that from
// drawing the grid, and -1 leaves nothing selected, so a scheme must be chosen once the names are
// in.
void CurriculumPage::addSchemeName(const QString& name) {
  const QSignalBlocker block(Combo4);
  Combo4->addItem(name);
  Combo4->setCurrentIndex(-1);
}

// Subject 0 falls on row 1, whose first cell writeFixedTexts() also writes; the call made last
// decides what stands there.
void CurriculumPage::writeSubjectLabels() {
  for (int s = 0; s < kListedSubjects; ++s) MSKB->setText(s + 1, 0, subjectDisplayName(model(), s));
}

void CurriculumPage::writeFixedTexts() {
  for (int g = 0; g < kGrades; ++g) MSKB->setText(0, g + 1, model().gradeShortNames[g]);
  MSKB->setText(1, 0, QStringLiteral("[周课时]"));
}

// Redraws all grades from the model. With no scheme selected the index is -1 and the grid keeps
// what it shows.
void CurriculumPage::showCurriculumScheme() {
  auto& m = model();
  const int i = shownScheme();
  if (i < 0 || i >= kCurriculumSchemes) return;
  const auto& periods = m.curriculumSchemes[i].periods;
  QStringList overfullGrades;
  for (int g = 0; g < kGrades; ++g) {
    int total = 0;
    for (int s = 0; s < kListedSubjects; ++s) {
      // For subject 0 this writes row 1, which the total replaces below; the total must therefore
      // come after this loop.
      MSKB->setText(s + 1, g + 1, QString::number(periods[g][s]));
      total += periods[g][s];
    }
    // The division's teaching slots, as the overview shows them; a grade
    // whose lessons do not fit them is red, and said below the grid.
    const int division = divisionOfGrade(g);
    const int teachingSlots = weeklyPeriodCount(m, division);
    MSKB->setText(1, g + 1, QString::number(total) + u'/' + QString::number(teachingSlots));
    // Exactly full is still fine: 35/35 stays plain and 36/35 turns red. Divisions that do not
    // take part are never marked. The colour is set either way, so red from the scheme shown
    // before does not linger.
    const bool over = m.divisionSettings[division].takesPart == 1 && total > teachingSlots;
    MSKB->setTextColor(1, g + 1, over ? QColor(0xc0, 0, 0) : QColor());
    if (over) overfullGrades << QStringLiteral("%1每周 %2 节，超过 %3 个上课时段").arg(gradeLongName(g)).arg(total).arg(teachingSlots);
  }
  overfull->setText(overfullGrades.join(QStringLiteral("；")));
}

void CurriculumPage::MSKB_MouseDown() {
  // The cell's value, selected: what is typed next replaces it.
  Text1->setText(MSKB->text(MSKB->row(), MSKB->col()));
  Text1->selectAll();
  Text1->setFocus();
}

// Applies the box to every selected cell. An empty box counts as 0, which takes the periods away
// and can cancel teachers' assignments.
void CurriculumPage::Command4_Click() {
  const std::optional<int> value = roundedLeadingValue(Text1->text());
  if (!value || *value < 0 || *value > 20) {
    dialogs().message(QStringLiteral("超出范围：每周课时应在 0 到 20 之间"));
    return;
  }
  const int i = shownScheme();
  if (i < 0 || i >= kCurriculumSchemes) return;
  // A selection can be dragged in either direction, so the corners are put in order and then cut
  // to the value cells. Dragging from row 5, column 4 to row 3, column 2 gives rows 3 to 5 and
  // columns 2 to 4: subjects 2 to 4 in grades 1 to 3.
  int r1 = MSKB->row(), r2 = MSKB->rowSel(), c1 = MSKB->col(), c2 = MSKB->colSel();
  if (r1 > r2) std::swap(r1, r2);
  if (c1 > c2) std::swap(c1, c2);
  r1 = std::max(r1, 1);
  c1 = std::max(c1, 1);
  r2 = std::min(r2, kListedSubjects);
  c2 = std::min(c2, kGrades);
  QStringList dropped;
  session().edit(QStringLiteral("修改课标"), [&](SchoolDocument& doc) {
    auto& scheme = doc.model.curriculumSchemes[i];
    for (int r = r1; r <= r2; ++r)
      for (int c = c1; c <= c2; ++c) scheme.periods[c - 1][r - 1] = std::uint8_t(*value);
    // Teachers keep every class and subject that still has periods.
    dropped = dropUntaughtAssignments(doc.model);
  });
  // Back to the grid: the next Ctrl+Z takes the change back, not the typing.
  MSKB->setFocus();
  if (!dropped.isEmpty()) dialogs().message(QStringLiteral("以下任课因课时为 0 已取消：") + dropped.join(QStringLiteral("、")));
}

// Cancelling the dialog returns no value and changes nothing.
void CurriculumPage::Command3_Click() {
  const int i = shownScheme();
  if (i < 0 || i >= kCurriculumSchemes) return;
  const std::optional<QString> entered = dialogs().input(QStringLiteral("请输入课标名称"), model().curriculumSchemes[i].name);
  if (!entered) return;
  // A name must fit its record; a longer one is cut at a character boundary.
  const QString name = truncateToGbkBytes(*entered, kMaxSchemeNameBytes);
  session().edit(QStringLiteral("修改课标名称"), [&](SchoolDocument& doc) { doc.model.curriculumSchemes[i].name = name; });
}

bool CurriculumPage::eventFilter(QObject* watched, QEvent* event) {
  // A double click on a subject's name renames it; the press before it has
  // made its row current.
  if (watched == MSKB->viewport() && event->type() == QEvent::MouseButtonDblClick && pressedOnName_ &&
      MSKB->row() >= 1) {
    renameSubjectClicked();
    return true;
  }
  return Page::eventFilter(watched, event);
}

// The current row decides the subject, whether the call comes from the button or from a
// double-click. Rows outside the range of subjects that can be renamed get a hint instead of a
// dialog.
void CurriculumPage::renameSubjectClicked() {
  const int s = MSKB->row() - 1;
  if (s < kFirstNamedSubject || s > kLastNamedSubject) {
    dialogs().message(QStringLiteral("请先在表格左列选定要改名的科目"));
    return;
  }
  const QString old = subjectDisplayName(model(), s);
  const std::optional<QString> entered =
      dialogs().input(QStringLiteral("请输入科目“%1”的新名称（最多 %2 个字）").arg(old).arg(kMaxSubjectNameLength), old);
  if (!entered || entered->trimmed() == old) return;
  QString why;
  // The kelvora:: prefix is needed because the button member of the same name hides the function.
  // An empty reason means the rename went through.
  session().edit(QStringLiteral("修改科目名称"), [&](SchoolDocument& doc) { why = kelvora::renameSubject(doc.model, s, *entered); });
  if (!why.isEmpty()) dialogs().message(why);
  MSKB->setFocus();
}

void CurriculumPage::addSubjectClicked() {
  // With no number free, the addition is tried on a copy of the model just to obtain the reason,
  // so no edit is recorded and the user is not asked for a name in vain.
  if (freeSubjectNumber(model()) == 0) {
    QString why;
    SchoolModel probe = model();
    kelvora::addSubject(probe, QStringLiteral("新科目"), &why);
    dialogs().message(why);
    return;
  }
  const std::optional<QString> entered =
      dialogs().input(QStringLiteral("请输入新科目的名称（最多 %1 个字）").arg(kMaxSubjectNameLength), QString());
  if (!entered) return;
  QString why;
  int added = 0;
  session().edit(QStringLiteral("添加科目"), [&](SchoolDocument& doc) { added = kelvora::addSubject(doc.model, *entered, &why); });
  // 0 means the name was refused, and why then holds the text to show.
  if (added == 0) {
    dialogs().message(why);
    return;
  }
  // The new subject's row, ready for its periods.
  MSKB->setRow(added + 1);
  // Column 1 is the first grade, so filling in periods can start there.
  MSKB->setCol(1);
  MSKB->setFocus();
  dialogs().message(QStringLiteral("已添加科目“%1”，请在表格中填写各年级的周课时").arg(subjectDisplayName(model(), added)));
}

}  // namespace kelvora
