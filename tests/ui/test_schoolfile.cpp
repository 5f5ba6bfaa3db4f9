// "保存学校…" and "打开学校…": the whole school comes back in the window.
#include "classplanpage.h"
#include "exportpage.h"
#include "flexgrid.h"
#include "masterpage.h"
#include "overviewpage.h"
#include "schooldocument.h"
#include "teacherpage.h"
#include "testwindow.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kelvora;
using namespace kelvora::test;

// Takes a school through saving and opening in the main window, and tries documents that must be
// refused. The chooser's paths and the answers are queued in the scripted dialogs before the call
// that asks for them. A good document must replace the model, what the pages show and the data
// files together; a bad one must leave the school as it was and give a single message. The last
// test loads the saved file directly, to check the document apart from the window.
TEST(SchoolFile, SaveThenOpenBringsEverythingBack) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  staffWindow(f);
  // Changes values in different parts of the school, so the round trip is tested on more than what
  // the window starts with.
  editSchool(f, [](SchoolModel& m) {
    m.teachers[3].name = QStringLiteral("王芳");
    m.classInfo[2].ruleScheme = 4;
    m.classInfo[2].headTeacher = 3;
  });
  control<QLineEdit>(f.Picture8, QStringLiteral("Text3"))->setText(QStringLiteral("实验学校"));
  f.setSchedulerSeed(11);
  f.pageButtonClick(6);
  ASSERT_TRUE(waitForRunEnd(f, 60000));
  ASSERT_EQ(w.dialogs->messages.back().text, QStringLiteral("排课完成"));

  // The path has no suffix on purpose: saving must add .kelvora itself, as the check for the file
  // shows.
  const QString path = w.path(QStringLiteral("学校"));
  w.dialogs->savePaths.push_back(path);
  f.saveSchool();
  ASSERT_TRUE(QFile::exists(path + QStringLiteral(".kelvora")));
  // A copy, because the window's model is changed and then replaced below.
  const SchoolModel saved = f.model();
  // The texts are kept as well as the model, so the pages can be checked for having been redrawn
  // after opening.
  const QString summary = control<FlexGrid>(f.Picture5, QStringLiteral("MSFLS"))->text(3, 3);
  const QString classRow = control<FlexGrid>(f.Picture2, QStringLiteral("MSFBJ"))->text(3, 1) + control<FlexGrid>(f.Picture2, QStringLiteral("MSFBJ"))->text(3, 4);

  // A different school in between: fewer classes, data files changed.
  f.pageButtonClick(0);
  control<QScrollBar>(f.Picture1, QStringLiteral("HST"))->setValue(1);
  f.pageButtonClick(1);
  // Without a real difference here the comparisons after opening would hold even if nothing had
  // been loaded.
  ASSERT_NE(f.model().classCount, saved.classCount);

  // The changed school is let go without saving.
  ASSERT_TRUE(w.dialogs->messages.back().text.startsWith(QStringLiteral("以下班级已去掉")));
  // Counted after the message about removed classes, so that opening can be charged with its own
  // messages alone.
  const std::size_t messagesBefore = w.dialogs->messages.size();
  // Answers the question about unsaved changes, which comes up because the school was altered
  // after it was saved.
  w.dialogs->answers.push_back(MessageAnswer::No);
  w.dialogs->openPaths.push_back(path + QStringLiteral(".kelvora"));
  f.openSchool();
  const SchoolModel& m = f.model();
  EXPECT_EQ(m.classCount, saved.classCount);
  EXPECT_EQ(m.classInfo, saved.classInfo);
  EXPECT_EQ(m.assignment, saved.assignment);
  EXPECT_EQ(m.slotSubject, saved.slotSubject);
  EXPECT_EQ(m.slotTeacher, saved.slotTeacher);
  EXPECT_EQ(m.teachers[3].name, QStringLiteral("王芳"));
  EXPECT_EQ(control<FlexGrid>(f.Picture5, QStringLiteral("MSFLS"))->text(3, 1), QStringLiteral("王芳"));
  EXPECT_EQ(control<FlexGrid>(f.Picture5, QStringLiteral("MSFLS"))->text(3, 3), summary);
  EXPECT_EQ(control<FlexGrid>(f.Picture2, QStringLiteral("MSFBJ"))->text(3, 1) + control<FlexGrid>(f.Picture2, QStringLiteral("MSFBJ"))->text(3, 4), classRow);
  EXPECT_EQ(control<QLineEdit>(f.Picture8, QStringLiteral("Text3"))->text(), QStringLiteral("实验学校"));
  EXPECT_EQ(control<FlexGrid>(f.Picture1, QStringLiteral("MSBJS"))->text(2, 1), QStringLiteral("2"));
  // Classes start at grid row 3 and slots at column 1, so class 0, slot 0 is cell (3, 1). Note
  // that cellText takes the slot first.
  for (int c = 0; c < m.classCount; ++c)
    for (int t = 0; t < kWeekSlots; ++t)
      ASSERT_EQ(control<FlexGrid>(f.Picture7, QStringLiteral("MSKCB"))->text(c + 3, t + 1), f.Picture7->cellText(t, c));
  // The data files mirror the opened school: the master reset in between is undone.
  const QByteArray pyrec = w.fileBytes(QStringLiteral("pyrec.dat"));
  // The file holds 49 bytes for each class, one per slot: class 2, slot 5 is byte 98 + 5 = 103.
  // The model's array is indexed the other way round, slot before class.
  for (int c = 0; c < m.classCount; ++c)
    for (int t = 0; t < kWeekSlots; ++t) ASSERT_EQ(std::uint8_t(pyrec.at(49 * c + t)), m.slotPreset[t][c]);
  // Opening said nothing but its question.
  ASSERT_EQ(w.dialogs->messages.size(), messagesBefore + 1);
  EXPECT_EQ(w.dialogs->messages.back().text, QStringLiteral("学校信息尚未保存，是否保存？"));
}

