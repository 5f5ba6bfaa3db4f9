/*
 * Lets the user look through the week of a class or teacher and change it by click, drag or
 * keyboard. A first click selects a lesson and asks moves_ for a verdict on every slot, kept in
 * targets_; a second click plans a change, and perform() writes it to the session as one history
 * step. The window reads the session's model but plans on work_, a copy that must be kept in step
 * with it. shownRevision_ records which state of the school is on screen, so that changes made
 * elsewhere lead to a refresh() and its own don't. The tray of missing lessons and the list of
 * problems are rebuilt after each change.
 */
#include "timetablewindow.h"
#include "weekpicturesexport.h"

#include "pinyin.h"
#include "schoolsession.h"

#include <QScreen>
#include <QTimer>
#include <QCompleter>
#include <QStringListModel>

#include "datafiles.h"
#include "dialogs.h"
#include "improvedialog.h"
#include "timetablequality.h"
#include "naming.h"
#include "presetcells.h"
#include "timetablevalidator.h"
#include "timetableweekgrid.h"
#include "changenoticedialog.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QHash>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

namespace {

constexpr int kHistoryButtonWidth = 170;

// The stored count is limited to the rows the timetable arrays have, so loops over classes can't
// run past them.
int classCount(const SchoolModel& model) { return std::clamp(model.classCount, 0, kClassRows); }

// Replaces the characters that Windows doesn't allow in file names, so "七/1班" becomes "七_1班". A
// slash would otherwise also be read as a folder.
QString fileSafe(QString name) {
  static const QString bad = QStringLiteral("\\/:*?\"<>|");
  for (QChar& ch : name)
    if (bad.contains(ch)) ch = u'_';
  return name;
}

}  // namespace

