/*
 * Lists the teachers with name, subject and a summary of their teaching units, and edits these
 * through in-cell editors and the pop-up Picture6. Rows can be sorted, so code goes from row to
 * teacher by the number in the hidden column 0 and back by rowOfTeacher. The pop-up keeps its
 * teacher's number as a property of Command9, and List1 matches listUnits_ line for line, which
 * confirming relies on. Edits made here are quiet, so each handler must refresh the cells,
 * summaries and free-slot labels it affects. Summaries come before showFreeSlots, which reads the
 * periods from them.
 */
#include "teacherpage.h"

#include "flexgrid.h"
#include "dialogs.h"
#include "naming.h"
#include "pagehost.h"
#include "periodtimes.h"
#include "schoolmodel.h"
#include "schoolsession.h"
#include "assignmenttabledialog.h"
#include "teacherweekdialog.h"
#include "workloaddialog.h"

#include <QComboBox>
#include <QFrame>
#include <QHash>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <algorithm>
#include <bit>

namespace kelvora {

namespace {

// Longest name Text2_Enter stores, in characters as firstCharacters counts them.
constexpr int kNameLength = 9;
// Blanks between a unit line's visible part and its class and subject numbers.
constexpr int kUnitGap = 29;
// Three digits of class index and two of subject, as unitLine appends them. Together with kUnitGap
// that makes 34 characters to hide, so all three places must change together.
constexpr int kUnitKeyLength = 5;
// Property of Command9 that holds the pop-up's teacher number as text.
const char* const kTagProperty = "tag";

// The first `count` characters; a character outside the basic plane counts
// once and is never cut in half.
QString firstCharacters(const QString& text, int count) {
  // i counts UTF-16 units while n counts characters. For an emoji followed by "ab" and a count of
  // 2, i goes to 2 and then 3, which keeps the emoji and the "a". A surrogate without its partner
  // counts as one, and a short text comes back whole.
  qsizetype i = 0;
  for (int n = 0; n < count && i < text.size(); ++n)
    i += (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
  return text.left(i);
}

// Draws a unit line without its trailing blanks and numbers, so they never
// show and never widen the list.
class UnitLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Only the text to be drawn is cut; the item keeps its full line. Lines shorter than 34
    // characters are drawn as they are.
    if (option->text.size() >= kUnitGap + kUnitKeyLength)
      option->text.chop(kUnitGap + kUnitKeyLength);
  }
};

}  // namespace

// Grades 10 to 12 become H1 to H3 and 7 to 9 become M1 to M3; other grades keep their number.
// Grade 11, class 3 gives "H2-3", and grade 5, class 2 gives "5-2".
QString classShortCode(int code) {
  const ClassCode decoded = ClassCode::decode(code);
  const int g = decoded.grade;
  const int n = decoded.number;
  QString prefix;
  if (g >= 10 && g <= 12) prefix = QStringLiteral("H") + QString::number(g - 9);
  else if (g >= 7 && g <= 9) prefix = QStringLiteral("M") + QString::number(g - 6);
  else prefix = QString::number(g);
  return prefix + u'-' + QString::number(n);
}

