// Install and uninstall against what a user's machine may hold: links on the
// way to the install folder, files of the user's with the product's names, a
// second setup, another recorded installation, pipes where files should be,
// large files, signals, and lists that cannot be trusted.
#include "desktopentry.h"
#include "folders.h"
#include "installerfixture.h"
#include "installlog.h"
#include "manifest.h"
#include "termination.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <chrono>
#include <csignal>
#include <future>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvora::setup {
namespace {

using namespace Qt::StringLiterals;

class HazardTest : public InstallerFixture {
 protected:
  void SetUp() override {
    InstallerFixture::SetUp();
    writeData(u"Kelvora"_s, "program v1");
    writeData(u"All.dat"_s, "template v1");
    writeData(u"sample.mkl"_s, "shipped sample");
    writeData(u"ct/ks.dat"_s, "shipped school");
    writeData(u"C.txt"_s, "ks.dat\n");
  }
  void TearDown() override { clearTerminationRequest(); }

  QString installed(const QString& relative) const { return defaultFolder() + u'/' + relative; }
  QString logPath() const { return tmpPath() + u"/config/TAVISEL_Kelvora.files.json"_s; }
  QString storedValue(const QString& key) const {
    return QSettings(settingsFile(), QSettings::IniFormat).value(u"set/"_s + key).toString();
  }

  // Every entry under `folder`, hidden ones too: relative path (folders end
  // in "/", links in " -> target") to content.
  static std::map<QString, QByteArray> snapshot(const QString& folder) {
    std::map<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo entry = it.nextFileInfo();
      const QString relative = QDir(folder).relativeFilePath(entry.filePath());
      struct stat st {};
      ::lstat(QFile::encodeName(entry.filePath()).constData(), &st);
      if (S_ISFIFO(st.st_mode)) {
        entries[relative + u" (pipe)"_s] = {};
      } else if (entry.isSymLink()) {
        entries[relative + u" -> "_s + entry.symLinkTarget()] = {};
      } else if (entry.isDir()) {
        entries[relative + u'/'] = {};
      } else {
        entries[relative] = read(entry.filePath());
      }
    }
    return entries;
  }

  Installer::Outcome install(const QString& folder, const Installer::Progress& progress = {}) {
    auto installer = openInstaller();
    return installer->install(folder, dialogs, progress);
  }

  ScriptedSetupDialogs dialogs;
};

// 1. A folder reached through a link is the folder the link leads to: it is
// shown and recorded as such, and asked about when it holds files.
TEST_F(HazardTest, AnInstallFolderThroughALinkIsItsRealFolder) {
  const QString real = tmpPath() + u"/elsewhere/Schule"_s;
  write(real + u"/sample.mkl"_s, "the user's allocation");
  write(real + u"/letter.txt"_s, "mine");
  ASSERT_TRUE(QFile::link(real, home + u"/Kelvora-link"_s));
  // A parent that is a link below the home folder leads elsewhere as well.
  ASSERT_TRUE(QDir().mkpath(tmpPath() + u"/big"_s));
  ASSERT_TRUE(QFile::link(tmpPath() + u"/big"_s, home + u"/apps"_s));

  auto installer = openInstaller();
  EXPECT_EQ(installer->realInstallFolder(u"Kelvora-link"_s), real);
  EXPECT_EQ(installer->realInstallFolder(home + u"/apps/Kelvora"_s), tmpPath() + u"/big/Kelvora"_s);
  EXPECT_EQ(installer->realInstallFolder(u"~/apps/../apps/Kelvora"_s), tmpPath() + u"/big/Kelvora"_s);

  // 保留原文件: the user's file stays, the rest is installed, the record
  // names the real folder.
  dialogs.answers = {Answer::Keep};
  ASSERT_EQ(installer->install(u"Kelvora-link"_s, dialogs), Installer::Outcome::Installed);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.kinds[0], Buttons::ReplaceKeepCancel);
  EXPECT_TRUE(dialogs.messages[0].startsWith(u"“"_s + real + u"”中已有1个文件与要安装的文件同名：\nsample.mkl\n\n"_s))
      << dialogs.messages[0].toStdString();
  EXPECT_EQ(read(real + u"/sample.mkl"_s), "the user's allocation");
  EXPECT_EQ(read(real + u"/Kelvora"_s), "program v1");
  EXPECT_EQ(installer->installedPath(), real);
  EXPECT_EQ(storedValue(u"path"_s), real);
  EXPECT_TRUE(QFileInfo(home + u"/Kelvora-link"_s).isSymLink());

  // Uninstall, through the link again, takes only what setup made.
  dialogs.messages.clear();
  installer = openInstaller();
  EXPECT_EQ(installer->uninstall(u"Kelvora-link"_s, dialogs), Installer::Outcome::End);
  EXPECT_EQ(dialogs.messages.last(), u"完成\n\n以下文件不是安装程序创建的，已保留：\nletter.txt\nsample.mkl\n（位于"_s +
                                         real + u"）"_s);
  EXPECT_EQ(snapshot(real), (std::map<QString, QByteArray>{{u"letter.txt"_s, "mine"},
                                                           {u"sample.mkl"_s, "the user's allocation"}}));
}

