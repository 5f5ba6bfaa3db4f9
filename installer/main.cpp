#include "form1.h"
#include "installer.h"
#include "qtsetupdialogs.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

// setup: installs the product found in the "data" folder beside it.
int main(int argc, char** argv) {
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
  kelvora::setup::Form1 window(installer, dialogs);
  dialogs.setParent(&window);
  window.show();
  return app.exec();
}
