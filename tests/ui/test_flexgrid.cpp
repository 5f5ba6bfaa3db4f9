/*
 * Drives a FlexGrid through its program interface and through synthetic mouse, key and wheel
 * events, and checks the resulting cells, geometry and signals. The fixture owns one grid and logs
 * every mousePressed with the current cell and selection read inside the signal, which shows
 * whether the grid updated itself before reporting. shape() or master() gives the grid its size
 * and shows it; cellRect() then supplies positions in widget coordinates, which are shifted to
 * viewport coordinates for the events. Sizes are set in twips, 15 to a pixel on the 96 dpi screen
 * the expectations assume.
 */
#include "flexgrid.h"

#include <QApplication>
#include <QLocale>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

namespace kelvora {
namespace {

// One logged press, with x and y in twips. The cell fields start at -1, which is no valid index,
// so an unfilled entry cannot pass for cell 0.
struct Press {
  int button = 0, shift = 0, x = 0, y = 0;
  int row = -1, col = -1, rowSel = -1, colSel = -1;  // as seen from inside the signal
};

// A shown grid that records every mousePressed together with the current cell
// and selection at the moment the signal fires.
class FlexGridTest : public ::testing::Test {
 protected:
  FlexGridTest() {
    // A fixed size keeps the number of cells in view the same, which the scrolling tests depend
    // on.
    grid.resize(420, 300);
    QObject::connect(&grid, &FlexGrid::mousePressed, [this](int button, int shift, int x, int y) {
      presses.push_back({button, shift, x, y, grid.row(), grid.col(), grid.rowSel(), grid.colSel()});
    });
  }

  // The fixed counts are set after the totals they belong to. The grid is not cleared, so text
  // from an earlier shape stays in cells that still exist.
  void shape(int rows, int cols, int fixedRows, int fixedCols) {
    grid.setRows(rows);
    grid.setCols(cols);
    grid.setFixedRows(fixedRows);
    grid.setFixedCols(fixedCols);
    grid.show();
  }

  // The master timetable's shape and sizes at zoom 1.
  void master() {
    shape(406, 50, 3, 1);
    // In pixels this is a 60 wide label column, 49 columns of 18 and rows of 15: 942 by 6090 in
    // all, far more than the 420 by 300 widget, so both directions scroll.
    grid.setColWidth(0, 900);
    for (int c = 1; c < 50; ++c) grid.setColWidth(c, 275);
    grid.setAllRowHeights(225);
  }

  // cellRect() counts from the widget's corner, frame included, while events sent to the viewport
  // count from the viewport's own corner.
  QPoint toViewport(QPoint widgetPos) const { return widgetPos - grid.viewport()->pos(); }
  void pressAt(QPoint widgetPos, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {}) {
    QTest::mousePress(grid.viewport(), button, mods, toViewport(widgetPos));
    // The release ends the press, so the next one does not start in the middle of a drag.
    QTest::mouseRelease(grid.viewport(), button, mods, toViewport(widgetPos));
  }
  void pressCell(int row, int col) {
    const QRect r = grid.cellRect(row, col);
    // A hidden or scrolled-out cell has an empty rectangle. This assertion leaves only the helper,
    // not the calling test, so callers should still check that a press was logged.
    ASSERT_FALSE(r.isEmpty()) << row << "," << col;
    pressAt(r.center());
  }

