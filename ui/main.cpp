#include "form1.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kelvora"));
  kelvora::Form1 window(QCoreApplication::applicationDirPath());
  window.start();
  window.showMaximized();
  return QApplication::exec();
}
