// Install, upgrade, uninstall and finish on real folders under a private home.
#include "desktopentry.h"
#include "installerfixture.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QSettings>
#include <QThread>

#include <functional>
#include <map>

namespace kelvora::setup {
namespace {

using namespace Qt::StringLiterals;

// Installs the product that SetUp builds and checks the disk, the stored settings and the dialog
// texts. The dialogs object lasts for the whole test, so messages from several installs pile up in
// it; tests look at the last one or clear the list first.
class InstallTest : public InstallerFixture {
 protected:
  // A small product: program, template, the school's data file in ct/ and
  // a folder three levels deep.
  void SetUp() override {
    // The base SetUp has to come first: it sets the source folder that writeData puts its files
    // under.
    InstallerFixture::SetUp();
    writeData(u"Kelvora"_s, "program v1");
    writeData(u"All.dat"_s, "template v1");
    writeData(u"ct/ks.dat"_s, "shipped school");
    // C.txt names files from ct/ that also go beside the program, so ct/ks.dat ends up in two
    // places, ct/ks.dat and ks.dat.
    writeData(u"C.txt"_s, "ks.dat\n");
    writeData(u"one/two/three/deep.txt"_s, "deep");
    // A folder chain with no file in it, to show that folders are created for their own sake and
    // not just on the way to a file.
    QDir().mkpath(source + u"/data/empty/inner"_s);
  }

  QString installed(const QString& relative) const { return defaultFolder() + u'/' + relative; }

  // Returns nothing because ASSERT_EQ can be used only in a function returning void. The joined
  // messages are printed on failure, as they hold the installer's own reason.
  void installDefault() {
    auto installer = openInstaller();
    ASSERT_EQ(installer->install(installer->defaultFolder(), dialogs), Installer::Outcome::Installed)
        << dialogs.messages.join(u" | "_s).toStdString();
  }

  // Every file and folder under `folder`, hidden ones included: relative
  // path (folders end in "/") to content.
  static std::map<QString, QByteArray> snapshot(const QString& folder) {
    // A map compares by path and content at once, so two snapshots are equal only if nothing was
    // added, removed or changed. A folder that does not exist gives an empty map.
    std::map<QString, QByteArray> entries;
    // Hidden is needed for names such as .notes, and System for links whose target is gone.
    // Subdirectories without FollowSymlinks keeps the walk from entering linked folders.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo entry = it.nextFileInfo();
      const QString relative = QDir(folder).relativeFilePath(entry.filePath());
      // A link to a folder gets an entry without the closing slash, so a folder swapped for a link
      // shows up as a difference.
      if (entry.isDir() && !entry.isSymLink()) {
        entries[relative + u'/'] = {};
      } else {
        entries[relative] = read(entry.filePath());
      }
    }
    return entries;
  }

  QString logPath() const { return tmpPath() + u"/config/TAVISEL_Kelvora.files.json"_s; }

  // Keys live in the "set" group, so "ver" is read as "set/ver". A missing file or key gives an
  // empty string.
  QString storedValue(const QString& key) const {
    return QSettings(settingsFile(), QSettings::IniFormat).value(u"set/"_s + key).toString();
  }

