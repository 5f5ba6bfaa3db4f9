// What the data files do not keep is never dropped without a word: the
// question at the end, the title, the recent schools and the recovery document.
#include "classplanpage.h"
#include "exportpage.h"
#include "flexgrid.h"
#include "overviewpage.h"
#include "masterpage.h"
#include "schooldocument.h"
#include "schoolsaving.h"
#include "teacherpage.h"
#include "testwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

using namespace kelvora;
using namespace kelvora::test;

namespace {

const QString kQuestion = QStringLiteral("学校信息尚未保存，是否保存？");
const QString kOffer = QStringLiteral("Kelvora 上次没有正常结束，是否恢复当时的学校？");

// Teacher 3 named 王芳 is the mark these tests follow: a file, window or recovery document that
// shows it holds the edit. The change goes through editSchool rather than straight into the model,
// and the value returned is read back from the model.
QString renamed(Form1& f) {
  editSchool(f, [](SchoolModel& m) { m.teachers[3].name = QStringLiteral("王芳"); });
  return f.model().teachers[3].name;
}

// A file that does not load gives a null string, so comparing the result with a teacher's name
// fails as an ordinary mismatch instead of reading through an empty document. n is the model's own
// index, the same one renamed() writes.
QString teacherInDocument(const QString& path, int n) {
  const SchoolDocumentResult loaded = loadSchoolDocument(path);
  return loaded.document ? loaded.document->model.teachers[n].name : QString();
}

// Searches every menu below the menu bar, at any depth, by its exact title. The callers use the
// result at once, so the menu has to exist under this title.
QMenu* recentMenu(Form1& f) {
  for (QMenu* menu : f.menuBar()->findChildren<QMenu*>())
    if (menu->title() == QStringLiteral("最近的学校")) return menu;
  return nullptr;
}

// Reads the entries as they stand, without emitting aboutToShow. A window's own saves must
// therefore already be in its list; a save made by another window needs the signal first.
QStringList recentTexts(Form1& f) {
  QStringList out;
  for (QAction* action : recentMenu(f)->actions()) out << action->text();
  return out;
}

// A window on the shipped data files that takes part in a run.
Form1& openStaffed(TestWindow& w) {
  // The window belongs to w, so the reference lasts only as long as w keeps it.
  Form1& f = w.open();
  staffWindow(f);
  return f;
}

}  // namespace