// 2. 替换 keeps the user's file as NAME.kelvora-orig and uninstall puts it
// back; 取消 changes nothing; a file that already holds what would be copied
// is not asked about.
TEST_F(HazardTest, AUsersFileIsReplacedOnlyWhenAskedAndComesBack) {
  const QString folder = tmpPath() + u"/theirs"_s;
  write(folder + u"/sample.mkl"_s, "the user's allocation");
  write(folder + u"/All.dat"_s, "template v1");  // the same as the product's
  write(folder + u"/Kelvora.kelvora-orig"_s, "an older keepsake");
  mkfifo(QFile::encodeName(folder + u"/Kelvora"_s).constData(), 0644);
  const auto before = snapshot(folder);

  dialogs.answers = {Answer::Cancel};
  EXPECT_EQ(install(folder), Installer::Outcome::Stay);
  EXPECT_EQ(snapshot(folder), before);
  EXPECT_FALSE(QFileInfo::exists(settingsFile()));
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.messages[0],
            u"“"_s + folder +
                u"”中已有2个文件与要安装的文件同名：\nKelvora\nsample.mkl\n\n"
                u"替换：安装这些文件，原文件改名为“文件名.kelvora-orig”保留，卸载时恢复。\n"
                u"保留原文件：这些文件不安装，原文件保持不变。\n取消：不安装。"_s);
  EXPECT_EQ(dialogs.icons[0], Icon::Question);

  dialogs.messages.clear();
  dialogs.answers = {Answer::Replace};
  auto installer = openInstaller();
  ASSERT_EQ(installer->install(folder, dialogs), Installer::Outcome::Installed);
  EXPECT_EQ(read(folder + u"/sample.mkl"_s), "shipped sample");
  EXPECT_EQ(read(folder + u"/sample.mkl.kelvora-orig"_s), "the user's allocation");
  EXPECT_EQ(read(folder + u"/Kelvora"_s), "program v1");
  EXPECT_EQ(read(folder + u"/Kelvora.kelvora-orig"_s), "an older keepsake");
  EXPECT_TRUE(QFileInfo(folder + u"/Kelvora.kelvora-orig2"_s).exists());  // the pipe, set aside
  EXPECT_TRUE(installer->refusedText().contains(u"以下原有文件已改名保留，卸载时恢复：\n"
                                                u"Kelvora → Kelvora.kelvora-orig2\nsample.mkl → sample.mkl.kelvora-orig"_s))
      << installer->refusedText().toStdString();

  dialogs.messages.clear();
  installer = openInstaller();
  EXPECT_EQ(installer->uninstall(folder, dialogs), Installer::Outcome::End);
  const QString& said = dialogs.messages.last();
  EXPECT_TRUE(said.startsWith(u"完成\n\n以下原有文件已恢复：\nKelvora\nsample.mkl\n\n以下文件不是安装程序创建的，已保留：\n"
                              u"All.dat\nKelvora.kelvora-orig\n"_s))
      << said.toStdString();
  EXPECT_EQ(snapshot(folder), before);
}