  ScriptedSetupDialogs dialogs;
};

TEST_F(InstallTest, FreshInstallIsRecordedAndTheNextStartIsAnUpgrade) {
  {
    // This installer is closed before the install, and -1 is what it reports when no version is
    // recorded. The installer opened at the end has to get 102 and the folder from what the
    // install stored.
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
  // The folder is empty in the source too, so no file copy could have created it.
  EXPECT_TRUE(QFileInfo(installed(u"empty/inner"_s)).isDir());
}

TEST_F(InstallTest, UpgradeKeepsTheSchoolsFilesAndReplacesEverythingElse) {
  // kb.dat is shipped in ct/ from the start, but the first C.txt does not name it, so the first
  // install puts no copy beside the program.
  writeData(u"ct/kb.dat"_s, "shipped curriculum");
  installDefault();
  write(installed(u"ks.dat"_s), "the school's own");
  QFile::remove(installed(u"kb.dat"_s));
  // All.dat is not named in C.txt, so it does not count as the school's: the edit is lost and
  // "template v1" comes back although the shipped file did not change.
  write(installed(u"All.dat"_s), "edited template");

  writeData(u"appname.txt"_s, "Kelvora\n103\n");
  writeData(u"Kelvora"_s, "program v2");
  writeData(u"ct/ks.dat"_s, "shipped school v2");
  // Naming both files covers both outcomes in one upgrade: ks.dat exists and keeps the school's
  // content, while kb.dat is absent and is filled in from ct/.
  writeData(u"C.txt"_s, "ks.dat\nkb.dat\n");
  installDefault();

  EXPECT_EQ(read(installed(u"ks.dat"_s)), "the school's own");
  EXPECT_EQ(read(installed(u"kb.dat"_s)), "shipped curriculum");
  EXPECT_EQ(read(installed(u"Kelvora"_s)), "program v2");
  EXPECT_EQ(read(installed(u"All.dat"_s)), "template v1");
  EXPECT_EQ(storedValue(u"ver"_s), u"103"_s);
}

TEST_F(InstallTest, ReplacingKeepsPermissionsAndNeverWritesThroughALink) {
  // The execute bit is set on the shipped file, as the installed copy is expected to take its
  // permissions from there.
  QFile::setPermissions(source + u"/data/Kelvora"_s,
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString outside = tmpPath() + u"/outside.txt"_s;
  write(outside, "not ours");
  QDir().mkpath(defaultFolder());
  // The link sits where All.dat must go. Opening that path for writing would change outside.txt,
  // so the installer has to replace the link itself. No answers are queued, so a question about
  // the existing entry would get Yes or Replace.
  ASSERT_TRUE(QFile::link(outside, installed(u"All.dat"_s)));

  installDefault();
  EXPECT_TRUE(QFileInfo(installed(u"Kelvora"_s)).isExecutable());
  EXPECT_FALSE(QFileInfo(installed(u"All.dat"_s)).isSymLink());
  EXPECT_EQ(read(installed(u"All.dat"_s)), "template v1");
  EXPECT_EQ(read(outside), "not ours");
}

TEST_F(InstallTest, FilesForTheHomeFolderNeverReplaceExistingOnes) {
  // What follows C/ is a path below the home folder. It is not mapped through the XDG variables,
  // which the fixture points elsewhere: b.txt lands in .local/share under home, not in the folder
  // XDG_DATA_HOME names.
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
  writeData(u"old.txt"_s, "copied, then deleted");
  writeData(u"logs/a.log"_s, "a");
  writeData(u"logs/b.log"_s, "b");
  writeData(u"logs/keep.txt"_s, "k");
  writeData(u"K.txt"_s, "old.txt\nlogs/*.log\none\nlo*/keep.txt\n");
  installDefault();
  EXPECT_FALSE(QFileInfo::exists(installed(u"old.txt"_s)));
  EXPECT_FALSE(QFileInfo::exists(installed(u"logs/a.log"_s)));
  EXPECT_FALSE(QFileInfo::exists(installed(u"logs/b.log"_s)));
  // Wildcards count in the last part only, and folders are never deleted.
  EXPECT_TRUE(QFileInfo::exists(installed(u"logs/keep.txt"_s)));
  EXPECT_TRUE(QFileInfo(installed(u"one"_s)).isDir());
}

// Each case installs into a folder of its own beside a folder of the user's
// ("outside") that must come through untouched; the install itself goes on.
// In the manifests and the lines expected, "@" stands for the outside folder
// and "~" for the home folder.
TEST_F(InstallTest, InstallLeavesAloneWhatLeadsOutsideItsFolder) {
  writeData(u"ct/kb.dat"_s, "shipped curriculum");
  // Says where a link to the outside folder is planted before the install: at sub or ct in the
  // install folder, at .config in the home folder, or nowhere.
  enum Link { NoLink, SubToOutside, CtToOutside, HomeConfigToOutside };
  struct Case {
    const char* what;
    QString kTxt;
    QString cTxt;
    Link link;
    QString refusedHere;  // lines under the install folder's heading
    QString refusedHome;  // lines under the home folder's heading
  };
  // The climbing paths are counted from the install folder. For a/../../outside/new.dat, "a/.."
  // leads back to Kelvora and the next ".." to the case folder, so the file would land in the
  // user's outside folder even though the path starts inside.
  const Case cases[] = {
      {"K.txt items climbing out or with a full path", u"../outside/victim.txt\n@/victim.txt\n"_s,
       u""_s, NoLink, u"../outside/victim.txt\n@/victim.txt"_s, {}},
      {"K.txt items through a linked folder", u"sub/victim.txt\nsub/*\n"_s, u""_s, SubToOutside,
       u"sub/victim.txt（“sub”是符号链接）\nsub/*（“sub”是符号链接）"_s, {}},
      {"C.txt names climbing out or with a full path", u""_s,
       u"a/../../outside/new.dat\n@/new.dat\n"_s, NoLink, u"a/../../outside/new.dat\n@/new.dat"_s,
       {}},
      {"C.txt name through a linked folder", u""_s, u"sub/kb.dat\n"_s, SubToOutside,
       u"sub/kb.dat（“sub”是符号链接）"_s, {}},
      {"the school's folder ct linked to the user's", u""_s, u""_s, CtToOutside,
       u"ct/kb.dat（“ct”是符号链接）\nct/ks.dat（“ct”是符号链接）"_s, {}},
      {"a home folder file through a linked folder", u""_s, u""_s, HomeConfigToOutside, {},
       u"~/.config/tool/a.conf（“.config”是符号链接）"_s},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString place = tmpPath() + u"/case%1"_s.arg(++n);
    const QString folder = place + u"/Kelvora"_s;
    const QString outside = place + u"/outside"_s;
    // The home member and HOME have to change together: the member feeds the expected texts, the
    // variable tells the installer where home is. A fresh home also keeps one case's link from
    // reaching the next.
    home = place + u"/home"_s;
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    // Without the record of the case before, each install starts as a fresh one.
    QFile::remove(settingsFile());
    // Takes the text by value because replace changes it in place, and the case tables have to
    // stay as written.
    const auto expand = [&](QString text) {
      return text.replace(u'@', outside).replace(u'~', home);
    };
    write(outside + u"/victim.txt"_s, "the user's");
    write(outside + u"/kb.dat"_s, "the user's curriculum");
    writeData(u"K.txt"_s, expand(c.kTxt).toUtf8());
    // ks.dat stays in the list for each case, so the last check can show that a refused neighbour
    // does not stop a proper item.
    writeData(u"C.txt"_s, "ks.dat\n" + expand(c.cTxt).toUtf8());
    // Creates the parent first, since a link cannot be made in a folder that does not exist yet.
    // In the sub and ct cases this also creates the install folder.
    const auto link = [&](const QString& at) {
      QDir().mkpath(QFileInfo(at).path());
      ASSERT_TRUE(QFile::link(outside, at));
    };
    switch (c.link) {
      case NoLink: break;
      case SubToOutside: link(folder + u"/sub"_s); break;
      case CtToOutside: link(folder + u"/ct"_s); break;
      case HomeConfigToOutside:
        writeData(u"C/.config/tool/a.conf"_s, "shipped a");
        link(home + u"/.config"_s);
        break;
    }
    // Taken after the user's files are written and before the install, so any difference later is
    // the installer's doing.
    const auto before = snapshot(outside);

    auto installer = openInstaller();
    ASSERT_EQ(installer->install(folder, dialogs), Installer::Outcome::Installed);
    // Stays empty if nothing was refused. Otherwise each heading starts with a blank line, and the
    // items follow as they were written in the manifest, with the linked folder named in brackets.
    QString said;
    if (!c.refusedHere.isEmpty()) {
      said += u"\n\n以下项目指向安装文件夹以外，已跳过：\n"_s + expand(c.refusedHere);
    }
    if (!c.refusedHome.isEmpty()) {
      said += u"\n\n以下项目指向用户主目录以外，已跳过：\n"_s + expand(c.refusedHome);
    }
    EXPECT_EQ(installer->refusedText(), said);
    EXPECT_EQ(snapshot(outside), before);
    EXPECT_EQ(read(folder + u"/Kelvora"_s), "program v1");
    // Holds for the ct case as well: ct/ks.dat is refused there because of the link, but the copy
    // beside the program does not pass through the installed ct.
    EXPECT_EQ(read(folder + u"/ks.dat"_s), "shipped school");
  }
}

TEST_F(InstallTest, ManifestProgramsStartWithTheirArgumentsSplitAndNoShell) {
  // The line "my tool" in A.txt could also mean a program "my" with one argument. As a file of
  // that full name exists, the whole line is expected to be the program.
  write(source + u"/my tool"_s, "#!/bin/sh\n");
  // "touch" has no slash and is passed on as a bare name, while bin/tool is taken from the install
  // folder.
  writeData(u"S.txt"_s, "touch \"a;b\" $HOME\nbin/tool --flag\n");
  writeData(u"A.txt"_s, "helper.sh one \"two three\"\nmy tool\n");
  auto installer = openInstaller();
  ASSERT_EQ(installer->install(defaultFolder(), dialogs), Installer::Outcome::Installed);

  // Two programs from S.txt come first, then two from A.txt.
  ASSERT_EQ(started.size(), 4u);
  EXPECT_EQ(started[0].program, u"touch"_s);
  // The quotes group words and are dropped, while ";" and "$HOME" arrive as plain characters: no
  // shell reads the line.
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
  // The script writes to a temporary name and renames it when done. The wait below looks only for
  // the file's existence, so writing straight to args.txt could let the test read half of it.
  write(script, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.tmp\" && mv \"$0.tmp\" " +
                    out.toUtf8() + "\n");
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  writeData(u"A.txt"_s, "tools/record.sh \"$HOME;x\" `id`\n");
  // Built directly and not through openInstaller, whose starter would record the program without
  // running it.
  Installer installer(source);
  ASSERT_TRUE(installer.open());
  ASSERT_EQ(installer.install(defaultFolder(), dialogs), Installer::Outcome::Installed);

  QElapsedTimer waited;
  // The program runs on its own, so the test polls every 20 ms for up to 20 seconds. If the file
  // does not come, read returns "<missing>" and the comparison fails.
  waited.start();
  while (!QFileInfo::exists(out) && waited.elapsed() < 20000) QThread::msleep(20);
  EXPECT_EQ(read(out), "$HOME;x\n`id`\n");
}

TEST_F(InstallTest, CopyFailuresSayWhyAndTakeTheInstallBack) {
  // A program that would start after a successful install; started staying empty shows that a
  // failed one does not get that far.
  writeData(u"S.txt"_s, "true\n");
  struct Case {
    const char* what;
    std::function<void()> arrange;
    QString line;
  };
  const Case cases[] = {
      {"a listed file missing from the data folder",
       [&] { writeData(u"C.txt"_s, "ks.dat\nmissing.dat\n"); },
       u"missing.dat：安装文件夹中缺少此文件"_s},
      {"a file where a folder must go",
       [&] {
         // Puts C.txt right again after the case before, so the blocked folder is the one failure
         // left. A plain file called "one" stands where the folder for deep.txt must go.
         writeData(u"C.txt"_s, "ks.dat\n");
         write(tmpPath() + u"/blocked/one"_s, "mine");
       },
       u"one/two/three/deep.txt：路径中有一项不是文件夹"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    const QString folder = tmpPath() + u"/blocked"_s;
    // In the first case the folder does not exist yet and the snapshot is empty; in the second it
    // holds the user's file "one", which has to survive the cleanup.
    const auto before = snapshot(folder);
    dialogs.messages.clear();
    auto installer = openInstaller();
    EXPECT_EQ(installer->install(folder, dialogs), Installer::Outcome::Stay);
    ASSERT_FALSE(dialogs.messages.isEmpty());
    const QString& said = dialogs.messages.last();
    // The count, the file and the reason open the message, and the note that the copies were
    // deleted closes it; the middle is left unchecked.
    EXPECT_TRUE(said.startsWith(u"有1个文件未能复制，安装没有完成：\n"_s + c.line + u"\n"_s))
        << said.toStdString();
    EXPECT_TRUE(said.endsWith(u"本次复制的文件已删除。"_s)) << said.toStdString();
    EXPECT_EQ(snapshot(folder), before);
    EXPECT_TRUE(started.empty());
    // Neither the settings nor the list of files may exist, or the next start would take the
    // failed install for a real one.
    EXPECT_FALSE(QFileInfo::exists(settingsFile()));
    EXPECT_FALSE(QFileInfo::exists(logPath()));
  }
}

TEST_F(InstallTest, AStoppedInstallLeavesEverythingAsItWas) {
  writeData(u"S.txt"_s, "true\n");
  // Fresh: even the folders made on the way to the install folder go.
  {
    auto installer = openInstaller();
    // Counts the calls to show that progress is reported once per file, with filesDone going up by
    // one. Returning false at the third file stops the install.
    int calls = 0;
    EXPECT_EQ(installer->install(defaultFolder(), dialogs,
                                 [&](const InstallProgress& now) {
                                   EXPECT_EQ(now.filesDone, ++calls);
                                   EXPECT_EQ(now.files, 8);  // 7 files under data, 1 from C.txt
                                   return now.filesDone < 3;
                                 }),
              Installer::Outcome::Stopped);
    EXPECT_EQ(dialogs.messages.last(), u"安装已取消：本次复制的文件已删除。"_s);
    // .local did not exist before, so it has to go along with the install folder two levels below
    // it.
    EXPECT_FALSE(QFileInfo::exists(home + u"/.local"_s));
  }
  // Upgrade: replaced files come back, the user's files stay, the record
  // and the list are untouched.
  installDefault();
  // The full install has just run the program in S.txt, so the record is emptied before checking
  // that the stopped upgrades start nothing.
  started.clear();
  write(installed(u"课程表/总课表.xls"_s), "exported");
  write(installed(u"ks.dat"_s), "the school's own");
  const auto before = snapshot(defaultFolder());
  const QByteArray logBefore = read(logPath());
  writeData(u"appname.txt"_s, "Kelvora\n103\n");
  writeData(u"Kelvora"_s, "program v2");
  writeData(u"new/added.txt"_s, "new");
  // With new/added.txt the upgrade has 9 files, so the stops fall after the first, in the middle
  // and after the very last one. Even at 9 of 9 the upgrade is taken back.
  for (const int stopAfter : {1, 5, 9}) {
    SCOPED_TRACE(stopAfter);
    auto installer = openInstaller();
    EXPECT_EQ(installer->install(defaultFolder(), dialogs,
                                 [&](const InstallProgress& now) { return now.filesDone < stopAfter; }),
              Installer::Outcome::Stopped);
    EXPECT_EQ(dialogs.messages.last(), u"安装已取消：本次复制的文件已删除，被替换的文件已恢复。"_s);
    EXPECT_EQ(snapshot(defaultFolder()), before);
    EXPECT_EQ(read(logPath()), logBefore);
    // The source already says 103, so a stored 102 shows that the version is not saved before the
    // upgrade is complete.
    EXPECT_EQ(storedValue(u"ver"_s), u"102"_s);
  }
  EXPECT_TRUE(started.empty());
}

TEST_F(InstallTest, SettingsThatCannotBeSavedLeaveNothingInstalled) {
  // A file where the configuration folder should be: no one can write there.
  write(tmpPath() + u"/blocked-config"_s, "x");
  // The path runs through a plain file, so the folder for the settings cannot be created, whatever
  // rights the user running the test has.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmpPath() + u"/blocked-config/sub"_s));
  writeData(u"S.txt"_s, "true\n");
  auto installer = openInstaller();
  EXPECT_EQ(installer->install(defaultFolder(), dialogs), Installer::Outcome::Stay);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].startsWith(u"安装信息无法保存（路径中有一项不是文件夹）："_s))
      << dialogs.messages[0].toStdString();
  EXPECT_TRUE(dialogs.messages[0].contains(u"安装没有完成。"_s));
  EXPECT_TRUE(started.empty());
  // The copies were made on the way to a save that failed, so they have to be gone again, with the
  // folders created for them.
  EXPECT_FALSE(QFileInfo::exists(home + u"/.local"_s));
  EXPECT_FALSE(installer->installationPresent());
}

TEST_F(InstallTest, UninstallThatCannotForgetTheInstallationRemovesNothing) {
  installDefault();
  const auto before = snapshot(defaultFolder());
  // Opened while the settings can still be reached. The variable is changed afterwards, so what
  // fails is saving during the uninstall, not reading the record at the start.
  auto installer = openInstaller();
  write(tmpPath() + u"/blocked-config"_s, "x");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmpPath() + u"/blocked-config/sub"_s));
  EXPECT_EQ(installer->uninstall(defaultFolder(), dialogs), Installer::Outcome::Stay);
  EXPECT_TRUE(dialogs.messages.last().startsWith(u"安装信息无法保存"_s));
  EXPECT_TRUE(dialogs.messages.last().endsWith(u"卸载没有完成，没有删除任何文件。"_s));
  // Forgetting the installation has to succeed before the first file is deleted; the other order
  // would leave a record of an installation already half gone.
  EXPECT_EQ(snapshot(defaultFolder()), before);
}

