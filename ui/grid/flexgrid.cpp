/*
 * Draws a scrolling table of text cells and turns mouse and keyboard input into a current cell and
 * a rectangular selection. Texts, sizes and pixel positions live in FlexGridCells, while Impl adds
 * the cell colours, the selection, the drag state and the mapping between scroll bar values and
 * viewport pixels. Changes of shape go through relayout() and then clampCurrent(), so the scroll
 * ranges fit before the current cell is corrected. After construction, setCurrent() is the one
 * place that writes the current cell and selection. Mouse events from the viewport are shifted
 * into widget coordinates by viewportEvent(), pass through event() to the handlers, and are
 * shifted back for hit testing.
 */
#include "flexgrid.h"

#include <QHash>

#include "flexgridcells.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace kelvora {

namespace {

constexpr double kDefaultPoints = 9.0;
constexpr int kTextMargin = 2;  // px between a cell's text and its sides

// Serves the static twip conversions, which have no widget to ask; the grid's own layout uses the
// widget's logicalDpiX(). Falls back to 96 when there is no screen or it reports no usable value.
int screenDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int dpi = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
  return dpi > 0 ? dpi : 96;
}

// Buttons without a code give 0, and mousePressed() is still emitted for them.
int buttonCode(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
  }
}

// The bits add up, so Shift with Alt gives 1 + 4 = 5.
int shiftCode(Qt::KeyboardModifiers modifiers) {
  return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
         (modifiers & Qt::AltModifier ? 4 : 0);
}

}  // namespace

struct FlexGrid::Impl {
  explicit Impl(FlexGrid* grid) : q(grid) {}

  FlexGrid* q;
  FlexGridCells cells;
  QHash<QPair<int, int>, QColor> textColors;  // cells drawn in their own colour
  // (row, col) is the anchor and (rowSel, colSel) the opposite corner. Either may be the larger,
  // so code that needs a rectangle takes the minimum and maximum of each pair.
  int row = 1, col = 1, rowSel = 1, colSel = 1;
  // Both stay -1 until a press hits a cell, and go back to -1 when a press misses the cells.
  int mouseRow = -1, mouseCol = -1;

  // What a held left button extends: both axes, only columns after a press on a column header, or
  // only rows after a press on a row header.
  enum class Drag { None, Cells, Columns, Rows };
  Drag drag = Drag::None;
  // Set by a left press and cleared by the release, so a release whose press did not reach the
  // grid raises no clicked().
  bool leftPressed = false;

  int fr() const { return cells.fixedRows(); }
  int fc() const { return cells.fixedCols(); }

  // The current cell and the selection stay on non-fixed cells while there
  // are any.
  int clampRow(int r) const {
    // With 5 rows, 1 of them fixed, the result lies in 1..4. When all rows are fixed both bounds
    // become the last row, and with no rows both become 0, so the lower bound never passes the
    // upper one, which std::clamp requires.
    const int rows = cells.rows();
    return std::clamp(r, std::max(std::min(fr(), rows - 1), 0), std::max(rows - 1, 0));
  }
  int clampCol(int c) const {
    const int cols = cells.cols();
    return std::clamp(c, std::max(std::min(fc(), cols - 1), 0), std::max(cols - 1, 0));
  }

  // Run this before reading pixel positions or calling roomX() and roomY(), which do not do it
  // themselves.
  void layout() { cells.layout(q->logicalDpiX()); }

  // Visible room for the scrolling part, in viewport pixels.
  int roomX() const { return std::max(0, q->viewport()->width() - cells.fixedWidth()); }
  // 0 when the fixed rows fill the viewport, so callers have to cope with a room of no pixels.
  int roomY() const { return std::max(0, q->viewport()->height() - cells.fixedHeight()); }