  FlexGrid grid;
  std::vector<Press> presses;
};

TEST_F(FlexGridTest, TwipsMapToPixelsAtFifteenPerPixel) {
  ASSERT_EQ(grid.logicalDpiX(), 96) << "expectations below assume a 96 dpi screen";
  // 275 twips are 18.33 pixels and become 18, so the table covers rounding as well as exact
  // multiples.
  const struct {
    int twips, pixels;
  } cases[] = {{0, 0}, {15, 1}, {225, 15}, {240, 16}, {255, 17}, {275, 18}, {900, 60}, {1440, 96}};
  for (const auto& c : cases) EXPECT_EQ(FlexGrid::twipsToPixels(c.twips), c.pixels) << c.twips;
  EXPECT_EQ(FlexGrid::pixelsToTwips(17), 255);

  // The widths in twips read back as set and lay out at the mapped size.
  master();
  // The width is kept in twips: computing it back from 18 pixels would give 270, not 275.
  EXPECT_EQ(grid.colWidth(1), 275);
  EXPECT_EQ(grid.rowHeight(3), 225);
  EXPECT_EQ(grid.cellRect(3, 1).size(), QSize(18, 15));
  EXPECT_EQ(grid.cellRect(3, 0).size(), QSize(60, 15));
}

TEST_F(FlexGridTest, ShapeChangesKeepTheTextOfRemainingCells) {
  const struct {
    int rows, cols;
  } steps[] = {{6, 4}, {7, 4}, {3, 4}, {3, 6}, {3, 2}, {8, 5}, {1, 1}, {4, 3}};
  int rows = 5, cols = 4;
  shape(rows, cols, 1, 1);
  auto tag = [](int r, int c) { return QStringLiteral("%1,%2").arg(r).arg(c); };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) grid.setText(r, c, tag(r, c));
  // rows and cols track the smallest size reached so far. Growing to 8 by 5 after 3 by 2 keeps six
  // tagged cells and brings none of the dropped ones back; after 1 by 1 only the corner keeps its
  // text.
  for (const auto& s : steps) {
    grid.setRows(s.rows);
    grid.setCols(s.cols);
    ASSERT_EQ(grid.rows(), s.rows);
    ASSERT_EQ(grid.cols(), s.cols);
    // Cells that existed all along keep their text; every other cell is empty.
    rows = std::min(rows, s.rows);
    cols = std::min(cols, s.cols);
    for (int r = 0; r < s.rows; ++r)
      for (int c = 0; c < s.cols; ++c)
        EXPECT_EQ(grid.text(r, c), r < rows && c < cols ? tag(r, c) : QString()) << r << "," << c;
    // Reading one row past the end gives an empty string.
    EXPECT_EQ(grid.text(s.rows, 0), QString());
  }
}

TEST_F(FlexGridTest, CurrentCellAndSelectionFollowShrinking) {
  shape(10, 8, 1, 1);
  grid.setRow(4);
  grid.setCol(3);
  // The selection end is set after the current cell, because setRow and setCol pull the selection
  // along with them.
  grid.setRowSel(9);
  grid.setColSel(7);
  QSignalSpy changed(&grid, &FlexGrid::currentCellChanged);
  // Rows 0 to 3 remain, so current row 4 and selection row 9 both fall back to 3; with three
  // columns left, both column values become 2.
  grid.setRows(4);
  grid.setCols(3);
  EXPECT_EQ(grid.row(), 3);
  EXPECT_EQ(grid.col(), 2);
  EXPECT_EQ(grid.rowSel(), 3);
  EXPECT_EQ(grid.colSel(), 2);
  EXPECT_GE(changed.count(), 1);
  // Header cells are never current, whatever the program asks.
  grid.setRow(0);
  grid.setCol(-5);
  // With one fixed row and column, both 0 and -5 are moved to index 1, the first cell that may be
  // current.
  EXPECT_EQ(grid.row(), 1);
  EXPECT_EQ(grid.col(), 1);
}

TEST_F(FlexGridTest, TextReadsBackUnchanged) {
  shape(3, 3, 1, 1);
  // Text that looks like a number must not be normalised: leading zeros, outer spaces and trailing
  // decimals all have to survive.
  for (const QString& s : {QStringLiteral("12"), QStringLiteral("0012"), QStringLiteral(" 12 "),
                           QStringLiteral("1.50"), QStringLiteral("教师12"), QStringLiteral("[0] "), QString()}) {
    grid.setText(2, 0, s);
    EXPECT_EQ(grid.text(2, 0), s);
    EXPECT_EQ(grid.text(2, 0).toInt(), s.toInt());
  }
  grid.setText(3, 0, QStringLiteral("x"));  // out of range: ignored
  grid.setText(-1, 0, QStringLiteral("x"));
  EXPECT_EQ(grid.text(3, 0), QString());
  EXPECT_EQ(grid.text(0, -1), QString());
}

TEST_F(FlexGridTest, PressSetsCurrentCellBeforeReportingIt) {
  shape(10, 6, 2, 1);
  // Two header rows and one label column leave rows 2 to 9 and columns 1 to 5 selectable. A header
  // press therefore selects 2 to 9 in its column, and a label press selects 1 to 5 in its row.
  const struct {
    const char* what;
    int row, col;                           // pressed cell
    int curRow, curCol, selRow, selCol;     // afterwards, and already in the signal
  } cases[] = {
      {"header of a column selects the column", 0, 3, 2, 3, 9, 3},
      {"second header row too", 1, 4, 2, 4, 9, 4},
      {"first column selects the row", 5, 0, 5, 1, 5, 5},
      {"ordinary cell", 4, 2, 4, 2, 4, 2},
      {"corner leaves the current cell", 1, 0, 3, 3, 3, 3},
  };
  for (const auto& c : cases) {
    // Starting again from (3, 3) also collapses the previous case's selection, so the corner case
    // can show that nothing moved.
    grid.setRow(3);
    grid.setCol(3);
    presses.clear();
    pressCell(c.row, c.col);
    ASSERT_EQ(presses.size(), 1u) << c.what;
    // These values were copied while the signal ran; the checks on grid afterwards show the state
    // did not change again.
    const Press& p = presses[0];
    EXPECT_EQ(p.row, c.curRow) << c.what;
    EXPECT_EQ(p.col, c.curCol) << c.what;
    EXPECT_EQ(p.rowSel, c.selRow) << c.what;
    EXPECT_EQ(p.colSel, c.selCol) << c.what;
    EXPECT_EQ(grid.row(), c.curRow) << c.what;
    EXPECT_EQ(grid.colSel(), c.selCol) << c.what;
  }
}

TEST_F(FlexGridTest, PressReportsButtonShiftAndTwipsFromTheGridCorner) {
  shape(10, 6, 1, 1);
  // Buttons are reported as left 1, right 2, middle 4. The shift value adds 1 for Shift, 2 for
  // Ctrl and 4 for Alt, so Ctrl with Alt gives 6.
  const struct {
    Qt::MouseButton button;
    Qt::KeyboardModifiers mods;
    int code, shift;
  } cases[] = {{Qt::LeftButton, {}, 1, 0},
               {Qt::RightButton, Qt::ShiftModifier, 2, 1},
               {Qt::MiddleButton, Qt::ControlModifier | Qt::AltModifier, 4, 6}};
  const QPoint at = grid.cellRect(4, 2).center();
  for (const auto& c : cases) {
    presses.clear();
    // Moves the current row away, so that row 4 below must come from this button and not from the
    // previous one.
    grid.setRow(1);
    pressAt(at, c.button, c.mods);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].button, c.code);
    EXPECT_EQ(presses[0].shift, c.shift);
    EXPECT_EQ(presses[0].x, at.x() * 15);  // widget coordinates, frame included
    EXPECT_EQ(presses[0].y, at.y() * 15);
    EXPECT_EQ(grid.row(), 4) << "every button moves the current cell";
  }
}