TEST_F(InstallTest, ANonEmptyFolderIsUsedOnlyWhenTheUserAgrees) {
  const QString desk = home + u"/Desktop"_s;
  struct Case {
    const char* what;
    QByteArray userFile;  // empty: the folder exists but is empty
    bool holdsProduct;
    std::deque<Answer> answers;
    // Whether the question about a folder that is not empty is expected. The case that holds the
    // product skips it, but gets the question about files of the same name.
    bool asked;
    Installer::Outcome outcome;
  };
  const Case cases[] = {
      {"empty folder", "", false, {}, false, Installer::Outcome::Installed},
      {"user's files, answered No", "mine", false, {Answer::No}, true, Installer::Outcome::Stay},
      {"user's files, answered Yes", "mine", false, {Answer::Yes}, true,
       Installer::Outcome::Installed},
      {"holds the product already", "mine", true, {}, false, Installer::Outcome::Installed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(desk).removeRecursively();
    // Removes the record of the case before; otherwise the folder would count as a known
    // installation and the product's files in it as setup's own.
    QFile::remove(settingsFile());
    QDir().mkpath(desk);
    // A hidden file is enough to make the folder count as not empty.
    if (!c.userFile.isEmpty()) write(desk + u"/.notes"_s, c.userFile);
    if (c.holdsProduct) write(desk + u"/Kelvora"_s, "old program");
    dialogs.messages.clear();
    dialogs.kinds.clear();
    dialogs.answers = c.answers;
    auto installer = openInstaller();
    // A relative name is taken from the home folder: "Desktop" becomes the full path that the
    // question shows.
    EXPECT_EQ(installer->install(u"Desktop"_s, dialogs), c.outcome);
    const QString question = u"“"_s + desk + u"”不是空文件夹，仍要安装到此处吗？"_s;
    EXPECT_EQ(dialogs.messages.contains(question), c.asked);
    if (c.asked) {
      EXPECT_EQ(dialogs.icons.back(), Icon::Question);
    }
    EXPECT_EQ(QFileInfo::exists(desk + u"/All.dat"_s), c.outcome == Installer::Outcome::Installed);
    if (!c.userFile.isEmpty()) {
      EXPECT_EQ(read(desk + u"/.notes"_s), c.userFile);
    }
    // A program of the product's name in a folder no installation is
    // recorded for is the user's: named, replaced only when asked, kept.
    if (c.holdsProduct) {
      // A single dialog, so the question about the folder was not asked as well. The queue is
      // empty and the answer is Replace, which moves the old program to Kelvora.kelvora-orig and
      // does not delete it.
      ASSERT_EQ(dialogs.kinds.size(), 1u);
      EXPECT_EQ(dialogs.kinds[0], Buttons::ReplaceKeepCancel);
      EXPECT_TRUE(dialogs.messages[0].contains(u"已有1个文件与要安装的文件同名：\nKelvora\n"_s));
      EXPECT_EQ(read(desk + u"/Kelvora.kelvora-orig"_s), "old program");
    }
  }
}

TEST_F(InstallTest, UninstallRemovesWhatSetupMadeAndKeepsTheRest) {
  // Installed into the user's own folder, upgraded once, used for a while.
  const QString desk = home + u"/Desktop"_s;
  write(desk + u"/letter.txt"_s, "mine");
  const QString listed = desk + u"/run/extra.cfg"_s;
  // D.txt names a file that setup does not place but the program makes later; uninstall is to
  // delete it too.
  writeData(u"D.txt"_s, "run/extra.cfg\n");
  writeData(u"C/.config/tool/a.conf"_s, "shipped a");
  // Shipped in the first version only. It has to be gone at the end, although the data folder no
  // longer has it when uninstall runs.
  writeData(u"old-only.txt"_s, "dropped by the upgrade");
  auto installer = openInstaller();
  ASSERT_EQ(installer->install(desk, dialogs), Installer::Outcome::Installed);
  QFile::remove(source + u"/data/old-only.txt"_s);
  writeData(u"appname.txt"_s, "Kelvora\n103\n");
  writeData(u"new/added.txt"_s, "added by the upgrade");
  // A new installer is opened so that it works from the changed data folder and the record of the
  // first install.
  installer = openInstaller();
  ASSERT_EQ(installer->install(desk, dialogs), Installer::Outcome::Installed);
  // The desktop folder is the install folder here, so the shortcut lands among the installed files
  // and must be removed from there as well.
  installer->finish(desk, false, true, true);
  write(listed, "made by the program");
  write(desk + u"/课程表/2024/总课表.xls"_s, "the school's work");
  write(desk + u"/one/two/notes.txt"_s, "mine, inside a folder setup made");
  const QString foreign = menuFolder() + u"/Other.desktop"_s;
  write(foreign, "[Desktop Entry]\n");

  dialogs.messages.clear();
  installer = openInstaller();
  EXPECT_EQ(installer->uninstall(desk, dialogs), Installer::Outcome::End);
  // A folder that setup did not make is named once with a slash, as run/ is, though it is empty
  // after extra.cfg went. Inside folders setup made, the user's file is named with its path, as in
  // one/two/notes.txt.
  EXPECT_EQ(dialogs.messages,
            (QStringList{u"确定要删除吗？"_s,
                         u"完成\n\n以下文件不是安装程序创建的，已保留：\n"
                         u"letter.txt\none/two/notes.txt\nrun/\n课程表/\n（位于"_s + desk + u"）"_s}));
  // one/ and one/two/ stay because they still hold notes.txt, while one/two/three/ has become
  // empty and goes.
  EXPECT_EQ(snapshot(desk),
            (std::map<QString, QByteArray>{{u"letter.txt"_s, "mine"},
                                           {u"one/"_s, {}},
                                           {u"one/two/"_s, {}},
                                           {u"one/two/notes.txt"_s, "mine, inside a folder setup made"},
                                           {u"run/"_s, {}},
                                           {u"课程表/"_s, {}},
                                           {u"课程表/2024/"_s, {}},
                                           {u"课程表/2024/总课表.xls"_s, "the school's work"}}));
  EXPECT_FALSE(QFileInfo::exists(listed));
  EXPECT_FALSE(QFileInfo::exists(home + u"/.config/tool"_s));
  EXPECT_FALSE(QFileInfo::exists(desktopFolder() + u"/Kelvora.desktop"_s));
  EXPECT_FALSE(QFileInfo::exists(menuFolder() + u"/Kelvora.desktop"_s));
  EXPECT_TRUE(QFileInfo::exists(foreign));
  EXPECT_FALSE(QFileInfo::exists(logPath()));
  // The record is cleared, not deleted: the version becomes 0 and the path empty, and that counts
  // as no installation present.
  EXPECT_EQ(storedValue(u"ver"_s), u"0"_s);
  EXPECT_EQ(storedValue(u"path"_s), QString());
  EXPECT_FALSE(openInstaller()->installationPresent());
}

TEST_F(InstallTest, UninstallOfAFolderSetupMadeLeavesNoTrace) {
  installDefault();
  auto installer = openInstaller();
  EXPECT_EQ(installer->uninstall(defaultFolder(), dialogs), Installer::Outcome::End);
  EXPECT_EQ(dialogs.messages, (QStringList{u"确定要删除吗？"_s, u"完成"_s}));
  // Setup made .local and the folders below it, and nothing else was put there, so the removal
  // goes up to the first folder that existed before.
  EXPECT_FALSE(QFileInfo::exists(home + u"/.local"_s));
}

TEST_F(InstallTest, UninstallListsAtMostTwentyKeptNames) {
  installDefault();
  // The numbers are padded to two digits, mine00 to mine24, so that sorting by name gives the same
  // order as counting.
  for (int i = 0; i < 25; ++i) write(installed(u"mine%1.txt"_s.arg(i, 2, 10, QChar(u'0'))), "m");
  auto installer = openInstaller();
  EXPECT_EQ(installer->uninstall(defaultFolder(), dialogs), Installer::Outcome::End);
  const QStringList lines = dialogs.messages.last().split(u'\n');
  // 3 lines, 20 names and 2 closing lines make 25, which happens to equal the number of files.
  // Names take indexes 3 to 22, so index 22 is the twentieth, mine19.txt, and index 23 gives the
  // full count.
  ASSERT_EQ(lines.size(), 25);  // 完成, blank, heading, 20 names, count, place
  EXPECT_EQ(lines[3], u"mine00.txt"_s);
  EXPECT_EQ(lines[22], u"mine19.txt"_s);
  EXPECT_EQ(lines[23], u"……等共25个"_s);
}

TEST_F(InstallTest, AFolderThatCannotBeMadeIsReported) {
  // A plain file where the parent folder would have to be, so the install folder cannot be
  // created.
  write(tmpPath() + u"/file"_s, "x");
  auto installer = openInstaller();
  const QString folder = tmpPath() + u"/file/Kelvora"_s;
  EXPECT_EQ(installer->install(folder, dialogs), Installer::Outcome::Stay);
  EXPECT_EQ(dialogs.messages,
            QStringList{u"无法创建安装位置："_s + folder + u"（路径中有一项不是文件夹）"_s});
  // Blanks alone count as no folder given, and the same installer can be asked again after a
  // refusal.
  EXPECT_EQ(installer->install(u"  "_s, dialogs), Installer::Outcome::Stay);
  EXPECT_EQ(dialogs.messages.last(), u"请输入安装位置。"_s);
  EXPECT_FALSE(QFileInfo::exists(settingsFile()));
}

TEST_F(InstallTest, RefusesToInstallIntoARootOrTheHomeFolder) {
  // The parent is the test's temporary folder. Installing there would mix the product with a
  // folder that has the home folder in it.
  const QString parent = QFileInfo(home).absolutePath();
  const std::pair<QString, QString> cases[] = {
      {u"/"_s, u"安装位置不能是磁盘的根目录：/"_s},
      {home, u"安装位置不能是用户主目录："_s + home},
      {u"~"_s, u"安装位置不能是用户主目录："_s + home},
      {parent, u"安装位置不能包含用户主目录："_s + parent},
  };
  // The same rule has to hold for "~" as for the spelled-out home path, so the check comes after
  // the text is turned into a path. Each refusal happens before anything is written.
  for (const auto& [text, message] : cases) {
    auto installer = openInstaller();
    EXPECT_EQ(installer->install(text, dialogs), Installer::Outcome::Stay);
    EXPECT_EQ(dialogs.messages.last(), message);
  }
  EXPECT_FALSE(QFileInfo::exists(home + u"/Kelvora"_s));
  EXPECT_FALSE(QFileInfo::exists(settingsFile()));
}

TEST_F(InstallTest, UninstallAnsweredNoTouchesNothing) {
  installDefault();
  auto installer = openInstaller();
  // Queued after the install, so that the uninstall question is the one that takes this answer.
  dialogs.answers = {Answer::No};
  EXPECT_EQ(installer->uninstall(defaultFolder(), dialogs), Installer::Outcome::Stay);
  EXPECT_EQ(read(installed(u"Kelvora"_s)), "program v1");
  EXPECT_EQ(storedValue(u"ver"_s), u"102"_s);
}

TEST_F(InstallTest, UninstallWithNoFolderEndsAndKeepsTheRecord) {
  installDefault();
  // With no folder known, an item naming a full path leads nowhere setup owns.
  const QString victim = tmpPath() + u"/victim.txt"_s;
  write(victim, "the user's");
  // Written after the install, so uninstall reads D.txt from the data folder at that time. The
  // relative item "Kelvora" has no folder to belong to and is passed over in silence; the full
  // path is reported as skipped.
  writeData(u"D.txt"_s, "Kelvora\n" + victim.toUtf8() + "\n");
  auto installer = openInstaller();
  EXPECT_EQ(installer->uninstall(QString(), dialogs), Installer::Outcome::End);
  EXPECT_EQ(dialogs.messages.last(),
            u"未找到配制文件！\n\n以下项目指向安装文件夹以外，已跳过：\n"_s + victim);
  EXPECT_EQ(read(victim), "the user's");
  // The outcome is End although nothing was removed, so the record has to stay for a later
  // uninstall that knows the folder.
  EXPECT_EQ(storedValue(u"ver"_s), u"102"_s);
  EXPECT_EQ(read(installed(u"Kelvora"_s)), "program v1");
}

TEST_F(InstallTest, WithoutAListUninstallRefusesFoldersItWouldDestroy) {
  installDefault();
  // Without the list, uninstall cannot tell setup's files from others and would empty the whole
  // folder, so extra checks on the folder come into play.
  ASSERT_TRUE(QFile::remove(logPath()));
  const QString parent = QFileInfo(home).absolutePath();
  const QString stranger = tmpPath() + u"/stranger"_s;
  write(stranger + u"/letter.txt"_s, "keep me");
  // Makes the home folder look like an installation. The check that the folder contains Kelvora
  // would let it pass, so the home folder has to be refused by a rule of its own.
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
  // A file setup placed, now a link: the link goes, what it points at stays.
  ASSERT_TRUE(QFile::remove(installed(u"All.dat"_s)));
  // Deleting a link removes the link alone, so the entry can go without harm to precious.txt.
  ASSERT_TRUE(QFile::link(outside + u"/precious.txt"_s, installed(u"All.dat"_s)));
  // A folder setup made, now a link to the user's folder: nothing is removed through it.
  ASSERT_TRUE(QDir(installed(u"empty"_s)).removeRecursively());
  // In the message this entry is "empty" without a slash: it is now a link, not the folder setup
  // made, and so it is kept.
  ASSERT_TRUE(QFile::link(outside, installed(u"empty"_s)));

  auto installer = openInstaller();
  EXPECT_EQ(installer->uninstall(defaultFolder(), dialogs), Installer::Outcome::End);
  EXPECT_EQ(dialogs.messages.last(),
            u"完成\n\n以下文件不是安装程序创建的，已保留：\nempty\n（位于"_s + defaultFolder() + u"）"_s);
  EXPECT_FALSE(QFileInfo(installed(u"All.dat"_s)).isSymLink());
  EXPECT_EQ(read(outside + u"/precious.txt"_s), "p");
}

// As above: "@" stands for the user's folder beside the installation, which
// uninstall must leave whole, while it removes the rest and says what it skipped.
TEST_F(InstallTest, UninstallRemovesNothingOutsideItsFolder) {
  struct Case {
    const char* what;
    QString dTxt;
    // Both links are made after the install, so it is uninstall's own check of the path that is
    // tested here, not the one install makes.
    bool subToOutside;  // <install>/sub, a link to the user's folder
    bool ctToOutside;   // <install>/ct, where setup placed files, now such a link
    QString refused;
  };
  const Case cases[] = {
      {"D.txt items climbing out or with a full path", u"../outside/victim.txt\n@/victim.txt\n"_s,
       false, false, u"../outside/victim.txt\n@/victim.txt"_s},
      {"D.txt items through a linked folder", u"sub/victim.txt\nsub/*.txt\n"_s, true, false,
       u"sub/victim.txt（“sub”是符号链接）\nsub/*.txt（“sub”是符号链接）"_s},
      {"files setup placed, now behind a link", u""_s, false, true,
       u"ct/ks.dat（“ct”是符号链接）"_s},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString place = tmpPath() + u"/case%1"_s.arg(++n);
    const QString folder = place + u"/Kelvora"_s;
    const QString outside = place + u"/outside"_s;
    QFile::remove(settingsFile());
    const auto expand = [&](QString text) { return text.replace(u'@', outside); };
    writeData(u"D.txt"_s, expand(c.dTxt).toUtf8());
    // D.txt is in place before this install. For the first case, ../outside/victim.txt counted
    // from the Kelvora folder is the victim file in the outside folder next to it.
    auto installer = openInstaller();
    ASSERT_EQ(installer->install(folder, dialogs), Installer::Outcome::Installed);
    write(outside + u"/victim.txt"_s, "the user's");
    // Has the same name as a file setup placed in ct/. Once ct is a link, the listed ct/ks.dat
    // leads to this file, and deleting by the list alone would take the user's copy.
    write(outside + u"/ks.dat"_s, "the user's school");
    if (c.subToOutside) {
      ASSERT_TRUE(QFile::link(outside, folder + u"/sub"_s));
    }
    if (c.ctToOutside) {
      ASSERT_TRUE(QDir(folder + u"/ct"_s).removeRecursively());
      ASSERT_TRUE(QFile::link(outside, folder + u"/ct"_s));
    }
    const auto before = snapshot(outside);

    dialogs.messages.clear();
    installer = openInstaller();
    EXPECT_EQ(installer->uninstall(folder, dialogs), Installer::Outcome::End);
    // The user's own files may follow, after a blank line.
    const QString said = u"完成\n\n以下项目指向安装文件夹以外，已跳过：\n"_s + expand(c.refused);
    const QString& last = dialogs.messages.last();
    EXPECT_TRUE(last == said || last.startsWith(said + u"\n\n"_s)) << last.toStdString();
    EXPECT_EQ(snapshot(outside), before);
    // Skipping some items must not stop the rest: the program itself is still removed.
    EXPECT_FALSE(QFileInfo::exists(folder + u"/Kelvora"_s));
  }
}

TEST_F(InstallTest, FinishRunsTheProgramAndWritesBothShortcuts) {
  auto installer = openInstaller();
  ASSERT_EQ(installer->install(defaultFolder(), dialogs), Installer::Outcome::Installed);
  // The three flags are, in order, to start the program, to write the desktop shortcut and to
  // write the menu entry.
  installer->finish(defaultFolder(), true, true, true);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].program, installed(u"Kelvora"_s));
  EXPECT_TRUE(started[0].arguments.isEmpty());
  const QString entry = desktopEntryText(u"Kelvora"_s, installed(u"Kelvora"_s));
  EXPECT_EQ(desktopFolder(), home + u"/Desktop"_s);
  // The menu folder follows XDG_DATA_HOME, which the fixture sets to share in the temporary
  // folder, while the desktop folder is found below home.
  EXPECT_EQ(menuFolder(), tmpPath() + u"/share/applications"_s);
  EXPECT_EQ(read(desktopFolder() + u"/Kelvora.desktop"_s), entry.toUtf8());
  EXPECT_EQ(read(menuFolder() + u"/Kelvora.desktop"_s), entry.toUtf8());
  EXPECT_TRUE(QFileInfo(desktopFolder() + u"/Kelvora.desktop"_s).isExecutable());
}