  void updateScrollBars() {
    layout();
    QScrollBar* h = q->horizontalScrollBar();
    QScrollBar* v = q->verticalScrollBar();
    const int dpi = cells.dpi();
    // Showing one bar shrinks the viewport, which may call for the other.
    for (int pass = 0; pass < 3; ++pass) {
      // Setting a range can show or hide a bar and so resize the viewport that roomX() and roomY()
      // measure. The loop ends once a pass leaves the size alone, and the limit of three stops two
      // bars that keep changing each other.
      const QSize before = q->viewport()->size();
      // With 1000 px of columns, 64 of them fixed, in a 500 px viewport, the room is 436 and the
      // maximum 1000 - 64 - 436 = 500. At that value the last column ends exactly at the
      // viewport's right edge.
      h->setRange(0, std::max(0, cells.totalWidth() - cells.fixedWidth() - roomX()));
      h->setPageStep(std::max(1, roomX()));
      // A third of a default column: 960 twips are 64 px at 96 dpi, which gives steps of 21 px.
      // The outer max keeps the step from becoming 0.
      h->setSingleStep(std::max(1, FlexGridCells::toPixels(FlexGridCells::kDefaultColTwips, dpi) / 3));
      v->setRange(0, std::max(0, cells.totalHeight() - cells.fixedHeight() - roomY()));
      v->setPageStep(std::max(1, roomY()));
      v->setSingleStep(std::max(1, FlexGridCells::toPixels(cells.newRowTwips(), dpi)));
      if (q->viewport()->size() == before) break;
    }
  }

  // Sizes or shape changed: new scroll ranges, a repaint, and editors placed
  // over cells must follow.
  void relayout() {
    // The bars come first because a smaller range can pull their values in, and cellRect(), which
    // a receiver of scrolled() uses to place an editor, reads those values.
    updateScrollBars();
    q->viewport()->update();
    emit q->scrolled();
  }

  // A cell's full rectangle in viewport coordinates and the clip of the pane
  // it is drawn in.
  std::pair<QRect, QRect> cellGeometry(int r, int c) {
    layout();
    const int vw = q->viewport()->width();
    const int vh = q->viewport()->height();
    // Capping at the viewport size keeps the scrolling pane's width and height from going negative
    // when the fixed part is larger than the view.
    const int fw = std::min(cells.fixedWidth(), vw);
    const int fh = std::min(cells.fixedHeight(), vh);
    const bool fixedX = c < fc();
    const bool fixedY = r < fr();
    // colX() counts from the left edge of the whole table, fixed columns included, so only a
    // scrolling column subtracts the bar value: a column at 200 with the bar at 50 is drawn at
    // 150.
    const int x = cells.colX(c) - (fixedX ? 0 : q->horizontalScrollBar()->value());
    const int y = cells.rowY(r) - (fixedY ? 0 : q->verticalScrollBar()->value());
    const QRect cell(x, y, cells.colX(c + 1) - cells.colX(c), cells.rowY(r + 1) - cells.rowY(r));
    const QRect pane(fixedX ? 0 : fw, fixedY ? 0 : fh, fixedX ? fw : vw - fw, fixedY ? fh : vh - fh);
    return {cell, pane};
  }

  // Intersects the cell with its own pane, so a scrolling cell partly under the fixed columns
  // loses that part. Out-of-range, hidden and scrolled-out cells all give a null rectangle.
  QRect visibleCellRect(int r, int c) {
    if (!cells.inRange(r, c)) return {};
    const auto [cell, pane] = cellGeometry(r, c);
    const QRect shown = cell & pane;
    return shown.isEmpty() ? QRect() : shown;
  }

  std::pair<int, int> cellAtViewport(QPoint p) {
    layout();
    if (!QRect(QPoint(0, 0), q->viewport()->size()).contains(p)) return {-1, -1};
    // A point over the fixed columns is looked up unscrolled; elsewhere the bar value is added
    // first. With 64 px fixed and the bar at 50, x = 100 searches the scrolling columns at 150.
    const int c = p.x() < cells.fixedWidth()
                      ? cells.colAt(0, fc(), p.x())
                      : cells.colAt(fc(), cells.cols(), p.x() + q->horizontalScrollBar()->value());
    const int r = p.y() < cells.fixedHeight()
                      ? cells.rowAt(0, fr(), p.y())
                      : cells.rowAt(fr(), cells.rows(), p.y() + q->verticalScrollBar()->value());
    // A miss on one axis makes both results -1, so callers may test the row alone.
    if (r < 0 || c < 0) return {-1, -1};
    return {r, c};
  }

