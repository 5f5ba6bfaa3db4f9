#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kelvora {

enum class MessageButtons { Ok, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Warning, Critical, Question };
enum class MessageAnswer { Ok, Yes, No, Cancel };

// Every modal exchange with the user goes through this interface, so pages can
// be driven without a screen and tests can assert each message exactly.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A message box titled `title` (normally "提示").
  virtual MessageAnswer message(const QString& text, MessageButtons buttons = MessageButtons::Ok,
                                MessageIcon icon = MessageIcon::None,
                                const QString& title = QStringLiteral("提示")) = 0;
  // An input box; nullopt when cancelled.
  virtual std::optional<QString> input(const QString& prompt, const QString& defaultText,
                                       const QString& title = QStringLiteral("提示")) = 0;
  // File choosers; nullopt when cancelled. `filter` uses Qt's "Name (*.ext)" form.
  virtual std::optional<QString> openFile(const QString& title, const QString& filter) = 0;
  // With `confirmOverwrite`, the chooser itself asks before an existing file
  // is chosen to be replaced.
  virtual std::optional<QString> saveFile(const QString& title, const QString& filter,
                                          const QString& suggestedName = QString(),
                                          bool confirmOverwrite = false) = 0;
  virtual void beep() = 0;
  // Shows a folder in the desktop's file manager; false when it could not
  // (no file manager, nothing to open folders with).
  virtual bool showFolder(const QString& path) = 0;
  // A message with a second button beside OK that offers the next step
  // (`action`, "查看与调整课表"); true when the user chose it.
  virtual bool messageWithAction(const QString& text, const QString& action,
                                 const QString& title = QStringLiteral("提示")) = 0;
  // A question answered by one of `buttons` (their texts, left to right);
  // the index of the one chosen, -1 when the box was closed.
  virtual int choose(const QString& text, const QStringList& buttons,
                     const QString& title = QStringLiteral("提示")) = 0;
};

}  // namespace kelvora
