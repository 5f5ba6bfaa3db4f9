/*
 * Edits the table of teachers by class and subject in a modal window, with the teachers' period
 * totals beside it. Typed names, pastes, fills and clears end in writeNames or writeTeachers,
 * which change the school through session_.edit; an import makes its own edit. The session's
 * changed signal leads back to schoolChanged, which refreshes grid, totals and completions, so the
 * actions do not repaint anything themselves. Block keys reach their actions through the event
 * filter on the grid, while a name typed in a cell travels from the delegate's editor through the
 * model's nameEntered signal to enterName.
 */
#include "assignmenttabledialog.h"

#include "assignmentgridmodel.h"
#include "assignmenttable.h"
#include "assignmenttablefile.h"
#include "dialogs.h"
#include "naming.h"
#include "pinyin.h"
#include "schoolsession.h"
#include "workloaddialog.h"

#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <limits>

namespace kelvora {

namespace {

const QString kTableFilter = QStringLiteral("*.xls;*.xlsx(Excel电子表格类型) (*.xls *.xlsx)");
const QString kXlsFilter = QStringLiteral("*.xls(Excel电子表格类型) (*.xls)");

// A completion reads "王芳 wf": the name, a blank and its pinyin initials, so
// typing either finds it; what goes into the cell is the name alone.
QString nameOfCompletion(const QString& entry) {
  // For "王芳 wf" the last blank is at 2, so the first two characters remain. Without a blank, or
  // with one only at the very start, the entry comes back whole.
  const qsizetype blank = entry.lastIndexOf(u' ');
  return blank > 0 ? entry.left(blank) : entry;
}

class NameCompleter : public QCompleter {
 public:
  using QCompleter::QCompleter;
  // QCompleter uses this text both for the line edit and for its activated signal, so both get the
  // name alone; matching still runs on the whole entry with its initials.
  QString pathFromIndex(const QModelIndex& index) const override {
    return nameOfCompletion(QCompleter::pathFromIndex(index));
  }
};

// Draws the teacher's name and, small in the corner, the unit's weekly
// periods; edits with a line that completes teachers' names.
class CellDelegate : public QStyledItemDelegate {
 public:
  // The completion list is borrowed, not owned: the dialog replaces its strings in place, and each
  // editor's completer reads the same list.
  CellDelegate(QStringListModel* completions, QObject* parent) : QStyledItemDelegate(parent), completions_(completions) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The base class paints background and name first; the number drawn afterwards would otherwise
    // be covered.
    QStyledItemDelegate::paint(painter, option, index);
    const int periods = index.data(AssignmentGridModel::PeriodsRole).toInt();
    if (periods == 0) return;
    // The view goes on to paint other cells with this painter, so font and pen must be put back.
    painter->save();
    QFont small = option.font;
    // Three quarters of the cell's font, but at least 6 points: 12 becomes 9, while 7 would give
    // 5.25 and is raised to 6. A font sized in pixels reports -1 and also ends at 6.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.75));
    painter->setFont(small);
    painter->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color() : QColor(0x80, 0x80, 0x80));
    painter->drawText(option.rect.adjusted(2, 1, -3, -1), Qt::AlignRight | Qt::AlignBottom, QString::number(periods));
    painter->restore();
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("nameEditor"));
    auto* completer = new NameCompleter(completions_, editor);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The initials stand behind the name in an entry, so matching from its start alone would never
    // find "wf".
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(12);
    completer->popup()->setMinimumWidth(150);
    editor->setCompleter(completer);
    // A pick from the list is the name: it goes into the cell at once.
    connect(completer, qOverload<const QString&>(&QCompleter::activated), editor, [this, editor](const QString& name) {
      editor->setText(name);
      // createEditor is const but the signals are not, hence the cast. The commit must come before
      // the close, because the view reads the text from the editor that closing takes away.
      auto* self = const_cast<CellDelegate*>(this);
      emit self->commitData(editor);
      emit self->closeEditor(editor, QAbstractItemDelegate::NoHint);
    });
    return editor;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    // The model answers this by emitting nameEntered, not by storing the text, so the cell shows
    // its old name until the session has been edited.
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
  }

 private:
  QStringListModel* completions_;
};

