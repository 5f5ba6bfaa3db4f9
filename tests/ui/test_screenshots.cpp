// Renders every page of the window with the shipped school into PNG files when
// KELVORA_SCREENSHOT_DIR names a folder; skipped otherwise. Used to look at the
// program as a user sees it.
#include "form1.h"
#include "flexgrid.h"
#include "masterpage.h"
#include "teacherpage.h"
#include "scripteddialogs.h"
#include "testwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvora;
using kelvora::test::control;

TEST(Screenshots, EveryPage) {
  const QString out = qEnvironmentVariable("KELVORA_SCREENSHOT_DIR");
  if (out.isEmpty()) GTEST_SKIP() << "KELVORA_SCREENSHOT_DIR not set";
  QTemporaryDir dir;
  const QDir data(QStringLiteral(KELVORA_SOURCE_DIR "/data"));
  for (const QString& name : data.entryList({QStringLiteral("*.dat"), QStringLiteral("*.ini")}, QDir::Files))
    QFile::copy(data.filePath(name), dir.filePath(name));
  const QStringList sizes = qEnvironmentVariable("KELVORA_SCREENSHOT_SIZES", QStringLiteral("1366x768")).split(u',');
  for (const QString& size : sizes) {
    const QStringList wh = size.split(u'x');
    Form1 form(dir.path(), std::make_unique<test::ScriptedDialogs>());
    form.start();
    form.resize(wh.value(0).toInt(), wh.value(1).toInt());
    form.show();
    // Optionally a bigger school: KELVORA_SCREENSHOT_CLASSES per grade.
    const int perGrade = qEnvironmentVariableIntValue("KELVORA_SCREENSHOT_CLASSES");
    if (perGrade > 0) {
      test::editSchool(form, [perGrade](SchoolModel& m) {
        for (int g = 0; g < kGrades; ++g)
          m.classCounts[g] = divisionOfGrade(g) == 2 ? 0 : std::min(perGrade, kMaxClassesPerGrade);
      });
      form.rebuildClassList();
      form.resetMasterTimetable();
    }
    QApplication::processEvents();
    for (int page : {-1, 0, 1, 2, 3, 4, 5, 9}) {
      if (page >= 0) form.pageButtonClick(page);
      QApplication::processEvents();
      const QString file = QStringLiteral("%1/page%2_%3.png").arg(out).arg(page).arg(size);
      EXPECT_TRUE(form.grab().save(file)) << file.toStdString();
    }
    // The shipped school staffed and scheduled, on the master page.
    if (perGrade == 0) {
      // The sample teachers and allocation, and the pop-up of the first teacher.
      auto* dialogs = static_cast<test::ScriptedDialogs*>(&form.dialogs());
      dialogs->openPaths.push_back(QStringLiteral(KELVORA_SOURCE_DIR "/data/teachers-sample.xls"));
      dialogs->openPaths.push_back(QStringLiteral(KELVORA_SOURCE_DIR "/data/sample.mkl"));
      form.pageButtonClick(2);
      form.Picture5->Command12_Click();
      form.Picture5->Command14_Click();
      test::pressCell(control<FlexGrid>(form.Picture5, QStringLiteral("MSFLS")), 1, 3);
      QApplication::processEvents();
      EXPECT_TRUE(form.grab().save(QStringLiteral("%1/teachers_%2.png").arg(out, size)));
      form.Picture5->Command7_Click();
      form.pageButtonClick(6);
      test::waitForRunEnd(form, 60000);
      form.pageButtonClick(5);
      QApplication::processEvents();
      EXPECT_TRUE(form.grab().save(QStringLiteral("%1/scheduled_%2.png").arg(out, size)));
    }
    // The master grid at double size, scrolled, with the preset chooser open.
    form.pageButtonClick(5);
    FlexGrid* grid = control<FlexGrid>(form.Picture7, QStringLiteral("MSKCB"));
    emit grid->mousePressed(1, 0, 10, 10);
    grid->ensureVisible(grid->rows() - 1, 40);
    QApplication::processEvents();
    const int row = grid->rows() - 1;
    const QRect cell = grid->cellRect(row, 40);
    if (!cell.isEmpty()) test::pressCell(grid, row, 40);
    QApplication::processEvents();
    EXPECT_TRUE(form.grab().save(QStringLiteral("%1/master_zoom2_%2.png").arg(out, size)));
    form.close();
  }
}
