// Renders every page of the window with the shipped school into PNG files when
// KELVORA_SCREENSHOT_DIR names a folder; skipped otherwise. Used to look at the
// program as a user sees it.
#include "form1.h"
#include "scripteddialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvora;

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
    QApplication::processEvents();
    for (int page : {-1, 0, 1, 2, 3, 4, 5, 9}) {
      if (page >= 0) form.pageButtonClick(page);
      QApplication::processEvents();
      const QString file = QStringLiteral("%1/page%2_%3.png").arg(out).arg(page).arg(size);
      EXPECT_TRUE(form.grab().save(file)) << file.toStdString();
    }
    form.close();
  }
}