QTableWidgetItem* item(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* cell = new QTableWidgetItem(text);
  cell->setTextAlignment(align);
  cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return cell;
}

}  // namespace

AssignmentTableDialog::AssignmentTableDialog(SchoolSession& session, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), session_(session), dialogs_(dialogs) {
  setObjectName(QStringLiteral("assignmentTableDialog"));
  setWindowTitle(QStringLiteral("任课表"));
  setWindowModality(Qt::WindowModal);
  resize(980, 640);

  completions_ = new QStringListModel(this);
  model_ = new AssignmentGridModel(session_, this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("assignmentGrid"));
  grid_->setModel(model_);
  // The delegate takes completions_ in its constructor, so the list has to be created before this
  // point.
  grid_->setItemDelegate(new CellDelegate(completions_, grid_));
  grid_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                         QAbstractItemView::EditKeyPressed);
  // A contiguous selection is one rectangle, which lets selectedBlock describe it by its corners
  // without taking in unselected cells.
  grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid_->horizontalHeader()->setDefaultSectionSize(72);
  grid_->verticalHeader()->setDefaultSectionSize(24);
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid_->verticalHeader()->setMinimumWidth(110);

  teachers_ = new QTableWidget(0, 3, this);
  teachers_->setObjectName(QStringLiteral("teacherTotals"));
  teachers_->setHorizontalHeaderLabels({QStringLiteral("教师"), QStringLiteral("周课时"), QStringLiteral("可排")});
  teachers_->verticalHeader()->hide();
  teachers_->verticalHeader()->setDefaultSectionSize(22);
  teachers_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  teachers_->horizontalHeader()->setDefaultSectionSize(52);
  teachers_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  teachers_->setSelectionBehavior(QAbstractItemView::SelectRows);
  teachers_->setMinimumWidth(200);
  teachers_->setMaximumWidth(260);

  hint_ = new QLabel(QStringLiteral("在格中直接输入教师姓名或拼音首字母（如 wf → 王芳）；Delete 清除；Ctrl+C / Ctrl+V 复制、粘贴"
                                    "（可从 WPS、Excel 粘贴一整块）；Ctrl+D 向下填充，Ctrl+R 向右填充；Ctrl+Z 撤销。"),
                     this);
  hint_->setWordWrap(true);

  auto* importButton = new QPushButton(QStringLiteral("导入…"), this);
  importButton->setObjectName(QStringLiteral("importButton"));
  auto* exportButton = new QPushButton(QStringLiteral("导出…"), this);
  exportButton->setObjectName(QStringLiteral("exportButton"));
  auto* workloadButton = new QPushButton(QStringLiteral("课时统计…"), this);
  auto* undoButton = new QPushButton(QStringLiteral("撤销"), this);
  auto* redoButton = new QPushButton(QStringLiteral("重做"), this);
  auto* closeButton = new QPushButton(QStringLiteral("关闭"), this);
  connect(importButton, &QPushButton::clicked, this, [this] { importTable(); });
  connect(exportButton, &QPushButton::clicked, this, [this] { exportTable(); });
  connect(workloadButton, &QPushButton::clicked, this, [this] { WorkloadDialog::showFor(this, session_, dialogs_); });
  connect(undoButton, &QPushButton::clicked, this, [this] { session_.undo(); });
  connect(redoButton, &QPushButton::clicked, this, [this] { session_.redo(); });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
  auto updateHistory = [this, undoButton, redoButton] {
    undoButton->setEnabled(session_.canUndo());
    redoButton->setEnabled(session_.canRedo());
    undoButton->setToolTip(session_.undoText());
    redoButton->setToolTip(session_.redoText());
  };
  connect(&session_, &SchoolSession::historyChanged, this, updateHistory);
  // The signal reports later changes; this first call sets the buttons for the history that exists
  // when the window opens.
  updateHistory();

  auto* splitter = new QSplitter(this);
  splitter->addWidget(grid_);
  splitter->addWidget(teachers_);
  splitter->setStretchFactor(0, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {importButton, exportButton, workloadButton, undoButton, redoButton}) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(hint_);
  layout->addWidget(splitter, 1);
  layout->addLayout(buttons);

  // The grid's own keys; while a cell is being edited they belong to the editor.
  grid_->installEventFilter(this);
  // The window is modal: its own undo and redo.
  auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
  connect(undo, &QShortcut::activated, this, [this] { session_.undo(); });
  auto* redo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), this);
  connect(redo, &QShortcut::activated, this, [this] { session_.redo(); });

  // The text is copied into the queued call, which is bound to the dialog and is dropped if the
  // dialog is destroyed first.
  connect(model_, &AssignmentGridModel::nameEntered, this, [this](int row, int column, const QString& text) {
    // After the editor has closed, so a question does not fight the editor for the focus.
    QTimer::singleShot(0, this, [this, row, column, text] { enterName(row, column, text); });
  });
  connect(&session_, &SchoolSession::changed, this, [this](unsigned parts) { schoolChanged(parts); });
  showTeachers();
  refreshCompletions();
  // A current cell from the start gives typing, pasting and filling a place to act before the user
  // has clicked anywhere.
  if (model_->rowCount() > 0 && model_->columnCount() > 0) grid_->setCurrentIndex(model_->index(0, 0));
}