TeacherPage::TeacherPage(PageHost& host, QWidget* parent) : Page(host, parent) {
  MSFLS = new FlexGrid(this);
  MSFLS->setObjectName(QStringLiteral("MSFLS"));
  MSFLS->setCols(4);
  // Only the header for now; showTeachers adds the teacher rows.
  MSFLS->setRows(1);
  MSFLS->setFixedRows(1);
  MSFLS->setFixedCols(0);
  Text2 = new QLineEdit(this);
  Text2->setObjectName(QStringLiteral("Text2"));
  Combo6 = new QComboBox(this);
  Combo6->setObjectName(QStringLiteral("Combo6"));
  Command12 = new QPushButton(QStringLiteral("从电子表格导入教师姓名"), this);
  Command12->setObjectName(QStringLiteral("Command12"));
  Command13 = new QPushButton(QStringLiteral("保存分配方式"), this);
  Command13->setObjectName(QStringLiteral("Command13"));
  Command14 = new QPushButton(QStringLiteral("截入分配方式"), this);
  Command14->setObjectName(QStringLiteral("Command14"));

  auto* popup = new QFrame(this);
  popup->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Picture6 = popup;
  Picture6->setObjectName(QStringLiteral("Picture6"));
  Picture6->setAutoFillBackground(true);
  Picture6->setGeometry(376, 8, 265, 521);
  // The pop-up's controls are children of Picture6, so their positions count from its corner and
  // they show and hide with it.
  Command9 = new QPushButton(Picture6);
  Command9->setObjectName(QStringLiteral("Command9"));
  List1 = new QListWidget(Picture6);
  List1->setObjectName(QStringLiteral("List1"));
  // Each click toggles one line and leaves the others, since a teacher usually has several units.
  List1->setSelectionMode(QAbstractItemView::MultiSelection);
  // Thousands of lines of one height: uniform sizes keep filling the list fast.
  List1->setUniformItemSizes(true);
  List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A view does not take ownership of its delegate, so the list is given as its parent to have it
  // deleted.
  List1->setItemDelegate(new UnitLineDelegate(List1));
  Command6 = new QPushButton(QStringLiteral("确定"), Picture6);
  Command6->setObjectName(QStringLiteral("Command6"));
  Command7 = new QPushButton(QStringLiteral("取消"), Picture6);
  Command7->setObjectName(QStringLiteral("Command7"));
  Command8 = new QPushButton(QStringLiteral("排列"), Picture6);
  Command8->setObjectName(QStringLiteral("Command8"));
  popupFreeSlots = new QLabel(Picture6);
  popupFreeSlots->setObjectName(QStringLiteral("popupFreeSlots"));
  Command9->setGeometry(8, 8, 249, 28);
  popupFreeSlots->setGeometry(8, 38, 249, 20);
  List1->setGeometry(8, 60, 249, 413);
  Command6->setGeometry(8, 481, 76, 32);
  Command7->setGeometry(94, 481, 76, 32);
  Command8->setGeometry(180, 481, 76, 32);
  Picture6->hide();
  unavailableButton = new QPushButton(QStringLiteral("不排课时间"), this);
  unavailableButton->setObjectName(QStringLiteral("unavailableButton"));
  assignmentTableButton = new QPushButton(QStringLiteral("任课表…"), this);
  assignmentTableButton->setObjectName(QStringLiteral("assignmentTableButton"));
  workloadButton = new QPushButton(QStringLiteral("课时统计…"), this);
  workloadButton->setObjectName(QStringLiteral("workloadButton"));
  freeSlotsHint = new QLabel(this);
  freeSlotsHint->setObjectName(QStringLiteral("freeSlotsHint"));

  hideEditor(Text2);
  hideEditor(Combo6);

  connect(MSFLS, &FlexGrid::mousePressed, this, &TeacherPage::MSFLS_MouseDown);
  connect(Text2, &QLineEdit::returnPressed, this, &TeacherPage::Text2_Enter);
  // activated comes only from a pick by the user, so setting the current entry in MSFLS_MouseDown
  // starts no edit.
  connect(Combo6, &QComboBox::activated, this, &TeacherPage::Combo6_Click);
  connect(Command6, &QPushButton::clicked, this, &TeacherPage::Command6_Click);
  connect(Command7, &QPushButton::clicked, this, &TeacherPage::Command7_Click);
  connect(Command8, &QPushButton::clicked, this, &TeacherPage::Command8_Click);
  connect(Command9, &QPushButton::clicked, this, &TeacherPage::Command9_Click);
  connect(Command12, &QPushButton::clicked, this, &TeacherPage::Command12_Click);
  connect(Command13, &QPushButton::clicked, this, &TeacherPage::Command13_Click);
  connect(Command14, &QPushButton::clicked, this, &TeacherPage::Command14_Click);
  connect(unavailableButton, &QPushButton::clicked, this, &TeacherPage::editUnavailableTime);
  connect(assignmentTableButton, &QPushButton::clicked, this, &TeacherPage::openAssignmentTable);
  connect(workloadButton, &QPushButton::clicked, this, &TeacherPage::openWorkload);
}