TEST_F(HazardTest, TheQuestionNamesTwentyFilesAndCountsTheRest) {
  const QString folder = tmpPath() + u"/many"_s;
  for (int i = 0; i < 25; ++i) {
    const QString name = u"f%1.dat"_s.arg(i, 2, 10, QChar(u'0'));
    writeData(name, "product");
    write(folder + u'/' + name, "the user's");
  }
  dialogs.answers = {Answer::Cancel};
  EXPECT_EQ(install(folder), Installer::Outcome::Stay);
  const QStringList lines = dialogs.messages[0].split(u'\n');
  EXPECT_EQ(lines[0], u"“"_s + folder + u"”中已有25个文件与要安装的文件同名："_s);
  EXPECT_EQ(lines[1], u"f00.dat"_s);
  EXPECT_EQ(lines[20], u"f19.dat"_s);
  EXPECT_EQ(lines[21], u"……等共25个"_s);
}

// An upgrade replaces setup's own files without a word, but a file of the
// user's that a new version would overwrite is asked about.
TEST_F(HazardTest, AnUpgradeAsksOnlyAboutFilesThatAreNotSetups) {
  ASSERT_EQ(install(defaultFolder()), Installer::Outcome::Installed);
  write(installed(u"notes.txt"_s), "the user's notes");
  writeData(u"appname.txt"_s, "Kelvora\n103\n");
  writeData(u"Kelvora"_s, "program v2");
  writeData(u"notes.txt"_s, "release notes");
  dialogs.messages.clear();
  dialogs.answers = {Answer::Keep};
  ASSERT_EQ(install(defaultFolder()), Installer::Outcome::Installed);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].contains(u"已有1个文件与要安装的文件同名：\nnotes.txt\n"_s));
  EXPECT_EQ(read(installed(u"notes.txt"_s)), "the user's notes");
  EXPECT_EQ(read(installed(u"Kelvora"_s)), "program v2");
}

// A record made when the folder was named through a link (as setup did
// before it resolved links) still counts for the real folder.
TEST_F(HazardTest, ARecordThroughALinkCountsForTheRealFolder) {
  const QString real = tmpPath() + u"/real/Kelvora"_s;
  ASSERT_EQ(install(real), Installer::Outcome::Installed);
  ASSERT_TRUE(QFile::link(tmpPath() + u"/real"_s, home + u"/link"_s));
  const QString named = home + u"/link/Kelvora"_s;
  auto log = readInstallLog(logPath());
  ASSERT_TRUE(log);
  const QString text = QString::fromUtf8(read(logPath())).replace(real, named);
  write(logPath(), text.toUtf8());
  QSettings(settingsFile(), QSettings::IniFormat).setValue(u"set/path"_s, named);

  writeData(u"appname.txt"_s, "Kelvora\n103\n");
  writeData(u"Kelvora"_s, "program v2");
  dialogs.messages.clear();
  ASSERT_EQ(install(named), Installer::Outcome::Installed);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'|').toStdString();
  EXPECT_EQ(read(real + u"/Kelvora"_s), "program v2");
  EXPECT_EQ(storedValue(u"path"_s), real);

  dialogs.messages.clear();
  EXPECT_EQ(openInstaller()->uninstall(named, dialogs), Installer::Outcome::End);
  EXPECT_EQ(dialogs.messages.last(), u"完成"_s);
  EXPECT_FALSE(QFileInfo::exists(real));
}

// 3. One setup at a time; the lock goes with the setup that held it.
TEST_F(HazardTest, OnlyOneSetupRunsAtATime) {
  auto first = openInstaller();
  ASSERT_TRUE(first->takeSetupLock());
  EXPECT_EQ(first->lockPath(), tmpPath() + u"/config/TAVISEL_Kelvora.lock"_s);
  EXPECT_TRUE(QFileInfo::exists(first->lockPath()));
  auto second = openInstaller();
  EXPECT_FALSE(second->takeSetupLock());
  first.reset();
  EXPECT_FALSE(QFileInfo::exists(openInstaller()->lockPath()));
  auto third = openInstaller();
  EXPECT_TRUE(third->takeSetupLock());
}

// A lock file left by a setup that was killed does not keep the next out.
TEST_F(HazardTest, ALockLeftBehindDoesNotCount) {
  write(tmpPath() + u"/config/TAVISEL_Kelvora.lock"_s, "12345");
  EXPECT_TRUE(openInstaller()->takeSetupLock());
}

