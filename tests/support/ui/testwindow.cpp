/*
 * Runs a main window on a folder of its own and drives it as a user would. The constructor fills
 * the folder and open() starts the window on it, so files needed at start-up are written in
 * between. The free functions then send mouse events, edit the school through the session and wait
 * for scheduling runs.
 */
#include "testwindow.h"

#include "flexgrid.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvora::test {

TestWindow::TestWindow(bool shipped) {
  if (!shipped) return;
  const QDir data(QStringLiteral(KELVORA_SOURCE_DIR "/data"));
  for (const QString& name : data.entryList({QStringLiteral("*.dat"), QStringLiteral("*.ini")}, QDir::Files))
    QFile::copy(data.filePath(name), dir.filePath(name));
  // Copies of read-only sources stay writable.
  for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
    QFile::setPermissions(dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
}

void TestWindow::writeFile(const QString& name, const QByteArray& bytes) {
  QFile f(dir.filePath(name));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

QByteArray TestWindow::fileBytes(const QString& name) const {
  QFile f(dir.filePath(name));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

Form1& TestWindow::open() {
  auto scripted = std::make_unique<ScriptedDialogs>();
  dialogs = scripted.get();
  // The form takes ownership of the dialogs; the raw pointer set above lets tests queue answers
  // and is replaced by the next open().
  form = std::make_unique<Form1>(dir.path(), std::move(scripted));
  form->start();
  form->resize(1366, 768);
  return *form;
}

namespace {
QPoint centerOf(FlexGrid* grid, int row, int col) {
  // The cell is scrolled into view before its rectangle is read. That rectangle is in grid
  // coordinates, while the events need the viewport's.
  grid->ensureVisible(row, col);
  const QRect rect = grid->cellRect(row, col);
  EXPECT_FALSE(rect.isEmpty()) << "cell " << row << "," << col << " not in view";
  return grid->viewport()->mapFrom(grid, rect.center());
}
}  // namespace

void pressCell(FlexGrid* grid, int row, int col) {
  const QPoint at = centerOf(grid, row, col);
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
}

void dragCells(FlexGrid* grid, int row1, int col1, int row2, int col2) {
  const QPoint from = centerOf(grid, row1, col1);
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, from);
  const QRect rect = grid->cellRect(row2, col2);
  const QPoint to = grid->viewport()->mapFrom(grid, rect.center());
  // The move names no button of its own but reports the left one as held, which marks it as a
  // drag.
  QMouseEvent move(QEvent::MouseMove, to, grid->viewport()->mapToGlobal(to), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(grid->viewport(), &move);
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, to);
}

void pick(QComboBox* box, int position) {
  box->setCurrentIndex(position);
  // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is sent by
  // hand.
  emit box->activated(position);
}

}  // namespace kelvora::test

#include "schoolsession.h"
#include "staffing.h"
#include "teacherpage.h"

#include <QElapsedTimer>

namespace kelvora::test {

void editSchool(Form1& form, const std::function<void(SchoolModel&)>& change) {
  form.session().edit(QStringLiteral("测试准备"), [&change](SchoolDocument& doc) { change(doc.model); });
}

int staffWindow(Form1& form) {
  int teachers = 0;
  editSchool(form, [&teachers](SchoolModel& m) { teachers = staffSchool(m); });
  for (int t = 1; t <= teachers; ++t) form.Picture5->replayConfirm(t);
  return teachers;
}

bool waitForRunEnd(Form1& form, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (form.isSchedulerRunning() && clock.elapsed() < ms) QTest::qWait(20);
  // The run is asked again rather than the clock, so one that ends during the last wait still
  // counts as ended.
  return !form.isSchedulerRunning();
}

}  // namespace kelvora::test
