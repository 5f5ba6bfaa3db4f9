/*
 * Carries out the modal exchanges with Qt's own boxes and choosers, each placed over the window
 * the user is in. Texts of many lines are diverted to a single scrolling window, which answers
 * with the index of the button pressed; the callers translate that index into their own kind of
 * answer. Cancelling comes back as an empty optional from the input box and the file choosers.
 * Nearly all calls block until the user has answered; opening a folder waits for a program
 * instead, and for a limited time.
 */
#include "qtdialogs.h"

#include <QApplication>

#include <algorithm>
#include <vector>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

namespace kelvora {

namespace {
// A message of more lines runs off the screen in a message box: it gets a
// window of its own, resizable, its first line as the headline above the
// rest, which scrolls.
constexpr int kLongMessageLines = 15;
}  // namespace

// The modal dialog comes first: a box raised from within it must belong to it, or it could end up
// behind it. parent_ serves when no window of the program is active.
QWidget* QtDialogs::owner() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  return parent_;
}

MessageAnswer QtDialogs::message(const QString& text, MessageButtons buttons, MessageIcon icon,
                                 const QString& title) {
  // A long list (lessons that did not fit, say) would run off the screen: a
  // window of its own, resizable, its first line as the headline above the
  // rest, which scrolls.
  if (buttons == MessageButtons::Ok && text.count(u'\n') >= kLongMessageLines) {
    // The limit counts line breaks, so 15 lines (14 breaks) still go into a box and 16 lines come
    // here. Only Ok messages do: pressing the button and closing the window mean the same for
    // them, so the index can be ignored.
    showLongMessage(text, title, {QStringLiteral("确定")});
    return MessageAnswer::Ok;
  }
  QMessageBox box(owner());
  box.setWindowTitle(title);
  box.setText(text);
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
  // Esc presses Qt's escape button, which is No for YesNo and Cancel for YesNoCancel, so it comes
  // back as that answer.
  switch (box.exec()) {
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    default: return buttons == MessageButtons::YesNoCancel ? MessageAnswer::Cancel : MessageAnswer::Ok;
  }
}

// Expects a text with at least one line break, which the callers' line limit guarantees. Returns
// the index in `buttonTexts`, or -1 when the window was closed without a button.
int QtDialogs::showLongMessage(const QString& text, const QString& title, const QStringList& buttonTexts) {
  QDialog dialog(owner());
  dialog.setObjectName(QStringLiteral("longMessage"));
  dialog.setWindowTitle(title);
  dialog.setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(&dialog);
  // "A\nB\nC" breaks at 1: the headline is "A" and the details are "B\nC", without the break
  // between them.
  const qsizetype firstBreak = text.indexOf(u'\n');
  auto* headline = new QLabel(text.left(firstBreak), &dialog);
  headline->setObjectName(QStringLiteral("messageHeadline"));
  headline->setWordWrap(true);
  QFont bold = headline->font();
  bold.setBold(true);
  headline->setFont(bold);
  auto* details = new QPlainTextEdit(text.mid(firstBreak + 1), &dialog);
  details->setObjectName(QStringLiteral("messageDetails"));
  details->setReadOnly(true);
  details->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* buttons = new QDialogButtonBox(&dialog);
  int chosen = -1;
  for (int i = 0; i < buttonTexts.size(); ++i) {
    // A button with ActionRole sends neither accepted nor rejected from the button box, so the
    // handler below has to close the dialog itself.
    QPushButton* button = buttons->addButton(buttonTexts[i], QDialogButtonBox::ActionRole);
    if (i == 0) button->setDefault(true);
    // `i` is copied, as each button needs its own; `chosen` can be a reference because exec()
    // returns before this function does.
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &chosen, i] {
      chosen = i;
      dialog.accept();
    });
  }
  layout->addWidget(headline);
  layout->addWidget(details, 1);
  layout->addWidget(buttons);
  dialog.resize(720, 460);
  dialog.exec();
  return chosen;
}