void TeacherPage::writeFixedTexts() {
  MSFLS->setText(0, 1, QStringLiteral("姓名"));
  MSFLS->setText(0, 2, QStringLiteral("专业*"));
  MSFLS->setText(0, 3, QStringLiteral("任教学科"));
  MSFLS->setColWidth(0, 0);  // the teacher's number, kept out of sight
  MSFLS->setColWidth(1, 1500);
  MSFLS->setColWidth(2, 1200);
  fitToPanel();
}

// Lays out the grid above one row of buttons, each starting 8 pixels after the one before: the
// first ends at 190, the second starts at 198. The maxima with 0 keep sizes from going negative on
// a narrow panel.
void TeacherPage::fitToPanel() {
  const int margin = 8;
  const int buttonsHeight = 32;
  MSFLS->setGeometry(margin, margin, std::max(0, width() - 2 * margin),
                     std::max(0, height() - 3 * margin - buttonsHeight));
  const int y = height() - margin - buttonsHeight;
  Command12->setGeometry(margin, y, 190, buttonsHeight);
  Command13->setGeometry(margin + 198, y, 120, buttonsHeight);
  Command14->setGeometry(margin + 326, y, 120, buttonsHeight);
  unavailableButton->setGeometry(margin + 454, y, 100, buttonsHeight);
  assignmentTableButton->setGeometry(margin + 562, y, 76, buttonsHeight);
  workloadButton->setGeometry(margin + 646, y, 86, buttonsHeight);
  // The hint takes what the buttons leave: a panel 1000 wide gives it 1000 - 8 - 740 - 8 = 244
  // pixels.
  freeSlotsHint->setGeometry(margin + 740, y, std::max(0, width() - margin - 740 - margin), buttonsHeight);
  // The summary column takes the width the name and subject columns leave, and shrinks to 0 on a
  // panel of 136 pixels or less.
  MSFLS->setColWidth(3, std::max(0, width() - 136) * 20);
}

void TeacherPage::resizeEvent(QResizeEvent* event) {
  Page::resizeEvent(event);
  fitToPanel();
}

// Entries go in by subject number, so a position in Combo6 is the subject itself; Combo6_Click
// stores it unchanged.
void TeacherPage::fillSubjectList() {
  const QSignalBlocker block(Combo6);
  for (int s = 0; s < kListedSubjects; ++s) Combo6->addItem(subjectDisplayName(model(), s));
  Combo6->setCurrentIndex(-1);
}

// Rebuilds the grid from the model in order of teacher number, which undoes any sorting. Totals
// and unit codes are gathered in one pass over the units instead of one pass per teacher.
void TeacherPage::showTeachers() {
  auto& m = model();
  MSFLS->setRows(kMaxTeachers + 1);
  summaries_.assign(std::size_t(MSFLS->rows()), {});
  for (int n = 1; n <= kMaxTeachers; ++n) {
    MSFLS->setText(n, 0, QString::number(n));
    MSFLS->setText(n, 1, m.teachers[n].name);
    MSFLS->setText(n, 2, subjectDisplayName(m, m.teachers[n].subject));
  }
  // Must come before the loop below, since it fills listUnits_.
  refreshAssignmentList();
  std::vector<int> totals(kTeacherRecords, 0);
  std::vector<QStringList> units(kTeacherRecords);
  for (const TeachingUnit& unit : listUnits_) {
    const int t = m.assignment[unit.subject][unit.classIndex];
    // 0 means that nobody teaches the unit; it counts for no summary.
    if (t <= 0 || t > kMaxTeachers) continue;
    totals[std::size_t(t)] += unit.periods;
    units[std::size_t(t)] << unitCode(unit);
  }
  // Row n may stand for teacher n here only because the rows have just been written in that order.
  // Elsewhere the row has to be looked up.
  for (int n = 1; n <= kMaxTeachers; ++n) {
    if (units[std::size_t(n)].isEmpty()) resetSummary(n);
    else writeSummary(n, totals[std::size_t(n)], units[std::size_t(n)]);
  }
  Picture6->hide();
  showFreeSlots();
  host.teachersRenamed();
}

