#pragma once

#include "dialogs.h"

#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace kelvora::test {

// Dialogs for tests: records every message and answers from queues. With an
// empty queue a message is answered with its first button (Ok or Yes), an
// input box and a file chooser are cancelled.
class ScriptedDialogs : public Dialogs {
 public:
  struct Message {
    QString text;
    MessageButtons buttons;
    MessageIcon icon;
    QString title;
  };

  MessageAnswer message(const QString& text, MessageButtons buttons, MessageIcon icon,
                        const QString& title) override;
  std::optional<QString> input(const QString& prompt, const QString& defaultText,
                               const QString& title) override;
  std::optional<QString> openFile(const QString& title, const QString& filter) override;
  std::optional<QString> saveFile(const QString& title, const QString& filter,
                                  const QString& suggestedName, bool confirmOverwrite) override;
  void beep() override { ++beeps; }
  bool showFolder(const QString& path) override {
    shownFolders << path;
    return folderOpens;
  }

  // Recorded among the messages (buttons Ok); answered from `actionAnswers`,
  // declined when it is empty.
  bool messageWithAction(const QString& text, const QString& action, const QString& title) override;
  // Recorded among the messages (buttons Ok) with its buttons in
  // `choiceButtons`; answered from `choices`, the first button when empty.
  int choose(const QString& text, const QStringList& buttons, const QString& title) override;

  // Texts of the messages shown so far, in order.
  QStringList messageTexts() const;

  std::vector<Message> messages;
  QStringList inputPrompts;
  QStringList fileDialogTitles;
  QStringList fileDialogFilters;
  QStringList shownFolders;
  int beeps = 0;
  // What showFolder answers: whether a file manager opened the folder.
  bool folderOpens = true;

  std::deque<MessageAnswer> answers;
  std::deque<bool> actionAnswers;
  std::deque<int> choices;
  std::vector<QStringList> choiceButtons;
  // Whether each save chooser was to confirm replacing a file.
  std::vector<bool> saveConfirmsOverwrite;
  QStringList actionTexts;
  std::deque<std::optional<QString>> inputs;
  std::deque<std::optional<QString>> openPaths;
  std::deque<std::optional<QString>> savePaths;
};

}  // namespace kelvora::test
