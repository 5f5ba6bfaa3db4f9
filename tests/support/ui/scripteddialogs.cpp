/*
 * Plays the user's part in dialogs without showing one: a dialog call records what it was asked,
 * then takes the front entry of its answer queue or a fallback. Answers are consumed in call
 * order, so a test queues them before running the code that asks.
 */
#include "scripteddialogs.h"

namespace kelvora::test {

namespace {
template <typename T>
T takeOr(std::deque<T>& queue, T fallback) {
  if (queue.empty()) return fallback;
  T value = queue.front();
  queue.pop_front();
  return value;
}
}  // namespace

MessageAnswer ScriptedDialogs::message(const QString& text, MessageButtons buttons,
                                       MessageIcon icon, const QString& title) {
  messages.push_back({text, buttons, icon, title});
  // Button sets other than Ok fall back to Yes, so a test that wants a refusal has to queue it.
  const MessageAnswer fallback =
      buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
  return takeOr(answers, fallback);
}

std::optional<QString> ScriptedDialogs::input(const QString& prompt, const QString&,
                                              const QString&) {
  inputPrompts << prompt;
  // An empty optional means cancelled; queuing one lets a test cancel a box between two answered
  // ones.
  return takeOr(inputs, std::optional<QString>());
}

std::optional<QString> ScriptedDialogs::openFile(const QString& title, const QString& filter) {
  fileDialogTitles << title;
  fileDialogFilters << filter;
  return takeOr(openPaths, std::optional<QString>());
}

std::optional<QString> ScriptedDialogs::saveFile(const QString& title, const QString& filter,
                                                 const QString&, bool confirmOverwrite) {
  // Titles and filters share their lists with openFile, so after an open the overwrite flags no
  // longer line up with them by index.
  fileDialogTitles << title;
  fileDialogFilters << filter;
  saveConfirmsOverwrite.push_back(confirmOverwrite);
  return takeOr(savePaths, std::optional<QString>());
}

bool ScriptedDialogs::messageWithAction(const QString& text, const QString& action, const QString& title) {
  messages.push_back({text, MessageButtons::Ok, MessageIcon::None, title});
  actionTexts << action;
  return takeOr(actionAnswers, false);
}

int ScriptedDialogs::choose(const QString& text, const QStringList& buttons, const QString& title) {
  messages.push_back({text, MessageButtons::Ok, MessageIcon::Question, title});
  choiceButtons.push_back(buttons);
  return takeOr(choices, 0);
}

QStringList ScriptedDialogs::messageTexts() const {
  QStringList out;
  for (const auto& m : messages) out << m.text;
  return out;
}

}  // namespace kelvora::test