TEST_F(FlexGridTest, OneReportPerPressAndClickOnRelease) {
  shape(10, 6, 1, 1);
  QSignalSpy clicks(&grid, &FlexGrid::clicked);
  const QPoint at = toViewport(grid.cellRect(2, 2).center());
  QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(presses.size(), 1u);
  // The press alone is reported at once; clicked waits for the release.
  EXPECT_EQ(clicks.count(), 0);
  QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(presses.size(), 1u);
  EXPECT_EQ(clicks.count(), 1);
  // The second press of a double click comes as a double-click event.
  QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(presses.size(), 2u);
  // A press on the grid widget itself (its own coordinates) counts the same.
  QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.cellRect(5, 3).center());
  EXPECT_EQ(presses.size(), 3u);
  EXPECT_EQ(grid.row(), 5);
  EXPECT_EQ(grid.col(), 3);
}

TEST_F(FlexGridTest, DragExtendsTheSelectionFromTheCurrentCell) {
  shape(10, 6, 1, 1);
  auto vp = [&](int r, int c) { return toViewport(grid.cellRect(r, c).center()); };
  QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, vp(5, 4));
  QTest::mouseMove(grid.viewport(), vp(4, 3));
  QTest::mouseMove(grid.viewport(), vp(2, 2));
  QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, vp(2, 2));
  // The pressed cell stays current as the anchor and only the selection end moves, so rowSel and
  // colSel may be smaller than row and col.
  EXPECT_EQ(std::make_pair(grid.row(), grid.col()), std::make_pair(5, 4));
  EXPECT_EQ(std::make_pair(grid.rowSel(), grid.colSel()), std::make_pair(2, 2));

  // Along the header the selection grows by whole columns.
  QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, vp(0, 1));
  QTest::mouseMove(grid.viewport(), vp(0, 3));
  QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, vp(0, 3));
  // The press selected rows 1 to 9 of column 1; dragging to column 3 moves colSel and leaves the
  // full row span.
  EXPECT_EQ(std::make_pair(grid.row(), grid.col()), std::make_pair(1, 1));
  EXPECT_EQ(std::make_pair(grid.rowSel(), grid.colSel()), std::make_pair(9, 3));
}