// Sets every unit to 0, nobody, as one edit. The edit is quiet, so the summaries are reset here by
// hand, before the free-slot hint reads them.
void TeacherPage::clearAssignments() {
  session().edit(QStringLiteral("清空任课分配"), [](SchoolDocument& doc) {
    for (auto& row : doc.model.assignment) row.fill(0);
  }, {.quiet = true});
  for (int r = 1; r < MSFLS->rows(); ++r) resetSummary(r);
  showFreeSlots();
}

// --- Rows and summaries -----------------------------------------------------

int TeacherPage::teacherOfRow(int row) const { return leadingNumber(MSFLS->text(row, 0)); }

// Sorting moves teachers between rows, so the row is searched for each time. Gives -1 when no row
// carries the number, which storeSummary ignores.
int TeacherPage::rowOfTeacher(int teacher) const {
  for (int r = 1; r < MSFLS->rows(); ++r)
    if (teacherOfRow(r) == teacher) return r;
  return -1;
}

// The number stays the same when the grid is sorted or the pop-up hidden. Callers test the range
// before using it.
int TeacherPage::popupTeacher() const { return leadingNumber(Command9->property(kTagProperty).toString()); }

// Two units of 5 periods each give a text such as "[10] M1-1数学,M1-2数学".
void TeacherPage::writeSummary(int row, int total, const QStringList& units) {
  storeSummary(row, total, u'[' + QString::number(total) + QStringLiteral("] ") + units.join(u','));
}

void TeacherPage::resetSummary(int row) { storeSummary(row, 0, QStringLiteral("[0]")); }

void TeacherPage::storeSummary(int row, int periods, const QString& text) {
  if (row < 1 || row >= MSFLS->rows()) return;
  // The row count may have changed since the last summary; cached entries and rows must match in
  // number before the entry is written.
  summaries_.resize(std::size_t(MSFLS->rows()));
  summaries_[std::size_t(row)] = {periods, text};
  MSFLS->setText(row, 3, text);
}

int TeacherPage::summaryPeriods(int row) const {
  const QString text = MSFLS->text(row, 3);
  // The stored number counts only while the cell still shows the text it was stored with.
  if (row >= 0 && std::size_t(row) < summaries_.size() && summaries_[std::size_t(row)].text == text)
    return summaries_[std::size_t(row)].periods;
  // Written by someone else: the number after the opening bracket.
  return leadingNumber(text.mid(1));
}

// Rows come in the order on screen, so a sorted grid gives a sorted list. With only the header row
// the result is empty.
std::vector<TeacherRow> TeacherPage::teacherRows() const {
  std::vector<TeacherRow> rows;
  const int last = std::min(MSFLS->rows() - 1, kMaxTeachers);
  for (int r = 1; r <= last; ++r) rows.push_back({teacherOfRow(r), summaryPeriods(r)});
  return rows;
}

// --- The grid ---------------------------------------------------------------

void TeacherPage::hideEditors() {
  hideEditor(Text2);
  hideEditor(Combo6);
}

// Fixes the grid to MSFLS and drops the result; when the cell is out of view the base method has
// already hidden the editor.
void TeacherPage::placeEditor(QWidget* editor, int row, int col) {
  Page::placeEditor(editor, MSFLS, row, col);
}

void TeacherPage::sortByColumn(int col) {
  // Each summary travels with its row.
  QHash<int, Summary> summaryOf;
  summaries_.resize(std::size_t(MSFLS->rows()));
  // Keyed by teacher number, the one thing that still identifies a row after the sort. The numbers
  // in column 0 must therefore be unique.
  for (int r = 1; r < MSFLS->rows(); ++r) summaryOf.insert(teacherOfRow(r), summaries_[std::size_t(r)]);
  auto& direction = teacherSortDirection[std::size_t(col)];
  // Flipped before use, and kept for each column apart: from 0 it becomes 1 and sortRows gets
  // false, the next press makes it 0 and sortRows gets true.
  direction = 1 - direction;
  MSFLS->sortRows(col, direction == 0, 1, MSFLS->rows() - 1);
  for (int r = 1; r < MSFLS->rows(); ++r) summaries_[std::size_t(r)] = summaryOf.value(teacherOfRow(r));
}