bool AssignmentTableDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched != grid_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
    return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Keys of the numeric pad carry an extra modifier; with it masked out, the pad's Delete counts
  // as a plain Delete.
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  std::function<void()> action;
  if (key->matches(QKeySequence::Copy)) action = [this] { copySelection(); };
  else if (key->matches(QKeySequence::Paste)) action = [this] { pasteFromClipboard(); };
  else if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && modifiers == Qt::NoModifier)
    action = [this] { clearSelected(); };
  else if (key->key() == Qt::Key_D && modifiers == Qt::ControlModifier) action = [this] { fillDown(); };
  else if (key->key() == Qt::Key_R && modifiers == Qt::ControlModifier) action = [this] { fillRight(); };
  // An empty action means the key is none of the grid's own, so it goes on to the view, where
  // typing may open an editor.
  if (!action) return QDialog::eventFilter(watched, event);
  // Taken here, before any shortcut of the window or the view's own typing.
  if (event->type() == QEvent::ShortcutOverride) {
    // Qt asks with ShortcutOverride first; accepting it makes the same key arrive again as a
    // KeyPress instead of firing a shortcut. The action waits for that second event, so one press
    // does not run it twice.
    event->accept();
    return true;
  }
  action();
  return true;
}

AssignmentTableDialog* AssignmentTableDialog::showFor(QWidget* parent, SchoolSession& session, Dialogs& dialogs) {
  // One dialog per parent: an empty name matches whatever the object name is, and only direct
  // children count. The parent must not be null. A closed dialog is merely hidden, as nothing here
  // sets it to be deleted on closing, so it is found and shown again; session and dialogs matter
  // only when a new one is built.
  auto* dialog = parent->findChild<AssignmentTableDialog*>(QString(), Qt::FindDirectChildrenOnly);
  if (!dialog) dialog = new AssignmentTableDialog(session, dialogs, parent);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  dialog->grid_->setFocus();
  return dialog;
}

void AssignmentTableDialog::schoolChanged(unsigned parts) {
  if ((parts & (PartClasses | PartCurriculum | PartTeachers | PartAssignment | PartDivisions | PartLimits)) == 0) return;
  const QModelIndex current = grid_->currentIndex();
  // Only classes and curriculum can change the rows and columns. The other parts get the lighter
  // refresh, which leaves selection and current cell alone.
  model_->reload((parts & (PartClasses | PartCurriculum)) != 0);
  // A reset clears the view's current cell. The old index may no longer be used to fetch data, but
  // its row and column are plain numbers and can still be read, so the cursor returns to the same
  // position if that still exists. The position is kept, not the class: another class may now
  // stand in that row.
  if (current.isValid() && current.row() < model_->rowCount() && current.column() < model_->columnCount() &&
      !grid_->currentIndex().isValid())
    grid_->setCurrentIndex(model_->index(current.row(), current.column()));
  showTeachers();
  refreshCompletions();
}

