#include "qtdialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

namespace kelvora {

MessageAnswer QtDialogs::message(const QString& text, MessageButtons buttons, MessageIcon icon,
                                 const QString& title) {
  QMessageBox box(parent_);
  box.setWindowTitle(title);
  // A long list (lessons that did not fit, say) would run off the screen: its
  // first line heads the box, the rest scrolls below it.
  constexpr int kLongMessageLines = 15;
  if (text.count(u'\n') >= kLongMessageLines) {
    const qsizetype firstBreak = text.indexOf(u'\n');
    box.setText(text.left(firstBreak));
    auto* rest = new QPlainTextEdit(text.mid(firstBreak + 1), &box);
    rest->setReadOnly(true);
    rest->setMinimumSize(560, 320);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
      grid->addWidget(rest, grid->rowCount(), 0, 1, grid->columnCount());
  } else {
    box.setText(text);
  }
  switch (icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
  }
  switch (buttons) {
    case MessageButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case MessageButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case MessageButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    default: return buttons == MessageButtons::YesNoCancel ? MessageAnswer::Cancel : MessageAnswer::Ok;
  }
}

std::optional<QString> QtDialogs::input(const QString& prompt, const QString& defaultText,
                                        const QString& title) {
  bool ok = false;
  const QString text =
      QInputDialog::getText(parent_, title, prompt, QLineEdit::Normal, defaultText, &ok);
  if (!ok) return std::nullopt;
  return text;
}

std::optional<QString> QtDialogs::openFile(const QString& title, const QString& filter) {
  const QString path = QFileDialog::getOpenFileName(parent_, title, QString(), filter);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

std::optional<QString> QtDialogs::saveFile(const QString& title, const QString& filter,
                                           const QString& suggestedName) {
  const QString path = QFileDialog::getSaveFileName(parent_, title, suggestedName, filter,
                                                    nullptr, QFileDialog::DontConfirmOverwrite);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

void QtDialogs::beep() { QApplication::beep(); }

bool QtDialogs::showFolder(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtDialogs::messageWithAction(const QString& text, const QString& action, const QString& title) {
  QMessageBox box(parent_);
  box.setWindowTitle(title);
  box.setText(text);
  QPushButton* next = box.addButton(action, QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Ok);
  box.setDefaultButton(next);
  box.exec();
  return box.clickedButton() == next;
}

}  // namespace kelvora