// 3. Installing elsewhere while an installation is recorded asks to
// uninstall that one first; nothing is orphaned.
TEST_F(HazardTest, InstallingElsewhereUninstallsTheRecordedOneFirst) {
  ASSERT_EQ(install(defaultFolder()), Installer::Outcome::Installed);
  const QString other = tmpPath() + u"/other/Kelvora"_s;
  const QString question = u"Kelvora已经安装在“"_s + defaultFolder() + u"”。\n要安装到“"_s + other +
                           u"”，需要先卸载原来的安装，否则原来的文件将无法再卸载。\n现在卸载原来的安装吗？"_s;

  dialogs.messages.clear();
  dialogs.answers = {Answer::No};
  EXPECT_EQ(install(other), Installer::Outcome::Stay);
  EXPECT_EQ(dialogs.messages, QStringList{question});
  EXPECT_FALSE(QFileInfo::exists(other));
  EXPECT_EQ(storedValue(u"path"_s), defaultFolder());

  dialogs.messages.clear();
  dialogs.answers = {Answer::Yes};
  auto installer = openInstaller();
  ASSERT_EQ(installer->install(other, dialogs), Installer::Outcome::Installed);
  EXPECT_EQ(dialogs.messages, (QStringList{question, u"原来的安装已卸载：完成"_s}));
  EXPECT_FALSE(QFileInfo::exists(home + u"/.local"_s));
  EXPECT_EQ(read(other + u"/Kelvora"_s), "program v1");
  EXPECT_EQ(storedValue(u"path"_s), other);
  const auto log = readInstallLog(logPath());
  ASSERT_TRUE(log);
  EXPECT_EQ(log->folder, other);
  for (const QString& file : log->files) EXPECT_TRUE(file.startsWith(other + u'/')) << file.toStdString();
}

// 4. A pipe in the installation folder is refused at once, and so is one
// under a manifest's or the settings' name: nothing waits on it.
TEST_F(HazardTest, APipeInTheInstallationFolderNeverStopsSetup) {
  const QString pipe = source + u"/data/zz.fifo"_s;
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
  auto run = std::async(std::launch::async, [this] {
    ScriptedSetupDialogs own;
    auto installer = std::make_unique<Installer>(source);
    installer->setStarter([](const QString&, const QStringList&, const QString&) { return true; });
    if (!installer->open()) return QStringList{u"not opened"_s};
    installer->install(defaultFolder(), own);
    return own.messages;
  });
  if (run.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    // Let the stuck reader go before failing.
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    FAIL() << "setup waited on a pipe";
  }
  const QStringList said = run.get();
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said[0].startsWith(u"有1个文件未能复制，安装没有完成：\nzz.fifo：安装文件夹中的此项是管道，不是普通文件\n"_s))
      << said[0].toStdString();
  EXPECT_FALSE(QFileInfo::exists(home + u"/.local"_s));
  ::unlink(QFile::encodeName(pipe).constData());

  // Manifests, appname.txt and the settings that are pipes read as nothing.
  for (const QString& name : {u"K.txt"_s, u"D.txt"_s}) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(source + u"/data/"_s + name).constData(), 0644), 0);
  }
  QDir().mkpath(QFileInfo(settingsFile()).path());
  ASSERT_EQ(::mkfifo(QFile::encodeName(settingsFile()).constData(), 0644), 0);
  auto opened = std::async(std::launch::async, [this] {
    auto installer = std::make_unique<Installer>(source);
    return installer->open() ? installer->installedVersion() : -2;
  });
  ASSERT_EQ(opened.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "setup waited on a pipe";
  EXPECT_EQ(opened.get(), -1);
  EXPECT_FALSE(readManifest(source + u"/data/K.txt"_s).size());
  ::unlink(QFile::encodeName(source + u"/data/K.txt"_s).constData());
  ::unlink(QFile::encodeName(source + u"/data/D.txt"_s).constData());
  ::unlink(QFile::encodeName(settingsFile()).constData());
  QFile::remove(source + u"/data/appname.txt"_s);
  ASSERT_EQ(::mkfifo(QFile::encodeName(source + u"/data/appname.txt"_s).constData(), 0644), 0);
  auto noApp = std::async(std::launch::async, [this] { return Installer(source).open(); });
  ASSERT_EQ(noApp.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "setup waited on a pipe";
  EXPECT_FALSE(noApp.get());
}

// 4. A large file is copied in pieces: the progress moves during it, and a
// stop takes effect within a moment, leaving nothing of the copy behind.
TEST_F(HazardTest, ALargeFileMovesTheProgressAndStopsAtOnce) {
  const qint64 size = 48 << 20;
  {
    QFile big(source + u"/data/big.bin"_s);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    const QByteArray block(1 << 20, 'k');
    for (qint64 done = 0; done < size; done += block.size()) ASSERT_EQ(big.write(block), block.size());
  }
  std::vector<InstallProgress> seen;
  QElapsedTimer sinceStop;
  EXPECT_EQ(install(defaultFolder(),
                    [&](const InstallProgress& now) {
                      seen.push_back(now);
                      const bool inTheBigFile = now.filesDone < now.files && now.bytesDone > (8 << 20);
                      if (inTheBigFile && !sinceStop.isValid()) sinceStop.start();
                      return !inTheBigFile;
                    }),
            Installer::Outcome::Stopped);
  ASSERT_TRUE(sinceStop.isValid()) << "no progress during the large file";
  EXPECT_LT(sinceStop.elapsed(), 1000);
  ASSERT_GE(seen.size(), 3u);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i].bytesDone, seen[i - 1].bytesDone);
  EXPECT_EQ(seen.back().bytes, size + qint64(QByteArray("Kelvora\n102\n").size() + 10 + 11 + 14 + 7 + 14 * 2));
  EXPECT_EQ(dialogs.messages.last(), u"安装已取消：本次复制的文件已删除。"_s);
  EXPECT_FALSE(QFileInfo::exists(home + u"/.local"_s));
}