// Runs the six cases twice, once through the Exit button and once through the close box, each with
// a fresh window and folder. Both ways must ask the same question and save alike; they differ in
// that Exit also writes the two settings files.
TEST(UnsavedSchool, TheQuestionAtTheEnd) {
  // Saved means the school already has a file before it is changed, so 是 has somewhere to write
  // without a dialog.
  enum class Doc { None, Saved };
  struct Case {
    const char* name;
    bool changed;
    Doc document;
    // Queued in every case, also where no question is expected; the unchanged case then shows that
    // nothing was asked.
    MessageAnswer answer;
    bool dialogGivesPath;  // the save dialog, when it comes
    bool ends;
    bool savedToDialogPath;
  };
  const Case cases[] = {
      {"nothing changed", false, Doc::None, MessageAnswer::Yes, false, true, false},
      {"是 with the save dialog", true, Doc::None, MessageAnswer::Yes, true, true, true},
      {"是, save dialog cancelled", true, Doc::None, MessageAnswer::Yes, false, false, false},
      {"是 into the open document", true, Doc::Saved, MessageAnswer::Yes, false, true, false},
      {"否", true, Doc::None, MessageAnswer::No, true, true, false},
      {"取消", true, Doc::Saved, MessageAnswer::Cancel, true, false, false},
  };
  for (const bool viaExit : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (viaExit ? " / 退出" : " / close box"));
      TestWindow w;
      w.writeFile(QStringLiteral("set.ini"), QByteArray("\x2d\x01\x01\x01", 4));
      // Removed so that finding mm.dat afterwards proves that Exit wrote it.
      QFile::remove(w.path(QStringLiteral("mm.dat")));
      Form1& f = w.open();
      const QString document = w.path(QStringLiteral("opened.kelvora"));
      if (c.document == Doc::Saved) {
        w.dialogs->savePaths.push_back(document);
        ASSERT_TRUE(f.saveSchool());
        // Forgets the dialog of this preparatory save, so the count further down covers just the
        // dialog shown while ending.
        w.dialogs->fileDialogTitles.clear();
      }
      // The settings Exit writes, and (for the changed cases) a teacher's name.
      control<QLineEdit>(f.Picture8, QStringLiteral("Text3"))->setText(QStringLiteral("实验小学"));
      control<QComboBox>(f.Picture8, QStringLiteral("Combo8"))->setEditText(QStringLiteral("40分钟"));
      control<QCheckBox>(f.Picture8, QStringLiteral("Check2"), 3)->setChecked(false);
      if (c.changed) renamed(f);
      // Those are edits too: the unchanged school is one saved after them.
      if (!c.changed) {
        // Saving after the settings edits brings the school back to unchanged. It writes a school
        // document and leaves set.ini alone, which is why the old bytes can still be expected when
        // the close box is used.
        w.dialogs->savePaths.push_back(w.path(QStringLiteral("scratch.kelvora")));
        ASSERT_TRUE(f.saveSchool());
        w.dialogs->fileDialogTitles.clear();
      }
      EXPECT_EQ(f.isSchoolChanged(), c.changed);

      w.dialogs->messages.clear();
      w.dialogs->answers.push_back(c.answer);
      const QString dialogPath = w.path(QStringLiteral("chosen"));
      // nullopt plays a cancelled save dialog. A path is queued for 否 and 取消 too, so a save dialog
      // that came up wrongly would leave a file at dialogPath and fail the check below.
      w.dialogs->savePaths.push_back(c.dialogGivesPath ? std::optional<QString>(dialogPath) : std::nullopt);
      if (viaExit) f.pageButtonClick(7);
      else f.close();

      if (c.changed) {
        ASSERT_EQ(w.dialogs->messages.size(), 1u);
        EXPECT_EQ(w.dialogs->messages[0].text, kQuestion);
        EXPECT_EQ(w.dialogs->messages[0].buttons, MessageButtons::YesNoCancel);
      } else {
        EXPECT_TRUE(w.dialogs->messages.empty());
      }
      EXPECT_EQ(f.hasEnded(), c.ends);
      // The dialog comes when all three hold: something changed, the answer is 是, and there is no
      // file yet. With a document already open, 是 writes to it directly, so no title may be
      // recorded.
      const bool dialogShown = c.changed && c.answer == MessageAnswer::Yes && c.document == Doc::None;
      EXPECT_EQ(w.dialogs->fileDialogTitles.size(), dialogShown ? 1 : 0);
      // The chosen path has no extension; saving adds .kelvora, so the file to look for is
      // chosen.kelvora.
      EXPECT_EQ(QFile::exists(dialogPath + QStringLiteral(".kelvora")), c.savedToDialogPath);
      if (c.savedToDialogPath) {
        EXPECT_EQ(teacherInDocument(dialogPath + QStringLiteral(".kelvora"), 3), QStringLiteral("王芳"));
      }
      if (c.document == Doc::Saved) {
        // Compares two truths: after 是 the open document must hold the new name, and after 取消 it
        // must still hold the old one.
        EXPECT_EQ(teacherInDocument(document, 3) == QStringLiteral("王芳"), c.answer == MessageAnswer::Yes);
      }

      // set.ini and mm.dat: written by Exit alone, only once the program ends.
      if (viaExit && c.ends) {
        // The first byte goes from 0x2d to 0x28, which is 40 and agrees with the 40分钟 typed above,
        // and the last from 1 to 0 with the box unchecked. The length 4 has to be given: without
        // it QByteArray would stop at the zero byte and hold three.
        EXPECT_EQ(w.fileBytes(QStringLiteral("set.ini")), QByteArray("\x28\x01\x01\x00", 4));
        EXPECT_EQ(w.fileBytes(QStringLiteral("mm.dat")), QByteArray("\xca\xb5\xd1\xe9\xd0\xa1\xd1\xa7\r\n"));
      } else {
        EXPECT_EQ(w.fileBytes(QStringLiteral("set.ini")), QByteArray("\x2d\x01\x01\x01", 4));
        EXPECT_FALSE(QFile::exists(w.path(QStringLiteral("mm.dat"))));
      }
      // Staying open leaves the program as it was: a later 否 still ends it.
      if (!c.ends) {
        EXPECT_TRUE(f.isSchoolChanged());
        // Covers both ways of staying open, 取消 and the cancelled save dialog. The second attempt
        // goes through Exit whichever way the first one went.
        w.dialogs->answers.push_back(MessageAnswer::No);
        f.pageButtonClick(7);
        EXPECT_TRUE(f.hasEnded());
      }
    }
  }
}

