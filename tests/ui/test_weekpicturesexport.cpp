// The timetable window's 导出图片… and the heading asked before printing.
#include "schooldocument.h"
#include "schoolsession.h"
#include "testwindow.h"
#include "timetablewindow.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

// Drives the picture export once and the class print twice through their buttons. Dialog answers
// are queued before each click, and the callback stands in for the heading question.
TEST(WeekPicturesExport, PicturesOfEveryClassAfterTheHeadingQuestion) {
  TestWindow w;
  Form1& f = w.open();
  const SchoolDocumentResult sample = loadSchoolDocument(QStringLiteral(KELVORA_SOURCE_DIR "/data/sample.kelvora"));
  ASSERT_TRUE(sample.document) << sample.error.toStdString();
  ASSERT_EQ(f.showSchool(*sample.document), QString());
  QStringList asked;
  bool printIt = true;
  // Records the name as offered before overwriting it. printIt is captured by reference, so
  // flipping it later changes the answer without installing a new callback.
  f.printHeadingQuestion = [&](QWidget*, PrintHeading& heading) {
    asked << heading.schoolName;
    heading.schoolName = QStringLiteral("改过的校名");
    return printIt;
  };
  TimetableWindow* window = f.openTimetableWindow();
  ASSERT_NE(window, nullptr);

  const QString folder = w.path(QStringLiteral("班级图片"));
  w.dialogs->savePaths.push_back(folder);
  w.dialogs->actionAnswers.push_back(true);
  control<QPushButton>(window, QStringLiteral("picturesButton"))->click();
  // The session's name is read after the click, so this shows one question was asked and that the
  // edited heading did not reach the school.
  EXPECT_EQ(asked, QStringList{f.session().school().schoolName});
  EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files).size(), f.model().classCount);
  EXPECT_EQ(w.dialogs->messageTexts().last(),
            QStringLiteral("已导出 %1 张图片到以下文件夹：\n%2").arg(f.model().classCount).arg(QDir::toNativeSeparators(folder)));
  EXPECT_EQ(w.dialogs->shownFolders, QStringList{folder});

  // Called off at the question: no PDF, no message.
  printIt = false;
  // Counted before the click, so a message from the cancelled print would show as a difference.
  const auto messages = w.dialogs->messages.size();
  w.dialogs->savePaths.push_back(w.path(QStringLiteral("classes.pdf")));
  control<QPushButton>(window, QStringLiteral("printClassesButton"))->click();
  EXPECT_FALSE(QFile::exists(w.path(QStringLiteral("classes.pdf"))));
  EXPECT_EQ(w.dialogs->messages.size(), messages);
  printIt = true;
  // Same path as the earlier push, so the PDF lands there whether or not the cancelled print used
  // up its entry.
  w.dialogs->savePaths.push_back(w.path(QStringLiteral("classes.pdf")));
  control<QPushButton>(window, QStringLiteral("printClassesButton"))->click();
  EXPECT_TRUE(QFile::exists(w.path(QStringLiteral("classes.pdf"))));
}