  // All four indices are clamped before the comparison, so a request that ends at the present
  // state neither repaints nor signals. Mouse handling passes notify = false, because a press
  // reports itself through mousePressed().
  void setCurrent(int r, int c, int rs, int cs, bool notify) {
    r = clampRow(r);
    c = clampCol(c);
    rs = clampRow(rs);
    cs = clampCol(cs);
    const bool moved = r != row || c != col;
    if (!moved && rs == rowSel && cs == colSel) return;
    row = r;
    col = c;
    rowSel = rs;
    colSel = cs;
    q->viewport()->update();
    // Emitted last, after all four fields are stored, so a slot that reads the grid or moves the
    // cell again finds consistent state. A change of the far corner alone emits nothing.
    if (moved && notify) emit q->currentCellChanged(row, col);
  }

  // After a change of shape.
  void clampCurrent() { setCurrent(row, col, rowSel, colSel, true); }

  // Scrolls `bar` so that pixels [top, bottom) of the scrolling part show in
  // `room` pixels. An item larger than the room is brought in by its start,
  // and left alone when its start already shows: pressing a very wide column
  // must not slide the columns beside it out of sight.
  static void scrollIntoView(QScrollBar* bar, int top, int bottom, int room) {
    // With a room of 100 and the bar at 0, an item at 90..130 moves the bar to 130 - 100 = 30. An
    // item at 40..340 is larger than the room, but its start at 40 already shows, so the bar stays
    // at 0.
    int value = bar->value();
    if (bottom - top > room) {
      if (top < value || top >= value + room) value = top;
    } else if (top < value) {
      value = top;
    } else if (bottom > value + room) {
      value = bottom - room;
    }
    bar->setValue(value);
  }

  // Fixed rows need no scrolling and out-of-range rows are ignored, so callers may pass unclamped
  // indices. Subtracting the fixed height gives the bar's own scale, where 0 puts the first
  // scrolling row right below the fixed ones.
  void ensureRowVisible(int r) {
    layout();
    if (r < fr() || r >= cells.rows()) return;
    const int base = cells.fixedHeight();
    scrollIntoView(q->verticalScrollBar(), cells.rowY(r) - base, cells.rowY(r + 1) - base, roomY());
  }
  void ensureColVisible(int c) {
    layout();
    if (c < fc() || c >= cells.cols()) return;
    const int base = cells.fixedWidth();
    scrollIntoView(q->horizontalScrollBar(), cells.colX(c) - base, cells.colX(c + 1) - base, roomX());
  }

  void paintPane(QPainter& p, const QRect& clip, int r0, int r1, int c0, int c1, int dx, int dy,
                 bool fixed);
  void dragTo(QPoint viewportPos);
};

// Extends the selection of a left-button drag to the cell under the pointer;
// past the edge of the scrolling part the grid scrolls a step.
void FlexGrid::Impl::dragTo(QPoint p) {
  layout();
  const int vw = q->viewport()->width();
  const int vh = q->viewport()->height();
  const int fw = std::min(cells.fixedWidth(), vw);
  const int fh = std::min(cells.fixedHeight(), vh);
  QScrollBar* h = q->horizontalScrollBar();
  QScrollBar* v = q->verticalScrollBar();
  // A row drag already spans its columns, so it does not scroll sideways; a column drag likewise
  // does not scroll vertically. Each call scrolls at most one step per axis.
  if (drag != Drag::Rows) {
    if (p.x() < fw) h->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if (p.x() >= vw) h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  }
  if (drag != Drag::Columns) {
    if (p.y() < fh) v->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if (p.y() >= vh) v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  }
  const int rows = cells.rows(), cols = cells.cols();
  // The bar value is read after the step above, so the selection reaches the newly shown cells.
  // Clamping the pointer into the scrolling part makes one at 520 in a 500 px viewport count as
  // 499. The inner max keeps the clamp bounds in order when the fixed columns fill the view.
  const int x = std::clamp(p.x(), fw, std::max(fw, vw - 1)) + h->value();
  const int y = std::clamp(p.y(), fh, std::max(fh, vh - 1)) + v->value();
  int c = cells.colAt(fc(), cols, x);
  // No column at x means either past the last one, which selects the last, or no hit among the
  // scrolling columns, which falls back to the first. setCurrent() clamps the result.
  if (c < 0) c = x >= cells.totalWidth() ? cols - 1 : fc();
  int r = cells.rowAt(fr(), rows, y);
  if (r < 0) r = y >= cells.totalHeight() ? rows - 1 : fr();
  switch (drag) {
    // The anchor stays put and just the far corner follows the pointer. The header drags keep the
    // other axis as the press left it, spanning the scrolling cells.
    case Drag::Cells: setCurrent(row, col, r, c, false); break;
    case Drag::Columns: setCurrent(row, col, rowSel, c, false); break;
    case Drag::Rows: setCurrent(row, col, r, colSel, false); break;
    case Drag::None: break;
  }
}

