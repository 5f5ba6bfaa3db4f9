/*
 * Shows one class's or one teacher's week as a table and colours each cell by what it means for
 * the current selection. lay() must come first: it fixes which days and periods are shown and
 * creates blank items, which paint() then fills with text, colour and tooltip. The two lists set
 * by lay(), days_ and rowPeriod_, also drive cellOf() and slotAt(), which translate between week
 * slots and table cells. The grid only reads the model and never changes it; whoever edits the
 * model has to call paint() again.
 */
#include "timetableweekgrid.h"

#include "naming.h"
#include "schoolconstraints.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace kelvora {

namespace {

const QColor kWhite(255, 255, 255);
const QColor kNotTaught(200, 200, 200);
const QColor kKeptFree(225, 225, 225);
const QColor kFixed(205, 225, 250);
const QColor kUnavailable(238, 226, 200);
const QColor kOrigin(255, 225, 110);
const QColor kLegal(150, 220, 150);
const QColor kDiscouraged(245, 170, 60);
const QColor kIllegal(240, 165, 165);
const QColor kJumped(255, 190, 90);

// The keyboard's cell cursor, drawn as a frame over the cell's colour, which
// tells what the cell is to the selected lesson.
class CursorFrame : public QStyledItemDelegate {
 public:
  // The grid is passed as the parent, so it deletes the delegate along with itself.
  explicit CursorFrame(QTableWidget* grid) : QStyledItemDelegate(grid), grid_(grid) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem plain = option;
    // The focus state is taken away so that the style draws no focus mark of its own; the frame
    // below is the only one.
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
    if (index != grid_->currentIndex() || !grid_->hasFocus()) return;
    painter->save();
    painter->setPen(QPen(QColor(20, 90, 200), 3));
    // The pen is 3 pixels wide and centred on the rectangle's edge, so moving the edge in by 2
    // keeps the stroke inside the cell and off its neighbours.
    painter->drawRect(option.rect.adjusted(2, 2, -2, -2));
    painter->restore();
  }

 private:
  QTableWidget* grid_;
};

}  // namespace

TimetableWeekGrid::TimetableWeekGrid(const SchoolModel& model, QWidget* parent) : QTableWidget(parent), model_(model) {
  setObjectName(QStringLiteral("weekGrid"));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::NoSelection);
  // One line each for the subject, the teacher or class and 【固定】: a long
  // name is cut short rather than wrapped, so the mark always shows.
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  setItemDelegate(new CursorFrame(this));
  // Without tracking, cellEntered would only be emitted while a mouse button is held, and hovering
  // could not explain a cell.
  setMouseTracking(true);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  horizontalHeader()->setSectionsClickable(false);
  verticalHeader()->setSectionsClickable(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->installEventFilter(this);
}

bool TimetableWeekGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewport() && event->type() == QEvent::Resize) fitFont();
  return QTableWidget::eventFilter(watched, event);
}

// Drops the old items and headers and builds empty ones for the days and rows of this week. Any
// cell text, colour or tooltip is gone afterwards until paint() runs.
void TimetableWeekGrid::lay(const WeekView& view, int term) {
  const WeekLayout layout = WeekLayout::of(view.week);
  days_ = layout.days;
  rowPeriod_ = layout.rows();
  clear();
  setRowCount(static_cast<int>(rowPeriod_.size()));
  setColumnCount(static_cast<int>(days_.size()));
  QStringList dayLabels;
  for (const int d : days_) dayLabels << weekDayLongName(d);
  setHorizontalHeaderLabels(dayLabels);
  for (int r = 0; r < rowCount(); ++r) {
    const int p = rowPeriod_[static_cast<std::size_t>(r)];
    setVerticalHeaderItem(r, new QTableWidgetItem(p >= 0 ? withPeriodTime(periodName(p), model_, term, p) : QString()));
    verticalHeader()->setSectionResizeMode(r, p >= 0 ? QHeaderView::Stretch : QHeaderView::Fixed);
    // A negative period marks the break between the halves of the day. Its row stays 8 pixels high
    // while the others share the remaining height, and its cells can't be selected or entered.
    if (p < 0) verticalHeader()->resizeSection(r, 8);
    for (int c = 0; c < columnCount(); ++c) {
      auto* item = new QTableWidgetItem;
      item->setTextAlignment(Qt::AlignCenter);
      if (p < 0) {
        item->setFlags(Qt::NoItemFlags);
        item->setBackground(QColor(170, 170, 170));
      }
      setItem(r, c, item);
    }
  }
  fitFont();
}

// A slot is day * kPeriodsPerDay + period. Day 2, period 3 is 2 * kPeriodsPerDay + 3, so the
// remainder gives back 3 and the quotient 2. Both are then looked up in the lists, because a shown
// row or column number need not equal its period or day.
std::pair<int, int> TimetableWeekGrid::cellOf(int slot) const {
  if (slot < 0 || slot >= kWeekSlots) return {-1, -1};
  const auto row = std::find(rowPeriod_.begin(), rowPeriod_.end(), slot % kPeriodsPerDay);
  const auto column = std::find(days_.begin(), days_.end(), slot / kPeriodsPerDay);
  if (row == rowPeriod_.end() || column == days_.end()) return {-1, -1};
  return {static_cast<int>(row - rowPeriod_.begin()), static_cast<int>(column - days_.begin())};
}

