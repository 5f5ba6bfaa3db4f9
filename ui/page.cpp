/*
 * Gives pages shared access to the main form's model, files and dialogs, and lays editors over
 * grid cells.
 */
#include "page.h"

#include "flexgrid.h"
#include "form1.h"

namespace kelvora {

Page::Page(Form1& f, QWidget* parent) : QWidget(parent), form(f) {
  setAutoFillBackground(true);
}

SchoolModel& Page::model() const { return form.model(); }
DataFiles& Page::dataFiles() const { return form.dataFiles(); }
Dialogs& Page::dialogs() const { return form.dialogs(); }

void Page::hideEditor(QWidget* editor) {
  // Out of view, above its panel, until it serves a cell.
  editor->move(editor->x(), -editor->height() - 100);
  editor->hide();
}

bool Page::placeEditor(QWidget* editor, FlexGrid* grid, int row, int col, int minWidth) {
  const QRect cell = grid->cellRect(row, col);
  if (cell.isEmpty()) {
    hideEditor(editor);
    return false;
  }
  const QPoint at = grid->mapTo(this, cell.topLeft());
  const int w = std::max(cell.width(), minWidth);
  const int h = std::max(cell.height(), editor->sizeHint().height());
  // An editor that would stick out of the page is aligned with the cell's right or bottom edge
  // instead. On a page 1097 wide, a 150 px editor for an 80 px cell at x = 1000 moves to 930 and
  // ends at 1080, like the cell.
  const int left = at.x() + w > width() ? at.x() + cell.width() - w : at.x();
  const int top = at.y() + h > height() ? at.y() + cell.height() - h : at.y();
  editor->setGeometry(left, top, w, h);
  editor->show();
  editor->raise();
  return true;
}

}  // namespace kelvora
