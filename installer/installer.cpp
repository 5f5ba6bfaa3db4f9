#include "installer.h"

#include "desktopentry.h"
#include "folders.h"
#include "foldertext.h"
#include "manifest.h"
#include "setupdialogs.h"
#include "setuplock.h"
#include "termination.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace kelvora::setup {

namespace {

enum class Hazard { None, Root, Home, HoldsHome };

QString realPath(const QString& path) {
  const QString real = QFileInfo(path).canonicalFilePath();
  return real.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : real;
}

// What emptying or filling `folder` would hit besides the product.
Hazard hazardOf(const QString& folder) {
  const QString real = realPath(folder);
  const QString home = realPath(QDir::homePath());
  if (real == u"/") return Hazard::Root;
  const QStorageInfo volume(real);
  if (volume.isValid() && QDir::cleanPath(volume.rootPath()) == real) return Hazard::Root;
  if (real == home) return Hazard::Home;
  if (home.startsWith(real + u'/')) return Hazard::HoldsHome;
  return Hazard::None;
}

QString inFolder(const QString& folder, const QString& item) {
  return QDir::cleanPath(QDir::isAbsolutePath(item) ? item : folder + u'/' + item);
}

// The first few lines of a list, one a line, for a message; the rest are
// counted.
QString listForMessage(const QStringList& lines, int shownAtMost) {
  QStringList shown = lines.mid(0, shownAtMost);
  if (lines.size() > shownAtMost) {
    shown << QStringLiteral("……等共%1个").arg(lines.size());
  }
  return shown.join(u'\n');
}

// How a refused item is named in a message: as written, with the link that
// stood in its way.
QString refusedLine(const QString& item, const QString& link) {
  if (link.isEmpty()) return item;
  return item + QStringLiteral("（“") + link + QStringLiteral("”是符号链接）");
}

// The end message's part on what was left alone because it led outside its
// folder; empty when nothing was.
QString refusedSection(const QStringList& ofFolder, const QStringList& ofHome) {
  QString text;
  if (!ofFolder.isEmpty()) {
    text += QStringLiteral("\n\n以下项目指向安装文件夹以外，已跳过：\n") + listForMessage(ofFolder, 10);
  }
  if (!ofHome.isEmpty()) {
    text += QStringLiteral("\n\n以下项目指向用户主目录以外，已跳过：\n") + listForMessage(ofHome, 10);
  }
  return text;
}

// The files the items of a deleting manifest name in `folder`. An item that
// leads outside it, by its own path or through a link on the way, is
// refused instead.
QStringList filesToDelete(const QString& folder, const QStringList& items, QStringList& refused) {
  QStringList files;
  for (const QString& item : items) {
    const auto path = pathBelow(folder, item);
    const QString link = path ? linkOnTheWay(folder, *path, false) : QString();
    if (!path || !link.isEmpty()) {
      refused << refusedLine(item, link);
      continue;
    }
    for (const QString& file : matchFiles(*path)) {
      if (pathBelow(folder, QDir(folder).relativeFilePath(file))) files << file;
    }
  }
  return files;
}

bool isRealFolder(const QString& path) {
  const QFileInfo info(path);
  return info.isDir() && !info.isSymLink();
}

bool isEmptyFolder(const QString& path) {
  return QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

bool occupied(const QString& path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

// Deepest first, so that each folder comes before the one holding it.
QStringList deepestFirst(QStringList folders) {
  std::sort(folders.begin(), folders.end(),
            [](const QString& a, const QString& b) { return a.size() > b.size(); });
  return folders;
}

// Everything one install changes on the disk, so that an install that is
// stopped or fails can put the disk back as it found it.
class Changes {
 public:
  explicit Changes(QString folder) : folder_(std::move(folder)) {}

  struct Replaced {
    QString file;
    QString old;      // where the old content waits
    bool original;    // the user's file, kept as NAME.kelvora-orig for good
  };
  QStringList madeFolders;
  QStringList madeFiles;
  QList<Replaced> replaced;

  // Where a file of setup's about to be replaced waits until the install is
  // done: a hidden folder inside the install folder, on the same disk.
  QString placeForOld() {
    if (!kept_) {
      kept_ = std::make_unique<QTemporaryDir>(folder_ + QStringLiteral("/.setup-XXXXXX"));
      if (!kept_->isValid()) {
        kept_.reset();
        return {};
      }
    }
    return kept_->filePath(QString::number(++keptCount_));
  }

  // Where a file of the user's about to be replaced is kept: beside it, as
  // NAME.kelvora-orig (NAME.kelvora-orig2, ... when that is taken).
  QString placeForOriginal(const QString& file) const {
    const QString stem = file + QStringLiteral(".kelvora-orig");
    QString place = stem;
    for (int n = 2; occupied(place) || isTaken(place); ++n) place = stem + QString::number(n);
    return place;
  }

  QList<InstallLog::Original> originals() const {
    QList<InstallLog::Original> kept;
    for (const Replaced& r : replaced) {
      if (r.original) kept << InstallLog::Original{r.file, r.old};
    }
    return kept;
  }

  // The install stands: the old files of setup's are no longer needed.
  void keep() { kept_.reset(); }

  // Takes everything back; returns what could not be put back.
  QStringList undo() {
    QStringList problems;
    for (auto it = replaced.crbegin(); it != replaced.crend(); ++it) {
      if (const QString reason = moveFile(it->old, it->file); !reason.isEmpty()) {
        problems << it->file + QStringLiteral("：") + reason;
      }
    }
    for (const QString& file : madeFiles) {
      if (const QString reason = removeFile(file); !reason.isEmpty()) {
        problems << file + QStringLiteral("：") + reason;
      }
    }
    kept_.reset();
    for (const QString& folder : deepestFirst(madeFolders)) QDir().rmdir(folder);
    return problems;
  }

 private:
  bool isTaken(const QString& place) const {
    return std::any_of(replaced.cbegin(), replaced.cend(),
                       [&](const Replaced& r) { return r.old == place; });
  }

  QString folder_;
  std::unique_ptr<QTemporaryDir> kept_;
  int keptCount_ = 0;
};

// What an undone install says about it.
QString undoneText(const Changes& changes, const QStringList& problems) {
  QString text = QStringLiteral("本次复制的文件已删除");
  if (!changes.replaced.isEmpty()) text += QStringLiteral("，被替换的文件已恢复");
  text += QStringLiteral("。");
  if (!problems.isEmpty()) {
    text += QStringLiteral("\n以下文件未能恢复原状：\n") + listForMessage(problems, 5);
  }
  return text;
}

QByteArray readAll(const QString& path) {
  return readRegularFile(path, 64 << 20).value_or(QByteArray());
}

bool startDetached(const QString& program, const QStringList& arguments,
                   const QString& workingFolder) {
  return QProcess::startDetached(program, arguments, workingFolder);
}

// A path as a list may hold it: absolute, with no ".", ".." or doubled "/".
bool isCleanAbsolute(const QString& path) {
  return QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path;
}

// Whether `path` lies below `folder`.
bool isInside(const QString& folder, const QString& path) {
  const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
  return path.startsWith(prefix) && path.size() > prefix.size();
}

// The folder's part of a path, for messages: relative inside it, whole
// outside.
QString shownPath(const QString& folder, const QString& path) {
  return isInside(folder, path) ? path.mid(folder.size() + 1) : path;
}

}  // namespace

Installer::Installer(const QString& installationFolder)
    : installationFolder_(QDir::cleanPath(installationFolder)),
      settings_(QString()),
      starter_(startDetached) {}

Installer::~Installer() = default;

QString Installer::lockPath() const {
  const QFileInfo settings(settings_.filePath());
  return settings.path() + u'/' + settings.completeBaseName() + QStringLiteral(".lock");
}

bool Installer::takeSetupLock() {
  if (lock_ && lock_->acquired()) return true;
  lock_ = std::make_unique<SetupLock>(lockPath());
  return !lock_->heldByAnother();
}

QString Installer::realInstallFolder(const QString& folderText) const {
  const QString folder = resolveInstallFolder(folderText);
  return folder.isEmpty() ? folder : resolveLinks(folder);
}

bool Installer::open() {
  const auto app = readAppInfo(dataFolder() + QStringLiteral("/appname.txt"));
  if (!app) return false;
  app_ = *app;
  settings_ = SettingsStore(app_.name);
  workList_.clear();
  searchFolder(dataFolder(), workList_);
  installedVersion_ = settings_.version();
  installedPath_ = settings_.path();
  return true;
}

QString Installer::defaultFolder() const {
  return QDir::homePath() + QStringLiteral("/.local/opt/") + app_.name;
}

QStringList Installer::manifest(const QString& name) const {
  return readManifest(dataFolder() + u'/' + name);
}

std::optional<QString> Installer::installRefusal(const QString& folder) const {
  switch (hazardOf(folder)) {
    case Hazard::Root: return QStringLiteral("安装位置不能是磁盘的根目录：") + folder;
    case Hazard::Home: return QStringLiteral("安装位置不能是用户主目录：") + folder;
    case Hazard::HoldsHome: return QStringLiteral("安装位置不能包含用户主目录：") + folder;
    case Hazard::None: break;
  }
  return std::nullopt;
}

std::optional<QString> Installer::uninstallRefusal(const QString& folder, bool listed) const {
  QString reason;
  switch (hazardOf(folder)) {
    case Hazard::Root: reason = QStringLiteral("这是磁盘的根目录"); break;
    case Hazard::Home: reason = QStringLiteral("这是用户主目录"); break;
    case Hazard::HoldsHome: reason = QStringLiteral("其中包含用户主目录"); break;
    case Hazard::None:
      // A folder that is gone holds nothing to protect; one that is there
      // must hold the product, unless the list says what setup made there.
      if (!listed && QFileInfo::exists(folder) && !QFileInfo(program(realPath(folder))).isFile()) {
        reason = QStringLiteral("其中没有") + app_.name;
      }
      break;
  }
  if (reason.isEmpty()) return std::nullopt;
  return QStringLiteral("为保护您的文件，卸载不会清空") + folder + QStringLiteral("：") + reason +
         QStringLiteral("。");
}

void Installer::startItem(const QString& item, const QString& base, bool pathLookup,
                          const QString& workingFolder) {
  QString program;
  QStringList arguments;
  const QString whole = inFolder(base, item);
  if (!pathLookup && QFileInfo(whole).isFile()) {
    // A program whose name holds blanks, named without arguments.
    program = whole;
  } else {
    arguments = QProcess::splitCommand(item);
    if (arguments.isEmpty()) return;
    program = arguments.takeFirst();
    if (!pathLookup || program.contains(u'/')) program = inFolder(base, program);
  }
  starter_(program, arguments, workingFolder);
}

InstallLog Installer::expectedLog(const QString& folder) const {
  InstallLog log{folder, {}, {}, {}};
  const QDir data(dataFolder());
  for (const QString& file : workList_) log.files << folder + u'/' + data.relativeFilePath(file);
  for (const QString& item : manifest(QStringLiteral("C.txt"))) {
    if (const auto file = pathBelow(folder, item)) log.files << *file;
  }
  QStringList subfolders;
  searchSubfolders(dataFolder(), subfolders);
  for (const QString& sub : subfolders) log.folders << folder + u'/' + data.relativeFilePath(sub);
  return log;
}

QString Installer::record(const InstallLog& log) {
  const bool hadLog = QFileInfo::exists(logPath());
  const QByteArray oldLog = readAll(logPath());
  QString reason = writeInstallLog(logPath(), log);
  if (reason.isEmpty()) {
    reason = settings_.saveInstallation(QString::number(app_.version), log.folder);
    if (!reason.isEmpty()) {
      // The list stays true to the installation the settings still name.
      if (hadLog) {
        QSaveFile back(logPath());
        if (back.open(QIODevice::WriteOnly)) {
          back.write(oldLog);
          back.commit();
        }
      } else {
        QFile::remove(logPath());
      }
    }
  }
  return reason;
}

bool Installer::recordedInstallationRemains() const {
  if (!installationPresent() || installedPath_.trimmed().isEmpty()) return false;
  const QString old = realInstallFolder(installedPath_);
  if (QFileInfo(program(old)).isFile()) return true;
  const auto log = readInstallLog(logPath());
  if (!log || realInstallFolder(log->folder) != old) return false;
  const InstallLog real = log->rebased(old);
  return std::any_of(real.files.cbegin(), real.files.cend(),
                     [&](const QString& file) { return isInside(old, file) && occupied(file); });
}

QStringList Installer::homeFiles() const {
  const QString source = dataFolder() + QStringLiteral("/C");
  QStringList found;
  searchFolder(source, found);
  QStringList files;
  for (const QString& file : found) {
    if (const auto target = pathBelow(QDir::homePath(), QDir(source).relativeFilePath(file))) files << *target;
  }
  return files;
}

std::optional<std::pair<QString, QStringList>> Installer::installationProgram(const QString& item) const {
  QString program;
  QStringList arguments;
  if (!QDir::isAbsolutePath(item) && QFileInfo(inFolder(installationFolder_, item)).isFile()) {
    // A program whose name holds blanks, named without arguments.
    program = item;
  } else {
    arguments = QProcess::splitCommand(item);
    if (arguments.isEmpty()) return std::nullopt;
    program = arguments.takeFirst();
  }
  // A program of the installation folder: named relative to it, without
  // "..", and not reached through a link that leads elsewhere.
  if (QDir::isAbsolutePath(program) || program.split(u'/').contains(QStringLiteral(".."))) return std::nullopt;
  const auto path = pathBelow(installationFolder_, program);
  if (!path || !linkOnTheWay(installationFolder_, *path, true).isEmpty()) return std::nullopt;
  return std::make_pair(*path, arguments);
}

Installer::Outcome Installer::install(const QString& folderText, SetupDialogs& dialogs,
                                      const Progress& progress) {
  refusedText_.clear();
  const QString folder = realInstallFolder(folderText);
  if (folder.isEmpty()) {
    dialogs.message(QStringLiteral("请输入安装位置。"));
    return Outcome::Stay;
  }
  if (const auto refusal = installRefusal(folder)) {
    dialogs.message(*refusal);
    return Outcome::Stay;
  }

  // One installation at a time: one recorded elsewhere would lose its
  // record, and its files could never be uninstalled.
  bool ownFolder = installationPresent() && !installedPath_.trimmed().isEmpty() &&
                   realInstallFolder(installedPath_) == folder;
  if (!ownFolder && recordedInstallationRemains()) {
    const QString old = realInstallFolder(installedPath_);
    if (const auto refusal = uninstallRefusal(old, true)) {
      // A folder no uninstall may empty (the home folder, a disk's root):
      // its files stay where they are, and the user is told so.
      if (dialogs.message(*refusal + QStringLiteral("\n原来安装在“") + old + QStringLiteral("”的") + app_.name +
                              QStringLiteral("文件将保留在那里，不再由安装程序管理。\n仍要安装到“") + folder +
                              QStringLiteral("”吗？"),
                          Buttons::YesNo, Icon::Question) != Answer::Yes) {
        return Outcome::Stay;
      }
    } else {
      if (dialogs.message(app_.name + QStringLiteral("已经安装在“") + old + QStringLiteral("”。\n要安装到“") + folder +
                              QStringLiteral("”，需要先卸载原来的安装，否则原来的文件将无法再卸载。\n现在卸载原来的安装吗？"),
                          Buttons::YesNo, Icon::Question) != Answer::Yes) {
        return Outcome::Stay;
      }
      const Removal removed = removeInstallation(old, dialogs);
      if (!removed.done) return Outcome::Stay;
      dialogs.message(QStringLiteral("原来的安装已卸载：") + removed.text);
    }
  }

  // What setup put into this folder before: those files are replaced
  // without a word; everything else in it is the user's.
  QStringList ours;
  if (ownFolder) {
    const auto log = readInstallLog(logPath());
    ours = log && realInstallFolder(log->folder) == folder ? log->rebased(folder).files : expectedLog(folder).files;
  }

  // Every file under "data" goes to the same place in the install folder,
  // replacing what is there. Files for the home folder and the school's own
  // files are placed only where there is nothing yet.
  struct Copy {
    QString from;
    QString to;
    QString shown;
    bool replace;
    bool home;  // placed in the home folder, not the install folder
  };
  QList<Copy> copies;
  const QDir data(dataFolder());
  for (const QString& file : workList_) {
    const QString relative = data.relativeFilePath(file);
    copies.append({file, folder + u'/' + relative, relative, true, false});
  }
  QStringList refusedHere;
  QStringList refusedHome;
  const QString home = QDir::homePath();
  const QString homeSource = dataFolder() + QStringLiteral("/C");
  QStringList homeSourceFiles;
  searchFolder(homeSource, homeSourceFiles);
  for (const QString& file : homeSourceFiles) {
    const QString relative = QDir(homeSource).relativeFilePath(file);
    if (const auto target = pathBelow(home, relative)) {
      copies.append({file, *target, *target, false, true});
    } else {
      refusedHome << home + u'/' + relative;
    }
  }
  for (const QString& item : manifest(QStringLiteral("C.txt"))) {
    if (const auto target = pathBelow(folder, item)) {
      copies.append({dataFolder() + QStringLiteral("/ct/") + item, *target, item, false, false});
    } else {
      refusedHere << item;
    }
  }

  // The user's files that would be replaced; one that already holds what
  // would be copied is simply left as it is.
  QStringList theirs;
  QStringList alreadyThere;
  for (const Copy& copy : copies) {
    if (!copy.replace || copy.home || !occupied(copy.to) || isRealFolder(copy.to) || ours.contains(copy.to) ||
        !linkOnTheWay(folder, copy.to, false).isEmpty()) {
      continue;
    }
    if (sameContent(copy.from, copy.to) && !QFileInfo(copy.to).isSymLink()) {
      alreadyThere << copy.to;
    } else if (!theirs.contains(copy.to)) {
      theirs << copy.to;
    }
  }
  bool keepTheirs = false;
  if (!theirs.isEmpty()) {
    QStringList names;
    for (const QString& file : theirs) names << shownPath(folder, file);
    const Answer answer = dialogs.message(
        QStringLiteral("“") + folder + QStringLiteral("”中已有%1个文件与要安装的文件同名：\n").arg(theirs.size()) +
            listForMessage(names, 20) +
            QStringLiteral("\n\n替换：安装这些文件，原文件改名为“文件名.kelvora-orig”保留，卸载时恢复。"
                           "\n保留原文件：这些文件不安装，原文件保持不变。"
                           "\n取消：不安装。"),
        Buttons::ReplaceKeepCancel, Icon::Question);
    if (answer != Answer::Replace && answer != Answer::Keep) return Outcome::Stay;
    keepTheirs = answer == Answer::Keep;
  } else if (!ownFolder && isRealFolder(folder) && !isEmptyFolder(folder) &&
             dialogs.message(QStringLiteral("“") + folder + QStringLiteral("”不是空文件夹，仍要安装到此处吗？"),
                             Buttons::YesNo, Icon::Question) != Answer::Yes) {
    return Outcome::Stay;
  }

  Changes changes(folder);
  if (const QString reason = makePath(folder, changes.madeFolders); !reason.isEmpty()) {
    dialogs.message(QStringLiteral("无法创建安装位置：") + folder + QStringLiteral("（") + reason +
                    QStringLiteral("）"));
    changes.undo();
    return Outcome::Stay;
  }
  QStringList subfolders;
  searchSubfolders(dataFolder(), subfolders);
  for (const QString& sub : subfolders) {
    // Nothing is made through a link the install folder holds.
    const QString target = folder + u'/' + data.relativeFilePath(sub);
    if (linkOnTheWay(folder, target, true).isEmpty()) makePath(target, changes.madeFolders);
  }

  // Stopped by 取消 or by a signal: everything is taken back; after a signal
  // setup ends without a word.
  const auto stop = [&] {
    const QStringList problems = changes.undo();
    if (!terminationRequested()) {
      dialogs.message(QStringLiteral("安装已取消：") + undoneText(changes, problems));
    }
    return Outcome::Stopped;
  };
  InstallProgress state;
  state.files = int(copies.size());
  for (const Copy& copy : copies) state.bytes += std::max<qint64>(0, regularFileSize(copy.from));
  const auto goOn = [&](const InstallProgress& now) {
    return !terminationRequested() && (!progress || progress(now)) && !terminationRequested();
  };

  QStringList failed;
  QStringList written;
  for (const Copy& copy : copies) {
    const qint64 size = std::max<qint64>(0, regularFileSize(copy.from));
    const QString link = linkOnTheWay(copy.home ? home : folder, copy.to, false);
    const bool there = occupied(copy.to);
    const bool isTheirs = theirs.contains(copy.to);
    if (!link.isEmpty()) {
      // Writing here would land wherever the link points.
      (copy.home ? refusedHome : refusedHere) << refusedLine(copy.shown, link);
    } else if (alreadyThere.contains(copy.to) || (isTheirs && keepTheirs)) {
      // The user's file stays.
    } else if (!there || copy.replace) {
      QString reason = makePath(QFileInfo(copy.to).path(), changes.madeFolders);
      const QString old = !there ? QString() : isTheirs ? changes.placeForOriginal(copy.to) : changes.placeForOld();
      bool stopped = false;
      const qint64 before = state.bytesDone;
      if (reason.isEmpty()) {
        reason = copyFile(copy.from, copy.to, old, [&](qint64 copied) {
          InstallProgress now = state;
          now.bytesDone = before + std::min(copied, size);
          return goOn(now);
        }, &stopped);
      }
      if (stopped) return stop();
      if (!reason.isEmpty()) {
        failed << copy.shown + QStringLiteral("：") + reason;
      } else {
        written << copy.to;
        if (there) {
          changes.replaced.append({copy.to, old, isTheirs});
        } else {
          changes.madeFiles << copy.to;
        }
      }
    }
    ++state.filesDone;
    state.bytesDone += size;
    if (!goOn(state)) return stop();
  }
  if (!failed.isEmpty()) {
    const QStringList problems = changes.undo();
    dialogs.message(QStringLiteral("有%1个文件未能复制，安装没有完成：\n").arg(failed.size()) +
                    listForMessage(failed, 5) + QStringLiteral("\n\n") +
                    undoneText(changes, problems));
    return Outcome::Stay;
  }

  // The files "K.txt" names go once the install is recorded; the list never
  // holds them.
  const QStringList obsolete =
      filesToDelete(folder, manifest(QStringLiteral("K.txt")), refusedHere);
  // A.txt names programs of the installation folder; anything else is not run.
  QList<std::pair<QString, QStringList>> programs;
  QStringList refusedPrograms;
  for (const QString& item : manifest(QStringLiteral("A.txt"))) {
    if (const auto run = installationProgram(item)) {
      programs << *run;
    } else {
      refusedPrograms << item;
    }
  }
  InstallLog log{folder, written, changes.madeFolders, changes.originals()};
  if (ownFolder) {
    if (const auto before = readInstallLog(logPath()); before && realInstallFolder(before->folder) == folder) {
      log.merge(before->rebased(folder));
    }
  }
  for (const QString& file : obsolete) log.files.removeAll(file);

  if (terminationRequested()) return stop();
  if (const QString reason = record(log); !reason.isEmpty()) {
    const QStringList problems = changes.undo();
    dialogs.message(QStringLiteral("安装信息无法保存（") + reason + QStringLiteral("）：") +
                    settings_.filePath() + QStringLiteral("\n安装没有完成。") +
                    undoneText(changes, problems));
    return Outcome::Stay;
  }
  changes.keep();
  refusedText_ = refusedSection(refusedHere, refusedHome);
  if (!refusedPrograms.isEmpty()) {
    refusedText_ += QStringLiteral("\n\nA.txt 中的以下程序不在安装程序的文件夹内，没有运行：\n") +
                    listForMessage(refusedPrograms, 10);
  }
  const QList<InstallLog::Original> originals = changes.originals();
  if (!originals.isEmpty()) {
    QStringList names;
    for (const InstallLog::Original& original : originals) {
      names << shownPath(folder, original.file) + QStringLiteral(" → ") + shownPath(folder, original.kept);
    }
    refusedText_ += QStringLiteral("\n\n以下原有文件已改名保留，卸载时恢复：\n") + listForMessage(names, 20);
  }
  installedVersion_ = app_.version;
  installedPath_ = folder;

  for (const QString& file : obsolete) removeFile(file);
  for (const QString& item : manifest(QStringLiteral("S.txt"))) startItem(item, folder, true, folder);
  for (const auto& [path, arguments] : programs) starter_(path, arguments, folder);
  return Outcome::Installed;
}

void Installer::finish(const QString& folderText, bool run, bool desktopShortcut,
                       bool menuShortcut) {
  const QString folder = realInstallFolder(folderText);
  if (folder.isEmpty()) return;
  if (run) starter_(program(folder), {}, folder);

  // The shortcuts join the list of what setup made.
  InstallLog log = readInstallLog(logPath()).value_or(InstallLog{folder, {}, {}, {}});
  bool made = false;
  const auto shortcut = [&](const QString& place) {
    makePath(place, log.folders);
    if (!createShortcut(place, app_.name, program(folder))) return;
    const QString file = shortcutPath(place, app_.name);
    if (!log.files.contains(file)) log.files << file;
    made = true;
  };
  if (desktopShortcut) shortcut(desktopFolder());
  if (menuShortcut) shortcut(menuFolder());
  // Should the list not take them, uninstall still knows its own shortcuts
  // by their content.
  if (made) writeInstallLog(logPath(), log);
}

Installer::Outcome Installer::uninstall(const QString& folderText, SetupDialogs& dialogs) {
  if (dialogs.message(QStringLiteral("确定要删除吗？"), Buttons::YesNo, Icon::Critical) !=
      Answer::Yes) {
    return Outcome::Stay;
  }
  const QString folder = realInstallFolder(folderText);
  if (folder.isEmpty()) {
    // With no folder known, nothing is removed: an item that names a full
    // path would lead outside any installation.
    QStringList refused;
    for (const QString& item : manifest(QStringLiteral("D.txt"))) {
      if (QDir::isAbsolutePath(item)) refused << item;
    }
    dialogs.message(QStringLiteral("未找到配制文件！") + refusedSection(refused, {}));
    return Outcome::End;
  }
  const Removal removal = removeInstallation(folder, dialogs);
  if (!removal.done) return Outcome::Stay;
  dialogs.message(removal.text);
  return Outcome::End;
}

Installer::Removal Installer::removeInstallation(const QString& folder, SetupDialogs& dialogs) {
  // The list counts only when it is about this folder.
  QString problem;
  std::optional<InstallLog> log = readInstallLog(logPath(), &problem);
  if (log && log->folder.isEmpty()) {
    problem = QStringLiteral("已损坏");
    log.reset();
  } else if (log && realInstallFolder(log->folder) != folder) {
    problem = QStringLiteral("其中记录的安装位置是“") + log->folder + QStringLiteral("”");
    log.reset();
  } else if (log) {
    log = log->rebased(folder);
  }
  const bool guessed = !log;
  if (const auto refusal = uninstallRefusal(folder, !guessed)) {
    dialogs.message(*refusal);
    return {};
  }
  if (guessed) {
    // An installation without a usable list: only what this data folder
    // would have placed there is taken for setup's, and only when the user
    // agrees.
    if (dialogs.message(QStringLiteral("安装记录“") + logPath() + QStringLiteral("”无法读取（") + problem +
                            QStringLiteral("）。\n卸载将只删除随") + app_.name + QStringLiteral("安装到“") + folder +
                            QStringLiteral("”的文件，其余文件都保留。\n仍要卸载吗？"),
                        Buttons::YesNo, Icon::Question) != Answer::Yes) {
      return {};
    }
    log = expectedLog(folder);
  }

  if (const QString reason = settings_.saveInstallation(QStringLiteral("0"), QString());
      !reason.isEmpty()) {
    dialogs.message(QStringLiteral("安装信息无法保存（") + reason + QStringLiteral("）：") +
                    settings_.filePath() + QStringLiteral("\n卸载没有完成，没有删除任何文件。"));
    return {};
  }
  installedVersion_ = 0;
  installedPath_.clear();

  QStringList refused;
  for (const QString& file : filesToDelete(folder, manifest(QStringLiteral("D.txt")), refused)) removeFile(file);
  removeShortcut(desktopFolder(), app_.name, program(folder));
  removeShortcut(menuFolder(), app_.name, program(folder));

  // The list is trusted inside the install folder, for the two shortcuts
  // and for the product's files in the home folder; folders also on the way
  // to these. Anything else it names is left alone and named.
  const QStringList productHomeFiles = homeFiles();
  const QStringList shortcuts{shortcutPath(desktopFolder(), app_.name), shortcutPath(menuFolder(), app_.name)};
  QStringList anchors{folder};
  anchors << shortcuts << productHomeFiles;
  const auto trustedFile = [&](const QString& file) {
    return isCleanAbsolute(file) &&
           (isInside(folder, file) || shortcuts.contains(file) || productHomeFiles.contains(file));
  };
  const auto trustedFolder = [&](const QString& made) {
    if (!isCleanAbsolute(made)) return false;
    if (made == folder || isInside(folder, made)) return true;
    return hazardOf(made) == Hazard::None &&
           std::any_of(anchors.cbegin(), anchors.cend(), [&](const QString& a) { return isInside(made, a); });
  };
  QStringList untrusted;
  QStringList files;
  QStringList folders;
  QList<InstallLog::Original> originals;
  for (const QString& file : log->files) (trustedFile(file) ? files : untrusted) << file;
  for (const QString& made : log->folders) (trustedFolder(made) ? folders : untrusted) << made;
  for (const InstallLog::Original& original : log->originals) {
    if (isCleanAbsolute(original.file) && isCleanAbsolute(original.kept) && isInside(folder, original.file) &&
        isInside(folder, original.kept)) {
      originals << original;
    } else {
      untrusted << original.kept;
    }
  }
  untrusted.removeDuplicates();

  // Inside the install folder nothing is removed through a link the user
  // put in place of a folder setup made.
  const QString inside = folder + u'/';
  const auto throughLink = [&](const QString& path, bool lastToo) {
    return path.startsWith(inside) ? linkOnTheWay(folder, path, lastToo) : QString();
  };
  QStringList failed;
  for (const QString& file : files) {
    // A folder the user made where setup had put a file is theirs.
    if (isRealFolder(file)) continue;
    if (const QString link = throughLink(file, false); !link.isEmpty()) {
      refused << refusedLine(file.mid(inside.size()), link);
      continue;
    }
    if (const QString reason = removeFile(file); !reason.isEmpty()) {
      failed << file + QStringLiteral("：") + reason;
    }
  }
  // The user's files an install replaced come back where they were.
  QStringList restored;
  for (const InstallLog::Original& original : originals) {
    if (!occupied(original.kept) || occupied(original.file) || !throughLink(original.file, false).isEmpty() ||
        !throughLink(original.kept, false).isEmpty()) {
      continue;
    }
    if (moveFile(original.kept, original.file).isEmpty()) restored << shownPath(folder, original.file);
  }
  for (const QString& made : deepestFirst(folders)) {
    if (isRealFolder(made) && throughLink(made, false).isEmpty()) QDir().rmdir(made);
  }
  QFile::remove(logPath());

  // What is left in the install folder and in the folders setup made for
  // it, and of the product's own names outside it: the user's files, named
  // once each.
  QStringList kept;
  QStringList places{folder};
  for (const QString& made : folders) {
    if (made.startsWith(inside)) {
      if (throughLink(made, true).isEmpty()) places << made;
    } else if (std::any_of(productHomeFiles.cbegin(), productHomeFiles.cend(),
                           [&](const QString& file) { return isInside(made, file); }) &&
               !std::any_of(anchors.cbegin(), anchors.cend(), [&](const QString& a) {
                 return !productHomeFiles.contains(a) && (a == made || isInside(made, a));
               })) {
      // A folder setup made for the product's files in the home folder.
      places << made;
    }
  }
  for (const QString& place : places) {
    if (!isRealFolder(place)) continue;
    const QFileInfoList entries = QDir(place).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
      const QString path = entry.filePath();
      const bool folderOfOurs = entry.isDir() && !entry.isSymLink() && folders.contains(path);
      if (folderOfOurs || files.contains(path)) continue;
      QString name = shownPath(folder, path);
      if (entry.isDir() && !entry.isSymLink()) name += u'/';
      kept << name;
    }
  }
  // The product's names outside the install folder that setup did not
  // make: the user's own, left as they are.
  for (const QString& file : productHomeFiles + shortcuts) {
    if (occupied(file) && !kept.contains(file)) kept << file;
  }
  kept.removeDuplicates();
  kept.sort();

  QString text = failed.isEmpty()
                     ? QStringLiteral("完成")
                     : QStringLiteral("卸载没有完成，有%1项未能删除：\n").arg(failed.size()) +
                           listForMessage(failed, 5);
  text += refusedSection(refused, {});
  if (!untrusted.isEmpty()) {
    text += QStringLiteral("\n\n安装记录中的以下项目不在安装文件夹、快捷方式或本软件在主目录中的文件之列，已跳过：\n") +
            listForMessage(untrusted, 10);
  }
  if (!restored.isEmpty()) {
    text += QStringLiteral("\n\n以下原有文件已恢复：\n") + listForMessage(restored, 20);
  }
  if (!kept.isEmpty()) {
    text += QStringLiteral("\n\n以下文件不是安装程序创建的，已保留：\n") +
            listForMessage(kept, 20) + QStringLiteral("\n（位于") + folder + QStringLiteral("）");
  }
  if (guessed) {
    text += QStringLiteral("\n\n安装记录无法读取，只删除了随") + app_.name + QStringLiteral("安装的文件。");
  }
  return {true, text};
}

}  // namespace kelvora::setup