TEST_F(FlexGridTest, SortsRowsAsStringsBothWaysAndStably) {
  // Column 0 holds each row's original position, as the teacher grid's hidden
  // number column does; the sort must carry it along.
  const QStringList keys = {QStringLiteral("9"),    QStringLiteral("10"),   QStringLiteral("李四"),
                            QStringLiteral("张三"), QStringLiteral("abc"),  QStringLiteral("Abc"),
                            QString(),              QStringLiteral("9"),    QStringLiteral("教师10"),
                            QStringLiteral("教师2")};
  const int n = int(keys.size());
  auto fill = [&] {
    // One header row, n rows to sort and one more row below them; the first and last must stay
    // where they are.
    shape(n + 2, 3, 1, 0);
    grid.setText(0, 1, QStringLiteral("姓名"));
    for (int i = 0; i < n; ++i) {
      grid.setText(i + 1, 0, QString::number(i));
      grid.setText(i + 1, 1, keys[i]);
    }
    grid.setText(n + 1, 1, QStringLiteral("0"));  // below the sorted range
  };
  // Code-unit order: "" < digits ("10" before "9") < capitals < small letters
  // < 张 (U+5F20) < 教 (U+6559) < 李 (U+674E), where pinyin would put 李 first.
  const std::vector<int> ascending = {6, 1, 0, 7, 5, 4, 3, 8, 9, 2};
  // Not simply the ascending list reversed: the two rows with key "9", originals 0 and 7, keep
  // that order in both directions.
  const std::vector<int> descending = {2, 9, 8, 3, 4, 5, 0, 7, 1, 6};
  // Under a Chinese locale a collating compare would order by pinyin.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  for (bool asc : {true, false}) {
    // Refilled because the previous pass left the rows sorted, which would hide a sort that does
    // nothing.
    fill();
    grid.sortRows(1, asc, n, 1);  // either order of the bounds
    const std::vector<int>& want = asc ? ascending : descending;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(grid.text(i + 1, 0), QString::number(want[i])) << (asc ? "asc " : "desc ") << i;
      EXPECT_EQ(grid.text(i + 1, 1), keys[want[i]]);
    }
    EXPECT_EQ(grid.text(0, 1), QStringLiteral("姓名"));
    EXPECT_EQ(grid.text(n + 1, 1), QStringLiteral("0"));
  }
  // The default locale belongs to the whole process, so it is put back for the tests that follow.
  // The checks above are EXPECTs, which do not return early and skip this.
  QLocale::setDefault(saved);
}

TEST_F(FlexGridTest, CellRectFollowsScrollingAndFixedPanesStay) {
  master();
  QSignalSpy scrolled(&grid, &FlexGrid::scrolled);
  // Taken before scrolling, to compare with the fixed panes afterwards.
  const QRect corner = grid.cellRect(0, 0);
  const QRect label = grid.cellRect(10, 0);
  ASSERT_FALSE(grid.cellRect(3, 1).isEmpty());

  grid.ensureVisible(300, 40);
  EXPECT_GE(scrolled.count(), 1);
  const QRect target = grid.cellRect(300, 40);
  ASSERT_FALSE(target.isEmpty());
  EXPECT_EQ(target.size(), QSize(18, 15));
  EXPECT_TRUE(grid.cellRect(3, 1).isEmpty()) << "scrolled out of view";
  EXPECT_TRUE(grid.cellRect(10, 0).isEmpty()) << "its row scrolled out";
  EXPECT_EQ(grid.cellRect(0, 0), corner);
  EXPECT_EQ(grid.cellRect(300, 0).left(), label.left()) << "the label column does not scroll sideways";
  EXPECT_EQ(grid.cellRect(300, 0).top(), target.top());
  EXPECT_EQ(grid.cellRect(2, 40).left(), target.left());
  EXPECT_EQ(grid.cellRect(2, 40).top(), grid.cellRect(2, 0).top()) << "header rows do not scroll";

  EXPECT_EQ(grid.cellAt(target.topLeft()), std::make_pair(300, 40));
  EXPECT_EQ(grid.cellAt(target.bottomRight()), std::make_pair(300, 40));
  // Cells touch without a gap, so one pixel up and to the left is already the diagonal neighbour.
  EXPECT_EQ(grid.cellAt(target.topLeft() - QPoint(1, 1)), std::make_pair(299, 39));
  pressAt(target.center());
  EXPECT_EQ(grid.row(), 300);
  EXPECT_EQ(grid.col(), 40);
  EXPECT_EQ(presses.back().row, 300);
}