// Handles a press on the grid: a header sorts, a cell opens the editor of its column. The row and
// column are those the grid made current, so replayConfirm can set them and call this directly.
void TeacherPage::MSFLS_MouseDown(int /*button*/, int /*shift*/, int /*x*/, int y) {
  auto& m = model();
  editRow = MSFLS->row();
  editCol = MSFLS->col();
  const int headerBottom = MSFLS->viewport()->y() + FlexGrid::twipsToPixels(MSFLS->rowHeight(0));
  // The header is told by the height of the press, since the current row alone does not show that
  // a header was pressed.
  if (FlexGrid::twipsToPixels(y) < headerBottom) {
    // A header: sort by its column. The editors serve a row that is about to
    // move, so they go out of view.
    if (editCol < 0 || editCol >= 4 || MSFLS->rows() < 2) return;
    hideEditors();
    sortByColumn(editCol);
    return;
  }
  // Text typed into Text2 is stored only by Enter, so pressing another cell drops it. The pop-up
  // likewise closes without writing its selection.
  hideEditors();
  Picture6->hide();
  if (editRow < 1 || editRow >= MSFLS->rows()) return;
  const int t = teacherOfRow(editRow);
  showFreeSlots();
  switch (editCol) {
    case 1:
      Text2->setText(MSFLS->text(editRow, 1));
      Text2->selectAll();
      placeEditor(Text2, editRow, 1);
      Text2->setFocus();
      break;
    case 2:
      // The row's number is tested first because it is used as an index into the teacher records.
      if (t >= 0 && t < kTeacherRecords) Combo6->setCurrentIndex(m.teachers[t].subject);
      placeEditor(Combo6, editRow, 2);
      break;
    case 3: showPopupFor(editRow); break;
    default: break;
  }
}

// Opens the pop-up for the teacher of a row. The number must be set on Command9 before the two
// refreshes, which ask popupTeacher whose units to select and whose free slots to show.
void TeacherPage::showPopupFor(int row) {
  Picture6->show();
  Picture6->raise();
  Command9->setText(MSFLS->text(row, 1));
  Command9->setProperty(kTagProperty, MSFLS->text(row, 0));
  refreshAssignmentList();
  showFreeSlots();
  List1->setFocus();
}

// Stores the typed name and moves the editor one row down. The teacher is looked up by the row's
// number, so typing down a sorted grid still names the right records.
void TeacherPage::Text2_Enter() {
  const int row = editRow;
  const int col = editCol;
  if (row < 1 || row >= MSFLS->rows()) return;
  const int t = teacherOfRow(row);
  const QString name = firstCharacters(Text2->text(), kNameLength);
  if (t >= 1 && t < kTeacherRecords)
    session().edit(QStringLiteral("修改教师姓名"), [&](SchoolDocument& doc) { doc.model.teachers[t].name = name; },
                   {.quiet = true});
  // A quiet edit does not redraw the page, so the cell is written here and the other pages are
  // told through the host.
  MSFLS->setText(row, col, name);
  host.teachersRenamed();
  // On to the next row, so names can be typed one after another; the last
  // row has no next one, and the editor stays there.
  if (row + 1 >= MSFLS->rows()) {
    Text2->setText(name);
    Text2->selectAll();
    return;
  }
  editRow = row + 1;
  MSFLS->setRow(editRow);
  MSFLS->setCol(col);
  // Scrolling to the next row takes the editor out of view; it comes back
  // over that row with the focus.
  MSFLS->ensureVisible(editRow, col);
  Text2->setText(MSFLS->text(editRow, col));
  Text2->selectAll();
  placeEditor(Text2, editRow, col);
  Text2->setFocus();
}

