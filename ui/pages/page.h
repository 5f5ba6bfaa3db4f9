#pragma once

#include "pagehost.h"

#include <QWidget>

class QComboBox;

namespace kelvora {

struct SchoolModel;
class Dialogs;
class SchoolSession;
class FlexGrid;

// A page of the main window: one panel with its grid and in-cell editors. Pages
// reach the school's session, the dialogs and each other through their host,
// the window; their controls are their own.
class Page : public QWidget {
  Q_OBJECT
 public:
  Page(PageHost& host, QWidget* parent);

  // The cell the page's in-cell editor serves (row wide enough for every
  // class row, up to 403).
  int editRow = 0;
  int editCol = 0;

 protected:
  PageHost& host;
  // The school as it stands; pages change it only through session().edit().
  const SchoolModel& model() const;
  SchoolSession& session() const;
  Dialogs& dialogs() const;
  // Moves an in-cell editor out of view, above the panel.
  static void hideEditor(QWidget* editor);
  // Shows an in-cell editor over a cell of `grid` at its current scroll
  // position: at least as large as the cell (and `minWidth` wide), growing
  // towards the inside of the page near its edges so it always covers the
  // cell. Hides the editor and returns false when the cell is out of view.
  //
  // An editor placed here serves that cell only: it goes out of view as soon
  // as the grid scrolls or the focus leaves it for another control, and the
  // wheel over it scrolls the grid. A chooser among them is guarded as
  // guardChooser does.
  bool placeEditor(QWidget* editor, FlexGrid* grid, int row, int col, int minWidth = 0);
  // Makes a drop-down list take an entry only when the user picks it from the
  // open list (a click or Enter): the wheel, the arrow keys and typed letters
  // leave a closed list as it is.
  static void guardChooser(QComboBox* chooser);
};

}  // namespace kelvora