// model_ refers to the session's model, while work_ is a copy that moves_ is built on. Edits go
// through the session, and moves_ is told of them separately in perform() and refresh().
TimetableWindow::TimetableWindow(SchoolSession& session, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), session_(session), model_(session.model()), dialogs_(dialogs), work_(session.model()), moves_(work_) {
  setObjectName(QStringLiteral("timetableWindow"));
  setWindowTitle(QStringLiteral("查看与调整课表"));
  setModal(false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setWindowFlag(Qt::WindowMinimizeButtonHint, true);

  viewChooser_ = new QComboBox(this);
  viewChooser_->setObjectName(QStringLiteral("viewChooser"));
  viewChooser_->addItems({QStringLiteral("班级"), QStringLiteral("教师")});
  ownerChooser_ = new QComboBox(this);
  ownerChooser_->setObjectName(QStringLiteral("ownerChooser"));
  ownerChooser_->setMinimumContentsLength(10);
  ownerChooser_->setMaxVisibleItems(25);
  // Typing finds a class or a teacher: part of the name, or the pinyin
  // initials of a teacher's name ("wf" finds 王芳).
  ownerChooser_->setEditable(true);
  // Text typed to search must not become a new entry, as each row has to stand for a real class or
  // teacher.
  ownerChooser_->setInsertPolicy(QComboBox::NoInsert);
  ownerFinder_ = new QCompleter(new QStringListModel(ownerChooser_), ownerChooser_);
  ownerFinder_->setCaseSensitivity(Qt::CaseInsensitive);
  ownerFinder_->setFilterMode(Qt::MatchContains);
  ownerFinder_->setCompletionMode(QCompleter::PopupCompletion);
  ownerChooser_->setCompleter(ownerFinder_);

  undo_ = new QPushButton(this);
  undo_->setObjectName(QStringLiteral("undoButton"));
  redo_ = new QPushButton(this);
  redo_->setObjectName(QStringLiteral("redoButton"));
  for (QPushButton* button : {undo_, redo_}) {
    button->setFixedWidth(kHistoryButtonWidth);
  }
  fix_ = new QPushButton(QStringLiteral("固定此课"), this);
  fix_->setObjectName(QStringLiteral("fixButton"));
  fix_->setToolTip(QStringLiteral("把选中的课设为预设，以后重新排课时保留在这里"));
  fixAll_ = new QPushButton(QStringLiteral("固定本班全部课"), this);
  fixAll_->setObjectName(QStringLiteral("fixAllButton"));
  fixAll_->setToolTip(QStringLiteral("把这一周的课都设为预设（一步，可撤销）"));
  auto* printWeekButton = new QPushButton(QStringLiteral("打印本周…"), this);
  printWeekButton->setObjectName(QStringLiteral("printWeekButton"));
  auto* printClassesButton = new QPushButton(QStringLiteral("打印全部班级…"), this);
  printClassesButton->setObjectName(QStringLiteral("printClassesButton"));
  auto* printTeachersButton = new QPushButton(QStringLiteral("打印全部教师…"), this);
  printTeachersButton->setObjectName(QStringLiteral("printTeachersButton"));
  notice_ = new QPushButton(QStringLiteral("调课通知单…"), this);
  notice_->setObjectName(QStringLiteral("noticeButton"));
  notice_->setToolTip(QStringLiteral("列出调整过的课，按教师打印通知单"));
  auto* picturesButton = new QPushButton(QStringLiteral("导出图片…"), this);
  picturesButton->setObjectName(QStringLiteral("picturesButton"));
  picturesButton->setToolTip(QStringLiteral("每个班级（教师视图下每位教师）一张 PNG 图片，便于发到家长群、教师群"));

  week_ = new TimetableWeekGrid(model_, this);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("statusLine"));
  status_->setWordWrap(true);
  status_->setMinimumHeight(24);
  status_->setFrameShape(QFrame::StyledPanel);
  runTitle_ = new QLabel(this);
  runTitle_->setObjectName(QStringLiteral("runTitle"));
  // The tray: the lessons the week lacks, each with what stands in its way.
  runReport_ = new QListWidget(this);
  runReport_->setObjectName(QStringLiteral("runReport"));
  runReport_->setMaximumHeight(110);
  runTitle_->hide();
  runReport_->hide();
  problemsTitle_ = new QLabel(this);
  problemsTitle_->setObjectName(QStringLiteral("problemsTitle"));
  problems_ = new QListWidget(this);
  problems_->setObjectName(QStringLiteral("problemList"));
  problems_->setMaximumHeight(110);

  auto* top = new QHBoxLayout;
  top->addWidget(viewChooser_);
  top->addWidget(ownerChooser_);
  top->addSpacing(12);
  top->addWidget(fix_);
  top->addWidget(fixAll_);
  top->addWidget(undo_);
  top->addWidget(redo_);
  auto* improveButton = new QPushButton(QStringLiteral("优化课表…"), this);  // its week comes back as one step
  improveButton->setObjectName(QStringLiteral("improveButton"));
  // The dialog edits the same session, so its result reaches this window through the session's
  // signals.
  connect(improveButton, &QPushButton::clicked, this, [this] { ImproveDialog(session_, dialogs_, this).exec(); });
  top->addStretch(1);
  // What is done with the week shown: a second row, so the window fits a
  // 1024-pixel screen.
  auto* actions = new QHBoxLayout;
  actions->addWidget(improveButton);
  actions->addWidget(notice_);
  actions->addStretch(1);
  actions->addWidget(printWeekButton);
  actions->addWidget(printClassesButton);
  actions->addWidget(printTeachersButton);
  actions->addWidget(picturesButton);
  connect(picturesButton, &QPushButton::clicked, this, [this] {
    const bool teachers = view_ == View::Teacher;
    exportWeekPictures(dialogs_, model_, headingSource ? headingSource() : PrintHeading{}, confirmHeading,
                       teachers ? teacherWeeks(model_) : classWeeks(model_),
                       teachers ? QStringLiteral("教师课表图片") : QStringLiteral("班级课表图片"));
  });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(actions);
  layout->addWidget(week_, 1);
  layout->addWidget(status_);
  layout->addWidget(runTitle_);
  layout->addWidget(runReport_);
  layout->addWidget(problemsTitle_);
  layout->addWidget(problems_);

  auto* undoAction = new QAction(this);
  undoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
  connect(undoAction, &QAction::triggered, this, [this] { undo(); });
  // A shortcut only works once its action belongs to a widget; these actions appear in no menu or
  // toolbar.
  addAction(undoAction);
  // 保存学校 from here too: the window is where a day's changes are made.
  auto* saveAction = new QAction(this);
  saveAction->setShortcuts(QKeySequence::Save);
  connect(saveAction, &QAction::triggered, this, [this] {
    if (onSave) onSave();
  });
  addAction(saveAction);
  auto* redoAction = new QAction(this);
  redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  connect(redoAction, &QAction::triggered, this, [this] { redo(); });
  addAction(redoAction);

  connect(viewChooser_, &QComboBox::activated, this, [this](int index) {
    view_ = index == 1 ? View::Teacher : View::Class;
    // No owner carries over between the views, because the same number means a class in one and a
    // teacher in the other. With -1, fillOwners() takes the first row.
    owner_ = -1;
    clearSelection();
    fillOwners();
    buildWeek();
  });
  connect(ownerChooser_, &QComboBox::activated, this, [this](int position) { ownerPicked(position); });
  // The completer reports the line it matched, which may include the initials. Its place in
  // ownerFinds_ is the row in the chooser, as fillOwners() builds both in the same order.
  connect(ownerFinder_, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& found) {
    const int position = int(ownerFinds_.indexOf(found));
    if (position < 0) return;
    ownerChooser_->setCurrentIndex(position);
    ownerPicked(position);
    // The box shows the name, not what was typed to find it.
    QTimer::singleShot(0, ownerChooser_, [this, position] {
      // The call runs from the event loop, when the list may have been refilled and become
      // shorter, so the row is checked again.
      if (position < ownerChooser_->count()) ownerChooser_->setEditText(ownerChooser_->itemText(position));
    });
  });
  connect(week_, &QTableWidget::cellClicked, this, [this](int row, int column) { clickSlot(slotAt(row, column)); });
  connect(week_, &QTableWidget::cellEntered, this, [this](int row, int column) { hoverSlot(slotAt(row, column)); });
  connect(undo_, &QPushButton::clicked, this, [this] { undo(); });
  connect(redo_, &QPushButton::clicked, this, [this] { redo(); });
  connect(fix_, &QPushButton::clicked, this, [this] { fixSelected(); });
  connect(fixAll_, &QPushButton::clicked, this, [this] { fixShownWeek(); });
  connect(printWeekButton, &QPushButton::clicked, this, [this] { printShown(); });
  connect(printClassesButton, &QPushButton::clicked, this, [this] { printAllClasses(); });
  connect(printTeachersButton, &QPushButton::clicked, this, [this] { printAllTeachers(); });
  connect(notice_, &QPushButton::clicked, this, [this] { showChangeNotice(); });
  connect(runReport_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { selectMissing(runReport_->row(item)); });
  // Enter in the week places; no button of the window takes it as its default.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  // The keyboard: the arrows move the week's cursor, Space or Enter selects
  // the lesson there and then places it; the status line says what the
  // cursor's cell is to the selection.
  week_->installEventFilter(this);
  // Keys arrive at the table itself but mouse events at its viewport, so both need the filter.
  week_->viewport()->installEventFilter(this);
  connect(week_, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    // The current cell also moves when a problem is jumped to; without the focus check that could
    // overwrite the status line.
    if (week_->hasFocus()) hoverSlot(slotAt(row, column));
  });
  connect(problems_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { jumpToProblem(problems_->row(item)); });

  // Undo, redo and edits elsewhere (the pages, a run) reach the window here.
  connect(&session_, &SchoolSession::historyChanged, this, [this] { updateButtons(); });
  connect(&session_, &SchoolSession::changed, this, [this] {
    // A hidden window doesn't follow along; refresh() catches up when the window is next
    // activated.
    if (isVisible() && shownRevision_ != session_.revision()) refresh();
  });

  // As large as before where the screen allows; a 1024-pixel screen gets
  // the whole window.
  const QRect screenArea = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
  // The margins of 16 and 40 leave room for the window's frame and title bar. An available area of
  // 1024 by 728 gives 1008 by 688.
  resize(std::min(1180, screenArea.width() - 16), std::min(700, screenArea.height() - 40));
  refresh();
}