// Draws the cells of rows [r0, r1) x columns [c0, c1) that meet `clip`; the
// pane is offset by the scroll position (dx, dy) unless it is fixed that way.
void FlexGrid::Impl::paintPane(QPainter& p, const QRect& clip, int r0, int r1, int c0, int c1, int dx,
                               int dy, bool fixed) {
  // QRect::bottom() is the last pixel inside, hence the + 1 for a half-open range. A clip from 16
  // with height 100 and dy = 30 asks for table pixels [46, 146).
  const auto [ra, rb] = cells.rowsMeeting(r0, r1, clip.top() + dy, clip.bottom() + 1 + dy);
  const auto [ca, cb] = cells.colsMeeting(c0, c1, clip.left() + dx, clip.right() + 1 + dx);
  if (ra >= rb || ca >= cb) return;
  const QPalette& pal = q->palette();
  // Turns rows [rA, rB) and columns [cA, cB) into viewport pixels; the end index is the start of
  // the next cell, so it may equal the row or column count.
  auto box = [&](int rA, int rB, int cA, int cB) {
    return QRect(cells.colX(cA) - dx, cells.rowY(rA) - dy, cells.colX(cB) - cells.colX(cA),
                 cells.rowY(rB) - cells.rowY(rA));
  };
  p.setClipRect(clip);
  const QRect area = box(ra, rb, ca, cb);
  p.fillRect(area, pal.color(fixed ? QPalette::Button : QPalette::Base));

  // The selected rectangle, clipped to what is drawn here, in one fill; a
  // selection of one cell shows only the current cell's outline.
  int sr0 = std::min(row, rowSel), sr1 = std::max(row, rowSel) + 1;
  int sc0 = std::min(col, colSel), sc1 = std::max(col, colSel) + 1;
  // Decided before the clipping below; otherwise a large selection with just one cell in the
  // repainted area would lose its highlight there.
  const bool multi = sr1 - sr0 > 1 || sc1 - sc0 > 1;
  sr0 = std::max(sr0, ra);
  sr1 = std::min(sr1, rb);
  sc0 = std::max(sc0, ca);
  sc1 = std::min(sc1, cb);
  // After clipping, a start at or past its end means that the selection does not reach the cells
  // drawn here. Fixed panes show no highlight.
  const bool anySelected = !fixed && multi && sr0 < sr1 && sc0 < sc1;
  if (anySelected) {
    p.fillRect(box(sr0, sr1, sc0, sc1), pal.color(QPalette::Highlight));
    // The current cell goes back to the base colour so that it stands out inside the selection;
    // the text loop leaves it out of the selected colour for the same reason.
    if (row >= sr0 && row < sr1 && col >= sc0 && col < sc1) {
      p.fillRect(box(row, row + 1, col, col + 1), pal.color(QPalette::Base));
    }
  }

  const QColor textColor = pal.color(fixed ? QPalette::ButtonText : QPalette::Text);
  const QColor selectedColor = pal.color(QPalette::HighlightedText);
  for (int r = ra; r < rb; ++r) {
    const int y = cells.rowY(r) - dy;
    const int h = cells.rowY(r + 1) - cells.rowY(r);
    if (h == 0) continue;
    const bool rowSelected = anySelected && r >= sr0 && r < sr1;
    for (int c = ca; c < cb; ++c) {
      const int w = cells.colX(c + 1) - cells.colX(c);
      const QString& text = std::as_const(cells).text(r, c);
      if (w == 0 || text.isEmpty()) continue;
      const bool selected = rowSelected && c >= sc0 && c < sc1 && !(r == row && c == col);
      // Skips a hash lookup per cell while no colour is set. Selected text takes the highlight
      // colour even over a cell's own colour, since it has to be readable on the highlight.
      const auto own = textColors.isEmpty() ? textColors.cend() : textColors.constFind({r, c});
      p.setPen(selected ? selectedColor : own != textColors.cend() ? *own : textColor);
      // The last pixel on the right and at the bottom belongs to the grid line. In a 64 px wide
      // cell the text box covers pixels 2 to 60, leaving two pixels of margin before the line at
      // 63.
      p.drawText(QRect(cells.colX(c) - dx + kTextMargin, y, w - 2 * kTextMargin - 1, h - 1),
                 cells.alignment(c) | Qt::TextSingleLine, text);
    }
  }

  // Grid lines on the right and bottom edge of each cell.
  p.setPen(pal.color(fixed ? QPalette::Dark : QPalette::Mid));
  for (int c = ca; c < cb; ++c) {
    const int x = cells.colX(c + 1) - 1 - dx;
    // A hidden column has no pixels of its own, and its line would land on the pixel before it.
    if (cells.colX(c + 1) > cells.colX(c)) p.drawLine(x, area.top(), x, area.bottom());
  }
  for (int r = ra; r < rb; ++r) {
    const int y = cells.rowY(r + 1) - 1 - dy;
    if (cells.rowY(r + 1) > cells.rowY(r)) p.drawLine(area.left(), y, area.right(), y);
  }
}

