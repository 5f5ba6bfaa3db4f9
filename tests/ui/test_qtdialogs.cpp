// The real message box for a long list (the lessons a run could not place):
// a resizable window with the headline, the list and 确定.

#include "qtdialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kelvora;

// Drives the real dialogs, whose calls block until a button is pressed, so each answer must be
// arranged beforehand. A zero-delay timer is queued first; the dialog's own event loop fires it,
// and the callback finds the dialog as the active modal widget, inspects it and clicks a button.
// The click ends the loop, and the value the call returns is compared with the button pressed.
TEST(QtDialogs, ALongListIsAResizableWindowWithItsHeadlineAndOk) {
  QString text = QStringLiteral("排课未完成：有 20 节课排不下");
  for (int i = 1; i <= 20; ++i) text += QStringLiteral("\n初一<%1> 语文：教师王芳在所有可排的上午时段都已有课").arg(i);
  QtDialogs dialogs(nullptr);
  // Set inside the timer's callback, so a call that returned without running an event loop would
  // be noticed at the end.
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen = true;
    EXPECT_EQ(dialog->objectName(), QStringLiteral("longMessage"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("提示"));
    EXPECT_TRUE(dialog->isSizeGripEnabled());
    EXPECT_GE(dialog->width(), 600);
    EXPECT_GE(dialog->height(), 400);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("messageHeadline"))->text(), QStringLiteral("排课未完成：有 20 节课排不下"));
    const QString details = dialog->findChild<QPlainTextEdit*>(QStringLiteral("messageDetails"))->toPlainText();
    // The headline is split off into its own label; the remaining 20 lines are joined by 19 line
    // breaks.
    EXPECT_EQ(details.count(u'\n'), 19);
    EXPECT_TRUE(details.startsWith(QStringLiteral("初一<1> 语文")));
    QPushButton* ok = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("确定")) ok = button;
    ASSERT_NE(ok, nullptr);
    ok->click();
  });
  EXPECT_EQ(dialogs.message(text, MessageButtons::Ok, MessageIcon::Information, QStringLiteral("提示")), MessageAnswer::Ok);
  EXPECT_TRUE(seen);
}

// A long list with a choice (an unfinished run: 继续尝试, 手工补排, 确定) gets
// the same window, and says which button was pressed.
TEST(QtDialogs, ALongListWithAChoiceSaysWhichButton) {
  QString text = QStringLiteral("排课未完成：有 20 节课排不下");
  for (int i = 1; i <= 20; ++i) text += QStringLiteral("\n初一<%1> 语文：教师王芳在所有可排的上午时段都已有课").arg(i);
  QtDialogs dialogs(nullptr);
  const QStringList buttons{QStringLiteral("继续尝试"), QStringLiteral("手工补排"), QStringLiteral("确定")};
  for (int press = 0; press < 3; ++press) {
    // Capturing press by reference is sound because choose() does not return, and the loop does
    // not advance, until this callback has clicked.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->objectName(), QStringLiteral("longMessage"));
      for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == buttons[press]) button->click();
    });
    // The result is the button's index in the list passed in: 手工补排 gives 1.
    EXPECT_EQ(dialogs.choose(text, buttons, QStringLiteral("提示")), press);
  }
  QTimer::singleShot(0, [&] {
    for (QPushButton* button : QApplication::activeModalWidget()->findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("继续尝试")) button->click();
  });
  EXPECT_TRUE(dialogs.messageWithAction(text, QStringLiteral("继续尝试"), QStringLiteral("提示")));
}