void TeacherPage::Combo6_Click(int position) {
  const int row = editRow;
  // A position beyond the listed subjects is turned away, as it is stored as the subject number.
  if (row < 1 || row >= MSFLS->rows() || position < 0 || position >= kListedSubjects) return;
  const int t = teacherOfRow(row);
  if (t >= 1 && t < kTeacherRecords)
    session().edit(QStringLiteral("修改教师专业"), [&](SchoolDocument& doc) { doc.model.teachers[t].subject = position; },
                   {.quiet = true});
  MSFLS->setText(row, 2, subjectDisplayName(model(), position));
  showFreeSlots();
}

// --- The pop-up -------------------------------------------------------------

QString TeacherPage::unitLine(const TeachingUnit& unit) const {
  // Builds one line of List1: class, subject, periods, present teacher, then blanks and the key.
  // Class index 7 with subject 4 ends in "00704". For a unit nobody teaches, the name comes from
  // teacher record 0. Padding sets only a minimum width, so the key keeps its five digits while
  // the class index is below 1000 and the subject below 100.
  const auto& m = model();
  const int current = m.assignment[unit.subject][unit.classIndex];
  return classLabel(m, unit.classIndex) + u' ' + subjectDisplayName(m, unit.subject) + u'[' +
         QString::number(unit.periods) + QStringLiteral("] ") + m.teachers[current].name +
         QString(kUnitGap, u' ') + QStringLiteral("%1").arg(unit.classIndex, 3, 10, QChar(u'0')) +
         QStringLiteral("%1").arg(unit.subject, 2, 10, QChar(u'0'));
}

QString TeacherPage::unitCode(const TeachingUnit& unit) const {
  return classShortCode(model().classInfo[unit.classIndex].code) + subjectDisplayName(model(), unit.subject);
}

// Reloads the units in the chosen order, refills List1 and selects the lines of the pop-up's
// teacher as the model has them. Picks not yet confirmed are replaced by that state.
void TeacherPage::refreshAssignmentList() {
  const auto& m = model();
  const int t = popupTeacher();
  listUnits_ = teachingUnits(m, assignmentListOrder);
  QStringList lines;
  lines.reserve(qsizetype(listUnits_.size()));
  for (const TeachingUnit& unit : listUnits_) lines << unitLine(unit);

  // Painting stops while the list is refilled and selected, so the thousands of lines are drawn
  // once at the end.
  List1->setUpdatesEnabled(false);
  List1->clear();
  List1->addItems(lines);
  if (t >= 1) {
    // One selection of runs of neighbouring lines, applied in one go.
    QItemSelection selection;
    const int n = int(listUnits_.size());
    for (int i = 0; i < n;) {
      if (m.assignment[listUnits_[i].subject][listUnits_[i].classIndex] != t) {
        ++i;
        continue;
      }
      int j = i;
      while (j + 1 < n && m.assignment[listUnits_[j + 1].subject][listUnits_[j + 1].classIndex] == t) ++j;
      selection.select(List1->model()->index(i, 0), List1->model()->index(j, 0));
      // Line j + 1 is either the end or not this teacher's, so the search goes on from there.
      i = j + 1;
    }
    if (!selection.isEmpty()) List1->selectionModel()->select(selection, QItemSelectionModel::Select);
  }
  List1->setUpdatesEnabled(true);
}