void AssignmentTableDialog::showTeachers() {
  const SchoolModel& m = session_.model();
  const auto totals = teacherPeriodTotals(m);
  teachers_->setRowCount(0);
  int row = 0;
  // Teacher numbers start at 1, as 0 stands for unassigned in the assignment.
  for (int t = 1; t <= kMaxTeachers; ++t) {
    const QString own = cellName(m.teachers[std::size_t(t)].name);
    // Left out are teachers who have no periods and also no name of their own, that is, an empty
    // name or just the one made from the number. A teacher with periods is listed even if unnamed.
    if (totals[std::size_t(t)] == 0 && (own.isEmpty() || own == teacherNumberName(t))) continue;
    const int capacity = teacherWeeklyCapacity(m, t);
    teachers_->insertRow(row);
    teachers_->setItem(row, 0, item(teacherDisplayName(m, t)));
    teachers_->setItem(row, 1, item(QString::number(totals[std::size_t(t)]), Qt::AlignRight | Qt::AlignVCenter));
    teachers_->setItem(row, 2, item(QString::number(capacity), Qt::AlignRight | Qt::AlignVCenter));
    // With 22 periods and a capacity of 20, the three cells turn red and the tooltip of the total
    // gives the excess as 2. A total equal to the capacity is not marked.
    if (totals[std::size_t(t)] > capacity) {
      for (int k = 0; k < 3; ++k) teachers_->item(row, k)->setForeground(QColor(0xD0, 0x00, 0x00));
      teachers_->item(row, 1)->setToolTip(QStringLiteral("超出 %1 节").arg(totals[std::size_t(t)] - capacity));
    }
    // Counts the rows shown, which falls behind t as soon as a teacher is skipped.
    ++row;
  }
}

void AssignmentTableDialog::refreshCompletions() {
  const SchoolModel& m = session_.model();
  const auto totals = teacherPeriodTotals(m);
  QStringList entries;
  for (int t = 1; t <= kMaxTeachers; ++t) {
    const QString own = cellName(m.teachers[std::size_t(t)].name);
    // The same rule as in showTeachers, so that unused teacher numbers do not fill the popup.
    if (totals[std::size_t(t)] == 0 && (own.isEmpty() || own == teacherNumberName(t))) continue;
    const QString name = teacherDisplayName(m, t);
    const QString initials = pinyinInitials(name);
    // The blank is added only along with initials, since nameOfCompletion cuts at the last blank.
    entries << (initials.isEmpty() ? name : name + u' ' + initials);
  }
  completions_->setStringList(entries);
}

bool AssignmentTableDialog::enterName(int row, int column, const QString& text) {
  const AssignmentTable& table = model_->table();
  // The call was queued, so the table may have changed since the name was typed; position and unit
  // are checked again before they are used. The result is true only if the name was passed on for
  // writing.
  if (row < 0 || row >= table.rows() || column < 0 || column >= table.columns() || table.periods(row, column) == 0)
    return false;
  const SchoolModel& m = session_.model();
  const int c = table.classIndex(row), s = table.subject(column);
  QString name = cellName(text);
  const QString unit = classLabel(m, c) + u' ' + subjectDisplayName(m, s);
  if (name.isEmpty()) {
    // Clearing a unit that has no teacher would add an undo step that changes nothing.
    if (m.assignment[std::size_t(s)][std::size_t(c)] == 0) return false;
    writeTeachers(QStringLiteral("清除任课：%1").arg(unit), {{NamedCell{c, s, {}, row, column}, 0}});
    return true;
  }
  const TeacherNameIndex index(m);
  int teacher = index.find(name);
  // The text as typed comes first. Only if it names nobody is the part after the last blank
  // dropped, so a whole entry such as "王芳 wf" typed by hand still finds 王芳.
  if (teacher == 0) teacher = index.find(nameOfCompletion(name));
  // Letters alone may be pinyin initials.
  if (teacher == 0 && std::all_of(name.begin(), name.end(), [](QChar ch) { return ch.unicode() < 128 && ch.isLetter(); })) {
    const auto totals = teacherPeriodTotals(m);
    std::vector<int> found;
    for (int t = 1; t <= kMaxTeachers; ++t) {
      const QString own = cellName(m.teachers[std::size_t(t)].name);
      // A teacher without a name has no initials to compare. One known only by number takes part
      // only when periods are assigned.
      if (own.isEmpty() || (own == teacherNumberName(t) && totals[std::size_t(t)] == 0)) continue;
      // The whole initials must agree: "WF" is lowered and finds 王芳, while "w" alone does not.
      if (pinyinInitials(own) == name.toLower()) found.push_back(t);
    }
    // Several teachers share the initials: choosing one would be a guess, so the candidates are
    // listed and nothing is written.
    if (found.size() > 1) {
      QStringList names;
      for (int t : found) names << teacherDisplayName(m, t);
      dialogs_.message(QStringLiteral("“%1”可以是：%2。请输入完整姓名，或从列表中选择。").arg(name, names.join(QStringLiteral("、"))));
      return false;
    }
    if (found.size() == 1) teacher = found.front();
  }
  if (teacher == 0) {
    // Neither name nor initials matched. The name may be a typing error, so a teacher is added
    // only after a Yes; any other answer leaves the school as it was.
    const QString question = QStringLiteral("“%1”不在教师名单中。是否把“%1”作为新教师加入（专业：%2），并分配%3？")
                                 .arg(name, subjectDisplayName(m, s), unit);
    if (dialogs_.message(question, MessageButtons::YesNo, MessageIcon::Question) != MessageAnswer::Yes) return false;
  } else {
    // The unit already has this teacher, so no edit and no undo step is made.
    if (m.assignment[std::size_t(s)][std::size_t(c)] == teacher) return false;
    // The cell to be written carries a name, not a number, so typed initials such as "wf" are
    // replaced by the name of the teacher they led to.
    name = teacherDisplayName(m, teacher);
  }
  // A new teacher was asked for already: no word about it afterwards.
  writeNames(QStringLiteral("分配任课：%1").arg(unit), {NamedCell{c, s, name, row, column}}, 0, false);
  return true;
}

