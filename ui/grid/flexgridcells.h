#pragma once

#include <QString>
#include <qnamespace.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace kelvora {

// The cells behind a FlexGrid: shape, texts, sizes in twips and the pixel
// edges derived from them. It knows nothing of scrolling or painting, so the
// widget only turns pixels into cells and back through it.
class FlexGridCells {
 public:
  static constexpr int kTwipsPerInch = 1440;
  static constexpr int kDefaultColTwips = 960;  // 64 px at 96 dpi
  // 16 px at 96 dpi: one line of 9 point text, CJK glyphs included. With the
  // 1 px frame a header row then ends just below 250 twips from the top.
  static constexpr int kDefaultRowTwips = 240;
  static constexpr int kDefaultAlignment = int(Qt::AlignLeft) | int(Qt::AlignVCenter);

  static int toPixels(int twips, int dpi);
  static int toTwips(int pixels, int dpi);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // Fixed counts as set, and the part of them that exists.
  int fixedRowsSet() const { return fixedRows_; }
  int fixedColsSet() const { return fixedCols_; }
  int fixedRows() const { return std::min(fixedRows_, rows_); }
  int fixedCols() const { return std::min(fixedCols_, cols_); }
  void setFixedRows(int n);
  void setFixedCols(int n);
  // Keeps the text of every cell that remains; new cells are empty.
  void reshape(int rows, int cols);
  bool inRange(int row, int col) const { return row >= 0 && row < rows_ && col >= 0 && col < cols_; }

  const QString& text(int row, int col) const { return texts_[index(row, col)]; }
  QString& text(int row, int col) { return texts_[index(row, col)]; }

  int colTwips(int col) const { return colTwips_[col]; }
  int rowTwips(int row) const { return rowTwips_[row]; }
  void setColTwips(int col, int twips);
  void setRowTwips(int row, int twips);
  // One height for every row and for rows added later.
  void setAllRowTwips(int twips);
  int newRowTwips() const { return newRowTwips_; }
  int alignment(int col) const { return colAlign_[col]; }
  void setAlignment(int col, int alignment);

  // Stable sort of rows first..last (clamped, either order) by a column's text
  // in code-unit order; rows move whole, heights included.
  void sortRows(int col, bool ascending, int first, int last);

  // Pixel edges (prefix sums): column c spans [colX(c), colX(c+1)). Valid
  // after layout(dpi), which is cheap when nothing changed.
  void layout(int dpi);
  int dpi() const { return dpi_; }
  int colX(int col) const { return colX_[col]; }
  int rowY(int row) const { return rowY_[row]; }
  int fixedWidth() const { return colX_[fixedCols()]; }
  int fixedHeight() const { return rowY_[fixedRows()]; }
  int totalWidth() const { return colX_[cols_]; }
  int totalHeight() const { return rowY_[rows_]; }

  // The column/row of [lo, hi) holding pixel `pos`; -1 when none. A column of
  // width 0 never holds anything, which is what hides it.
  int colAt(int lo, int hi, int pos) const { return itemAt(colX_, lo, hi, pos); }
  int rowAt(int lo, int hi, int pos) const { return itemAt(rowY_, lo, hi, pos); }
  // The columns/rows of [lo, hi) meeting pixels [from, to), as [first, end).
  std::pair<int, int> colsMeeting(int lo, int hi, int from, int to) const {
    return itemsMeeting(colX_, lo, hi, from, to);
  }
  std::pair<int, int> rowsMeeting(int lo, int hi, int from, int to) const {
    return itemsMeeting(rowY_, lo, hi, from, to);
  }
  // The next column/row with a size from `from` in direction `step` within
  // [lo, hi); `from` itself when there is none.
  int nextCol(int lo, int hi, int from, int step) const { return nextVisible(colX_, lo, hi, from, step); }
  int nextRow(int lo, int hi, int from, int step) const { return nextVisible(rowY_, lo, hi, from, step); }

 private:
  std::size_t index(int row, int col) const { return std::size_t(row) * std::size_t(cols_) + std::size_t(col); }
  static int itemAt(const std::vector<int>& edges, int lo, int hi, int pos);
  static std::pair<int, int> itemsMeeting(const std::vector<int>& edges, int lo, int hi, int from, int to);
  static int nextVisible(const std::vector<int>& edges, int lo, int hi, int from, int step);

  int rows_ = 2;
  int cols_ = 2;
  int fixedRows_ = 1;
  int fixedCols_ = 1;
  std::vector<QString> texts_ = std::vector<QString>(4);  // row-major
  std::vector<int> colTwips_ = std::vector<int>(2, kDefaultColTwips);
  std::vector<int> rowTwips_ = std::vector<int>(2, kDefaultRowTwips);
  std::vector<int> colAlign_ = std::vector<int>(2, kDefaultAlignment);
  int newRowTwips_ = kDefaultRowTwips;

  bool dirty_ = true;
  int dpi_ = 96;
  std::vector<int> colX_{0};
  std::vector<int> rowY_{0};
};

}  // namespace kelvora
