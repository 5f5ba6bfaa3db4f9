// Install, upgrade, uninstall and finish on real folders under a private home.
#include "desktopentry.h"
#include "installerfixture.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QThread>

namespace kelvora::setup {
namespace {

using namespace Qt::StringLiterals;

class InstallTest : public InstallerFixture {
 protected:
  // A small product: program, template, the school's data file in ct/ and
  // a folder three levels deep.
  void SetUp() override {
    InstallerFixture::SetUp();
    writeData(u"Kelvora"_s, "program v1");
    writeData(u"All.dat"_s, "template v1");
    writeData(u"ct/ks.dat"_s, "shipped school");
    writeData(u"C.txt"_s, "ks.dat\n");
    writeData(u"one/two/three/deep.txt"_s, "deep");
    QDir().mkpath(source + u"/data/empty/inner"_s);
  }

  QString installed(const QString& relative) const { return defaultFolder() + u'/' + relative; }

  void installDefault() {
    auto installer = openInstaller();
    ASSERT_EQ(installer->install(installer->defaultFolder(), dialogs), Installer::Outcome::Installed)
        << dialogs.messages.join(u" | "_s).toStdString();
  }

  QString storedValue(const QString& key) const {
    return QSettings(settingsFile(), QSettings::IniFormat).value(u"set/"_s + key).toString();
  }

