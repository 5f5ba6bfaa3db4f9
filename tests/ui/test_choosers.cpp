// In-cell choosers take an entry only when the user picks it from the open
// list, and serve their cell only while it stays in view and keeps the focus.
#include "classplanpage.h"
#include "exportpage.h"
#include "flexgrid.h"
#include "masterpage.h"
#include "overviewpage.h"
#include "teacherpage.h"
#include "testwindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <functional>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// Sends the event straight to target's centre, bypassing the window system, and returns once it is
// handled, so a caller can check the result on the next line. Positive notches give a negative
// delta, which scrolls down: 1 notch is -120, the step Qt uses for one click of a wheel.
void wheel(QWidget* target, int notches) {
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(target, &e);
}

// Every data file of the program folder, so a stray write shows.
QByteArray allFiles(const TestWindow& w) {
  QByteArray bytes;
  const QDir dir(w.dir.path());
  // Sorting by name keeps the order fixed, so two snapshots are equal when no file changed. The
  // name goes in with the contents, so a new, renamed or deleted file shows even if it is empty.
  for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) bytes += name.toUtf8() + w.fileBytes(name);
  return bytes;
}

// Opens the list and takes the entry after the current one with Enter.
void pickFromOpenList(QComboBox* box) {
  box->showPopup();
  QAbstractItemView* view = box->view();
  // A failed assertion here leaves only this helper; the caller goes on and fails at its own check
  // of the value.
  ASSERT_TRUE(view->isVisible());
  // An empty choice (-1) counts as entry 0, and the last entry wraps round: with 3 entries, -1
  // gives 1, 1 gives 2 and 2 gives 0. The list must not be empty, and a one-entry list gives entry
  // 0 again.
  const int target = (std::max(box->currentIndex(), 0) + 1) % box->count();
  // This only moves the highlight in the open list; the Enter that follows makes it the user's
  // pick.
  view->setCurrentIndex(box->model()->index(target, 0));
  QTest::keyClick(view, Qt::Key_Return);
}

// The accessors take the form as a parameter because each case runs in a window of its own, so no
// widget pointer could be kept in the table.
struct ChooserCase {
  const char* name;
  int page;
  std::function<FlexGrid*(Form1&)> grid;
  int row, col;
  std::function<QComboBox*(Form1&)> box;
  std::function<int(Form1&)> value;  // the model value the chooser edits
};

}  // namespace

