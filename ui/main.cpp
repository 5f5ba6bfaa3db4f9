#include "form1.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kelvora"));
  // Qt's own texts (dialog buttons, file choosers) in Chinese when Qt's
  // translations are installed; without them they stay in English.
  QTranslator qtTexts;
  if (qtTexts.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);
  kelvora::Form1 window(QCoreApplication::applicationDirPath());
  window.start();
  window.showMaximized();
  return QApplication::exec();
}