  ScriptedSetupDialogs dialogs;
};

TEST_F(InstallTest, FreshInstallIsRecordedAndTheNextStartIsAnUpgrade) {
  {
    auto installer = openInstaller();
    EXPECT_FALSE(installer->installationPresent());
    EXPECT_EQ(installer->installedVersion(), -1);
    EXPECT_EQ(installer->defaultFolder(), defaultFolder());
  }
  installDefault();
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(storedValue(u"ver"_s), u"102"_s);
  EXPECT_EQ(storedValue(u"path"_s), defaultFolder());

  auto again = openInstaller();
  EXPECT_TRUE(again->installationPresent());
  EXPECT_EQ(again->installedVersion(), 102);
  EXPECT_EQ(again->installedPath(), defaultFolder());
}

TEST_F(InstallTest, EveryDataFileLandsAtItsRelativePath) {
  installDefault();
  EXPECT_EQ(read(installed(u"Kelvora"_s)), "program v1");
  EXPECT_EQ(read(installed(u"All.dat"_s)), "template v1");
  EXPECT_EQ(read(installed(u"one/two/three/deep.txt"_s)), "deep");
  EXPECT_EQ(read(installed(u"appname.txt"_s)), "Kelvora\n102\n");
  EXPECT_EQ(read(installed(u"ct/ks.dat"_s)), "shipped school");
  // Listed in C.txt: placed beside the program, where the program reads it.
  EXPECT_EQ(read(installed(u"ks.dat"_s)), "shipped school");
  EXPECT_TRUE(QFileInfo(installed(u"empty/inner"_s)).isDir());
}

TEST_F(InstallTest, UpgradeKeepsTheSchoolsFilesAndReplacesEverythingElse) {
  writeData(u"ct/kb.dat"_s, "shipped curriculum");
  installDefault();
  write(installed(u"ks.dat"_s), "the school's own");
  QFile::remove(installed(u"kb.dat"_s));
  write(installed(u"All.dat"_s), "edited template");

  writeData(u"appname.txt"_s, "Kelvora\n103\n");
  writeData(u"Kelvora"_s, "program v2");
  writeData(u"ct/ks.dat"_s, "shipped school v2");
  writeData(u"C.txt"_s, "ks.dat\nkb.dat\n");
  installDefault();

  EXPECT_EQ(read(installed(u"ks.dat"_s)), "the school's own");
  EXPECT_EQ(read(installed(u"kb.dat"_s)), "shipped curriculum");
  EXPECT_EQ(read(installed(u"Kelvora"_s)), "program v2");
  EXPECT_EQ(read(installed(u"All.dat"_s)), "template v1");
  EXPECT_EQ(storedValue(u"ver"_s), u"103"_s);
}

TEST_F(InstallTest, ReplacingKeepsPermissionsAndNeverWritesThroughALink) {
  QFile::setPermissions(source + u"/data/Kelvora"_s,
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString outside = tmpPath() + u"/outside.txt"_s;
  write(outside, "not ours");
  QDir().mkpath(defaultFolder());
  ASSERT_TRUE(QFile::link(outside, installed(u"All.dat"_s)));

  installDefault();
  EXPECT_TRUE(QFileInfo(installed(u"Kelvora"_s)).isExecutable());
  EXPECT_FALSE(QFileInfo(installed(u"All.dat"_s)).isSymLink());
  EXPECT_EQ(read(installed(u"All.dat"_s)), "template v1");
  EXPECT_EQ(read(outside), "not ours");
}

TEST_F(InstallTest, FilesForTheHomeFolderNeverReplaceExistingOnes) {
  writeData(u"C/.config/tool/a.conf"_s, "shipped a");
  writeData(u"C/.local/share/tool/b.txt"_s, "shipped b");
  write(home + u"/.config/tool/a.conf"_s, "mine");
  installDefault();
  EXPECT_EQ(read(home + u"/.config/tool/a.conf"_s), "mine");
  EXPECT_EQ(read(home + u"/.local/share/tool/b.txt"_s), "shipped b");
  // Like every file under data, they are also copied into the install folder.
  EXPECT_EQ(read(installed(u"C/.config/tool/a.conf"_s)), "shipped a");
}

TEST_F(InstallTest, KTxtDeletesNamedFilesAfterTheCopies) {
  const QString elsewhere = tmpPath() + u"/elsewhere.tmp"_s;
  write(elsewhere, "x");
  writeData(u"old.txt"_s, "copied, then deleted");
  writeData(u"logs/a.log"_s, "a");
  writeData(u"logs/b.log"_s, "b");
  writeData(u"logs/keep.txt"_s, "k");
  writeData(u"K.txt"_s, "old.txt\nlogs/*.log\n" + elsewhere.toUtf8() + "\none\nlo*/keep.txt\n");
  installDefault();
  EXPECT_FALSE(QFileInfo::exists(installed(u"old.txt"_s)));
  EXPECT_FALSE(QFileInfo::exists(installed(u"logs/a.log"_s)));
  EXPECT_FALSE(QFileInfo::exists(installed(u"logs/b.log"_s)));
  EXPECT_FALSE(QFileInfo::exists(elsewhere));
  // Wildcards count in the last part only, and folders are never deleted.
  EXPECT_TRUE(QFileInfo::exists(installed(u"logs/keep.txt"_s)));
  EXPECT_TRUE(QFileInfo(installed(u"one"_s)).isDir());
}

TEST_F(InstallTest, ManifestProgramsStartWithTheirArgumentsSplitAndNoShell) {
  write(source + u"/my tool"_s, "#!/bin/sh\n");
  writeData(u"S.txt"_s, "touch \"a;b\" $HOME\nbin/tool --flag\n");
  writeData(u"A.txt"_s, "helper.sh one \"two three\"\nmy tool\n");
  auto installer = openInstaller();
  ASSERT_EQ(installer->install(defaultFolder(), dialogs), Installer::Outcome::Installed);

  ASSERT_EQ(started.size(), 4u);
  EXPECT_EQ(started[0].program, u"touch"_s);
  EXPECT_EQ(started[0].arguments, (QStringList{u"a;b"_s, u"$HOME"_s}));
  EXPECT_EQ(started[0].workingFolder, defaultFolder());
  EXPECT_EQ(started[1].program, installed(u"bin/tool"_s));
  EXPECT_EQ(started[1].arguments, QStringList{u"--flag"_s});
  // A.txt names programs of the installation folder.
  EXPECT_EQ(started[2].program, source + u"/helper.sh"_s);
  EXPECT_EQ(started[2].arguments, (QStringList{u"one"_s, u"two three"_s}));
  EXPECT_EQ(started[3].program, source + u"/my tool"_s);
  EXPECT_TRUE(started[3].arguments.isEmpty());
}

TEST_F(InstallTest, AStartedProgramRunsDetachedWithLiteralArguments) {
  const QString script = source + u"/tools/record.sh"_s;
  const QString out = tmpPath() + u"/args.txt"_s;
  write(script, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.tmp\" && mv \"$0.tmp\" " +
                    out.toUtf8() + "\n");
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  writeData(u"A.txt"_s, "tools/record.sh \"$HOME;x\" `id`\n");
  Installer installer(source);
  ASSERT_TRUE(installer.open());
  ASSERT_EQ(installer.install(defaultFolder(), dialogs), Installer::Outcome::Installed);

  QElapsedTimer waited;
  waited.start();
  while (!QFileInfo::exists(out) && waited.elapsed() < 20000) QThread::msleep(20);
  EXPECT_EQ(read(out), "$HOME;x\n`id`\n");
}

TEST_F(InstallTest, CopyFailuresStopBeforeProgramsAndTheRecord) {
  writeData(u"C.txt"_s, "ks.dat\nmissing.dat\n");
  writeData(u"S.txt"_s, "true\n");
  auto installer = openInstaller();
  EXPECT_EQ(installer->install(defaultFolder(), dialogs), Installer::Outcome::Stay);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.messages[0], u"有1个文件未能复制，安装没有完成：\nmissing.dat"_s);
  EXPECT_TRUE(started.empty());
  EXPECT_FALSE(QFileInfo::exists(settingsFile()));
}

TEST_F(InstallTest, AStoppedInstallRunsNothingAndRecordsNothing) {
  writeData(u"S.txt"_s, "true\n");
  auto installer = openInstaller();
  int copied = 0;
  EXPECT_EQ(installer->install(defaultFolder(), dialogs, [&] { return ++copied < 2; }),
            Installer::Outcome::Stopped);
  EXPECT_EQ(copied, 2);
  EXPECT_TRUE(started.empty());
  EXPECT_FALSE(QFileInfo::exists(settingsFile()));
}

TEST_F(InstallTest, AFolderThatCannotBeMadeIsReported) {
  write(tmpPath() + u"/file"_s, "x");
  auto installer = openInstaller();
  const QString folder = tmpPath() + u"/file/Kelvora"_s;
  EXPECT_EQ(installer->install(folder, dialogs), Installer::Outcome::Stay);
  EXPECT_EQ(dialogs.messages, QStringList{u"无法创建安装位置："_s + folder});
  EXPECT_EQ(installer->install(u"  "_s, dialogs), Installer::Outcome::Stay);
  EXPECT_EQ(dialogs.messages.last(), u"请输入安装位置。"_s);
  EXPECT_FALSE(QFileInfo::exists(settingsFile()));
}

TEST_F(InstallTest, RefusesToInstallIntoARootOrTheHomeFolder) {
  const QString parent = QFileInfo(home).absolutePath();
  const std::pair<QString, QString> cases[] = {
      {u"/"_s, u"安装位置不能是磁盘的根目录：/"_s},
      {home, u"安装位置不能是用户主目录："_s + home},
      {u"~"_s, u"安装位置不能是用户主目录："_s + home},
      {parent, u"安装位置不能包含用户主目录："_s + parent},
  };
  for (const auto& [text, message] : cases) {
    auto installer = openInstaller();
    EXPECT_EQ(installer->install(text, dialogs), Installer::Outcome::Stay);
    EXPECT_EQ(dialogs.messages.last(), message);
  }
  EXPECT_FALSE(QFileInfo::exists(home + u"/Kelvora"_s));
  EXPECT_FALSE(QFileInfo::exists(settingsFile()));
}

TEST_F(InstallTest, UninstallEmptiesTheFolderKeepsItAndForgetsTheInstallation) {
  const QString listed = home + u"/extra.cfg"_s;
  write(listed, "x");
  writeData(u"D.txt"_s, listed.toUtf8() + "\nAll.dat\n");
  auto installer = openInstaller();
  ASSERT_EQ(installer->install(defaultFolder(), dialogs), Installer::Outcome::Installed);
  installer->finish(defaultFolder(), false, true, true);
  const QString foreign = menuFolder() + u"/Other.desktop"_s;
  write(foreign, "[Desktop Entry]\n");

  EXPECT_EQ(installer->uninstall(defaultFolder(), dialogs), Installer::Outcome::End);
  EXPECT_EQ(dialogs.messages, (QStringList{u"确定要删除吗？"_s, u"完成"_s}));
  EXPECT_EQ(dialogs.icons.front(), Icon::Critical);
  EXPECT_TRUE(QFileInfo(defaultFolder()).isDir());
  EXPECT_TRUE(QDir(defaultFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
  EXPECT_FALSE(QFileInfo::exists(listed));
  EXPECT_EQ(storedValue(u"ver"_s), u"0"_s);
  EXPECT_EQ(storedValue(u"path"_s), QString());
  EXPECT_FALSE(QFileInfo::exists(desktopFolder() + u"/Kelvora.desktop"_s));
  EXPECT_FALSE(QFileInfo::exists(menuFolder() + u"/Kelvora.desktop"_s));
  EXPECT_TRUE(QFileInfo::exists(foreign));

  EXPECT_FALSE(openInstaller()->installationPresent());
}

TEST_F(InstallTest, UninstallAnsweredNoTouchesNothing) {
  installDefault();
  auto installer = openInstaller();
  dialogs.answers = {Answer::No};
  EXPECT_EQ(installer->uninstall(defaultFolder(), dialogs), Installer::Outcome::Stay);
  EXPECT_EQ(read(installed(u"Kelvora"_s)), "program v1");
  EXPECT_EQ(storedValue(u"ver"_s), u"102"_s);
}

TEST_F(InstallTest, UninstallWithNoFolderEndsAndKeepsTheRecord) {
  installDefault();
  auto installer = openInstaller();
  EXPECT_EQ(installer->uninstall(QString(), dialogs), Installer::Outcome::End);
  EXPECT_EQ(dialogs.messages.last(), u"未找到配制文件！"_s);
  EXPECT_EQ(storedValue(u"ver"_s), u"102"_s);
  EXPECT_EQ(read(installed(u"Kelvora"_s)), "program v1");
}

TEST_F(InstallTest, UninstallRefusesFoldersItWouldDestroy) {
  installDefault();
  const QString parent = QFileInfo(home).absolutePath();
  const QString stranger = tmpPath() + u"/stranger"_s;
  write(stranger + u"/letter.txt"_s, "keep me");
  write(home + u"/Kelvora"_s, "a file called like the program");
  const QString guard = u"为保护您的文件，卸载不会清空"_s;
  const std::pair<QString, QString> cases[] = {
      {u"/"_s, guard + u"/：这是磁盘的根目录。"_s},
      {home, guard + home + u"：这是用户主目录。"_s},
      {parent, guard + parent + u"：其中包含用户主目录。"_s},
      {stranger, guard + stranger + u"：其中没有Kelvora。"_s},
  };
  for (const auto& [folder, message] : cases) {
    auto installer = openInstaller();
    EXPECT_EQ(installer->uninstall(folder, dialogs), Installer::Outcome::Stay);
    EXPECT_EQ(dialogs.messages.last(), message);
  }
  EXPECT_EQ(read(stranger + u"/letter.txt"_s), "keep me");
  EXPECT_EQ(read(home + u"/Kelvora"_s), "a file called like the program");
  EXPECT_EQ(storedValue(u"ver"_s), u"102"_s);
}

TEST_F(InstallTest, UninstallRemovesLinksWithoutFollowingThem) {
  installDefault();
  const QString outside = tmpPath() + u"/outside"_s;
  write(outside + u"/precious.txt"_s, "p");
  ASSERT_TRUE(QFile::link(outside, installed(u"folder-link"_s)));
  ASSERT_TRUE(QFile::link(outside + u"/precious.txt"_s, installed(u"one/file-link"_s)));
  // The install folder itself reached through a link is emptied as the folder.
  const QString alias = tmpPath() + u"/alias"_s;
  ASSERT_TRUE(QFile::link(defaultFolder(), alias));

  auto installer = openInstaller();
  EXPECT_EQ(installer->uninstall(alias, dialogs), Installer::Outcome::End);
  EXPECT_EQ(dialogs.messages.last(), u"完成"_s);
  EXPECT_TRUE(QDir(defaultFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System));
  EXPECT_EQ(read(outside + u"/precious.txt"_s), "p");
}

TEST_F(InstallTest, FinishRunsTheProgramAndWritesBothShortcuts) {
  auto installer = openInstaller();
  ASSERT_EQ(installer->install(defaultFolder(), dialogs), Installer::Outcome::Installed);
  installer->finish(defaultFolder(), true, true, true);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].program, installed(u"Kelvora"_s));
  EXPECT_TRUE(started[0].arguments.isEmpty());
  const QString entry = desktopEntryText(u"Kelvora"_s, installed(u"Kelvora"_s));
  EXPECT_EQ(desktopFolder(), home + u"/Desktop"_s);
  EXPECT_EQ(menuFolder(), tmpPath() + u"/share/applications"_s);
  EXPECT_EQ(read(desktopFolder() + u"/Kelvora.desktop"_s), entry.toUtf8());
  EXPECT_EQ(read(menuFolder() + u"/Kelvora.desktop"_s), entry.toUtf8());
  EXPECT_TRUE(QFileInfo(desktopFolder() + u"/Kelvora.desktop"_s).isExecutable());
}

TEST_F(InstallTest, FinishWithNothingCheckedOnlyEnds) {
  auto installer = openInstaller();
  ASSERT_EQ(installer->install(defaultFolder(), dialogs), Installer::Outcome::Installed);
  installer->finish(defaultFolder(), false, false, false);
  EXPECT_TRUE(started.empty());
  EXPECT_FALSE(QFileInfo::exists(desktopFolder()));
  EXPECT_FALSE(QFileInfo::exists(menuFolder()));
}

// Reads an Exec value back the way a desktop reads it: the string escapes
// first, then the quoting of the command line.
QStringList readExec(const QString& value) {
  QString unescaped;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] == u'\\' && i + 1 < value.size()) {
      const QChar next = value[++i];
      unescaped += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next;
    } else {
      unescaped += value[i];
    }
  }
  QStringList words;
  QString word;
  bool quoted = false;
  for (qsizetype i = 0; i < unescaped.size(); ++i) {
    const QChar c = unescaped[i];
    if (quoted && c == u'\\' && i + 1 < unescaped.size()) word += unescaped[++i];
    else if (c == u'"') quoted = !quoted;
    else if (c == u'%' && i + 1 < unescaped.size() && unescaped[i + 1] == u'%') word += unescaped[++i];
    else if (c == u' ' && !quoted) { words << word; word.clear(); }
    else word += c;
  }
  words << word;
  return words;
}

TEST(DesktopEntry, ExecNamesTheProgramWhateverItsPathHolds) {
  const QString paths[] = {
      u"/home/u/.local/opt/Kelvora/Kelvora"_s,
      u"/home/u/排课 软件/Kelvora"_s,
      u"/opt/a$b/`x`/\"q\"/back\\slash/100%/Kelvora"_s,
  };
  for (const QString& path : paths) {
    EXPECT_EQ(readExec(execValue(path)), QStringList{path}) << execValue(path).toStdString();
  }
  const QString text = desktopEntryText(u"Kelvora"_s, paths[1]);
  EXPECT_TRUE(text.startsWith(u"[Desktop Entry]\nType=Application\nName=Kelvora\n"_s));
  EXPECT_TRUE(text.contains(u"\nExec=\"/home/u/排课 软件/Kelvora\"\n"_s));
}

}  // namespace
}  // namespace kelvora::setup