FlexGrid::FlexGrid(QWidget* parent) : QAbstractScrollArea(parent), d(new Impl(this)) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setFocusPolicy(Qt::StrongFocus);
  // Tells Qt not to erase the viewport before painting. That relies on paintEvent() first filling
  // the whole dirty rectangle.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  QFont f = font();
  f.setPointSizeF(kDefaultPoints);
  setFont(f);
  d->relayout();
}

FlexGrid::~FlexGrid() { delete d; }

int FlexGrid::rows() const { return d->cells.rows(); }
void FlexGrid::setRows(int rows) {
  // If row 5 is current, setRows(3) moves it to row 2 and emits currentCellChanged(); when the
  // current cell still fits, the clamp emits nothing.
  d->cells.reshape(rows, d->cells.cols());
  d->relayout();
  d->clampCurrent();
}
int FlexGrid::cols() const { return d->cells.cols(); }
void FlexGrid::setCols(int cols) {
  d->cells.reshape(d->cells.rows(), cols);
  d->relayout();
  d->clampCurrent();
}
// Returns the count as set, through fixedRowsSet(), whereas drawing and clamping use fixedRows()
// through fr().
int FlexGrid::fixedRows() const { return d->cells.fixedRowsSet(); }
int FlexGrid::fixedCols() const { return d->cells.fixedColsSet(); }

void FlexGrid::setFixedRows(int n) {
  d->cells.setFixedRows(n);
  d->relayout();
  d->clampCurrent();
}

void FlexGrid::setFixedCols(int n) {
  d->cells.setFixedCols(n);
  d->relayout();
  d->clampCurrent();
}

QString FlexGrid::text(int row, int col) const {
  return d->cells.inRange(row, col) ? std::as_const(d->cells).text(row, col) : QString();
}

void FlexGrid::setText(int row, int col, const QString& text) {
  if (!d->cells.inRange(row, col)) return;
  QString& cell = d->cells.text(row, col);
  // Writing an equal text costs no repaint, and below just the visible part of the cell is
  // updated, so filling cells out of view triggers no painting.
  if (cell == text) return;
  cell = text;
  const QRect shown = d->visibleCellRect(row, col);
  if (!shown.isEmpty()) viewport()->update(shown);
}

