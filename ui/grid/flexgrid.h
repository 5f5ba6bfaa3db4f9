#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QRect>
#include <QString>

#include <utility>
#include <vector>

namespace kelvora {

// A table of text cells with fixed rows at the top and fixed columns at the
// left that stay in view while the rest scrolls. Every page of the window shows
// its data in one. Sizes are in twips (1440 per inch; 15 per pixel at 96 dpi).
// The grid keeps its own cell texts and draws itself, so it stays fast with
// several hundred rows by fifty columns.
//
// A new grid has 2 rows and 2 columns, one of each fixed, columns 960 twips
// wide, rows 240 twips high and a 9 point font. The fixed panes never scroll;
// the rest scrolls by pixels. Programmatic moves of the current cell do not
// scroll: call ensureVisible. A press on the corner (fixed row and fixed
// column) leaves the current cell and the selection as they are.
class FlexGrid : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit FlexGrid(QWidget* parent = nullptr);

  // Shape. Growing keeps every existing text and adds empty cells; shrinking
  // keeps the text of the rows/columns that remain.
  int rows() const;
  void setRows(int rows);
  int cols() const;
  void setCols(int cols);
  int fixedRows() const;
  void setFixedRows(int n);
  int fixedCols() const;
  void setFixedCols(int n);

  // Cell text, fixed cells included. Out-of-range reads give "", writes are ignored.
  QString text(int row, int col) const;
  void setText(int row, int col, const QString& text);

  // Current cell and the other corner of the selected rectangle. Both stay
  // within the non-fixed cells (while there are any) and follow shape changes.
  int row() const;
  int col() const;
  void setRow(int row);  // also collapses the selection onto the new current cell
  void setCol(int col);
  int rowSel() const;
  int colSel() const;
  void setRowSel(int row);
  void setColSel(int col);

  // Sizes in twips. A column of width 0 is hidden: it takes no pixels and
  // cannot be pressed. A negative size restores the default.
  int colWidth(int col) const;
  void setColWidth(int col, int twips);
  int rowHeight(int row) const;
  void setRowHeight(int row, int twips);
  // Applies one height to every row, and to rows added later.
  void setAllRowHeights(int twips);
  double fontSize() const;
  void setFontSize(double points);
  // Text alignment of a column's cells (Qt::Alignment flags).
  void setColAlignment(int col, int alignment);
  // A cell's text in its own colour (a warning); an invalid colour puts the
  // grid's own back.
  void setTextColor(int row, int col, const QColor& color);

  // Sorts rows firstRow..lastRow (either order) by the text of column `col`,
  // as strings compared by UTF-16 code units; stable, so equal texts keep
  // their order. Whole rows move, heights included.
  void sortRows(int col, bool ascending, int firstRow, int lastRow);

  // Rectangle of a cell in this widget's coordinates at the current scroll
  // position, for placing an in-cell editor: the part of the cell that is in
  // view, an empty rect when none of it is (scrolled out, under a fixed pane,
  // hidden column).
  QRect cellRect(int row, int col) const;
  // Scrolls so the cell is in view.
  void ensureVisible(int row, int col);
  // Cell under a point of this widget's coordinates; {-1,-1} outside cells.
  std::pair<int, int> cellAt(QPoint pos) const;
  // The cell under the pointer at the last mouse press, fixed cells included
  // (a press on a header makes another cell current); -1 when the press was
  // outside the cells or there was none.
  int mouseRow() const;
  int mouseCol() const;

  static int twipsToPixels(int twips);
  static int pixelsToTwips(int pixels);

 signals:
  // A press of a mouse button, raised once per press, after the current cell
  // has been set to the cell under the pointer. x and y in twips from the
  // grid's top-left corner; button 1 left, 2 right, 4 middle; shift bits
  // 1 Shift, 2 Ctrl, 4 Alt.
  void mousePressed(int button, int shift, int x, int y);
  // A click (left press and release over the grid), after mousePressed.
  void clicked();
  // The visible part moved (scrolling, resizing, a change of sizes or shape):
  // in-cell editors follow.
  void scrolled();
  // The current cell changed by keyboard or program (not by the mouse: a
  // press reports itself through mousePressed).
  void currentCellChanged(int row, int col);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // Mouse events reach the grid both on the frame and on the viewport; both
  // are handled in this widget's coordinates.
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;

  // Implementation detail owned by flexgrid.cpp.
  struct Impl;
  Impl* d = nullptr;
 public:
  ~FlexGrid() override;
};

}  // namespace kelvora