// Starts over from the session's model and drops the selection, which may point at a lesson that
// is no longer there. The owner shown is kept if it still exists.
void TimetableWindow::refresh() {
  shownRevision_ = session_.revision();
  // The copy is renewed before moves_.refresh(), so that what is worked out there rests on the new
  // timetable.
  work_ = model_;
  moves_.refresh();
  targets_.reset();
  selectedClass_ = selectedSlot_ = -1;
  jumpSlot_ = -1;
  placingSubject_ = 0;
  fillOwners();
  buildWeek();
  showProblems();
  refreshTray();
  updateButtons();
}

// Compares revisions, so merely switching between windows neither rebuilds the week nor loses a
// selection.
void TimetableWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Back in the window after the master grid, a run or another school: the
  // timetable may not be the one shown.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && shownRevision_ != session_.revision()) refresh();
}

// The first Esc only cancels the selection. Without one the key goes to QDialog, which closes the
// window.
void TimetableWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && hasSelection()) {
    clearSelection();
    setStatus(QStringLiteral("已取消选择"));
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TimetableWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == week_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the number pad carries the keypad modifier, so that counts as unmodified as well.
    // Other combinations go on to the table.
    if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier)
      if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        const int slot = slotAt(week_->currentRow(), week_->currentColumn());
        if (slot >= 0) clickSlot(slot);
        // The key is consumed even on the break row, where there is no slot to click.
        return true;
      }
  }
  if (watched == week_->viewport() && weekMouse(event)) return true;
  return QDialog::eventFilter(watched, event);
}

// Tells a drag from a click. The press is only noted, and the table still receives it, so plain
// clicks keep working. Once the pointer has moved far enough, moves and the release are consumed
// here, and the table doesn't report the drop as a click of its own.
bool TimetableWindow::weekMouse(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // A press of any button ends what was remembered of an earlier one; only the left button
      // starts a new candidate.
      dragging_ = false;
      pressSlot_ = -1;
      if (mouse->button() != Qt::LeftButton) return false;
      const QModelIndex at = week_->indexAt(mouse->position().toPoint());
      pressSlot_ = slotAt(at.row(), at.column());
      pressPos_ = mouse->position().toPoint();
      return false;
    }
    case QEvent::MouseMove: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (!(mouse->buttons() & Qt::LeftButton) || pressSlot_ < 0) return false;
      const QPoint pos = mouse->position().toPoint();
      if (!dragging_) {
        // Small movements during a click stay below the platform's drag distance and don't count
        // as a drag.
        if ((pos - pressPos_).manhattanLength() < QApplication::startDragDistance()) return false;
        // The lesson pressed is the one dragged: selected as a click would.
        if (lessonClassAt(pressSlot_) < 0) {
          // Forgetting the slot ends the attempt until the next press, so dragging from an empty
          // cell does nothing.
          pressSlot_ = -1;
          return false;
        }
        // A lesson already selected keeps its targets. Anything else, including a missing lesson
        // waiting to be placed, gives way to the lesson under the pointer.
        if (!(hasSelection() && !placing() && selectedSlot_ == pressSlot_)) {
          clearSelection();
          select(pressSlot_);
        }
        if (!hasSelection()) {
          pressSlot_ = -1;
          return false;
        }
        dragging_ = true;
        week_->viewport()->setCursor(Qt::ClosedHandCursor);
      }
      const QModelIndex at = week_->indexAt(pos);
      hoverSlot(slotAt(at.row(), at.column()));
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (!dragging_) return false;
      const auto* mouse = static_cast<QMouseEvent*>(event);
      dragging_ = false;
      week_->viewport()->unsetCursor();
      const QModelIndex at = week_->indexAt(mouse->position().toPoint());
      const int slot = slotAt(at.row(), at.column());
      const int from = pressSlot_;
      pressSlot_ = -1;
      // Let go where it started, or off the week: the lesson stays selected.
      if (slot >= 0 && slot != from) {
        week_->setCurrentCell(at.row(), at.column());
        // The lesson is selected by now, so the drop takes the same path as a second click, with
        // the same questions and refusals.
        clickSlot(slot);
      }
      return true;
    }
    default: return false;
  }
}