// Makes the selected units those of teacher t and frees the ones t had that are no longer
// selected. Units taken from others are noted, and those teachers' summaries are rewritten
// afterwards. selected goes by position in listUnits_; lines beyond its end count as not selected.
void TeacherPage::confirm(int t, const std::vector<bool>& selected) {
  if (t < 0 || t >= kTeacherRecords) {
    Picture6->hide();
    return;
  }
  int total = 0;
  QStringList units;
  // Teachers who lose a unit, each listed once however many units they lose.
  std::vector<int> displaced;
  session().edit(QStringLiteral("分配任教科目（%1）").arg(teacherDisplayName(model(), t)), [&](SchoolDocument& doc) {
    for (std::size_t i = 0; i < listUnits_.size(); ++i) {
      const TeachingUnit& unit = listUnits_[i];
      auto& current = doc.model.assignment[unit.subject][unit.classIndex];
      if (i < selected.size() && selected[i]) {
        // The former teacher must be noted before the next statement overwrites the number. If
        // teacher 5 has the unit and 3 confirms it, 5 is noted here and the unit becomes 3's.
        if (current != 0 && current != t && std::find(displaced.begin(), displaced.end(), current) == displaced.end())
          displaced.push_back(current);
        current = std::uint8_t(t);
        total += unit.periods;
        units << unitCode(unit);
      } else if (current == t) {
        // Only t's own units are freed; an unselected unit of another teacher stays with that
        // teacher.
        current = 0;
      }
    }
  }, {.quiet = true});
  // Read after the edit, so the loop below finds the displaced teachers' units without the ones
  // just taken. listUnits_ still fits, because only the assignment has changed.
  const SchoolModel& m = model();
  // The summary goes to the row of the teacher the pop-up belongs to, which
  // is the pressed row unless the grid was sorted in between.
  writeSummary(rowOfTeacher(t), total, units);

  // Each displaced teacher is opened and confirmed in turn; their selection
  // is exactly their remaining units, so only their summaries change.
  int lastRow = -1;
  for (const int g : displaced) {
    const int row = rowOfTeacher(g);
    if (row < 0) continue;
    int theirTotal = 0;
    QStringList theirUnits;
    // Summed up anew from the whole list, since the summary names each remaining unit as well as
    // the total.
    for (const TeachingUnit& unit : listUnits_) {
      if (m.assignment[unit.subject][unit.classIndex] != g) continue;
      theirTotal += unit.periods;
      theirUnits << unitCode(unit);
    }
    writeSummary(row, theirTotal, theirUnits);
    lastRow = row;
  }
  if (lastRow >= 0) {
    // Leave the page as the last of those confirms leaves it: that teacher's
    // row current and the hidden pop-up showing that teacher.
    editRow = lastRow;
    editCol = 3;
    MSFLS->setRow(lastRow);
    MSFLS->setCol(3);
    Command9->setText(MSFLS->text(lastRow, 1));
    Command9->setProperty(kTagProperty, MSFLS->text(lastRow, 0));
    // Command9 now carries another teacher, so the selection has to follow. Without displaced
    // teachers the list stays as it is until showPopupFor refreshes it.
    refreshAssignmentList();
  }
  Picture6->hide();
  showFreeSlots();
}

void TeacherPage::Command6_Click() {
  std::vector<bool> selected(listUnits_.size());
  // The smaller of the two counts bounds the marks, so a line without a unit is never used as an
  // index.
  const int lines = std::min(int(listUnits_.size()), List1->count());
  for (const QItemSelectionRange& range : List1->selectionModel()->selection())
    for (int i = std::max(range.top(), 0); i <= range.bottom() && i < lines; ++i) selected[std::size_t(i)] = true;
  confirm(popupTeacher(), selected);
}

// Nothing is written; the next opening selects from the model again.
void TeacherPage::Command7_Click() { Picture6->hide(); }

void TeacherPage::Command8_Click() {
  // The order is one of two, 0 or 1, and teachingUnits applies it when the list is refilled.
  assignmentListOrder = assignmentListOrder == 0 ? 1 : 0;
  refreshAssignmentList();
}

// Changes only the selection on screen. Confirming afterwards frees all units of the teacher.
void TeacherPage::Command9_Click() { List1->clearSelection(); }

// --- Free slots and unavailable time -----------------------------------------

namespace {
// Builds the text both labels share. A limit of 0 means none is set and adds nothing.
QString freeSlotsText(const SchoolModel& m, int teacher) {
  const SlotSet week = teacherWeekSlots(m, teacher);
  const int free = teacherFreeSlotCount(m, teacher);
  QString text = QStringLiteral("可排 %1 节").arg(free);
  // The blocked slots are the rest of the teacher's week: 35 slots with 30 free give 5 for the
  // bracket.
  const int off = std::popcount(week) - free;
  if (off > 0) text += QStringLiteral("（不排课 %1 节）").arg(off);
  const Teacher& t = m.teachers[std::size_t(teacher)];
  if (t.maxPerDay > 0) text += QStringLiteral("，每天最多 %1 节").arg(t.maxPerDay);
  if (t.maxConsecutive > 0) text += QStringLiteral("，最多连上 %1 节").arg(t.maxConsecutive);
  return text;
}
}  // namespace

