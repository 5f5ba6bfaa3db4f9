#include "qtsetupdialogs.h"

#include <QMessageBox>
#include <QPushButton>

namespace kelvora::setup {

Answer QtSetupDialogs::message(const QString& text, Buttons buttons, Icon icon) {
  QMessageBox box(parent_);
  box.setWindowTitle(QStringLiteral("提示"));
  box.setText(text);
  switch (icon) {
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
  }
  if (buttons == Buttons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
  box.exec();
  return Answer::Ok;
}

}  // namespace kelvora::setup