// Refills the chooser for the current view and settles owner_. Signals are blocked so that
// clearing and filling the list doesn't act on half-built contents.
void TimetableWindow::fillOwners() {
  const QSignalBlocker block(ownerChooser_);
  ownerChooser_->clear();
  viewChooser_->setCurrentIndex(view_ == View::Teacher ? 1 : 0);
  if (view_ == View::Class) {
    for (int c = 0; c < classCount(model_); ++c) ownerChooser_->addItem(classLabel(model_, c), c);
  } else {
    // Those who teach in this timetable first, then the rest of the staff.
    std::array<bool, kTeacherRecords> listed{};
    for (const PrintedWeek& week : teacherWeeks(model_)) {
      ownerChooser_->addItem(teacherDisplayName(model_, week.index), week.index);
      // Marks the teachers already listed, so that the second loop doesn't add them again.
      listed[static_cast<std::size_t>(week.index)] = true;
    }
    // Starts at 1 because teacher 0 stands for no teacher. Records with a blank name are unused
    // and left out.
    for (int m = 1; m < kTeacherRecords; ++m)
      if (!listed[static_cast<std::size_t>(m)] && !model_.teachers[static_cast<std::size_t>(m)].name.trimmed().isEmpty())
        ownerChooser_->addItem(teacherDisplayName(model_, m) + QStringLiteral("（无课）"), m);
  }
  // What typing finds, line by line with the list: the name and, for a
  // teacher, the initials.
  ownerFinds_.clear();
  for (int i = 0; i < ownerChooser_->count(); ++i) {
    const QString text = ownerChooser_->itemText(i);
    ownerFinds_ << (view_ == View::Teacher ? text + u' ' + pinyinInitials(teacherDisplayName(model_, ownerChooser_->itemData(i).toInt())) : text);
  }
  static_cast<QStringListModel*>(ownerFinder_->model())->setStringList(ownerFinds_);
  // The previous owner is looked up by number, not by row, as its row may have changed. If it is
  // gone the first row is taken, and with an empty list owner_ becomes -1.
  int position = ownerChooser_->findData(owner_);
  if (position < 0) position = ownerChooser_->count() > 0 ? 0 : -1;
  ownerChooser_->setCurrentIndex(position);
  owner_ = position >= 0 ? ownerChooser_->itemData(position).toInt() : -1;
}

void TimetableWindow::ownerPicked(int position) {
  if (position < 0) return;
  owner_ = ownerChooser_->itemData(position).toInt();
  clearSelection();
  jumpSlot_ = -1;
  buildWeek();
}

// An index outside the classes is ignored and the present view stays. Otherwise owner_ is set
// before fillOwners(), which then selects the matching row.
void TimetableWindow::showClass(int classIndex) {
  if (classIndex < 0 || classIndex >= classCount(model_)) return;
  view_ = View::Class;
  owner_ = classIndex;
  clearSelection();
  fillOwners();
  buildWeek();
}

// Also refuses 0, so a lesson without a teacher can't lead to an empty week.
void TimetableWindow::showTeacher(int teacher) {
  if (teacher <= 0 || teacher >= kTeacherRecords) return;
  view_ = View::Teacher;
  owner_ = teacher;
  clearSelection();
  fillOwners();
  buildWeek();
}

WeekView TimetableWindow::shownWeek() const {
  return view_ == View::Class ? WeekView::ofClass(model_, owner_) : WeekView::ofTeacher(model_, owner_);
}

void TimetableWindow::buildWeek() {
  // The shown week: the class's division's, or those of the divisions the
  // teacher teaches in, and any slot holding their lesson.
  const WeekView week = shownWeek();
  // The term selects the period times beside the rows. It is held to 0 or 1, and without a heading
  // source 0 is used.
  week_->lay(week, headingSource ? std::clamp(headingSource().term, 0, 1) : 0);
  week_->paint(week, targets_, jumpSlot_);
  if (owner_ < 0 || week_->days().empty())
    setStatus(view_ == View::Class ? QStringLiteral("没有班级可显示。") : QStringLiteral("这位教师没有要上课的时段。"));
  else if (!hasSelection())
    setStatus(QStringLiteral("点选一节课，绿色格是它可以移去或对调的位置，红色格不可（指向红色格可看原因）。"));
}

std::pair<int, int> TimetableWindow::cellOf(int slot) const { return week_->cellOf(slot); }

int TimetableWindow::slotAt(int row, int column) const { return week_->slotAt(row, column); }

// Enough as long as the same days and periods are shown, since it keeps the table's rows and
// columns. A change of owner or view needs buildWeek().
void TimetableWindow::paintWeek() { week_->paint(shownWeek(), targets_, jumpSlot_); }

// Returns the class whose lesson stands in the slot, or -1 for none. A teacher's week doesn't name
// the class by itself, so moves_ looks up which class is taught then.
int TimetableWindow::lessonClassAt(int slot) const {
  if (slot < 0 || owner_ < 0) return -1;
  if (view_ == View::Class) return model_.slotSubject[slot][owner_] != 0 ? owner_ : -1;
  return moves_.classOfTeacherLesson(owner_, slot);
}

// Takes the lesson in the slot and colours the week by where it may go. The selection also stands
// when the lesson can't move at all: the status line then gives the reason, and the lesson can
// still be fixed or unfixed.
void TimetableWindow::select(int slot) {
  const int c = lessonClassAt(slot);
  if (c < 0) {
    dialogs_.beep();
    setStatus(QStringLiteral("此处没有课。请先点选一节课。"));
    return;
  }
  selectedClass_ = c;
  selectedSlot_ = slot;
  placingSubject_ = 0;
  jumpSlot_ = -1;
  targets_ = moves_.legalTargets(c, slot);
  paintWeek();
  updateButtons();
  const QString what = QStringLiteral("%1 %2（%3）")
                           .arg(classLabel(model_, c), subjectDisplayName(model_, model_.slotSubject[slot][c]),
                                weekSlotLongName(slot));
  if (!targets_->refusal.isEmpty())
    setStatus(what + QStringLiteral("：") + targets_->refusal);
  else
    setStatus(QStringLiteral("已选 ") + what + QStringLiteral("：点绿色格移动或对调（橙色格需确认），再点本课取消选择。"));
}