TEST(UnsavedSchool, TitleFollowsTheDocumentAndItsChanges) {
  TestWindow w;
  Form1& f = openStaffed(w);
  // The page press refreshes the title before it is read; the end of this test checks the refresh
  // that needs no press.
  f.pageButtonClick(2);
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Kelvora*"));
  w.dialogs->savePaths.push_back(w.path(QStringLiteral("示范学校")));
  ASSERT_TRUE(f.saveSchool());
  // The title shows the file name with the extension that saving added, without the folder and
  // without the star.
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Kelvora - 示范学校.kelvora"));
  EXPECT_FALSE(f.isSchoolChanged());
  // A run's timetable is a change; the title catches up without a page press.
  f.setSchedulerSeed(5);
  f.pageButtonClick(6);
  ASSERT_TRUE(waitForRunEnd(f, 60000));
  EXPECT_TRUE(f.isSchoolChanged());
  // Runs the event loop for a little over a second, so that the window can renew its title by
  // itself.
  QTest::qWait(1100);
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Kelvora - 示范学校.kelvora*"));
}

TEST(UnsavedSchool, RecentSchools) {
  TestWindow w;
  Form1& f = w.open();
  EXPECT_EQ(recentTexts(f), QStringList{QStringLiteral("（无）")});
  // Ten saves: the last eight stay, newest first, each once.
  for (int i = 0; i < 10; ++i) {
    // saveSchool takes a path from the dialog on every call, even when the window already has a
    // document. That is how one window can produce ten files, s0 to s9.
    w.dialogs->savePaths.push_back(w.path(QStringLiteral("s%1").arg(i)));
    ASSERT_TRUE(f.saveSchool());
  }
  // s5 is already in the list, so it must move to the front instead of appearing twice: 9 8 7 6 5
  // 4 3 2 becomes 5 9 8 7 6 4 3 2.
  w.dialogs->savePaths.push_back(w.path(QStringLiteral("s5")));
  ASSERT_TRUE(f.saveSchool());
  QStringList expected;
  // The size is read before the entry is added, so the numbers run from 1: "&1 s5.kelvora", "&2
  // s9.kelvora" and so on to "&8 s2.kelvora".
  for (const int i : {5, 9, 8, 7, 6, 4, 3, 2}) expected << QStringLiteral("&%1 s%2.kelvora").arg(expected.size() + 1).arg(i);
  EXPECT_EQ(recentTexts(f), expected);

  // A missing file is dropped from the list with a message.
  ASSERT_TRUE(QFile::remove(w.path(QStringLiteral("s9.kelvora"))));
  // Index 1 is s9, the second entry after s5. Triggering it is what finds the file missing; the
  // list is not expected to notice before that.
  recentMenu(f)->actions()[1]->trigger();
  ASSERT_EQ(w.dialogs->messages.size(), 1u);
  EXPECT_TRUE(w.dialogs->messages[0].text.contains(w.path(QStringLiteral("s9.kelvora"))));
  EXPECT_FALSE(recentTexts(f).join(u' ').contains(QStringLiteral("s9.")));
  EXPECT_EQ(recentTexts(f).size(), 7);

  // Another window (the next start) lists them too, and opens one.
  TestWindow next;
  Form1& g = next.open();
  // g is already open when f saves this school, so g can list it only by reading the recent
  // schools again.
  renamed(f);
  w.dialogs->savePaths.push_back(w.path(QStringLiteral("named")));
  ASSERT_TRUE(f.saveSchool());
  // Emitted by hand because the menu is not popped up here. It brings g's entries up to date,
  // after which index 0 is named.kelvora, the newest.
  emit recentMenu(g)->aboutToShow();
  recentMenu(g)->actions()[0]->trigger();
  EXPECT_EQ(g.model().teachers[3].name, QStringLiteral("王芳"));
  EXPECT_EQ(g.documentPath(), w.path(QStringLiteral("named.kelvora")));
  EXPECT_FALSE(g.isSchoolChanged());
}