// Fills two labels that may concern different teachers: the one in the pop-up and the one of the
// current grid row.
void TeacherPage::showFreeSlots() {
  const auto& m = model();
  const int pop = popupTeacher();
  popupFreeSlots->setText(pop >= 1 && pop <= kMaxTeachers ? freeSlotsText(m, pop) : QString());
  const int row = MSFLS->row();
  // The header or a row outside the grid gives 0, which clears the hint.
  const int t = row >= 1 && row < MSFLS->rows() ? teacherOfRow(row) : 0;
  if (t < 1 || t > kMaxTeachers) {
    freeSlotsHint->clear();
    return;
  }
  // Comes from the row's summary, so a summary has to be written before this method is called.
  const int periods = summaryPeriods(row);
  const int free = teacherFreeSlotCount(m, t);
  QString text = m.teachers[t].name + QStringLiteral("：") + freeSlotsText(m, t) +
                 QStringLiteral("，任教 %1 节").arg(periods);
  // Teaching 20 periods with 18 free slots reports an excess of 2.
  if (periods > free) text += QStringLiteral("，超出 %1 节").arg(periods - free);
  freeSlotsHint->setText(text);
}

void TeacherPage::editUnavailableTime() {
  const int row = MSFLS->row();
  // Works on the teacher of the current row; without one the user is asked to pick a teacher
  // first.
  const int t = row >= 1 && row < MSFLS->rows() ? teacherOfRow(row) : 0;
  if (t < 1 || t > kMaxTeachers) {
    dialogs().message(QStringLiteral("请先在表中点选一位教师。"));
    return;
  }
  hideEditors();
  auto* dialog = new TeacherWeekDialog(model(), t, window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, dialog] {
    // All values are read from the dialog when it is accepted, so cancelling changes nothing.
    const int teacher = dialog->teacher();
    const SlotSet unavailable = dialog->unavailable();
    const int maxPerDay = dialog->maxPerDay(), maxConsecutive = dialog->maxConsecutive();
    const bool acrossNoon = dialog->consecutiveAcrossNoon();
    // The week, the teacher's limits and the school's noon rule: one step.
    session().edit(QStringLiteral("修改%1的不排课时间").arg(teacherDisplayName(model(), teacher)),
                   [&](SchoolDocument& doc) {
                     Teacher& edited = doc.model.teachers[std::size_t(teacher)];
                     edited.unavailable = unavailable;
                     edited.maxPerDay = maxPerDay;
                     edited.maxConsecutive = maxConsecutive;
                     // This setting belongs to the whole school, not to the teacher, though the
                     // same dialog edits it.
                     doc.model.consecutiveAcrossNoon = acrossNoon;
                   },
                   {.quiet = true});
    // The edit is quiet, so the labels with the new free slots and limits are renewed here.
    showFreeSlots();
  });
  dialog->open();
}

void TeacherPage::openAssignmentTable() {
  hideEditors();
  Picture6->hide();
  // This dialog gets the session itself, while the week dialog gets only the model and hands its
  // values back to the page.
  AssignmentTableDialog::showFor(window(), session(), dialogs());
}

void TeacherPage::openWorkload() { WorkloadDialog::showFor(window(), session(), dialogs()); }

// Opens the pop-up for a teacher as a press would and confirms it at once. The refreshed selection
// holds exactly that teacher's present units, so assignments stay as they are and only the summary
// is written anew. Gives false when no row has the teacher.
bool TeacherPage::replayConfirm(int teacher) {
  const int row = rowOfTeacher(teacher);
  if (row < 0) return false;
  MSFLS->setRow(row);
  MSFLS->setCol(3);
  // The handler reads the current cell, hence the two calls before. The y value must lie below the
  // header row, or the press would sort instead.
  MSFLS_MouseDown(1, 0, 500, 500);
  Command6_Click();
  return true;
}

}  // namespace kelvora