// Selects a lesson that isn't in the week, by its line in the tray. missing_ and the tray's lines
// share their order, so the row serves as the index.
void TimetableWindow::selectMissing(int index) {
  if (index < 0 || index >= static_cast<int>(missing_.size())) return;
  const MissingLesson lesson = missing_[static_cast<std::size_t>(index)];
  // Placing is done in the week of the class that lacks the lesson. Either branch clears the old
  // selection, so it has to run before the new one is set.
  if (view_ != View::Class || owner_ != lesson.classIndex) showClass(lesson.classIndex);
  else clearSelection();
  selectedClass_ = lesson.classIndex;
  // There is no slot to move from; placingSubject_ says what is to be placed instead.
  selectedSlot_ = -1;
  placingSubject_ = lesson.subject;
  jumpSlot_ = -1;
  targets_ = moves_.placementTargets(lesson.classIndex, lesson.subject);
  paintWeek();
  updateButtons();
  // Counts only slots that need no confirmation. Zero can therefore still leave orange cells,
  // which the message mentions.
  const auto green = std::count_if(targets_->targets.begin(), targets_->targets.end(), [](const TargetVerdict& v) { return v.legal(); });
  const QString what = QStringLiteral("%1 %2").arg(classLabel(model_, lesson.classIndex), subjectDisplayName(model_, lesson.subject));
  if (green == 0)
    setStatus(QStringLiteral("已选未排的课 %1：本周没有可直接排入的时段（指向格子可看原因；橙色格需确认）。").arg(what));
  else
    setStatus(QStringLiteral("已选未排的课 %1：点绿色格排入（%2 处可排），按 Esc 取消。").arg(what).arg(green));
}

void TimetableWindow::clearSelection() {
  const bool had = hasSelection();
  selectedClass_ = selectedSlot_ = -1;
  placingSubject_ = 0;
  targets_.reset();
  // A repaint is needed only if colours of a selection are on screen.
  if (had) paintWeek();
  updateButtons();
}

void TimetableWindow::hoverSlot(int slot) {
  if (!targets_ || slot < 0) return;
  const TargetVerdict& verdict = targets_->targets[static_cast<std::size_t>(slot)];
  const QString where = weekSlotLongName(slot) + QStringLiteral("：");
  switch (verdict.kind) {
    // Over the selected lesson itself the status line keeps what select() wrote there.
    case TargetKind::Origin: return;
    case TargetKind::Move: setStatus(where + (placing() ? QStringLiteral("可排入此处") : QStringLiteral("可移到此处"))); break;
    case TargetKind::Swap: setStatus(where + (placing() ? verdict.reason : QStringLiteral("可对调"))); break;
    case TargetKind::Discouraged: setStatus(where + verdict.reason + QStringLiteral("（可确认后调整）")); break;
    case TargetKind::Illegal:
      setStatus(where + (verdict.reason.isEmpty() ? targets_->refusal : verdict.reason));
      break;
  }
}

// The one entry for mouse, drag and keyboard. With nothing selected it selects, and with a missing
// lesson waiting it places. Otherwise it goes through the verdict in order: cancel on the lesson
// itself, move or swap directly, ask about a discouraged slot, and last offer a chain of steps.
void TimetableWindow::clickSlot(int slot) {
  if (slot < 0 || slot >= kWeekSlots) return;
  if (!targets_) {
    select(slot);
    return;
  }
  if (placing()) {
    place(slot);
    return;
  }
  // Taken as a copy, because clearing the selection or performing a change resets targets_.
  const TargetVerdict verdict = targets_->targets[static_cast<std::size_t>(slot)];
  if (verdict.kind == TargetKind::Origin) {
    clearSelection();
    setStatus(QStringLiteral("已取消选择"));
    return;
  }
  // A lesson that cannot move at all gives way to the next one clicked.
  if (!targets_->refusal.isEmpty()) {
    clearSelection();
    select(slot);
    return;
  }
  if (verdict.legal()) {
    // One call covers both a move into an empty slot and a swap. If no plan comes back, nothing
    // changes and the selection stays.
    if (std::optional<TimetableChange> change = moves_.planMove(selectedClass_, selectedSlot_, slot))
      perform(std::move(*change));
    return;
  }
  const QString reason = verdict.reason;
  if (verdict.kind == TargetKind::Discouraged) {
    const QString question = reason + QStringLiteral("。\n“每日尽可能不重复”是尽量遵守的规则，仍然这样调整吗？");
    if (dialogs_.message(question, MessageButtons::YesNo, MessageIcon::Question) == MessageAnswer::Yes) {
      // The last argument tells the planner that the user has agreed to a discouraged slot; the
      // call for legal slots leaves it out.
      if (std::optional<TimetableChange> change = moves_.planMove(selectedClass_, selectedSlot_, slot, true))
        perform(std::move(*change));
      return;
    }
    setStatus(weekSlotLongName(slot) + QStringLiteral("：") + reason);
    return;
  }
  // No one move or swap: the lessons in the way may step aside first, in up
  // to three steps, each as sound as a single move.
  std::optional<TimetableChange> chain;
  // A teacher who is busy at that time suggests the shorter two-step plan, so it is tried first.
  // The general search follows only if that finds nothing.
  if (verdict.busyTeacher != 0) chain = moves_.planTwoStep(selectedClass_, selectedSlot_, slot);
  if (!chain && targets_->refusal.isEmpty()) chain = moves_.planChain(selectedClass_, selectedSlot_, slot, 3);
  if (chain) {
    // The steps in a description are separated by "；", so two separators mean three steps. Two is
    // written 两, the form used for counting, and larger numbers go through chineseNumeral().
    const int steps = static_cast<int>(std::count(chain->description.begin(), chain->description.end(), u'；')) + 1;
    const QString question = reason + QStringLiteral("。\n可以分%1步完成：\n").arg(steps <= 2 ? QStringLiteral("两") : chineseNumeral(steps)) +
                             chain->description + QStringLiteral("\n是否这样调整？");
    if (dialogs_.message(question, MessageButtons::YesNo, MessageIcon::Question) == MessageAnswer::Yes) {
      perform(std::move(*chain));
      return;
    }
    setStatus(weekSlotLongName(slot) + QStringLiteral("：") + reason);
    return;
  }
  dialogs_.beep();
  setStatus(QStringLiteral("不能移到") + weekSlotLongName(slot) + QStringLiteral("：") + reason);
}