// Opening another school over a changed one asks first: 取消 keeps it, 是
// saves it, 否 lets it go; an unchanged school is replaced without a word.
TEST(UnsavedSchool, TheQuestionBeforeOpeningAnotherSchool) {
  TestWindow w;
  Form1& f = w.open();
  w.dialogs->savePaths.push_back(w.path(QStringLiteral("other")));
  ASSERT_TRUE(f.saveSchool());
  const QString other = w.path(QStringLiteral("other.kelvora"));

  renamed(f);
  // No path to open is queued: 取消 ends the action before one is needed.
  w.dialogs->answers.push_back(MessageAnswer::Cancel);
  f.openSchool();
  EXPECT_EQ(w.dialogs->messageTexts(), QStringList{kQuestion});
  EXPECT_EQ(f.model().teachers[3].name, QStringLiteral("王芳"));
  EXPECT_TRUE(f.isSchoolChanged());

  w.dialogs->answers.push_back(MessageAnswer::Yes);
  // The file to open is the very one 是 saves to. The save must therefore come first; opening first
  // would bring back the old name and lose the change.
  w.dialogs->openPaths.push_back(other);
  f.openSchool();
  EXPECT_EQ(teacherInDocument(other, 3), QStringLiteral("王芳"));
  EXPECT_FALSE(f.isSchoolChanged());

  // A second name tells the two states apart: other.kelvora holds 王芳 since the save above, so
  // seeing 王芳 again after 否 proves that 李强 was let go and the file was read.
  editSchool(f, [](SchoolModel& m) { m.teachers[3].name = QStringLiteral("李强"); });
  w.dialogs->answers.push_back(MessageAnswer::No);
  emit recentMenu(f)->aboutToShow();
  recentMenu(f)->actions()[0]->trigger();
  EXPECT_EQ(f.model().teachers[3].name, QStringLiteral("王芳"));
  EXPECT_EQ(w.dialogs->messageTexts(), (QStringList{kQuestion, kQuestion, kQuestion}));

  w.dialogs->openPaths.push_back(other);
  f.openSchool();
  // Still three, the number of questions asked so far: the school just opened is unchanged, so
  // this opening adds none.
  EXPECT_EQ(w.dialogs->messageTexts().size(), 3);
}

TEST(UnsavedSchool, RecoveryFollowsTheRunAndANormalEndRemovesIt) {
  QTemporaryDir user;
  TestWindow w;
  Form1& f = openStaffed(w);
  // Recovery has to be on before the run starts, because it is the run that leaves the document
  // checked below.
  f.enableRecovery(user.path());
  const QString recovery = user.filePath(QStringLiteral("recovery.kelvora"));
  f.setSchedulerSeed(3);
  f.pageButtonClick(6);
  ASSERT_TRUE(waitForRunEnd(f, 60000));
  ASSERT_TRUE(QFile::exists(recovery));
  const SchoolDocumentResult kept = loadSchoolDocument(recovery);
  ASSERT_TRUE(kept.document);
  EXPECT_TRUE(kept.document->hasTimetable);
  // Compares with the window's own model, so the document must hold the finished timetable and not
  // the state from before the run.
  EXPECT_EQ(kept.document->model.slotTeacher, f.model().slotTeacher);

  // Saving makes it needless; a later change brings it back at the next run.
  w.dialogs->savePaths.push_back(w.path(QStringLiteral("s")));
  ASSERT_TRUE(f.saveSchool());
  EXPECT_FALSE(QFile::exists(recovery));
  renamed(f);
  f.pageButtonClick(6);
  ASSERT_TRUE(waitForRunEnd(f, 60000));
  EXPECT_TRUE(QFile::exists(recovery));

  // 否 is a normal end as well: the user has given the changes up, so no recovery document may
  // remain to be offered at the next start.
  w.dialogs->answers.push_back(MessageAnswer::No);
  f.pageButtonClick(7);
  ASSERT_TRUE(f.hasEnded());
  EXPECT_FALSE(QFile::exists(recovery));
}

