#pragma once

#include "dialogs.h"

class QWidget;

namespace kelvora {

// The real dialogs: Qt's message, input and file dialogs over the main window.
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent) : parent_(parent) {}
  MessageAnswer message(const QString& text, MessageButtons buttons, MessageIcon icon,
                        const QString& title) override;
  std::optional<QString> input(const QString& prompt, const QString& defaultText,
                               const QString& title) override;
  std::optional<QString> openFile(const QString& title, const QString& filter) override;
  std::optional<QString> saveFile(const QString& title, const QString& filter,
                                  const QString& suggestedName, bool confirmOverwrite) override;
  void beep() override;
  bool showFolder(const QString& path) override;
  bool messageWithAction(const QString& text, const QString& action, const QString& title) override;
  int choose(const QString& text, const QStringList& buttons, const QString& title) override;

 private:
  // A message of many lines: the headline, the rest in a scrolling box, 确定.
  // The button pressed, by its place in `buttons`; -1 when the window was closed.
  int showLongMessage(const QString& text, const QString& title, const QStringList& buttons);

  // The window a question belongs to: the one the user is working in (the
  // timetable window, a dialog of its own), so answering it does not bring
  // the main window up over that one; the main window otherwise.
  QWidget* owner() const;

  QWidget* parent_;
};

}  // namespace kelvora