// Puts the waiting lesson into the slot. Refusing or declining leaves it selected, so another slot
// can be tried at once.
void TimetableWindow::place(int slot) {
  const TargetVerdict verdict = targets_->targets[static_cast<std::size_t>(slot)];
  const int c = selectedClass_, s = placingSubject_;
  if (verdict.kind == TargetKind::Discouraged) {
    const QString question = verdict.reason + QStringLiteral("。\n“每日尽可能不重复”是尽量遵守的规则，仍然排在这里吗？");
    if (dialogs_.message(question, MessageButtons::YesNo, MessageIcon::Question) != MessageAnswer::Yes) {
      setStatus(weekSlotLongName(slot) + QStringLiteral("：") + verdict.reason);
      return;
    }
  } else if (!verdict.legal()) {
    dialogs_.beep();
    setStatus(QStringLiteral("不能排入") + weekSlotLongName(slot) + QStringLiteral("：") + verdict.reason);
    return;
  }
  // A discouraged slot gets this far only after a Yes, so its kind can serve as the sign of
  // consent.
  if (std::optional<TimetableChange> change = moves_.planPlace(c, s, slot, verdict.kind == TargetKind::Discouraged))
    perform(std::move(*change));
}

// Every edit made in this window ends here. The session is changed first, then moves_, and only
// then is the display rebuilt, because the tray and the buttons ask moves_ about the new state.
void TimetableWindow::perform(TimetableChange change) {
  // One step of the school's history; the presets it fixes reach the master
  // files through the session.
  session_.edit(change.description, [&change](SchoolDocument& doc) {
    // A change lists the cells it touches with their final contents, so a swap or a chain is
    // written in one pass and undone as one step.
    for (const CellChange& cell : change.cells) {
      doc.model.slotSubject[std::size_t(cell.slot)][std::size_t(cell.classIndex)] = cell.subjectAfter;
      doc.model.slotTeacher[std::size_t(cell.slot)][std::size_t(cell.classIndex)] = cell.teacherAfter;
      doc.model.slotPreset[std::size_t(cell.slot)][std::size_t(cell.classIndex)] = cell.presetAfter;
    }
    doc.model.timetableEdited = true;
  }, {.quiet = true});
  moves_.apply(change);
  // Marks the new state as already shown. Otherwise the next activation of the window would take
  // it for an outside change and refresh everything.
  shownRevision_ = session_.revision();
  afterChange();
  // Comes last because rebuilding a teacher's week writes the general hint to the status line.
  setStatus(QStringLiteral("已") + change.description);
}

void TimetableWindow::afterChange() {
  selectedClass_ = selectedSlot_ = -1;
  placingSubject_ = 0;
  targets_.reset();
  jumpSlot_ = -1;
  if (view_ == View::Teacher) {
    // The teacher's week may have gained or lost shown.
    buildWeek();
  } else {
    // The days and periods of a class's week don't depend on where its lessons stand, so
    // repainting is enough.
    paintWeek();
  }
  showProblems();
  refreshTray();
  updateButtons();
  if (onTimetableChanged) onTimetableChanged();
}

bool TimetableWindow::undo() { return historyStep(true); }

bool TimetableWindow::redo() { return historyStep(false); }

bool TimetableWindow::historyStep(bool back) {
  // Read before the step is taken, since afterwards the session's text names the next step in the
  // history.
  const QString name = back ? session_.undoText() : session_.redoText();
  if (!(back ? session_.undo() : session_.redo())) return false;
  // The session told every view; this window shows the school anew.
  if (shownRevision_ != session_.revision()) refresh();
  // Set after the refresh, which writes its own text to the status line.
  setStatus(QStringLiteral("已%1：").arg(back ? QStringLiteral("撤销") : QStringLiteral("重做")) + name);
  return true;
}

// Works as a switch: a lesson that can be unfixed is unfixed, and any other is fixed unless there
// is a reason against it. Returns whether the timetable was changed.
bool TimetableWindow::fixSelected() {
  if (!hasSelection()) return false;
  if (std::optional<TimetableChange> unfix = moves_.planUnfix(selectedClass_, selectedSlot_)) {
    perform(std::move(*unfix));
    return true;
  }
  const QString refusal = moves_.fixRefusal(selectedClass_, selectedSlot_);
  if (!refusal.isEmpty()) {
    setStatus(refusal);
    return false;
  }
  std::optional<TimetableChange> change = moves_.planFix(selectedClass_, selectedSlot_);
  if (!change) return false;
  perform(std::move(*change));
  return true;
}