TEST_F(FlexGridTest, CellPartlyUnderAFixedPaneShowsOnlyItsVisiblePart) {
  master();
  // The scroll bar counts pixels: 5 of the column's 18 slide under the labels and 13 stay visible.
  grid.horizontalScrollBar()->setValue(5);
  const QRect label = grid.cellRect(5, 0);
  const QRect first = grid.cellRect(5, 1);
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(first.left(), label.right() + 1);
  EXPECT_EQ(first.width(), 18 - 5);
  pressAt(first.center());
  EXPECT_EQ(std::make_pair(grid.row(), grid.col()), std::make_pair(5, 1));
  // Scrolled fully under the label column: no rectangle at all.
  grid.horizontalScrollBar()->setValue(18);
  EXPECT_TRUE(grid.cellRect(5, 1).isEmpty());
  // The label column wins where a scrolled column lies beneath it.
  EXPECT_EQ(grid.cellAt(grid.cellRect(5, 0).center()), std::make_pair(5, 0));
}

TEST_F(FlexGridTest, WheelScrollsTheRows) {
  master();
  const QPoint at = grid.viewport()->rect().center();
  // A vertical delta of -120 is one wheel notch downwards; it must move the view by at least the
  // first scrolling row.
  QWheelEvent wheel(at, grid.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(grid.viewport(), &wheel);
  EXPECT_GT(grid.verticalScrollBar()->value(), 0);
  EXPECT_TRUE(grid.cellRect(3, 1).isEmpty());
}

TEST_F(FlexGridTest, HiddenColumnTakesNoRoomAndNoPress) {
  // The teacher grid: a hidden number column, one header row, no fixed column.
  shape(256, 4, 1, 0);
  grid.setColWidth(0, 0);
  grid.setText(5, 0, QStringLiteral("5"));
  EXPECT_TRUE(grid.cellRect(5, 0).isEmpty());
  EXPECT_EQ(grid.text(5, 0), QStringLiteral("5"));
  const QRect name = grid.cellRect(5, 1);
  EXPECT_EQ(name.left(), grid.viewport()->geometry().left());
  // Tries each pixel across the widget, since a zero-width column must not answer even at the edge
  // it shares with the next one.
  for (int x = 0; x < grid.width(); ++x) EXPECT_NE(grid.cellAt({x, name.center().y()}).second, 0);

  grid.setCol(1);
  QTest::keyClick(&grid, Qt::Key_Left);
  EXPECT_EQ(grid.col(), 1) << "the keyboard does not enter the hidden column";

  // The teacher page tells a header press by y < 250 twips: the header's last
  // pixel row must fall below that and the first row's first pixel above.
  const QRect header = grid.cellRect(0, 2);
  // 250 twips lie between pixel 16, reported as 240, and pixel 17, reported as 255. The header
  // must end at or above 16 and the first row must start at 17 or lower.
  pressAt({header.center().x(), header.bottom()});
  EXPECT_LT(presses.back().y, 250);
  // A header press also reports row 1, so the row alone cannot tell it from a press on the first
  // data row.
  EXPECT_EQ(presses.back().row, 1);
  EXPECT_EQ(presses.back().rowSel, 255);
  pressAt({header.center().x(), grid.cellRect(1, 2).top()});
  EXPECT_GE(presses.back().y, 250);
}

TEST_F(FlexGridTest, KeysMoveTheCurrentCellAndScrollIt) {
  shape(100, 8, 1, 1);
  QSignalSpy changed(&grid, &FlexGrid::currentCellChanged);
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int row, col, rowSel, colSel;
  } steps[] = {
      {Qt::Key_Down, {}, 2, 1, 2, 1},        {Qt::Key_Right, {}, 2, 2, 2, 2},
      {Qt::Key_Up, {}, 1, 2, 1, 2},          {Qt::Key_Up, {}, 1, 2, 1, 2},  // stays off the header
      {Qt::Key_Right, Qt::ShiftModifier, 1, 2, 1, 3},
      {Qt::Key_Down, Qt::ShiftModifier, 1, 2, 2, 3},
      {Qt::Key_End, Qt::ControlModifier, 99, 7, 99, 7},
  };
  // The steps build on each other from cell (1, 1); the selection is checked too, because Shift
  // moves only its end.
  for (const auto& s : steps) {
    QTest::keyClick(&grid, s.key, s.mods);
    EXPECT_EQ(grid.row(), s.row) << s.key;
    EXPECT_EQ(grid.col(), s.col) << s.key;
    EXPECT_EQ(grid.rowSel(), s.rowSel) << s.key;
    EXPECT_EQ(grid.colSel(), s.colSel) << s.key;
  }
  // Down, Right, the first Up and Ctrl+End change the current cell. The second Up is stopped at
  // the header and the two Shift steps move only the selection, so those three send nothing.
  EXPECT_EQ(changed.count(), 4);
  EXPECT_EQ(changed.last().at(0).toInt(), 99);
  EXPECT_FALSE(grid.cellRect(99, 7).isEmpty()) << "moved into view";
}