TEST_F(InstallTest, FinishWithNothingCheckedWritesOnlyTheHiddenEntry) {
  auto installer = openInstaller();
  ASSERT_EQ(installer->install(defaultFolder(), dialogs), Installer::Outcome::Installed);
  installer->finish(defaultFolder(), false, false, false);
  EXPECT_TRUE(started.empty());
  // With the desktop shortcut not wanted, not even the folder for it is created.
  EXPECT_FALSE(QFileInfo::exists(desktopFolder()));
  // School files still open with the program; the menu does not show it.
  EXPECT_EQ(read(menuFolder() + u"/Kelvora.desktop"_s),
            desktopEntryText(u"Kelvora"_s, installed(u"Kelvora"_s), false).toUtf8());
}

// Reads an Exec value back the way a desktop reads it: the string escapes
// first, then the quoting of the command line.
QStringList readExec(const QString& value) {
  // First pass, the escapes of the file format: \s is a space, \n a line break, and another
  // escaped character stands for itself, so two backslashes become one.
  QString unescaped;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] == u'\\' && i + 1 < value.size()) {
      const QChar next = value[++i];
      unescaped += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next;
    } else {
      unescaped += value[i];
    }
  }
  // Second pass, over the result of the first: quotes switch grouping on and off, and a space
  // outside them ends a word. The order matters: four backslashes in a quoted value become two in
  // the first pass and one here.
  QStringList words;
  QString word;
  bool quoted = false;
  for (qsizetype i = 0; i < unescaped.size(); ++i) {
    const QChar c = unescaped[i];
    // A backslash escapes only inside quotes, so an escaped quote is added to the word and does
    // not end the group. Below, %% gives one percent sign, while a single % stays as it is and
    // leaves %f readable.
    if (quoted && c == u'\\' && i + 1 < unescaped.size()) word += unescaped[++i];
    else if (c == u'"') quoted = !quoted;
    else if (c == u'%' && i + 1 < unescaped.size() && unescaped[i + 1] == u'%') word += unescaped[++i];
    else if (c == u' ' && !quoted) { words << word; word.clear(); }
    else word += c;
  }
  // No space follows the last word, so it is added after the loop. An empty value therefore gives
  // one empty word.
  words << word;
  return words;
}