bool TimetableWindow::fixShownWeek() {
  if (owner_ < 0) return false;
  std::optional<TimetableChange> change = view_ == View::Class ? moves_.planFixClass(owner_) : moves_.planFixTeacher(owner_);
  if (!change) {
    setStatus(QStringLiteral("这一周没有可固定的课"));
    return false;
  }
  perform(std::move(*change));
  return true;
}

// Sets the labels, tooltips and enabled states from the session's history and the current
// selection, so it has to follow any change to either.
void TimetableWindow::updateButtons() {
  undo_->setEnabled(session_.canUndo());
  undo_->setText(session_.canUndo() ? QStringLiteral("撤销：") + session_.undoText() : QStringLiteral("撤销"));
  undo_->setToolTip(QStringLiteral("撤销上一步（Ctrl+Z）"));
  redo_->setEnabled(session_.canRedo());
  redo_->setText(session_.canRedo() ? QStringLiteral("重做：") + session_.redoText() : QStringLiteral("重做"));
  redo_->setToolTip(QStringLiteral("重做撤销的一步（Ctrl+Y）"));
  // Long descriptions stay readable in the tooltip; the buttons keep their
  // size, so nothing moves under the pointer.
  for (QPushButton* button : {undo_, redo_}) {
    const QString full = button->text();
    // The 16 pixels are kept for the button's edges. A text that fits comes back unchanged, and
    // its tooltip then keeps naming the shortcut.
    const QString shown = button->fontMetrics().elidedText(full, Qt::ElideRight, kHistoryButtonWidth - 16);
    if (shown != full) {
      button->setToolTip(full);
      button->setText(shown);
    }
  }
  // A plan for unfixing exists only for a fixed lesson, so asking for one also answers which label
  // the button needs.
  const bool fixed = hasSelection() && moves_.planUnfix(selectedClass_, selectedSlot_).has_value();
  fix_->setText(fixed ? QStringLiteral("取消固定") : QStringLiteral("固定此课"));
  fix_->setEnabled(fixed || (hasSelection() && moves_.fixRefusal(selectedClass_, selectedSlot_).isEmpty()));
  fixAll_->setText(view_ == View::Class ? QStringLiteral("固定本班全部课") : QStringLiteral("固定该教师全部课"));
  fixAll_->setEnabled(owner_ >= 0 && session_.school().hasTimetable);
}

void TimetableWindow::setStatus(const QString& text) { status_->setText(text); }

void TimetableWindow::showProblems() {
  // Without a run's timetable every lesson would be listed as missing.
  if (!session_.school().hasTimetable) {
    findings_.clear();
    problems_->clear();
    problemsTitle_->setText(QStringLiteral("课表检查：还没有课表，请先“电脑排课”。"));
    problems_->setVisible(false);
    return;
  }
  // The order made here is also the order of the lines, and jumpToProblem() uses the line as its
  // index. Sorting the list on its own would lead to the wrong place.
  findings_ = timetableFindings(model_);
  // Problems first, then the notes (a choice the user made, shown in grey).
  std::stable_partition(findings_.begin(), findings_.end(), [](const Finding& f) { return !f.note(); });
  problems_->clear();
  int notes = 0;
  for (const Finding& finding : findings_) {
    auto* item = new QListWidgetItem(finding.note() ? QStringLiteral("提示：") + finding.text : finding.text, problems_);
    if (finding.note()) {
      item->setForeground(QColor(110, 110, 110));
      ++notes;
    }
  }
  // Notes are counted apart: five findings with two notes read as 3 problems and 2 notes.
  const int problems = static_cast<int>(findings_.size()) - notes;
  QString title = problems == 0 ? QStringLiteral("课表检查：没有发现问题")
                                : QStringLiteral("课表检查：发现 %1 个问题").arg(problems);
  if (notes > 0) title += QStringLiteral("，%1 条提示").arg(notes);
  title += findings_.empty() ? QStringLiteral("。") : QStringLiteral("（点一行跳到该处）：");
  problemsTitle_->setText(title);
  problems_->setVisible(!findings_.empty());
  problemsTitle_->setText(problemsTitle_->text() + QStringLiteral("　质量：") + qualityBrief(measureQuality(model_)));
}

// The run's reasons are kept, not just shown, because the tray is rebuilt after each edit and
// looks them up again.
void TimetableWindow::setRunReport(const QString& headline, const std::vector<UnplacedLesson>& lessons) {
  runLessons_ = lessons;
  runHeadline_ = headline;
  refreshTray();
}