// Whatever is picked, a document that cannot be used gives one message and
// changes nothing; a pipe is refused at once instead of stopping the window.
TEST(SchoolFile, BadDocumentChangesNothing) {
  TestWindow w;
  Form1& f = w.open();
  // Well-formed JSON with the wrong format, so the refusal must come from the content and not from
  // the parser.
  w.writeFile(QStringLiteral("bad.kelvora"), QByteArray("{\"format\": \"something else\"}"));
  // The first format is the right one; the repeated key alone makes this document unusable.
  w.writeFile(QStringLiteral("twice.kelvora"), QByteArray("{\"format\": \"kelvora-school\", \"format\": \"x\"}"));
  // Opening a pipe for reading normally waits until something opens it for writing. Nothing does
  // here, so the kind of file has to be checked before such an open or the test would hang.
  ASSERT_EQ(::mkfifo(QFile::encodeName(w.path(QStringLiteral("pipe.kelvora"))).constData(), 0644), 0);
  ASSERT_TRUE(QDir().mkdir(w.path(QStringLiteral("folder.kelvora"))));
  const QByteArray ks = w.fileBytes(QStringLiteral("ks.dat"));
  const int classes = f.model().classCount;
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"bad.kelvora", "kelvora-school"},
      {"twice.kelvora", "format 出现了两次"},
      {"pipe.kelvora", "是管道，不是普通文件"},
      {"folder.kelvora", "是文件夹，不是普通文件"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that exactly one message can be asked for below.
    w.dialogs->messages.clear();
    w.dialogs->openPaths.push_back(w.path(QString::fromUtf8(c.name)));
    f.openSchool();
    ASSERT_EQ(w.dialogs->messages.size(), 1u) << c.name;
    EXPECT_TRUE(w.dialogs->messages[0].text.contains(QString::fromUtf8(c.message)))
        << c.name << ": " << w.dialogs->messages[0].text.toStdString();
    // Both the model and a data file are checked, since a refused document must not get as far as
    // either.
    EXPECT_EQ(f.model().classCount, classes);
    EXPECT_EQ(w.fileBytes(QStringLiteral("ks.dat")), ks);
  }
}

// However much is typed or pasted into the school's name, what is saved opens
// again.
TEST(SchoolFile, ALongPastedNameStillSavesADocumentThatOpens) {
  TestWindow w;
  Form1& f = w.open();
  auto* name = control<QLineEdit>(f.Picture8, QStringLiteral("Text3"));
  // With the old name selected, insert() replaces it, so the field ends up holding pasted text
  // alone.
  name->selectAll();
  // Offers 200 characters more than a document's text may hold. The character is a single UTF-16
  // unit, so size() counts one for each, and the field must cut the text at exactly the limit.
  name->insert(QString(kMaxDocumentTextLength + 200, QChar(u'校')));
  EXPECT_EQ(name->text().size(), kMaxDocumentTextLength);
  const QString path = w.path(QStringLiteral("long.kelvora"));
  w.dialogs->savePaths.push_back(path);
  f.saveSchool();
  // Read without the window, so an error in the document itself is reported by the loader.
  const SchoolDocumentResult opened = loadSchoolDocument(path);
  ASSERT_TRUE(opened.document) << opened.error.toStdString();
  EXPECT_EQ(opened.document->schoolName, name->text());
}