// Gives the smallest rectangle around the selected cells, both ends included, or the current cell
// if none is selected. On false the four values are not set and must not be used.
bool AssignmentTableDialog::selectedBlock(int& top, int& left, int& bottom, int& right) const {
  const QModelIndexList selected = grid_->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) {
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid()) return false;
    top = bottom = current.row();
    left = right = current.column();
    return true;
  }
  // Start values beyond both ends, so the first cell sets all four. Cells (2,1) and (3,2) give top
  // 2, left 1, bottom 3, right 2.
  top = left = std::numeric_limits<int>::max();
  bottom = right = -1;
  for (const QModelIndex& i : selected) {
    top = std::min(top, i.row());
    bottom = std::max(bottom, i.row());
    left = std::min(left, i.column());
    right = std::max(right, i.column());
  }
  return true;
}

void AssignmentTableDialog::paste(const QString& text) {
  const std::vector<QStringList> rows = parseTabSeparated(text);
  if (rows.empty()) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (!selectedBlock(top, left, bottom, right)) return;
  const AssignmentTable& table = model_->table();
  std::vector<NamedCell> cells;
  int outside = 0;
  const auto add = [&](int r, int k, const QString& name) {
    if (r >= table.rows() || k >= table.columns()) {
      // Blank cells beyond the edge lose nothing and are not counted, so a copied block with empty
      // trailing columns brings no warning.
      if (!cellName(name).isEmpty()) ++outside;
      return;
    }
    // A blank over a cell without a unit has nothing to clear. A name there is kept in the list
    // and not dropped silently.
    if (table.periods(r, k) == 0 && cellName(name).isEmpty()) return;
    cells.push_back({table.classIndex(r), table.subject(k), name, r, k});
  };
  if (rows.size() == 1 && rows.front().size() == 1) {
    // One name fills the whole selection.
    for (int r = top; r <= bottom; ++r)
      for (int k = left; k <= right; ++k)
        if (table.periods(r, k) > 0) add(r, k, rows.front().front());
  } else {
    // A larger block starts at the current cell and keeps its own size, whatever the selection
    // covers: two rows of three names pasted at row 3, column 2 go to rows 3 and 4, columns 2 to
    // 4. The selection's corner serves only if there is no current cell.
    const QModelIndex current = grid_->currentIndex();
    const int r0 = current.isValid() ? current.row() : top, k0 = current.isValid() ? current.column() : left;
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (qsizetype j = 0; j < rows[i].size(); ++j) add(r0 + int(i), k0 + int(j), rows[i][j]);
  }
  writeNames(QStringLiteral("粘贴任课表"), cells, outside);
}

void AssignmentTableDialog::pasteFromClipboard() { paste(QApplication::clipboard()->text()); }

