// Rule flags: one press toggles one flag and one byte of kmgh.dat.
#include "flexgrid.h"
#include "rulespage.h"
#include "testwindow.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

// Presses cells of the rules grid and follows one flag through three places: the model's
// ruleFlags, its byte in kmgh.dat and the mark in the grid. Flags are indexed by scheme, rule kind
// and subject. Combo2 selects the scheme the grid shows, and a press must reach that scheme alone.
// The tests also cover cells that must change nothing and a double-click that must count as one
// press.
TEST(RulesPage, PressTogglesOneFlagAndOneByte) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  f.pageButtonClick(3);
  RulesPage* page = f.Picture3;
  // The combo's index is the scheme number, so the presses below are expected in scheme 2.
  control<QComboBox>(page, QStringLiteral("Combo2"))->setCurrentIndex(2);  // 理科
  const QByteArray before = w.fileBytes(QStringLiteral("kmgh.dat"));
  struct Press { int row, col, scheme, kind, subject; };
  // A subject's name toggles rule 0 for it; a rule's name toggles it for subject 0.
  const Press presses[] = {{5, 3, 2, 2, 4}, {6, 0, 2, 0, 5}, {0, 8, 2, 7, 0}, {1, 1, 2, 0, 0}};
  for (const auto& p : presses) {
    const std::uint8_t was = f.model().ruleFlags[p.scheme][p.kind][p.subject];
    pressCell(control<FlexGrid>(page, QStringLiteral("MSFKM")), p.row, p.col);
    const std::uint8_t now = f.model().ruleFlags[p.scheme][p.kind][p.subject];
    EXPECT_EQ(now, was ? 0 : 1) << p.row << ',' << p.col;
    const QByteArray after = w.fileBytes(QStringLiteral("kmgh.dat"));
    // Each scheme takes 256 bytes and each rule 32 of them. The first press, scheme 2, rule 2,
    // subject 4, lands at 512 + 64 + 4 = byte 580.
    EXPECT_EQ(std::uint8_t(after.at(256 * p.scheme + 32 * p.kind + p.subject)), now);
    // Subject and rule are one less than row and column, as row 0 and column 0 hold the names. The
    // mark is looked up there even when a name was pressed: row 6, column 0 shows its mark in row
    // 6, column 1.
    EXPECT_EQ(control<FlexGrid>(page, QStringLiteral("MSFKM"))->text(p.subject + 1, p.kind + 1), now ? QStringLiteral("●") : QString());
    // Pressing the same cell again restores flag, cell and byte.
    pressCell(control<FlexGrid>(page, QStringLiteral("MSFKM")), p.row, p.col);
    EXPECT_EQ(f.model().ruleFlags[p.scheme][p.kind][p.subject], was);
  }
  // Every press was paired with a second one, so the whole file must be back to its first bytes,
  // not just the four that were looked at.
  EXPECT_EQ(w.fileBytes(QStringLiteral("kmgh.dat")), before);
}

TEST(RulesPage, SwitchingSchemesShowsEachOnesMarks) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  f.pageButtonClick(3);
  RulesPage* page = f.Picture3;
  pressCell(control<FlexGrid>(page, QStringLiteral("MSFKM")), 3, 2);  // scheme 0, rule 1, subject 2
  // Scheme 4 has no mark in this cell, so a grid still showing scheme 0 would be caught; going
  // back to index 0 must bring the mark back.
  control<QComboBox>(page, QStringLiteral("Combo2"))->setCurrentIndex(4);
  EXPECT_EQ(control<FlexGrid>(page, QStringLiteral("MSFKM"))->text(3, 2), QString());
  control<QComboBox>(page, QStringLiteral("Combo2"))->setCurrentIndex(0);
  EXPECT_EQ(control<FlexGrid>(page, QStringLiteral("MSFKM"))->text(3, 2), QStringLiteral("●"));
  EXPECT_EQ(control<FlexGrid>(page, QStringLiteral("MSFKM"))->text(0, 8), QStringLiteral("连排"));
  EXPECT_EQ(control<FlexGrid>(page, QStringLiteral("MSFKM"))->colWidth(0), 480);
  EXPECT_EQ(control<FlexGrid>(page, QStringLiteral("MSFKM"))->colWidth(5), 1720);
}

TEST(RulesPage, CornerChangesNothingAndADoubleClickTogglesOnce) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  f.pageButtonClick(3);
  RulesPage* page = f.Picture3;
  FlexGrid* grid = control<FlexGrid>(page, QStringLiteral("MSFKM"));
  pressCell(grid, 4, 3);  // scheme 0, rule 2, subject 3
  // Copied after the press above, so the corner is tried with a cell already pressed, and a corner
  // press that acted on that last cell would show.
  const auto flags = f.model().ruleFlags;
  const QByteArray before = w.fileBytes(QStringLiteral("kmgh.dat"));
  pressCell(grid, 0, 0);
  EXPECT_EQ(f.model().ruleFlags, flags);
  EXPECT_EQ(w.fileBytes(QStringLiteral("kmgh.dat")), before);

  // The window system's order: press, release, double-click, release.
  QWidget* view = grid->viewport();
  // The events go straight to the viewport, so the cell's centre is converted from the grid's
  // coordinates to the viewport's.
  const QPoint at = view->mapFrom(grid, grid->cellRect(6, 5).center());
  // The second press of a double-click arrives as its own event type. If both it and the first
  // press toggled, the flag would end where it began and the check below would fail.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    const bool down = type != QEvent::MouseButtonRelease;
    QMouseEvent e(type, at, view->mapToGlobal(at), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(view, &e);
  }
  const std::uint8_t now = f.model().ruleFlags[0][4][5];
  EXPECT_NE(now, flags[0][4][5]);
  // Row 6, column 5 is rule 4, subject 5, so in scheme 0 just byte 4 * 32 + 5 = 133 may differ.
  // Comparing the whole file also catches a stray write elsewhere.
  QByteArray expected = before;
  expected[4 * 32 + 5] = char(now);
  EXPECT_EQ(w.fileBytes(QStringLiteral("kmgh.dat")), expected);
  EXPECT_EQ(grid->text(6, 5), now ? QStringLiteral("●") : QString());
}
