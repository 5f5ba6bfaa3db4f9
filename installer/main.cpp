#include "form1.h"
#include "installer.h"
#include "qtsetupdialogs.h"
#include "termination.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <csignal>

// setup: installs the product found in the "data" folder beside it.
int main(int argc, char** argv) {
  // A copy cut by the file-size limit fails with a reason and is taken back
  // like any other failed copy, instead of ending setup half way.
  std::signal(SIGXFSZ, SIG_IGN);
  // SIGTERM, SIGHUP and SIGINT take an install under way back, then end.
  kelvora::setup::watchTerminationSignals();
  QApplication app(argc, argv);
  // Qt's own texts (dialog buttons, the folder chooser) in Chinese when Qt's
  // translations are installed; without them they stay in English.
  QTranslator qtTexts;
  if (qtTexts.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);
  kelvora::setup::QtSetupDialogs dialogs;
  kelvora::setup::Installer installer(QCoreApplication::applicationDirPath());
  if (!installer.open()) {
    dialogs.message(QStringLiteral("未找到配置文件，安装退出!"), kelvora::setup::Buttons::Ok,
                    kelvora::setup::Icon::None);
    return 0;
  }
  // One setup at a time: a second one would copy over the first one's files
  // and replace its record.
  if (!installer.takeSetupLock()) {
    dialogs.message(QStringLiteral("安装程序已在运行，请使用已打开的安装窗口。"), kelvora::setup::Buttons::Ok,
                    kelvora::setup::Icon::None);
    return 0;
  }
  kelvora::setup::Form1 window(installer, dialogs);
  dialogs.setParent(&window);
  window.show();
  return app.exec();
}