// 4. SIGTERM, SIGHUP or SIGINT during an install or an upgrade take it back
// as 取消 does, without a message: the old files come back, the record
// stays, no hidden folder of setup's is left.
TEST_F(HazardTest, ASignalDuringTheCopyTakesTheRunBack) {
  watchTerminationSignals();
  ASSERT_EQ(install(defaultFolder()), Installer::Outcome::Installed);
  write(installed(u"ks.dat"_s), "the school's own");
  const auto before = snapshot(defaultFolder());
  const QByteArray logBefore = read(logPath());
  writeData(u"appname.txt"_s, "Kelvora\n103\n");
  writeData(u"Kelvora"_s, "program v2");
  writeData(u"new/added.txt"_s, "new");
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    clearTerminationRequest();
    dialogs.messages.clear();
    EXPECT_EQ(install(defaultFolder(),
                      [&](const InstallProgress& now) {
                        if (now.filesDone == 3) ::raise(signal);
                        return true;
                      }),
              Installer::Outcome::Stopped);
    EXPECT_TRUE(terminationRequested());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(u'|').toStdString();
    EXPECT_EQ(snapshot(defaultFolder()), before);
    EXPECT_EQ(read(logPath()), logBefore);
    EXPECT_EQ(storedValue(u"ver"_s), u"102"_s);
  }
  // In the middle of a large file as well.
  {
    QFile big(source + u"/data/big.bin"_s);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(24 << 20));
  }
  clearTerminationRequest();
  EXPECT_EQ(install(defaultFolder(),
                    [&](const InstallProgress& now) {
                      if (now.bytesDone > (4 << 20) && now.filesDone < now.files) ::raise(SIGTERM);
                      return true;
                    }),
            Installer::Outcome::Stopped);
  EXPECT_EQ(snapshot(defaultFolder()), before);
}