// The reverse of cellOf(). The break row and positions outside the table, such as the -1 of an
// invalid index, give -1, so callers can pass on what the mouse or cursor reports unchecked.
int TimetableWeekGrid::slotAt(int row, int column) const {
  if (row < 0 || column < 0 || row >= static_cast<int>(rowPeriod_.size()) || column >= static_cast<int>(days_.size()))
    return -1;
  const int p = rowPeriod_[static_cast<std::size_t>(row)];
  return p < 0 ? -1 : days_[static_cast<std::size_t>(column)] * kPeriodsPerDay + p;
}

void TimetableWeekGrid::paint(const WeekView& view, const std::optional<LessonTargets>& targets, int jumped) {
  // Built once for each repaint and shared by all its cells.
  const SchoolConstraints limits(model_);
  for (const int d : days_)
    for (const int p : rowPeriod_)
      if (p >= 0) paintCell(view, d * kPeriodsPerDay + p, limits, targets, jumped);
}

// Works in layers, where a later one overrides the colour and tooltip of an earlier one: first
// what the time is to the class or teacher, then a fixed lesson, then the verdict for the selected
// lesson. Changing the order changes which meaning wins.
void TimetableWeekGrid::paintCell(const WeekView& view, int slot, const SchoolConstraints& limits,
                                  const std::optional<LessonTargets>& targets, int jumped) {
  const auto [row, column] = cellOf(slot);
  QTableWidgetItem* item = row >= 0 ? this->item(row, column) : nullptr;
  if (!item) return;
  const WeekCell& cell = view.cell(slot);
  QString text = cell.text(), tip;
  QColor background = kWhite;
  if (!view.teacher) {
    if (!cell.taught) {
      background = kNotTaught;
      tip = QStringLiteral("本班此时不上课");
    } else if (cell.keptFree) {
      background = kKeptFree;
      tip = QStringLiteral("预设不排");
    }
  } else if (text.isEmpty() && limits.unavailable(view.owner, slot)) {
    // Only a cell without a lesson gets this text, so a lesson standing in the teacher's
    // unavailable time remains readable.
    text = QStringLiteral("不排课");
    background = kUnavailable;
    tip = limits.unavailableReason(view.owner, slot);
  } else if (text.isEmpty() && !hasSlot(teacherWeekSlots(model_, view.owner), slot)) {
    background = kNotTaught;
    tip = QStringLiteral("此时不上课");
  }
  if (cell.fixed()) {
    text += QStringLiteral("\n【固定】");
    background = kFixed;
    tip = QStringLiteral("固定的预设课，不能移动");
  }
  if (targets) {
    // The verdict replaces the colour and the tooltip but not the text, so a fixed lesson keeps
    // its mark while another lesson is selected.
    const TargetVerdict& verdict = targets->targets[static_cast<std::size_t>(slot)];
    switch (verdict.kind) {
      case TargetKind::Origin:
        background = kOrigin;
        tip = targets->refusal.isEmpty() ? QStringLiteral("选中的课（再点一次取消选择）") : targets->refusal;
        break;
      case TargetKind::Move:
        background = kLegal;
        // A negative targets->slot means that the selected lesson isn't in the week yet, so the
        // wording speaks of placing it rather than moving it.
        tip = targets->slot < 0 ? QStringLiteral("可排入此处") : QStringLiteral("可移到此处");
        break;
      case TargetKind::Swap:
        background = kLegal;
        // Placing a missing lesson: the lesson here steps aside first.
        tip = targets->slot < 0 ? verdict.reason
                                : QStringLiteral("可与此处的 %1 对调")
                                      .arg(subjectDisplayName(model_, model_.slotSubject[slot][targets->classIndex]));
        break;
      case TargetKind::Discouraged:
        background = kDiscouraged;
        tip = verdict.reason + QStringLiteral("（可确认后调整）");
        break;
      case TargetKind::Illegal:
        background = kIllegal;
        // A cell without a reason of its own shows why the lesson as a whole can't move.
        tip = verdict.reason.isEmpty() ? targets->refusal : verdict.reason;
        break;
    }
  } else if (slot == jumped) {
    // The jump mark is used only while no lesson is selected, and it leaves the tooltip found
    // above in place.
    background = kJumped;
  }
  item->setText(text);
  item->setToolTip(tip);
  item->setBackground(background);
  item->setForeground(QColor(0, 0, 0));
}

// Runs after each layout and on each resize of the viewport, since either can change the size of a
// cell.
void TimetableWeekGrid::fitFont() {
  // The text grows with the cells, so the week reads on a projector as well
  // as on a small screen.
  const int rows = std::max<int>(1, static_cast<int>(std::count_if(rowPeriod_.begin(), rowPeriod_.end(), [](int p) { return p >= 0; })));
  const int columns = std::max(1, columnCount());
  const double rowHeight = double(viewport()->height()) / rows;
  const double columnWidth = double(viewport()->width()) / columns;
  // The smaller of the two limits wins. A viewport of 750 by 480 with 5 days and 8 periods has
  // cells of 150 by 60: 60 / 4 is 15, 150 / 7.5 is 20, so the text gets 15 pixels and the headers
  // 15 * 4 / 5 = 12. Break rows aren't counted in the height.
  const int pixels = std::clamp(int(std::min(rowHeight / 4.0, columnWidth / 7.5)), 11, 48);
  QFont font = this->font();
  // Stops here when nothing changes. Setting a font can alter the headers and so resize the
  // viewport, which leads back into this method.
  if (font.pixelSize() == pixels) return;
  font.setPixelSize(pixels);
  setFont(font);
  QFont header = font;
  header.setPixelSize(std::max(11, pixels * 4 / 5));
  horizontalHeader()->setFont(header);
  verticalHeader()->setFont(header);
}

}  // namespace kelvora
