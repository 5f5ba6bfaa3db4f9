// The school file type: setup's MIME package, the desktop entries that open
// school files, the desktop's databases, and uninstall taking only its own.
#include "desktopentry.h"
#include "filetype.h"
#include "installerfixture.h"

#include <QStandardPaths>

namespace kelvora::setup {
namespace {

using namespace Qt::StringLiterals;

class FileTypeTest : public InstallerFixture {
 protected:
  void SetUp() override {
    InstallerFixture::SetUp();
    writeData(u"Kelvora"_s, "program");
    path_ = qgetenv("PATH");
  }
  void TearDown() override { qputenv("PATH", path_); }

  QString program() const { return defaultFolder() + u"/Kelvora"_s; }

  // PATH holds only a folder of stand-ins for the two database tools (when
  // `withTools`); each stand-in records how it was started in tools.log.
  void useStandInTools(bool withTools) {
    const QString bin = toolFolder(withTools);
    QDir().mkpath(bin);
    qputenv("PATH", QFile::encodeName(bin));
    if (!withTools) return;
    for (const QString& tool : {u"update-mime-database"_s, u"update-desktop-database"_s}) {
      const QString file = bin + u'/' + tool;
      write(file, "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                      QFile::encodeName(toolLog()) + "'\n");
      QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
  }
  QString toolLog() const { return tmpPath() + u"/tools.log"_s; }
  QString toolFolder(bool withTools) const { return tmpPath() + (withTools ? u"/bin"_s : u"/empty-bin"_s); }

  void installAndFinish(bool desktop, bool menu) {
    auto installer = openInstaller();
    ASSERT_EQ(installer->install(defaultFolder(), dialogs), Installer::Outcome::Installed);
    installer->finish(defaultFolder(), false, desktop, menu);
  }
  void uninstall() {
    auto installer = openInstaller();
    ASSERT_EQ(installer->uninstall(defaultFolder(), dialogs), Installer::Outcome::End);
    EXPECT_EQ(dialogs.messages.last(), u"完成"_s);
  }

  ScriptedSetupDialogs dialogs;

 private:
  QByteArray path_;
};

// With the real shared-mime-info tool the package is valid: the database it
// builds knows "*.kelvora", and forgets it after uninstall.
TEST_F(FileTypeTest, TheMimeDatabaseLearnsAndForgetsTheType) {
  if (QStandardPaths::findExecutable(u"update-mime-database"_s).isEmpty()) {
    GTEST_SKIP() << "update-mime-database is not installed";
  }
  installAndFinish(false, true);
  const QString globs = mimeFolder() + u"/globs2"_s;
  EXPECT_TRUE(read(globs).contains(":application/x-kelvora-school:*.kelvora"));
  EXPECT_TRUE(read(mimeFolder() + u"/application/x-kelvora-school.xml"_s).contains("学校排课文件"));
  uninstall();
  EXPECT_FALSE(QFileInfo::exists(mimePackagePath()));
  EXPECT_FALSE(read(globs).contains("kelvora"));
}

// The tools are started by their absolute path, with the folder as one
// argument however it is spelt; without them nothing fails. Uninstall then
// leaves nothing of the file type, folders included.
TEST_F(FileTypeTest, DatabaseToolsRunWhenInstalledAndAreNotNeeded) {
  for (const bool withTools : {true, false}) {
    SCOPED_TRACE(withTools ? "with the tools" : "without them");
    const QString share = tmpPath() + (withTools ? u"/数据 共享"_s : u"/plain"_s);
    qputenv("XDG_DATA_HOME", QFile::encodeName(share));
    useStandInTools(withTools);
    QFile::remove(toolLog());

    installAndFinish(false, true);
    EXPECT_EQ(read(mimePackagePath()), mimePackageText().toUtf8());
    EXPECT_EQ(read(menuFolder() + u"/Kelvora.desktop"_s), desktopEntryText(u"Kelvora"_s, program()).toUtf8());
    const QString bin = toolFolder(true) + u'/';
    const QByteArray ran = withTools ? (bin + u"update-desktop-database\n"_s + share + u"/applications\n"_s + bin +
                                        u"update-mime-database\n"_s + share + u"/mime\n"_s)
                                           .toUtf8()
                                     : QByteArray("<missing>");
    EXPECT_EQ(read(toolLog()), ran);

    QFile::remove(toolLog());
    uninstall();
    EXPECT_EQ(read(toolLog()), ran);
    EXPECT_FALSE(QFileInfo::exists(share)) << "setup made it, and it is empty again";
  }
}

// Without the menu shortcut the entry is still written, out of the menu, so
// that school files open with the program; uninstall takes it too.
TEST_F(FileTypeTest, WithoutTheMenuShortcutTheEntryIsHidden) {
  useStandInTools(false);
  installAndFinish(false, false);
  const QByteArray hidden = desktopEntryText(u"Kelvora"_s, program(), false).toUtf8();
  EXPECT_EQ(read(menuFolder() + u"/Kelvora.desktop"_s), hidden);
  EXPECT_TRUE(hidden.endsWith("\nNoDisplay=true\n"));
  EXPECT_TRUE(QFileInfo::exists(mimePackagePath()));
  uninstall();
  EXPECT_FALSE(QFileInfo::exists(menuFolder() + u"/Kelvora.desktop"_s));
}

// A package of the same name that setup did not write is neither replaced
// nor removed.
TEST_F(FileTypeTest, AForeignPackageOfTheSameNameIsLeftAlone) {
  useStandInTools(false);
  const QByteArray theirs = "<?xml version=\"1.0\"?>\n<mime-info/>\n";
  write(mimePackagePath(), theirs);
  installAndFinish(true, true);
  EXPECT_EQ(read(mimePackagePath()), theirs);
  uninstall();
  EXPECT_EQ(read(mimePackagePath()), theirs);
}

}  // namespace
}  // namespace kelvora::setup