int FlexGrid::row() const { return d->row; }
int FlexGrid::col() const { return d->col; }
// Passes the current column as the far corner too, so a selection spanning several columns also
// collapses.
void FlexGrid::setRow(int row) { d->setCurrent(row, d->col, row, d->col, true); }
void FlexGrid::setCol(int col) { d->setCurrent(d->row, col, d->row, col, true); }
int FlexGrid::rowSel() const { return d->rowSel; }
int FlexGrid::colSel() const { return d->colSel; }
void FlexGrid::setRowSel(int row) { d->setCurrent(d->row, d->col, row, d->colSel, true); }
void FlexGrid::setColSel(int col) { d->setCurrent(d->row, d->col, d->rowSel, col, true); }

int FlexGrid::colWidth(int col) const {
  // An index out of range gives 0, the same answer as a hidden column.
  return col >= 0 && col < d->cells.cols() ? d->cells.colTwips(col) : 0;
}

void FlexGrid::setColWidth(int col, int twips) {
  if (col < 0 || col >= d->cells.cols()) return;
  d->cells.setColTwips(col, twips);
  d->relayout();
}

int FlexGrid::rowHeight(int row) const {
  return row >= 0 && row < d->cells.rows() ? d->cells.rowTwips(row) : 0;
}

void FlexGrid::setRowHeight(int row, int twips) {
  if (row < 0 || row >= d->cells.rows()) return;
  d->cells.setRowTwips(row, twips);
  d->relayout();
}

void FlexGrid::setAllRowHeights(int twips) {
  d->cells.setAllRowTwips(twips);
  d->relayout();
}

double FlexGrid::fontSize() const { return font().pointSizeF(); }

void FlexGrid::setFontSize(double points) {
  // Written as a negation so that NaN is refused along with zero and negative sizes. Row heights
  // do not follow the font.
  if (!(points > 0)) return;
  QFont f = font();
  f.setPointSizeF(points);
  setFont(f);
  viewport()->update();
}

void FlexGrid::setColAlignment(int col, int alignment) {
  if (col < 0 || col >= d->cells.cols()) return;
  d->cells.setAlignment(col, alignment);
  viewport()->update();
}

void FlexGrid::setTextColor(int row, int col, const QColor& color) {
  if (color.isValid()) d->textColors.insert({row, col}, color);
  else if (d->textColors.remove({row, col}) == 0) return;
  viewport()->update();
}

void FlexGrid::sortRows(int col, bool ascending, int firstRow, int lastRow) {
  d->cells.sortRows(col, ascending, firstRow, lastRow);
  // Heights move with their rows, so row positions may shift and editors have to follow. The
  // current cell and selection keep their indices, not their content.
  d->relayout();
}

QRect FlexGrid::cellRect(int row, int col) const {
  const QRect shown = d->visibleCellRect(row, col);
  // The viewport sits inside the frame, so its position is added here and subtracted again in
  // cellAt().
  return shown.isEmpty() ? QRect() : shown.translated(viewport()->pos());
}

void FlexGrid::ensureVisible(int row, int col) {
  d->ensureRowVisible(row);
  d->ensureColVisible(col);
}

std::pair<int, int> FlexGrid::cellAt(QPoint pos) const { return d->cellAtViewport(pos - viewport()->pos()); }
int FlexGrid::mouseRow() const { return d->mouseRow; }
int FlexGrid::mouseCol() const { return d->mouseCol; }

int FlexGrid::twipsToPixels(int twips) { return FlexGridCells::toPixels(twips, screenDpi()); }
int FlexGrid::pixelsToTwips(int pixels) { return FlexGridCells::toTwips(pixels, screenDpi()); }

