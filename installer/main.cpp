#include "form1.h"
#include "installer.h"
#include "qtsetupdialogs.h"

#include <QApplication>

// setup: installs the product found in the "data" folder beside it.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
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