std::optional<QString> QtDialogs::input(const QString& prompt, const QString& defaultText,
                                        const QString& title) {
  bool ok = false;
  const QString text =
      QInputDialog::getText(owner(), title, prompt, QLineEdit::Normal, defaultText, &ok);
  // `ok` is what tells a cancel from an empty text that was confirmed; the latter is returned as
  // an empty string.
  if (!ok) return std::nullopt;
  return text;
}

std::optional<QString> QtDialogs::openFile(const QString& title, const QString& filter) {
  const QString path = QFileDialog::getOpenFileName(owner(), title, QString(), filter);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

std::optional<QString> QtDialogs::saveFile(const QString& title, const QString& filter,
                                           const QString& suggestedName, bool confirmOverwrite) {
  // Unless `confirmOverwrite` is set, the chooser returns an existing file's path without a
  // question, and asking is left to the caller.
  const QString path =
      QFileDialog::getSaveFileName(owner(), title, suggestedName, filter, nullptr,
                                   confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

void QtDialogs::beep() { QApplication::beep(); }

bool QtDialogs::showFolder(const QString& path) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  // The desktop's opener says by its exit status whether it found a program
  // for folders; Qt only tells whether it started. One still running after a
  // moment has handed the folder on.
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return false;
  // On the heap because destroying a QProcess kills its program, and the opener may outlive this
  // call. It deletes itself when the program ends, or goes with parent_.
  auto* process = new QProcess(parent_);
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  process->start(opener, {path});
  if (!process->waitForStarted(3000)) {
    // A program that never started sends no finished signal, so the object is released by hand.
    process->deleteLater();
    return false;
  }
  // Holds up the GUI for at most 3 seconds, after up to 3 for the start.
  if (!process->waitForFinished(3000)) return true;
  // The object is still there to be asked: deleteLater() waits for the event loop. Exit code 0
  // gives true, any other code or a crash gives false.
  return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
#else
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}

bool QtDialogs::messageWithAction(const QString& text, const QString& action, const QString& title) {
  // The action is button 0 of the long window, so both 确定 (1) and closing the window (-1) give
  // false.
  if (text.count(u'\n') >= kLongMessageLines) return showLongMessage(text, title, {action, QStringLiteral("确定")}) == 0;
  QMessageBox box(owner());
  box.setWindowTitle(title);
  box.setText(text);
  QPushButton* next = box.addButton(action, QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Ok);
  box.setDefaultButton(next);
  box.exec();
  // Compared by pointer, as the value exec() returns for a button added with its own text is not
  // one of the standard codes.
  return box.clickedButton() == next;
}

int QtDialogs::choose(const QString& text, const QStringList& buttons, const QString& title) {
  if (text.count(u'\n') >= kLongMessageLines) return showLongMessage(text, title, buttons);
  QMessageBox box(owner());
  box.setWindowTitle(title);
  box.setText(text);
  box.setIcon(QMessageBox::Question);
  std::vector<QAbstractButton*> shown;
  for (int i = 0; i < buttons.size(); ++i) {
    // The last button closes the box the way 取消 does.
    const auto role = i + 1 == buttons.size() && buttons.size() > 2 ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
    // With three buttons the third has the reject role, so Esc counts as pressing it and the
    // answer is 2; with one or two buttons none has that role.
    shown.push_back(box.addButton(buttons[i], role));
  }
  if (!shown.empty()) box.setDefaultButton(static_cast<QPushButton*>(shown.front()));
  box.exec();
  // The position in `shown` equals the position in `buttons`. For an empty list Qt puts in an OK
  // button of its own, which is not found here and gives -1.
  const auto it = std::find(shown.begin(), shown.end(), box.clickedButton());
  return it == shown.end() ? -1 : int(it - shown.begin());
}

}  // namespace kelvora