void FlexGrid::paintEvent(QPaintEvent* event) {
  d->layout();
  const FlexGridCells& cells = d->cells;
  QPainter p(viewport());
  const QRect dirty = event->rect();
  // Whatever lies beyond the last row and column.
  p.fillRect(dirty, palette().color(QPalette::Window));
  p.setFont(font());
  const int vw = viewport()->width();
  const int vh = viewport()->height();
  const int fw = std::min(cells.fixedWidth(), vw);
  const int fh = std::min(cells.fixedHeight(), vh);
  const int dx = horizontalScrollBar()->value();
  const int dy = verticalScrollBar()->value();
  const int fr = d->fr(), fc = d->fc(), rows = cells.rows(), cols = cells.cols();
  // Each pane gets a scroll offset just for the axis on which it moves: the corner none, the
  // header rows dx, the header columns dy. Intersecting with the dirty area limits the work to
  // what needs repainting.
  d->paintPane(p, QRect(0, 0, fw, fh) & dirty, 0, fr, 0, fc, 0, 0, true);
  d->paintPane(p, QRect(fw, 0, vw - fw, fh) & dirty, 0, fr, fc, cols, dx, 0, true);
  d->paintPane(p, QRect(0, fh, fw, vh - fh) & dirty, fr, rows, 0, fc, 0, dy, true);
  d->paintPane(p, QRect(fw, fh, vw - fw, vh - fh) & dirty, fr, rows, fc, cols, dx, dy, false);

  // With no scrolling cells, clamping leaves the current cell on a fixed one, which gets no
  // outline.
  if (cells.inRange(d->row, d->col) && d->row >= fr && d->col >= fc) {
    const auto [cell, pane] = d->cellGeometry(d->row, d->col);
    if (cell.width() > 2 && cell.height() > 2 && cell.intersects(pane)) {
      // Clipping to the pane keeps the outline of a partly scrolled cell from running over the
      // fixed cells.
      p.setClipRect(pane & dirty);
      p.setPen(palette().color(QPalette::Text));
      p.setBrush(Qt::NoBrush);
      // drawRect() covers one pixel more than the rectangle's width. In a 64 px cell the two
      // rectangles span pixels 0 to 62 and 1 to 61, a two-pixel outline that leaves the grid line
      // at 63 free.
      p.drawRect(cell.adjusted(0, 0, -2, -2));
      p.drawRect(cell.adjusted(1, 1, -3, -3));
    }
  }
}

void FlexGrid::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const auto [r, c] = cellAt(pos);
  d->mouseRow = r;
  d->mouseCol = c;
  const bool left = event->button() == Qt::LeftButton;
  const int fr = d->fr(), fc = d->fc();
  d->drag = Impl::Drag::None;
  const int rows = d->cells.rows(), cols = d->cells.cols();
  if (r < 0 || (r < fr && c < fc)) {
    // Outside the cells or on the corner: the current cell stays.
  } else if (r < fr) {
    if (rows > fr) {
      // With 10 rows, 1 of them fixed, a press on the header of column 3 makes (1, 3) current and
      // selects down to row 9. Any button selects, but just the left one starts a drag. The
      // vertical scroll position is kept.
      d->setCurrent(fr, c, rows - 1, c, false);
      d->ensureColVisible(c);
      if (left) d->drag = Impl::Drag::Columns;
    }
  } else if (c < fc) {
    if (cols > fc) {
      d->setCurrent(r, fc, r, cols - 1, false);
      d->ensureRowVisible(r);
      if (left) d->drag = Impl::Drag::Rows;
    }
  } else if (left && (event->modifiers() & Qt::ShiftModifier)) {
    // Shift extends: the old current cell becomes the far corner.
    d->setCurrent(r, c, d->row, d->col, false);
    // From current cell (2, 2), a Shift press on (5, 4) makes (5, 4) current with (2, 2) as the
    // far corner. The drag stays None, so moving the pointer afterwards leaves this selection
    // alone.
    ensureVisible(r, c);
  } else {
    d->setCurrent(r, c, r, c, false);
    ensureVisible(r, c);
    if (left) d->drag = Impl::Drag::Cells;
  }
  // Set wherever the press lands, so a press and release on the empty area also counts as a click.
  if (left) d->leftPressed = true;
  event->accept();
  const int dpi = d->cells.dpi();
  emit mousePressed(buttonCode(event->button()), shiftCode(event->modifiers()),
                    FlexGridCells::toTwips(pos.x(), dpi), FlexGridCells::toTwips(pos.y(), dpi));
}

void FlexGrid::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  // Checks the held buttons as well, so a drag stops extending if the left button is no longer
  // down.
  if (d->drag == Impl::Drag::None || !(event->buttons() & Qt::LeftButton)) return;
  d->dragTo(event->position().toPoint() - viewport()->pos());
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  d->drag = Impl::Drag::None;
  const bool wasPressed = d->leftPressed;
  // Cleared before clicked() is emitted, so a slot sees the press as finished. A double click
  // arrives as a second press and therefore yields a second clicked().
  d->leftPressed = false;
  if (wasPressed && rect().contains(event->position().toPoint())) emit clicked();
}

