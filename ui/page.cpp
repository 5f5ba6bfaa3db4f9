#include "page.h"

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

}  // namespace kelvora
