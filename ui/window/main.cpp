#include "commandline.h"
#include "form1.h"
#include "printheadingdialog.h"
#include "regularfile.h"
#include "schoolsaving.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

int main(int argc, char** argv) {
  // A save cut by the file-size limit fails with a message, not a killed program.
  kelvora::keepRunningPastFileSizeLimit();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kelvora"));
  // Qt's own texts (dialog buttons, file choosers) in Chinese when Qt's
  // translations are installed; without them they stay in English.
  QTranslator qtTexts;
  if (qtTexts.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);
  // `Kelvora FILE.kelvora`: the school to open, from the command line or a
  // double-click on the file.
  const QString schoolFile = kelvora::schoolFileArgument(QApplication::arguments(), QDir::currentPath());
  kelvora::Form1 window(QCoreApplication::applicationDirPath());
  window.enableRecovery(kelvora::userFolder());
  window.rememberWindowPlaces(kelvora::userFolder());
  window.printHeadingQuestion = kelvora::askPrintHeading;
  window.start();
  window.showMaximized();
  // Once the window is up: a school left by a session that did not end,
  // then the school the command line names.
  QTimer::singleShot(0, &window, [&window, schoolFile] { kelvora::openAtStart(window, schoolFile); });
  return QApplication::exec();
}
