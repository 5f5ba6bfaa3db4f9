#include "installer.h"

#include "desktopentry.h"
#include "filetype.h"
#include "folders.h"
#include "foldertext.h"
#include "installsupport.h"
#include "manifest.h"
#include "setupdialogs.h"
#include "setuplock.h"
#include "termination.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace kelvora::setup {

namespace {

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

bool startDetached(const QString& program, const QStringList& arguments,
                   const QString& workingFolder) {
  return QProcess::startDetached(program, arguments, workingFolder);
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
  const qsizetype foldersBefore = log.folders.size();
  bool made = false;
  const auto shortcut = [&](const QString& place, bool shownInMenu) {
    makePath(place, log.folders);
    if (!createShortcut(place, app_.name, program(folder), shownInMenu)) return false;
    const QString file = shortcutPath(place, app_.name);
    if (!log.files.contains(file)) log.files << file;
    made = true;
    return true;
  };
  if (desktopShortcut) shortcut(desktopFolder(), true);
  // The entry in the applications folder is how a double-click on a school
  // file finds the program, so it is written either way; without the menu
  // shortcut it stays out of the menu.
  if (shortcut(menuFolder(), menuShortcut)) refreshDesktopDatabase(menuFolder());
  // The school file type. Uninstall knows the package by its content, so
  // the list holds only the folders made for it.
  if (installFileType(log.folders)) refreshMimeDatabase();
  // Should the list not take them, uninstall still knows its own shortcuts
  // by their content.
  if (made || log.folders.size() != foldersBefore) writeInstallLog(logPath(), log);
}

}  // namespace kelvora::setup