TEST(UnsavedSchool, TheOfferAtStart) {
  enum class Left { Nothing, Damaged, School };
  struct Case {
    const char* name;
    Left left;
    MessageAnswer answer;
  };
  const Case cases[] = {{"nothing left", Left::Nothing, MessageAnswer::Yes},
                        {"damaged", Left::Damaged, MessageAnswer::Yes},
                        {"否", Left::School, MessageAnswer::No},
                        {"是", Left::School, MessageAnswer::Yes}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir user;
    const QString recovery = user.filePath(QStringLiteral("recovery.kelvora"));
    QByteArray left;
    // JSON cut off in the middle of a key, as an interrupted write would leave it.
    if (c.left == Left::Damaged) left = QByteArray("{\"format\": \"kelvora-school\", \"vers");
    if (c.left == Left::School) {
      // A separate window in its own scope makes the document, so it is gone before the window
      // under test opens, and the name 王芳 can reach that one only through the recovery file.
      TestWindow before;
      Form1& b = before.open();
      renamed(b);
      left = schoolDocumentJson(b.currentSchool());
    }
    if (!left.isEmpty()) {
      QFile file(recovery);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(left);
    }

    TestWindow w;
    Form1& f = w.open();
    f.enableRecovery(user.path());
    w.dialogs->answers.push_back(c.answer);
    f.offerRecovery();
    // The one outcome in which the window takes the school over; the checks after the switch all
    // follow from it.
    const bool restored = c.left == Left::School && c.answer == MessageAnswer::Yes;
    switch (c.left) {
      case Left::Nothing: EXPECT_TRUE(w.dialogs->messages.empty()); break;
      case Left::Damaged: {
        // Never opened: set aside under another name, and said so.
        ASSERT_EQ(w.dialogs->messages.size(), 1u);
        EXPECT_NE(w.dialogs->messages[0].text, kOffer);
        const QStringList aside = QDir(user.path()).entryList({QStringLiteral("recovery-damaged-*.kelvora")});
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(w.dialogs->messages[0].text.contains(aside[0]));
        QFile file(user.filePath(aside[0]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The bytes must be unchanged, so that what is left in the damaged file is still there for
        // the user.
        EXPECT_EQ(file.readAll(), left);
        break;
      }
      case Left::School:
        ASSERT_EQ(w.dialogs->messages.size(), 1u);
        EXPECT_EQ(w.dialogs->messages[0].text, kOffer);
        EXPECT_EQ(w.dialogs->messages[0].buttons, MessageButtons::YesNo);
        break;
    }
    // After 否 the document is removed and a damaged one has been renamed. After 是 it stays,
    // because the restored school has not been saved anywhere else yet.
    EXPECT_EQ(QFile::exists(recovery), restored);
    EXPECT_EQ(f.model().teachers[3].name == QStringLiteral("王芳"), restored);
    EXPECT_EQ(f.isSchoolChanged(), restored);
    if (restored) {
      // This recovery document has no .path file beside it, so no file name is known and the title
      // uses a fixed one. The star shows that the school still counts as unsaved.
      EXPECT_EQ(f.windowTitle(), QStringLiteral("Kelvora - 恢复的学校*"));
    }
  }
}

// Runs only as the child of the test below: a session that makes changes and
// a run, then waits to be killed.
TEST(UnsavedSchool, CrashChild) {
  // The variable is set just for the child process; without it the test skips itself, since the
  // loop at its end would never return.
  const QString folder = qEnvironmentVariable("KELVORA_TEST_CRASH_FOLDER");
  if (folder.isEmpty()) GTEST_SKIP() << "runs as the child of RecoveryAfterSigkill";
  const QDir dir(folder);
  auto dialogs = std::make_unique<ScriptedDialogs>();
  // Built directly over the parent's folder instead of through TestWindow, so that the parent can
  // open the same program and user folders after the kill.
  Form1 f(dir.filePath(QStringLiteral("program")), std::move(dialogs));
  f.enableRecovery(dir.filePath(QStringLiteral("user")));
  f.start();
  staffWindow(f);
  renamed(f);
  f.setSchedulerSeed(7);
  f.pageButtonClick(6);
  ASSERT_TRUE(waitForRunEnd(f, 120000));
  QFile expected(dir.filePath(QStringLiteral("expected.kelvora")));
  ASSERT_TRUE(expected.open(QIODevice::WriteOnly));
  // The child records what its window held at the end of the run, which gives the parent something
  // to compare with that does not come from the recovery document.
  expected.write(schoolDocumentJson(f.currentSchool()));
  expected.close();
  // Printed after expected.kelvora is closed, so the parent cannot kill the child while that file
  // is half written. The flush is needed because stdout into a pipe is buffered.
  fputs("READY\n", stdout);
  fflush(stdout);
  for (;;) QTest::qWait(1000);
}

TEST(UnsavedSchool, RecoveryAfterSigkill) {
  TestWindow program;  // the shipped data files
  QTemporaryDir crash;
  // The window of program is not opened; only its folder of data files is used. Moving it below
  // crash puts program, user and expected.kelvora in the one folder the child is told about.
  ASSERT_TRUE(QDir(program.dir.path()).rename(program.dir.path(), crash.filePath(QStringLiteral("program"))));
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KELVORA_TEST_CRASH_FOLDER"), crash.path());
  child.setProcessEnvironment(env);
  // Starts this same test binary again, with the filter narrowed to the child's test.
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=UnsavedSchool.CrashChild")});
  ASSERT_TRUE(child.waitForStarted());
  QByteArray out;
  // Ends when READY has arrived, when the child has stopped, or when nothing comes for two
  // minutes. Output is gathered across reads because the word may arrive in pieces.
  while (!out.contains("READY\n") && child.state() == QProcess::Running && child.waitForReadyRead(120000))
    out += child.readAllStandardOutput();
  ASSERT_TRUE(out.contains("READY\n")) << out.toStdString() << child.readAllStandardError().toStdString();
  // SIGKILL cannot be caught, so no destructor or closing code runs in the child and what is on
  // disk is all that the next start gets.
  child.kill();  // SIGKILL
  ASSERT_TRUE(child.waitForFinished());
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

  const SchoolDocumentResult expected = loadSchoolDocument(crash.filePath(QStringLiteral("expected.kelvora")));
  ASSERT_TRUE(expected.document);
  ASSERT_TRUE(expected.document->hasTimetable);
  auto scripted = std::make_unique<ScriptedDialogs>();
  // The reference is taken before the form receives ownership, so the messages can still be read.
  // It is valid as long as next exists.
  ScriptedDialogs& dialogs = *scripted;
  dialogs.answers.push_back(MessageAnswer::Yes);
  Form1 next(crash.filePath(QStringLiteral("program")), std::move(scripted));
  next.enableRecovery(crash.filePath(QStringLiteral("user")));  // the dead session's lock is taken over
  next.start();
  next.offerRecovery();
  ASSERT_FALSE(dialogs.messages.empty());
  EXPECT_EQ(dialogs.messages[0].text, kOffer);
  const SchoolModel& m = next.model();
  const SchoolModel& e = expected.document->model;
  EXPECT_EQ(m.teachers[3].name, QStringLiteral("王芳"));
  EXPECT_EQ(m.teacherCount, e.teacherCount);
  // Teachers are numbered from 1, so teacherCount itself is the last index.
  for (int n = 1; n <= e.teacherCount; ++n) ASSERT_EQ(m.teachers[n].name, e.teachers[n].name) << n;
  EXPECT_EQ(m.assignment, e.assignment);
  EXPECT_EQ(m.slotSubject, e.slotSubject);
  EXPECT_EQ(m.slotTeacher, e.slotTeacher);
  EXPECT_TRUE(next.isSchoolChanged());
  // The master grid shows the restored timetable.
  for (int t = 0; t < kWeekSlots; ++t)
    ASSERT_EQ(control<FlexGrid>(next.Picture7, QStringLiteral("MSKCB"))->text(3, t + 1), next.Picture7->cellText(t, 0));
}

TEST(UnsavedSchool, EachRunningCopyKeepsItsOwnRecoveryDocument) {
  QTemporaryDir user;
  const auto recovery = [&user](const QString& name) { return user.filePath(name); };
  const auto bytes = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  TestWindow a;
  TestWindow b;
  Form1& fa = openStaffed(a);
  Form1& fb = openStaffed(b);
  // The order decides the slots: a comes first and gets recovery.kelvora, b gets
  // recovery-2.kelvora. The checks below rely on it.
  fa.enableRecovery(user.path());
  fb.enableRecovery(user.path());
  // b works on a school saved under a name of its own.
  const QString named = QFileInfo(b.path(QStringLiteral("二中 课表"))).absoluteFilePath() + kSchoolDocumentExtension;
  b.dialogs->savePaths.push_back(named);
  ASSERT_TRUE(fb.saveSchool());
  renamed(fb);
  for (Form1* f : {&fa, &fb}) {
    f->setSchedulerSeed(3);
    f->pageButtonClick(6);
    ASSERT_TRUE(waitForRunEnd(*f, 60000));
  }
  EXPECT_NE(teacherInDocument(recovery(QStringLiteral("recovery.kelvora")), 3), QStringLiteral("王芳"));
  EXPECT_EQ(teacherInDocument(recovery(QStringLiteral("recovery-2.kelvora")), 3), QStringLiteral("王芳"));
  // a was never saved, so there is no file to remember. b's .path file holds its path in UTF-8
  // followed by a newline.
  EXPECT_FALSE(QFile::exists(recovery(QStringLiteral("recovery.kelvora.path"))));
  EXPECT_EQ(bytes(recovery(QStringLiteral("recovery-2.kelvora.path"))), named.toUtf8() + '\n');

  // A copy started while both run offers neither and leaves them alone.
  TestWindow c;
  Form1& fc = c.open();
  fc.enableRecovery(user.path());
  fc.offerRecovery();
  EXPECT_TRUE(c.dialogs->messages.empty());
  EXPECT_TRUE(QFile::exists(recovery(QStringLiteral("recovery.kelvora"))));
  EXPECT_TRUE(QFile::exists(recovery(QStringLiteral("recovery-2.kelvora"))));

  // Both end without a word; the next copy offers each in turn and restores
  // b's school from the other slot, with the file it came from.
  a.form.reset();
  b.form.reset();
  TestWindow d;
  Form1& fd = d.open();
  fd.enableRecovery(user.path());
  // The offers come in slot order: 否 is for a's school in recovery.kelvora, 是 for b's in
  // recovery-2.kelvora.
  d.dialogs->answers = {MessageAnswer::No, MessageAnswer::Yes};
  fd.offerRecovery();
  EXPECT_EQ(d.dialogs->messageTexts(), (QStringList{kOffer, kOffer}));
  EXPECT_EQ(fd.model().teachers[3].name, QStringLiteral("王芳"));
  EXPECT_TRUE(fd.isSchoolChanged());
  EXPECT_EQ(fd.documentPath(), named);
  EXPECT_EQ(fd.windowTitle(), QStringLiteral("Kelvora - 二中 课表.kelvora*"));
  // From now on it is in d's own document; b's is gone.
  EXPECT_EQ(teacherInDocument(recovery(QStringLiteral("recovery.kelvora")), 3), QStringLiteral("王芳"));
  EXPECT_EQ(bytes(recovery(QStringLiteral("recovery.kelvora.path"))), named.toUtf8() + '\n');
  EXPECT_FALSE(QFile::exists(recovery(QStringLiteral("recovery-2.kelvora"))));
  EXPECT_FALSE(QFile::exists(recovery(QStringLiteral("recovery-2.kelvora.path"))));

  // The question at the end saves to the file it came from.
  d.dialogs->answers = {MessageAnswer::Yes};
  fd.pageButtonClick(7);
  ASSERT_TRUE(fd.hasEnded());
  // The file was last saved before b's rename, so finding 王芳 in it shows that this 是 wrote to it.
  EXPECT_EQ(teacherInDocument(named, 3), QStringLiteral("王芳"));
  EXPECT_FALSE(QFile::exists(recovery(QStringLiteral("recovery.kelvora"))));
  EXPECT_FALSE(QFile::exists(recovery(QStringLiteral("recovery.kelvora.path"))));
}

TEST(UnsavedSchool, RecoverySlotsAndTheSchoolsFileBesideThem) {
  QTemporaryDir user;
  TestWindow w;
  const SchoolDocument school = w.open().currentSchool();
  // Held by pointer so that the test can choose when each one goes; destroying it is what gives
  // the slot back.
  auto first = std::make_unique<RecoveryDocument>(user.path());
  auto second = std::make_unique<RecoveryDocument>(user.path());
  // claim() takes the first slot no other copy holds. The first slot has no number in its name,
  // the second is recovery-2.
  ASSERT_TRUE(first->claim());
  ASSERT_TRUE(second->claim());
  EXPECT_EQ(first->path(), user.filePath(QStringLiteral("recovery.kelvora")));
  EXPECT_EQ(second->path(), user.filePath(QStringLiteral("recovery-2.kelvora")));
  const QString from = QStringLiteral("/学校/第一 中学.kelvora");
  // write() returns an empty string when it succeeds, and the second argument is the file the
  // school came from.
  ASSERT_EQ(first->write(school, from), QString());
  EXPECT_EQ(first->schoolPath(), from);
  ASSERT_EQ(second->write(school, from), QString());
  // The write before this one left a .path file. This one has no file to name, so it must remove
  // it, or the school would later be tied to a file it does not belong to.
  ASSERT_EQ(second->write(school, QString()), QString());  // a school from no file
  EXPECT_EQ(second->schoolPath(), QString());
  EXPECT_FALSE(QFile::exists(second->path() + QStringLiteral(".path")));
  // Names that are no slot's document.
  for (const char* name : {"recovery-damaged-20260101-080000.kelvora", "recovery-1.kelvora", "recovery-02.kelvora"}) {
    QFile file(user.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(schoolDocumentJson(school));
  }

  // A copy that ended without a word frees its slot for the next one, which
  // finds what it left; a running copy's document is nobody else's to take.
  first.reset();
  RecoveryDocument next(user.path());
  ASSERT_TRUE(next.claim());
  EXPECT_EQ(next.path(), user.filePath(QStringLiteral("recovery.kelvora")));
  EXPECT_EQ(next.schoolPath(), from);
  // second still holds slot 2, and the three files made above are no slots, so nothing is left to
  // take.
  EXPECT_TRUE(next.claimLeftBehind().empty());
  second.reset();
  // The returned objects hold their slots as long as left exists. With next in slot 1 and left[0]
  // in slot 2, third has to end up in slot 3.
  const std::vector<std::unique_ptr<RecoveryDocument>> left = next.claimLeftBehind();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]->path(), user.filePath(QStringLiteral("recovery-2.kelvora")));
  // While it is offered, a copy starting now takes the slot after it.
  RecoveryDocument third(user.path());
  ASSERT_TRUE(third.claim());
  EXPECT_EQ(third.path(), user.filePath(QStringLiteral("recovery-3.kelvora")));
}

TEST(UnsavedSchool, AConfigFolderThatCannotBeWrittenIsSaidAtStart) {
  struct Case {
    const char* name;
    const char* folder;  // in the test's folder
    bool readOnly;
  };
  // Under a regular file no folder can be made, not even by root.
  const Case cases[] = {{"under a file", "afile/sub", false}, {"read-only folder", "locked", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.readOnly && ::geteuid() == 0) continue;  // root writes whatever the rights say
    TestWindow w;
    w.writeFile(QStringLiteral("afile"), "x");
    const QString folder = w.path(QString::fromLatin1(c.folder));
    if (c.readOnly) {
      ASSERT_TRUE(QDir().mkpath(folder));
      // Reading and entering stay allowed and writing does not, so the folder is found but no file
      // can be made in it.
      ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    Form1& f = w.open();
    f.enableRecovery(folder);
    EXPECT_TRUE(w.dialogs->messages.empty());  // not before the window is up
    // enableRecovery leaves the message for the event loop; this delivers it.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.dialogs->messageTexts(),
              QStringList{QStringLiteral("无法写入恢复文件，程序意外结束时未保存的修改将会丢失：%1")
                              .arg(QDir(folder).filePath(QStringLiteral("recovery.kelvora")))});
    // There is nothing to offer here, and the warning must not come a second time.
    f.offerRecovery();
    EXPECT_EQ(w.dialogs->messages.size(), 1u);
    if (c.readOnly) QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
}