TEST(DesktopEntry, ExecNamesTheProgramWhateverItsPathHolds) {
  // Paths with characters that mean something in an Exec line: a space, $, backquotes, quotes, a
  // backslash and %. The folder called %f must come back as a name and not be taken for the place
  // of the opened file.
  const QString paths[] = {
      u"/home/u/.local/opt/Kelvora/Kelvora"_s,
      u"/home/u/排课 软件/Kelvora"_s,
      u"/opt/a$b/`x`/\"q\"/back\\slash/100%/Kelvora"_s,
      u"/opt/%f/Kelvora"_s,
  };
  for (const QString& path : paths) {
    // Reading the value back must give one word equal to the path; a missed quote or escape would
    // split or change it.
    EXPECT_EQ(readExec(execValue(path)), QStringList{path}) << execValue(path).toStdString();
  }
  // The entry opens a school file given to it, and says which files those are.
  for (const QString& path : paths) {
    const QString text = desktopEntryText(u"Kelvora"_s, path);
    EXPECT_TRUE(text.startsWith(u"[Desktop Entry]\nType=Application\nName=Kelvora\n"_s));
    QString exec;
    for (const QString& line : text.split(u'\n')) {
      // "Exec=" is five characters long, so mid(5) leaves the value. Without such a line exec
      // stays empty and the comparison below fails.
      if (line.startsWith(u"Exec="_s)) exec = line.mid(5);
    }
    // The word after the path is %f, which the desktop replaces with the file being opened.
    EXPECT_EQ(readExec(exec), (QStringList{path, u"%f"_s})) << exec.toStdString();
    EXPECT_TRUE(text.contains(u"\nMimeType=application/x-kelvora-school;\n"_s));
    // The third argument is left out here, and the entry is then one that the menu shows.
    EXPECT_FALSE(text.contains(u"NoDisplay"_s));
  }
}

}  // namespace
}  // namespace kelvora::setup