TEST_F(FlexGridTest, ZoomSizesApplyToRowsAddedLater) {
  master();
  grid.setColWidth(0, 1800);
  for (int c = 1; c < 50; ++c) grid.setColWidth(c, 550);
  grid.setAllRowHeights(450);
  grid.setFontSize(18);
  EXPECT_EQ(grid.fontSize(), 18.0);
  // Rows 406 to 409 are created after the height was set and must take it over.
  grid.setRows(410);
  EXPECT_EQ(grid.rowHeight(409), 450);
  // 550 twips are 36.67 pixels and round up to 37; 450 are exactly 30.
  EXPECT_EQ(grid.cellRect(3, 1).size(), QSize(37, 30));
}

TEST_F(FlexGridTest, DegenerateShapesPaintAndPressSafely) {
  // No cells at all, more fixed rows and columns than exist, nothing but header rows, and a single
  // header row. The normal shape comes last, so the same grid must also recover from the odd ones.
  const struct {
    int rows, cols, fixedRows, fixedCols;
  } shapes[] = {{0, 0, 0, 0}, {2, 2, 5, 5}, {3, 3, 3, 0}, {1, 4, 1, 1}, {406, 50, 3, 1}};
  for (const auto& s : shapes) {
    shape(s.rows, s.cols, s.fixedRows, s.fixedCols);
    EXPECT_FALSE(grid.grab().isNull());
    presses.clear();
    pressAt(grid.rect().center());
    // The press is reported even when there is no cell under it.
    EXPECT_EQ(presses.size(), 1u);
    QTest::keyClick(&grid, Qt::Key_Down);
    // For the grid without rows the bounds are 0 and -1, and the call still has to return.
    grid.sortRows(0, true, 0, s.rows - 1);
    // Without rows the current row must be 0, which is why the limit does not drop below 1.
    EXPECT_TRUE(grid.row() >= 0 && grid.row() < std::max(s.rows, 1));
  }
}

TEST_F(FlexGridTest, PressingAColumnWiderThanTheViewKeepsItsNeighboursInView) {
  // The teacher grid's summary column is wider than the grid itself.
  shape(20, 4, 1, 0);
  grid.setColWidth(0, 0);
  grid.setColWidth(1, 1500);
  grid.setColWidth(2, 1200);
  // 30000 twips are 2000 pixels. After columns of 100 and 80 pixels the summary starts inside the
  // 420 pixel grid but cannot fit, so scrolling to fit it would push the name out.
  grid.setColWidth(3, 30000);
  const QRect name = grid.cellRect(2, 1);
  const QRect summary = grid.cellRect(2, 3);
  ASSERT_FALSE(summary.isEmpty());
  pressAt(summary.center());
  EXPECT_EQ(grid.col(), 3);
  EXPECT_EQ(grid.cellRect(2, 1), name) << "the name column slid out of view";
  // Scrolled away, the wide column is brought back by its start.
  grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
  grid.ensureVisible(2, 1);
  EXPECT_EQ(grid.cellRect(2, 1), name);
}

}  // namespace
}  // namespace kelvora
