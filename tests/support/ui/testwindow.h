#pragma once

#include "form1.h"
#include "scripteddialogs.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <stdexcept>

class QComboBox;

namespace kelvora {
class FlexGrid;
}

namespace kelvora::test {

// A main window on a temporary program folder, with scripted dialogs.
class TestWindow {
 public:
  // With `shipped`, the folder starts with the shipped data files.
  explicit TestWindow(bool shipped = true);
  void writeFile(const QString& name, const QByteArray& bytes);
  QByteArray fileBytes(const QString& name) const;
  QString path(const QString& name) const { return dir.filePath(name); }
  // Creates the window and runs start-up.
  Form1& open();

  QTemporaryDir dir;
  ScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<Form1> form;
};

// A control of a page by its object name, as a user finds it on screen; a
// missing control fails the test.
template <class T>
T* control(const QObject* page, const QString& name) {
  T* found = page ? page->findChild<T*>(name) : nullptr;
  if (!found) throw std::runtime_error("no control " + name.toStdString());
  return found;
}
// The element `index` of a control array ("Check2_3").
template <class T>
T* control(const QObject* page, const QString& name, int index) {
  return control<T>(page, name + u'_' + QString::number(index));
}

// A left-button press on a cell, as the user makes it.
void pressCell(FlexGrid* grid, int row, int col);
// A press on one cell, a drag to another and the release.
void dragCells(FlexGrid* grid, int row1, int col1, int row2, int col2);
// The user picks an entry of a drop-down list.
void pick(QComboBox* box, int position);

}  // namespace kelvora::test

namespace kelvora::test {
// Sets up the window's school as a test needs it: one edit through the
// session, so the data files and every page follow.
void editSchool(Form1& form, const std::function<void(SchoolModel&)>& change);
// Staffs the window's school (staffSchool) and brings the teacher page up to
// date as loading an allocation file does. Returns the number of teachers.
int staffWindow(Form1& form);
// Processes events until the scheduling run has ended or `ms` have passed.
bool waitForRunEnd(Form1& form, int ms);
}  // namespace kelvora::test
