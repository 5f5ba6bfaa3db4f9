// `Kelvora FILE.kelvora`: the file the command line names, and opening it
// once the window is up, after the offer of a recovery document.
#include "commandline.h"
#include "schooldocument.h"
#include "testwindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// The question must match word for word, because the test below takes it off the front of the
// message list before checking what was said about the file.
const QString kOffer = QStringLiteral("Kelvora 上次没有正常结束，是否恢复当时的学校？");

}  // namespace

TEST(CommandLine, TheSchoolFileIsTakenFromTheCurrentFolder) {
  // The folder is handed in, so the expected paths do not depend on where the tests run.
  const QString here = QStringLiteral("/srv/学校/2024");
  // No argument and an empty one both give an empty path. A relative name is joined to the folder
  // and its ".." resolved, an absolute one stays as it is, and after "--" a name may begin with a
  // dash.
  const struct {
    QStringList arguments;
    QString file;
  } cases[] = {
      {{}, {}},
      {{QString()}, {}},
      {{QStringLiteral("示范.kelvora")}, QStringLiteral("/srv/学校/2024/示范.kelvora")},
      {{QStringLiteral("../旧 学校.kelvora")}, QStringLiteral("/srv/学校/旧 学校.kelvora")},
      {{QStringLiteral("/home/u/a.kelvora")}, QStringLiteral("/home/u/a.kelvora")},
      {{QStringLiteral("--"), QStringLiteral("-b.kelvora")}, QStringLiteral("/srv/学校/2024/-b.kelvora")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    // The program's own name goes first, as in the argument list Qt supplies, and must not be
    // taken for the file.
    EXPECT_EQ(schoolFileArgument(QStringList{QStringLiteral("Kelvora")} + c.arguments, here), c.file);
  }
}

TEST(CommandLine, TheFileOpensAfterTheRecoveryOffer) {
  enum class File { Saved, Missing, Damaged };
  enum class Recovery { None, Declined, Restored };
  const struct {
    const char* name;
    File file;
    Recovery recovery;
  } cases[] = {
      {"a school", File::Saved, Recovery::None},
      {"no such file", File::Missing, Recovery::None},
      {"not a school", File::Damaged, Recovery::None},
      {"recovery declined", File::Saved, Recovery::Declined},
      {"recovery restored", File::Saved, Recovery::Restored},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("示范 学校.kelvora"));
    const QString user = folder.filePath(QStringLiteral("user"));
    // QFile does not create folders, so this one must exist before the recovery document is
    // written into it.
    QDir().mkpath(user);
    {
      // The file holds one renamed teacher, the recovery document another.
      TestWindow before;
      // This first window only produces the two documents and is gone before the one under test
      // opens. Teacher 3's name later tells which document was loaded: 王芳 from the saved file, 李强
      // from the recovery.
      Form1& b = before.open();
      editSchool(b, [](SchoolModel& m) { m.teachers[3].name = QStringLiteral("王芳"); });
      if (c.file == File::Saved) {
        // saveSchoolDocument returns its error text; empty means the file was written.
        ASSERT_EQ(saveSchoolDocument(b.currentSchool(), path), QString());
      }
      editSchool(b, [](SchoolModel& m) { m.teachers[3].name = QStringLiteral("李强"); });
      if (c.recovery != Recovery::None) {
        QFile left(user + QStringLiteral("/recovery.kelvora"));
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write(schoolDocumentJson(b.currentSchool()));
      }
    }
    if (c.file == File::Damaged) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      // The JSON breaks off inside a string, so the file exists and can be read but does not
      // parse.
      file.write("{\"format\": \"kelvora-sch");
    }

    TestWindow w;
    Form1& f = w.open();
    f.enableRecovery(user);
    if (c.recovery != Recovery::None)
      w.dialogs->answers.push_back(c.recovery == Recovery::Restored ? MessageAnswer::Yes : MessageAnswer::No);
    // The answer has to be queued by now, since the messages are read as soon as this call
    // returns.
    openAtStart(f, path);

    QStringList said = w.dialogs->messageTexts();
    if (c.recovery != Recovery::None) {
      ASSERT_FALSE(said.isEmpty());
      EXPECT_EQ(said.takeFirst(), kOffer);
    }
    // Only a saved file opens, and not over a restored school, which would lose the unsaved work
    // just brought back. In the other cases the form has no document path.
    const bool opened = c.file == File::Saved && c.recovery != Recovery::Restored;
    EXPECT_EQ(f.documentPath(), opened ? path : QString());
    switch (c.file) {
      case File::Saved:
        if (c.recovery == Recovery::Restored) {
          EXPECT_EQ(said, QStringList{QStringLiteral("已恢复上次未保存的学校，因此没有打开“%1”。请先保存恢复的学校，"
                                                     "再从“文件”菜单打开该文件。")
                                          .arg(path)});
          EXPECT_EQ(f.model().teachers[3].name, QStringLiteral("李强"));
        } else {
          EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
          EXPECT_EQ(f.model().teachers[3].name, QStringLiteral("王芳"));
          EXPECT_EQ(f.windowTitle(), QStringLiteral("Kelvora - 示范 学校.kelvora"));
        }
        break;
      case File::Missing:
        EXPECT_EQ(said, QStringList{QStringLiteral("找不到学校文件“%1”。请检查文件名和位置，或从“文件”菜单打开学校。")
                                        .arg(path)});
        break;
      case File::Damaged:
        // The document's own reason, once.
        ASSERT_EQ(said.size(), 1);
        // Loading the file again supplies the expected reason, so the test does not repeat its
        // wording.
        EXPECT_EQ(said[0], loadSchoolDocument(path).error);
        break;
    }
  }
}
