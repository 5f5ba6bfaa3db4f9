/*
 * Stores a grid's texts and sizes and turns the sizes into pixel edges that can be searched by
 * position. Changes to shape or size mark the edges stale, layout() rebuilds them as prefix sums
 * for one dpi, and the position lookups read those sums. So layout() has to run after a change
 * before pixels are asked about. The size and alignment setters do not check their row or column
 * number; callers must pass one that exists.
 */
#include "flexgridcells.h"

#include <cmath>
#include <numeric>

namespace kelvora {

// Rounds to the nearest pixel. At 96 dpi 960 twips give 64 px, while 7 twips (0.47 px) round to 0
// and the item disappears.
int FlexGridCells::toPixels(int twips, int dpi) {
  return twips <= 0 ? 0 : static_cast<int>(std::lround(double(twips) * dpi / kTwipsPerInch));
}

int FlexGridCells::toTwips(int pixels, int dpi) {
  return static_cast<int>(std::lround(double(pixels) * kTwipsPerInch / dpi));
}

void FlexGridCells::setFixedRows(int n) {
  fixedRows_ = std::max(n, 0);
  dirty_ = true;
}

void FlexGridCells::setFixedCols(int n) {
  fixedCols_ = std::max(n, 0);
  dirty_ = true;
}

void FlexGridCells::reshape(int rows, int cols) {
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  // Texts are row-major, so a new column count moves cells: from 2 to 3 columns, cell (1, 0) goes
  // from position 2 to 3. index() needs the old cols_ during the move, hence cols_ is set last.
  // Row changes only add or cut at the end.
  if (cols != cols_) {
    std::vector<QString> moved(std::size_t(rows_) * std::size_t(cols));
    const int keep = std::min(cols_, cols);
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < keep; ++c) moved[std::size_t(r) * cols + c] = std::move(texts_[index(r, c)]);
    }
    texts_ = std::move(moved);
    colTwips_.resize(cols, kDefaultColTwips);
    colAlign_.resize(cols, kDefaultAlignment);
    cols_ = cols;
  }
  if (rows != rows_) {
    texts_.resize(std::size_t(rows) * std::size_t(cols_));
    rowTwips_.resize(rows, newRowTwips_);
    rows_ = rows;
  }
  dirty_ = true;
}

void FlexGridCells::setColTwips(int col, int twips) {
  colTwips_[col] = twips < 0 ? kDefaultColTwips : twips;
  dirty_ = true;
}

void FlexGridCells::setRowTwips(int row, int twips) {
  rowTwips_[row] = twips < 0 ? newRowTwips_ : twips;
  dirty_ = true;
}

void FlexGridCells::setAllRowTwips(int twips) {
  newRowTwips_ = twips < 0 ? kDefaultRowTwips : twips;
  std::fill(rowTwips_.begin(), rowTwips_.end(), newRowTwips_);
  dirty_ = true;
}

void FlexGridCells::setAlignment(int col, int alignment) {
  if (!(alignment & Qt::AlignHorizontal_Mask)) alignment |= Qt::AlignLeft;
  if (!(alignment & Qt::AlignVertical_Mask)) alignment |= Qt::AlignVCenter;
  colAlign_[col] = alignment;
}

void FlexGridCells::sortRows(int col, bool ascending, int first, int last) {
  if (col < 0 || col >= cols_ || rows_ == 0) return;
  if (first > last) std::swap(first, last);
  first = std::max(first, 0);
  last = std::min(last, rows_ - 1);
  if (first >= last) return;
  std::vector<int> order(last - first + 1);
  std::iota(order.begin(), order.end(), first);
  // Sorts row numbers only, since the comparison needs the texts still in place. Descending tests
  // c > 0 instead of reversing the result, so equal rows keep their order both ways.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int c = QString::compare(text(a, col), text(b, col), Qt::CaseSensitive);
    return ascending ? c < 0 : c > 0;
  });
  std::vector<QString> sorted(order.size() * std::size_t(cols_));
  std::vector<int> heights(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    for (int c = 0; c < cols_; ++c) sorted[i * cols_ + c] = std::move(text(order[i], c));
    heights[i] = rowTwips_[order[i]];
  }
  std::move(sorted.begin(), sorted.end(), texts_.begin() + std::ptrdiff_t(index(first, 0)));
  std::copy(heights.begin(), heights.end(), rowTwips_.begin() + first);
  dirty_ = true;
}

void FlexGridCells::layout(int dpi) {
  if (dpi <= 0) dpi = 96;
  if (!dirty_ && dpi == dpi_) return;
  dpi_ = dpi;
  colX_.resize(cols_ + 1);
  rowY_.resize(rows_ + 1);
  for (int c = 0; c < cols_; ++c) colX_[c + 1] = colX_[c] + toPixels(colTwips_[c], dpi);
  for (int r = 0; r < rows_; ++r) rowY_[r + 1] = rowY_[r] + toPixels(rowTwips_[r], dpi);
  dirty_ = false;
}

// Finds the last edge not beyond pos. With edges {0, 64, 64, 128}, pixel 64 gives item 2: the
// shared edge skips the empty item 1. Pixel 128 is past the end and gives -1.
int FlexGridCells::itemAt(const std::vector<int>& edges, int lo, int hi, int pos) {
  if (lo >= hi) return -1;
  const auto end = edges.begin() + hi + 1;
  const int i = int(std::upper_bound(edges.begin() + lo, end, pos) - edges.begin()) - 1;
  return (i >= lo && i < hi) ? i : -1;
}

std::pair<int, int> FlexGridCells::itemsMeeting(const std::vector<int>& edges, int lo, int hi, int from,
                                                int to) {
  if (lo >= hi || from >= to) return {lo, lo};
  const auto first = edges.begin() + lo;
  const auto end = edges.begin() + hi + 1;
  // The first item is found as in itemAt; the end is the first edge at or after `to`. With the
  // same edges, [10, 64) gives {0, 1}. Empty items inside the range are included.
  const int a = std::max(lo, int(std::upper_bound(first, end, from) - edges.begin()) - 1);
  const int b = std::min(hi, int(std::lower_bound(first, end, to) - edges.begin()));
  return {a, std::max(a, b)};
}

// `from` itself is not tested, so lo - 1 with step 1 finds the first visible item.
int FlexGridCells::nextVisible(const std::vector<int>& edges, int lo, int hi, int from, int step) {
  for (int i = from + step; i >= lo && i < hi; i += step) {
    if (edges[i + 1] > edges[i]) return i;
  }
  return from;
}

}  // namespace kelvora
