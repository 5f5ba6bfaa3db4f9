#pragma once

#include <QWidget>

namespace kelvora {

class Form1;
struct SchoolModel;
class DataFiles;
class Dialogs;

// A page of the main window: one panel with its grid and in-cell editors. Pages
// reach the model, the data files, the dialogs and each other through Form1.
class Page : public QWidget {
  Q_OBJECT
 public:
  Page(Form1& form, QWidget* parent);

 protected:
  Form1& form;
  SchoolModel& model() const;
  DataFiles& dataFiles() const;
  Dialogs& dialogs() const;
  // Moves an in-cell editor out of view, above the panel.
  static void hideEditor(QWidget* editor);
};

}  // namespace kelvora