// Lists what the timetable lacks now, whether or not a run reported it. Each line names class,
// subject and number, followed by the run's reason if it gave one, or else by what the current
// week allows.
void TimetableWindow::refreshTray() {
  missing_ = session_.school().hasTimetable ? missingLessons(model_) : std::vector<MissingLesson>{};
  runReport_->clear();
  int total = 0;
  for (const MissingLesson& lesson : missing_) {
    // One line can stand for several lessons: lines lacking 2 and 1 make a total of 3.
    total += lesson.count;
    // The run's words where it gave a reason for this class and subject.
    const auto said = std::find_if(runLessons_.begin(), runLessons_.end(), [&](const UnplacedLesson& u) {
      return u.classIndex == lesson.classIndex && u.subject == lesson.subject;
    });
    QString line = QStringLiteral("%1 %2").arg(classLabel(model_, lesson.classIndex), subjectDisplayName(model_, lesson.subject));
    if (lesson.teacher > 0) line += QStringLiteral("（%1）").arg(teacherDisplayName(model_, lesson.teacher));
    line += QStringLiteral(" 缺 %1 节").arg(lesson.count);
    if (said != runLessons_.end() && said->text.indexOf(u'：') >= 0) {
      // Only the part from the colon on is taken, since the line already names the class and
      // subject.
      line += said->text.mid(said->text.indexOf(u'：'));
    } else {
      // Where it could go in the week as it stands, or what most often stands in the way.
      const LessonTargets places = moves_.placementTargets(lesson.classIndex, lesson.subject, false);
      int green = 0, amber = 0;
      QHash<QString, int> reasons;
      for (const TargetVerdict& v : places.targets) {
        // Free and confirmable slots are counted, and for the rest the reasons are tallied. Times
        // outside school hours and occupied slots are left out of the tally, as they would tell
        // the user little about what hinders the lesson.
        if (v.legal()) ++green;
        else if (v.kind == TargetKind::Discouraged) ++amber;
        else if (!v.reason.isEmpty() && v.reason != QStringLiteral("非上课时间") && !v.reason.startsWith(QStringLiteral("此处已有")))
          ++reasons[v.reason];
      }
      if (green > 0) {
        line += QStringLiteral("：有 %1 个空位可直接排入").arg(green);
      } else {
        QString most;
        // A QHash has no fixed order, so equal counts are settled by the smaller text. With two
        // reasons at 4 each, the same one is named every time.
        for (auto it = reasons.cbegin(); it != reasons.cend(); ++it)
          if (most.isEmpty() || it.value() > reasons.value(most) || (it.value() == reasons.value(most) && it.key() < most)) most = it.key();
        line += amber > 0 ? QStringLiteral("：没有空位可直接排入，%1 处需确认（每日尽可能不重复）").arg(amber)
                          : QStringLiteral("：没有空位可直接排入") + (most.isEmpty() ? QString() : QStringLiteral("，多为“%1”").arg(most)) +
                                QStringLiteral("；可先移开其他课腾出位置");
      }
    }
    runReport_->addItem(line);
  }
  QString title = QStringLiteral("未排的课：共 %1 节（选中一节，绿色格可直接排入，橙色格需确认）：").arg(total);
  if (!runHeadline_.isEmpty()) title = QStringLiteral("排课结果：") + runHeadline_ + QStringLiteral("。") + title;
  runTitle_->setText(title);
  runTitle_->setVisible(!missing_.empty());
  runReport_->setVisible(!missing_.empty());
}

void TimetableWindow::showChangeNotice() {
  ChangeNoticeDialog dialog(session_, dialogs_, this);
  // Set after construction, which is early enough because the dialog asks for the heading only
  // when printing.
  dialog.headingSource = headingSource;
  dialog.exec();
}

// Opens the week the finding belongs to, marks its slot and puts the cursor there. A finding
// without a class or teacher is marked in the week already shown.
void TimetableWindow::jumpToProblem(int index) {
  if (index < 0 || index >= static_cast<int>(findings_.size())) return;
  const Finding finding = findings_[static_cast<std::size_t>(index)];
  // The finding's class, else its teacher (a clash); a crowded venue stays
  // in the week shown.
  if (finding.classIndex >= 0) showClass(finding.classIndex);
  else if (finding.teacher > 0) showTeacher(finding.teacher);
  int slot = finding.slot;
  // A finding about a whole day has no slot of its own, so the first period shown on that day is
  // marked. This relies on the right week having been laid out above.
  if (slot < 0 && finding.day >= 0) {
    for (const int p : week_->rowPeriods())
      if (p >= 0 && cellOf(finding.day * kPeriodsPerDay + p).first >= 0) {
        slot = finding.day * kPeriodsPerDay + p;
        break;
      }
  }
  jumpSlot_ = slot;
  // The week was painted before jumpSlot_ was set, so it needs painting again for the mark to
  // appear.
  paintWeek();
  const auto [row, column] = cellOf(slot);
  if (row >= 0) week_->setCurrentCell(row, column);
  setStatus(finding.text);
}

// Shared by the print buttons. The file is chosen first and the heading confirmed after it;
// backing out of either ends the job with nothing written.
void TimetableWindow::print(const std::vector<PrintedWeek>& weeks, const QString& suggested) {
  if (weeks.empty()) {
    dialogs_.message(QStringLiteral("没有可打印的课表。"));
    return;
  }
  const std::optional<QString> chosen =
      dialogs_.saveFile(QStringLiteral("打印到 PDF"), QStringLiteral("PDF 文件 (*.pdf)"), fileSafe(suggested) + QStringLiteral(".pdf"));
  if (!chosen) return;
  QString path = *chosen;
  if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
  PrintHeading heading = headingSource ? headingSource() : PrintHeading{};
  if (confirmHeading && !confirmHeading(heading)) return;
  const QString error = printWeeks(model_, heading, weeks, path);
  if (!error.isEmpty()) {
    dialogs_.message(error);
    return;
  }
  setStatus(QStringLiteral("已打印 %1 页到 %2").arg(weeks.size()).arg(path));
}

void TimetableWindow::printShown() {
  if (owner_ < 0 || week_->days().empty()) {
    // An empty list makes print() show its message that there is nothing to print.
    print({}, {});
    return;
  }
  const bool teacher = view_ == View::Teacher;
  print({{teacher ? WeekOwner::Teacher : WeekOwner::Class, owner_}}, shownWeek().name + QStringLiteral("课程表"));
}

void TimetableWindow::printAllClasses() { print(classWeeks(model_), QStringLiteral("班级课程表")); }
void TimetableWindow::printAllTeachers() { print(teacherWeeks(model_), QStringLiteral("教师课程表")); }

}  // namespace kelvora