// 5. The list is trusted only inside the install folder, for the shortcuts
// and for the product's own files in the home folder.
TEST_F(HazardTest, UninstallTrustsTheListOnlyWhereSetupWorks) {
  writeData(u"C/.config/tool/a.conf"_s, "shipped a");
  ASSERT_EQ(install(defaultFolder()), Installer::Outcome::Installed);
  const QString outside = tmpPath() + u"/outside"_s;
  write(outside + u"/victim.txt"_s, "the user's");
  write(outside + u"/kept/b.txt"_s, "the user's");
  write(home + u"/.bashrc"_s, "the user's");
  auto log = readInstallLog(logPath());
  ASSERT_TRUE(log);
  log->files << outside + u"/victim.txt"_s << defaultFolder() + u"/../../../../outside/victim.txt"_s
             << u"relative/victim.txt"_s << home + u"/.bashrc"_s;
  log->folders << outside + u"/kept"_s << outside;
  log->originals << InstallLog::Original{installed(u"x"_s), outside + u"/victim.txt"_s};
  ASSERT_TRUE(writeInstallLog(logPath(), *log).isEmpty());
  const auto before = snapshot(outside);

  dialogs.messages.clear();
  auto installer = openInstaller();
  EXPECT_EQ(installer->uninstall(defaultFolder(), dialogs), Installer::Outcome::End);
  EXPECT_EQ(snapshot(outside), before);
  EXPECT_EQ(read(home + u"/.bashrc"_s), "the user's");
  EXPECT_FALSE(QFileInfo::exists(home + u"/.config/tool"_s));
  EXPECT_FALSE(QFileInfo::exists(home + u"/.local"_s));
  EXPECT_EQ(dialogs.messages.last(),
            u"完成\n\n安装记录中的以下项目不在安装文件夹、快捷方式或本软件在主目录中的文件之列，已跳过：\n"_s + outside +
                u"/victim.txt\n"_s + defaultFolder() + u"/../../../../outside/victim.txt\nrelative/victim.txt\n"_s +
                home + u"/.bashrc\n"_s + outside + u"/kept\n"_s + outside);
}

// 5. A list that is missing, damaged or about another folder is said so,
// and only the product's documented files go, when the user agrees.
TEST_F(HazardTest, AnUnreadableListIsSaidAndAskedAbout) {
  struct Case {
    const char* what;
    QByteArray log;  // empty: no list at all
    QString why;
  };
  const Case cases[] = {
      {"missing", {}, u"不存在"_s},
      {"damaged", "{\"folder\": \"/home/u/Kel", u"已损坏"_s},
      {"not an object", "[1, 2]", u"已损坏"_s},
      {"another folder", "{\"folder\": \"/elsewhere\", \"files\": [], \"folders\": []}",
       u"其中记录的安装位置是“/elsewhere”"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(settingsFile());
    ASSERT_EQ(install(defaultFolder()), Installer::Outcome::Installed);
    write(installed(u"mine.txt"_s), "the user's");
    QFile::remove(logPath());
    if (!c.log.isEmpty()) write(logPath(), c.log);
    const QString question = u"安装记录“"_s + logPath() + u"”无法读取（"_s + c.why +
                             u"）。\n卸载将只删除随Kelvora安装到“"_s + defaultFolder() +
                             u"”的文件，其余文件都保留。\n仍要卸载吗？"_s;

    dialogs.messages.clear();
    dialogs.answers = {Answer::Yes, Answer::No};
    const auto before = snapshot(defaultFolder());
    EXPECT_EQ(openInstaller()->uninstall(defaultFolder(), dialogs), Installer::Outcome::Stay);
    EXPECT_EQ(dialogs.messages, (QStringList{u"确定要删除吗？"_s, question}));
    EXPECT_EQ(snapshot(defaultFolder()), before);
    EXPECT_EQ(storedValue(u"ver"_s), u"102"_s);

    dialogs.messages.clear();
    dialogs.answers = {Answer::Yes, Answer::Yes};
    EXPECT_EQ(openInstaller()->uninstall(defaultFolder(), dialogs), Installer::Outcome::End);
    EXPECT_EQ(dialogs.messages.last(), u"完成\n\n以下文件不是安装程序创建的，已保留：\nmine.txt\n（位于"_s +
                                           defaultFolder() + u"）\n\n安装记录无法读取，只删除了随Kelvora安装的文件。"_s);
    EXPECT_EQ(snapshot(defaultFolder()), (std::map<QString, QByteArray>{{u"mine.txt"_s, "the user's"}}));
    QDir(defaultFolder()).removeRecursively();
  }
}

// 6. A.txt names programs of the installation folder; anything else is not
// run and is named.
TEST_F(HazardTest, ATxtRunsOnlyProgramsOfTheInstallationFolder) {
  write(source + u"/ok.sh"_s, "#!/bin/sh\n");
  write(source + u"/my tool"_s, "#!/bin/sh\n");
  write(tmpPath() + u"/escape.sh"_s, "#!/bin/sh\n");
  ASSERT_TRUE(QFile::link(tmpPath(), source + u"/linked"_s));
  writeData(u"A.txt"_s,
            "/bin/echo hello\n../escape.sh\ntools/../ok.sh\nlinked/escape.sh\n\"/bin/sh -c 'echo x'\"\n"
            "ok.sh --flag\nmy tool\n");
  auto installer = openInstaller();
  ASSERT_EQ(installer->install(defaultFolder(), dialogs), Installer::Outcome::Installed);
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0].program, source + u"/ok.sh"_s);
  EXPECT_EQ(started[0].arguments, QStringList{u"--flag"_s});
  EXPECT_EQ(started[1].program, source + u"/my tool"_s);
  EXPECT_EQ(installer->refusedText(),
            u"\n\nA.txt 中的以下程序不在安装程序的文件夹内，没有运行：\n/bin/echo hello\n../escape.sh\n"
            u"tools/../ok.sh\nlinked/escape.sh\n/bin/sh -c 'echo x'"_s);
}