void FlexGrid::keyPressEvent(QKeyEvent* event) {
  d->layout();
  const FlexGridCells& cells = d->cells;
  const bool extend = event->modifiers() & Qt::ShiftModifier;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const int fr = d->fr(), fc = d->fc(), rows = cells.rows(), cols = cells.cols();
  // Shift moves the far corner and leaves the current cell; without it the current cell moves and
  // the selection collapses onto it.
  int r = extend ? d->rowSel : d->row;
  int c = extend ? d->colSel : d->col;
  switch (event->key()) {
    case Qt::Key_Up: r = cells.nextRow(fr, rows, r, -1); break;
    case Qt::Key_Down: r = cells.nextRow(fr, rows, r, 1); break;
    case Qt::Key_Left: c = cells.nextCol(fc, cols, c, -1); break;
    case Qt::Key_Right: c = cells.nextCol(fc, cols, c, 1); break;
    case Qt::Key_Home:
      // The search starts one step outside the range, so the first scrolling column itself is a
      // candidate; End does the same from the other side.
      c = cells.nextCol(fc, cols, fc - 1, 1);
      if (ctrl) r = cells.nextRow(fr, rows, fr - 1, 1);
      break;
    case Qt::Key_End:
      c = cells.nextCol(fc, cols, cols, -1);
      if (ctrl) r = cells.nextRow(fr, rows, rows, -1);
      break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      if (r < fr || r >= rows) break;
      const int step = event->key() == Qt::Key_PageUp ? -d->roomY() : d->roomY();
      // Moves by one room of pixels rather than by a row count, since heights vary. With 16 px
      // rows and a room of 160, PageDown from row 5 reaches row 15. The clamp makes a page past
      // either end land on the first or last scrolling row.
      const int y = std::clamp(cells.rowY(r) + step, cells.fixedHeight(),
                               std::max(cells.fixedHeight(), cells.totalHeight() - 1));
      const int target = cells.rowAt(fr, rows, y);
      if (target >= 0) r = target;
      break;
    }
    // Other keys go to the base class and return here, before the event is accepted or the
    // selection touched.
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  event->accept();
  if (extend) {
    d->setCurrent(d->row, d->col, r, c, true);
  } else {
    d->setCurrent(r, c, r, c, true);
  }
  // While extending, this follows the far corner that moved, not the current cell.
  ensureVisible(r, c);
}

void FlexGrid::resizeEvent(QResizeEvent* /*event*/) {
  d->updateScrollBars();
  // Sent even when no bar value changed, because resizing alone can change how much of a cell
  // shows.
  emit scrolled();
}

void FlexGrid::scrollContentsBy(int /*dx*/, int /*dy*/) {
  // The fixed panes stay; everything is repainted from the new offsets.
  viewport()->update();
  emit scrolled();
}

bool FlexGrid::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The handlers are called directly because QAbstractScrollArea::event() does not pass these
    // mouse events on to them. A double click on the frame counts as a press here too.
    case QEvent::MouseButtonDblClick: mousePressEvent(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::MouseButtonRelease: mouseReleaseEvent(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::MouseMove: mouseMoveEvent(static_cast<QMouseEvent*>(event)); return true;
    default: return QAbstractScrollArea::event(event);
  }
}

bool FlexGrid::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
      // Re-express the event in this widget's coordinates. A double click is
      // a second press and reports as one.
      const auto* e = static_cast<QMouseEvent*>(event);
      const QEvent::Type type =
          e->type() == QEvent::MouseButtonDblClick ? QEvent::MouseButtonPress : e->type();
      QMouseEvent moved(type, e->position() + QPointF(viewport()->pos()), e->scenePosition(), e->globalPosition(),
                        e->button(), e->buttons(), e->modifiers(), e->pointingDevice());
      // The handlers accept the shifted copy, which does not affect the original, so the original
      // is accepted here.
      event->accept();
      return FlexGrid::event(&moved);
    }
    default: return QAbstractScrollArea::viewportEvent(event);
  }
}

}  // namespace kelvora
