/*
 * Builds a fresh modal QMessageBox for each message and turns the button that closed it into an
 * Answer. The two multi-choice cases return from inside the switch; Ok leaves it for the code
 * below.
 */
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
  switch (buttons) {
    case Buttons::YesNo: {
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
      box.button(QMessageBox::No)->setText(QStringLiteral("否"));
      // Esc and the close box then count as No, so dismissing the question never agrees to it.
      box.setEscapeButton(QMessageBox::No);
      box.exec();
      return box.clickedButton() == box.button(QMessageBox::Yes) ? Answer::Yes : Answer::No;
    }
    case Buttons::ReplaceKeepCancel: {
      // Replace and keep share a role, so the answer is found by comparing button pointers, not
      // roles.
      QPushButton* replace = box.addButton(QStringLiteral("替换"), QMessageBox::AcceptRole);
      QPushButton* keep = box.addButton(QStringLiteral("保留原文件"), QMessageBox::AcceptRole);
      QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
      // Enter keeps the user's files unless another button has the focus.
      box.setDefaultButton(keep);
      box.setEscapeButton(cancel);
      box.exec();
      if (box.clickedButton() == replace) return Answer::Replace;
      if (box.clickedButton() == keep) return Answer::Keep;
      return Answer::Cancel;
    }
    case Buttons::Ok: break;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
  box.exec();
  return Answer::Ok;
}

}  // namespace kelvora::setup