QString AssignmentTableDialog::copySelection() {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (!selectedBlock(top, left, bottom, right)) return {};
  std::vector<QStringList> rows;
  for (int r = top; r <= bottom; ++r) {
    QStringList row;
    // Cells without a teacher or without a unit are copied as empty text, so the block keeps its
    // shape when pasted elsewhere.
    for (int k = left; k <= right; ++k) row << model_->index(r, k).data(Qt::DisplayRole).toString();
    rows.push_back(row);
  }
  const QString text = toTabSeparated(rows);
  QApplication::clipboard()->setText(text);
  return text;
}

void AssignmentTableDialog::clearSelected() {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (!selectedBlock(top, left, bottom, right)) return;
  const AssignmentTable& table = model_->table();
  // Teacher 0 clears a unit. Cells without a unit are left out, so a selection made up of them
  // ends in writeTeachers with an empty list and no edit.
  std::vector<std::pair<NamedCell, int>> units;
  for (int r = top; r <= bottom; ++r)
    for (int k = left; k <= right; ++k)
      if (table.periods(r, k) > 0) units.push_back({NamedCell{table.classIndex(r), table.subject(k), {}, r, k}, 0});
  writeTeachers(QStringLiteral("清除任课"), units);
}

void AssignmentTableDialog::fillDown() { fill(true); }
void AssignmentTableDialog::fillRight() { fill(false); }

void AssignmentTableDialog::fill(bool down) {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (!selectedBlock(top, left, bottom, right)) return;
  // One row (column) selected: it takes the one above (to the left), as spreadsheets do.
  int& first = down ? top : left;
  // first refers to top or left itself, so this widens the block by one line. Row 4 alone, filled
  // down, becomes rows 3 to 4 with row 3 as the source; rows 3 to 5 stay as they are, and row 3
  // fills 4 and 5.
  if (down ? top == bottom : left == right) --first;
  // A single first row or column has no neighbour to copy from, and first is now -1.
  if (first < 0) return;
  const AssignmentTable& table = model_->table();
  const SchoolModel& m = session_.model();
  std::vector<std::pair<NamedCell, int>> units;
  for (int r = top; r <= bottom; ++r)
    for (int k = left; k <= right; ++k) {
      // The source line keeps its teachers, and a cell without a unit must not receive one.
      if ((down ? r : k) == first || table.periods(r, k) == 0) continue;
      // The teacher is taken from the source line in the same column, or in the same row when
      // filling right. An unassigned source gives 0 and so clears its targets.
      const int teacher = down ? table.teacher(m, top, k) : table.teacher(m, r, left);
      units.push_back({NamedCell{table.classIndex(r), table.subject(k), {}, r, k}, teacher});
    }
  writeTeachers(down ? QStringLiteral("向下填充任课") : QStringLiteral("向右填充任课"), units);
}

void AssignmentTableDialog::writeTeachers(const QString& name, const std::vector<std::pair<NamedCell, int>>& units) {
  // Without units there is no edit, and so no empty step in the undo history.
  if (units.empty()) return;
  // The whole block is one edit, so one undo takes it back. The assignment is indexed by subject
  // first, then by class. The list is captured by reference and has to outlive the call.
  session_.edit(name, [&units](SchoolDocument& doc) {
    for (const auto& [cell, teacher] : units)
      doc.model.assignment[std::size_t(cell.subject)][std::size_t(cell.classIndex)] = std::uint8_t(teacher);
  });
}