TEST(Choosers, ClosedListIgnoresWheelAndKeysAndAnOpenListPicks) {
  // Each value must read the very cell that row and col press. The offsets differ by grid: row 1
  // of MSFBJ is classInfo[0], row 3 of MSFLS is teachers[3], and row 4 of MSKCB is index 1 because
  // its classes start at row 3. Combo9's cell is hashed just to fit the int accessor.
  const ChooserCase cases[] = {
      {"Combo1 periods", 0, [](Form1& f) { return control<FlexGrid>(f.Picture1, QStringLiteral("MSKS")); }, 1, 2,
       [](Form1& f) { return control<QComboBox>(f.Picture1, QStringLiteral("Combo1")); }, [](Form1& f) { return int(f.model().divisionSettings[0].morning); }},
      {"Combo1 last slot", 0, [](Form1& f) { return control<FlexGrid>(f.Picture1, QStringLiteral("MSKS")); }, 2, 4,
       [](Form1& f) { return control<QComboBox>(f.Picture1, QStringLiteral("Combo1")); }, [](Form1& f) { return int(f.model().divisionSettings[1].lastSlot); }},
      {"Combo3", 1, [](Form1& f) { return control<FlexGrid>(f.Picture2, QStringLiteral("MSFBJ")); }, 1, 1,
       [](Form1& f) { return control<QComboBox>(f.Picture2, QStringLiteral("Combo3")); }, [](Form1& f) { return f.model().classInfo[0].ruleScheme; }},
      {"Combo5", 1, [](Form1& f) { return control<FlexGrid>(f.Picture2, QStringLiteral("MSFBJ")); }, 2, 2,
       [](Form1& f) { return control<QComboBox>(f.Picture2, QStringLiteral("Combo5")); },
       [](Form1& f) { return f.model().classInfo[1].curriculumScheme; }},
      {"Combo10", 1, [](Form1& f) { return control<FlexGrid>(f.Picture2, QStringLiteral("MSFBJ")); }, 1, 4,
       [](Form1& f) { return control<QComboBox>(f.Picture2, QStringLiteral("Combo10")); }, [](Form1& f) { return f.model().classInfo[0].headTeacher; }},
      {"Combo6", 2, [](Form1& f) { return control<FlexGrid>(f.Picture5, QStringLiteral("MSFLS")); }, 3, 2,
       [](Form1& f) { return control<QComboBox>(f.Picture5, QStringLiteral("Combo6")); }, [](Form1& f) { return int(f.model().teachers[3].subject); }},
      {"Combo7", 5, [](Form1& f) { return control<FlexGrid>(f.Picture7, QStringLiteral("MSKCB")); }, 4, 2,
       [](Form1& f) { return control<QComboBox>(f.Picture7, QStringLiteral("Combo7")); }, [](Form1& f) { return int(f.model().slotPreset[1][1]); }},
      {"Combo9", 9, [](Form1& f) { return control<FlexGrid>(f.Picture8, QStringLiteral("MSFSJ")); }, 2, 3,
       [](Form1& f) { return control<QComboBox>(f.Picture8, QStringLiteral("Combo9")); },
       [](Form1& f) { return int(qHash(f.model().periodTimes[1][2])); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh window for each case keeps one chooser's pick out of the next case's starting
    // values.
    TestWindow w;
    Form1& f = w.open();
    f.show();
    f.pageButtonClick(c.page);
    QComboBox* box = c.box(f);
    pressCell(c.grid(f), c.row, c.col);
    ASSERT_TRUE(box->isVisible());
    // The value, index and files are recorded after the press, so whatever opening the editor does
    // is not blamed on the inputs below.
    const int value = c.value(f);
    const int index = box->currentIndex();
    const QByteArray files = allFiles(w);

    // Each on its own: a later one must not undo the change of an earlier one.
    const std::function<void()> closedListInputs[] = {
        [&] { wheel(box, 1); },
        [&] { wheel(box, -1); },
        [&] { QTest::keyClick(box, Qt::Key_Down); },
        [&] { QTest::keyClick(box, Qt::Key_Up); },
        [&] { QTest::keyClick(box, Qt::Key_PageDown); },
        [&] { QTest::keyClick(box, Qt::Key_End); },
        [&] { QTest::keyClick(box, Qt::Key_Home); },
        [&] { QTest::keyClick(box, Qt::Key_Return); },
        [&] { QTest::keyClicks(box, QStringLiteral("0")); },
    };
    int step = 0;
    for (const auto& input : closedListInputs) {
      input();
      // Index and model are checked apart, since a box could move without applying its entry.
      // EXPECT lets the remaining inputs run after a failure, and step tells which one it was,
      // from 0 (wheel down) to 8 (the typed digit).
      EXPECT_EQ(box->currentIndex(), index) << "input " << step;
      EXPECT_EQ(c.value(f), value) << "input " << step;
      ++step;
    }
    EXPECT_EQ(allFiles(w), files);

    // The same box must still work once its list is open, or a chooser that ignored everything
    // would pass the checks above.
    pickFromOpenList(box);
    EXPECT_NE(c.value(f), value);
  }
}

TEST(Choosers, TheMinutesBoxKeepsItsTextUnderTheWheelAndArrows) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  f.pageButtonClick(9);
  QComboBox* minutes = control<QComboBox>(f.Picture8, QStringLiteral("Combo8"));
  const QString before = minutes->currentText();
  // An ordinary QComboBox steps through its entries on these inputs, which would replace the text
  // in the box.
  wheel(minutes, 1);
  QTest::keyClick(minutes, Qt::Key_Down);
  QTest::keyClick(minutes, Qt::Key_PageUp);
  EXPECT_EQ(minutes->currentText(), before);
  // End puts the cursor behind the last character so that Backspace has something to delete; the
  // box must start with some text for this to show.
  QTest::keyClick(minutes, Qt::Key_End);
  QTest::keyClick(minutes, Qt::Key_Backspace);
  EXPECT_NE(minutes->currentText(), before);  // typing still edits the box
}

TEST(Choosers, EditorLeavesWhenTheGridScrollsOrTheFocusMovesOn) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  // A widget has the keyboard focus only in an active window, so the hasFocus checks below would
  // fail without this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  f.pageButtonClick(2);
  TeacherPage* page = f.Picture5;
  FlexGrid* grid = control<FlexGrid>(page, QStringLiteral("MSFLS"));
  QScrollBar* bar = grid->verticalScrollBar();

  // The wheel over the chooser scrolls the teacher list, and the chooser
  // goes with the cell it served.
  pressCell(grid, 2, 2);
  ASSERT_TRUE(control<QComboBox>(page, QStringLiteral("Combo6"))->isVisible());
  // Read after the press, so that only the wheel can account for the difference.
  const int top = bar->value();
  wheel(control<QComboBox>(page, QStringLiteral("Combo6")), 1);
  EXPECT_GT(bar->value(), top);
  EXPECT_FALSE(control<QComboBox>(page, QStringLiteral("Combo6"))->isVisible());

  // Opening the chooser's own list keeps it over its cell.
  pressCell(grid, 2, 2);
  // Opening the list takes the focus from the box to the popup. With the box focused first, this
  // shows that such a loss does not count as leaving the cell.
  control<QComboBox>(page, QStringLiteral("Combo6"))->setFocus(Qt::MouseFocusReason);
  control<QComboBox>(page, QStringLiteral("Combo6"))->showPopup();
  EXPECT_TRUE(control<QComboBox>(page, QStringLiteral("Combo6"))->isVisible());
  control<QComboBox>(page, QStringLiteral("Combo6"))->hidePopup();
  EXPECT_TRUE(control<QComboBox>(page, QStringLiteral("Combo6"))->isVisible());

  // The name editor goes when the focus moves to another control, and when
  // the list scrolls.
  pressCell(grid, 3, 1);
  ASSERT_TRUE(control<QLineEdit>(page, QStringLiteral("Text2"))->hasFocus());
  control<QPushButton>(page, QStringLiteral("Command12"))->setFocus(Qt::TabFocusReason);
  EXPECT_FALSE(control<QLineEdit>(page, QStringLiteral("Text2"))->isVisible());
  pressCell(grid, 3, 1);
  ASSERT_TRUE(control<QLineEdit>(page, QStringLiteral("Text2"))->isVisible());
  // The bar clamps its value, so the list must have room to scroll further down; otherwise nothing
  // moves and the editor would stay.
  bar->setValue(bar->value() + 40);
  EXPECT_FALSE(control<QLineEdit>(page, QStringLiteral("Text2"))->isVisible());

  // Enter moves on to the next row, scrolling to it, with the editor there.
  bar->setValue(0);
  pressCell(grid, 5, 1);
  // Each Enter moves down one row, so 40 of them lead from row 5 to row 45, whose text is compared
  // below. The editor is looked up again for every key.
  for (int i = 0; i < 40; ++i) QTest::keyClick(control<QLineEdit>(page, QStringLiteral("Text2")), Qt::Key_Return);
  EXPECT_TRUE(control<QLineEdit>(page, QStringLiteral("Text2"))->isVisible());
  EXPECT_TRUE(control<QLineEdit>(page, QStringLiteral("Text2"))->hasFocus());
  EXPECT_EQ(control<QLineEdit>(page, QStringLiteral("Text2"))->text(), grid->text(45, 1));
}