// Kept files outside the install folder are named too: the user's own files
// under the product's names in the home folder, files left in a folder setup
// made there, and a shortcut of the product's name that setup did not write.
TEST_F(HazardTest, UninstallNamesKeptFilesOutsideTheInstallFolder) {
  writeData(u"C/.config/tool/a.conf"_s, "shipped a");
  writeData(u"C/.local/share/tool/b.txt"_s, "shipped b");
  write(home + u"/.config/tool/a.conf"_s, "the user's a");
  auto installer = openInstaller();
  ASSERT_EQ(installer->install(defaultFolder(), dialogs), Installer::Outcome::Installed);
  write(home + u"/.local/share/tool/user.txt"_s, "the user's");
  write(desktopFolder() + u"/Kelvora.desktop"_s, "[Desktop Entry]\nName=Other\n");

  dialogs.messages.clear();
  installer = openInstaller();
  EXPECT_EQ(installer->uninstall(defaultFolder(), dialogs), Installer::Outcome::End);
  EXPECT_EQ(dialogs.messages.last(), u"完成\n\n以下文件不是安装程序创建的，已保留：\n"_s + home +
                                         u"/.config/tool/a.conf\n"_s + home + u"/.local/share/tool/user.txt\n"_s +
                                         home + u"/Desktop/Kelvora.desktop\n（位于"_s + defaultFolder() + u"）"_s);
  EXPECT_FALSE(QFileInfo::exists(home + u"/.local/share/tool/b.txt"_s));
  EXPECT_EQ(read(home + u"/.config/tool/a.conf"_s), "the user's a");
}

TEST(ResolveLinks, FollowsEveryLinkOnTheWay) {
  QTemporaryDir dir;
  const QString d = dir.path();
  QDir().mkpath(d + u"/real/sub"_s);
  ASSERT_TRUE(QFile::link(d + u"/real"_s, d + u"/abs"_s));
  ASSERT_TRUE(QFile::link(u"real/sub"_s, d + u"/rel"_s));
  ASSERT_TRUE(QFile::link(u"abs"_s, d + u"/chain"_s));
  ASSERT_TRUE(QFile::link(d + u"/nowhere/x"_s, d + u"/dangling"_s));
  ASSERT_TRUE(QFile::link(u"loop"_s, d + u"/loop"_s));
  const QString real = QFileInfo(d).canonicalFilePath();
  EXPECT_EQ(resolveLinks(d + u"/abs/sub/new"_s), real + u"/real/sub/new"_s);
  EXPECT_EQ(resolveLinks(d + u"/rel/new"_s), real + u"/real/sub/new"_s);
  EXPECT_EQ(resolveLinks(d + u"/chain/sub"_s), real + u"/real/sub"_s);
  EXPECT_EQ(resolveLinks(d + u"/dangling/y"_s), real + u"/nowhere/x/y"_s);
  // ".." is taken against the path as written, as the folder box shows it.
  EXPECT_EQ(resolveLinks(d + u"/rel/../x"_s), real + u"/x"_s);
  EXPECT_FALSE(resolveLinks(d + u"/loop/x"_s).isEmpty());  // ends, whatever it gives
}

}  // namespace
}  // namespace kelvora::setup