// Sorts out texts that are headings, hands the rest to assignNames within a single edit, then
// reports in one message what was added, refused or fell outside the table.
void AssignmentTableDialog::writeNames(const QString& name, const std::vector<NamedCell>& cells, int outside,
                                       bool reportAdded) {
  const SchoolModel& before = session_.model();
  // A heading or a class label copied with the block is not a teacher.
  std::vector<NamedCell> names;
  std::vector<RefusedCell> refused;
  const TeacherNameIndex index(before);
  for (const NamedCell& cell : cells) {
    const QString text = cellName(cell.name);
    // Known teachers are looked up first, so somebody whose name equals a subject or class label
    // is still accepted. Empty text skips the test and is passed on.
    if (!text.isEmpty() && index.find(text) == 0 &&
        (subjectOfHeading(before, text) != 0 || classOfLabel(before, text) >= 0 || text == QStringLiteral("班级") ||
         text == QStringLiteral("班主任"))) {
      refused.push_back({cell.row, cell.column, cell.name, QStringLiteral("不是教师姓名")});
      continue;
    }
    names.push_back(cell);
  }
  AssignmentChange change;
  // If every cell was refused there is no edit, and change keeps its empty lists for the report
  // below.
  if (!names.empty())
    session_.edit(name, [&](SchoolDocument& doc) { change = assignNames(doc.model, names); });
  refused.insert(refused.end(), change.refused.begin(), change.refused.end());

  QStringList lines;
  // Read after the edit, so that teachers just added can be named in the report.
  const SchoolModel& m = session_.model();
  if (const QString added = addedTeachersText(m, change.added); reportAdded && !added.isEmpty())
    lines << added + QStringLiteral("。");
  if (!refused.empty()) {
    // The refusals come from two sources, the headings above and assignNames. Sorting by row, then
    // column, puts them in reading order: (2,5) comes before (3,1).
    std::stable_sort(refused.begin(), refused.end(), [](const RefusedCell& a, const RefusedCell& b) {
      return std::pair(a.row, a.column) < std::pair(b.row, b.column);
    });
    lines << QStringLiteral("以下 %1 个单元格没有填入：").arg(refused.size());
    // Keeps the message box to a readable height: of 23 refusals, 20 are listed and the last line
    // says 3 more.
    constexpr std::size_t kShown = 20;
    const AssignmentTable& table = model_->table();
    for (std::size_t k = 0; k < refused.size() && k < kShown; ++k) {
      const RefusedCell& r = refused[k];
      lines << QStringLiteral("%1 %2 “%3”：%4")
                   .arg(classLabel(m, table.classIndex(r.row)), subjectDisplayName(m, table.subject(r.column)),
                        cellName(r.text), r.reason);
    }
    if (refused.size() > kShown) lines << QStringLiteral("……另有 %1 个").arg(refused.size() - kShown);
  }
  if (outside > 0) lines << QStringLiteral("超出任课表范围的 %1 个单元格没有粘贴。").arg(outside);
  // When everything went in and there is nothing to tell, no message appears.
  if (!lines.isEmpty())
    dialogs_.message(lines.join(u'\n'), MessageButtons::Ok, refused.empty() && outside == 0 ? MessageIcon::Information : MessageIcon::Warning);
}

void AssignmentTableDialog::importTable() {
  const auto path = dialogs_.openFile(QStringLiteral("请选择任课表文件"), kTableFilter);
  if (!path) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The file is read in full before any edit begins, so a failed import leaves the school and its
  // undo history untouched. The wait cursor is taken back right after, as override cursors stack
  // and the message boxes below should not show it.
  const AssignmentImport found = readAssignmentTable(*path, session_.model());
  QApplication::restoreOverrideCursor();
  if (found.outcome != AssignmentImport::Outcome::Read) {
    dialogs_.message(found.message, MessageButtons::Ok, MessageIcon::Critical);
    return;
  }
  AssignmentChange change;
  // The whole import is one undo step. change is filled inside the edit and is needed afterwards
  // for the report.
  session_.edit(QStringLiteral("导入任课表"), [&](SchoolDocument& doc) { change = applyAssignmentImport(doc.model, found); });
  // Any refused cell, whether from reading or from applying, turns the report into a warning.
  const bool allRead = refusedCells(found, change).empty();
  dialogs_.message(assignmentImportReport(session_.model(), found, change), MessageButtons::Ok,
                   allRead ? MessageIcon::Information : MessageIcon::Warning);
}

void AssignmentTableDialog::exportTable() {
  const auto path = dialogs_.saveFile(QStringLiteral("导出任课表"), kXlsFilter, QStringLiteral("任课表.xls"), true);
  if (!path) return;
  // The export returns its error as text, and empty text means success. It reads the session's
  // model as it stands and makes no edit.
  if (const QString error = exportAssignmentTable(session_.model(), *path); !error.isEmpty()) {
    dialogs_.message(QStringLiteral("导出失败：%1").arg(error), MessageButtons::Ok, MessageIcon::Critical);
    return;
  }
  dialogs_.message(QStringLiteral("任课表已导出到 %1").arg(*path));
}

}  // namespace kelvora
