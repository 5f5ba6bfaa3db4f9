#include "installer.h"

#include "desktopentry.h"
#include "folders.h"
#include "foldertext.h"
#include "manifest.h"
#include "setupdialogs.h"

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

  QStringList madeFolders;
  QStringList madeFiles;
  QList<std::pair<QString, QString>> replaced;  // file, its old content kept aside

  // Where a file about to be replaced waits until the install is done:
  // a hidden folder inside the install folder, on the same disk.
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

  // The install stands: the old files are no longer needed.
  void keep() { kept_.reset(); }

  // Takes everything back; returns what could not be put back.
  QStringList undo() {
    QStringList problems;
    for (auto it = replaced.crbegin(); it != replaced.crend(); ++it) {
      if (const QString reason = moveFile(it->second, it->first); !reason.isEmpty()) {
        problems << it->first + QStringLiteral("：") + reason;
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
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

std::optional<QString> Installer::uninstallRefusal(const QString& folder) const {
  QString reason;
  switch (hazardOf(folder)) {
    case Hazard::Root: reason = QStringLiteral("这是磁盘的根目录"); break;
    case Hazard::Home: reason = QStringLiteral("这是用户主目录"); break;
    case Hazard::HoldsHome: reason = QStringLiteral("其中包含用户主目录"); break;
    case Hazard::None:
      // A folder that is gone holds nothing to protect; one that is there
      // must hold the product.
      if (QFileInfo::exists(folder) && !QFileInfo(program(realPath(folder))).isFile()) {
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
  InstallLog log{folder, {}, {}};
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

Installer::Outcome Installer::install(const QString& folderText, SetupDialogs& dialogs,
                                      const Progress& progress) {
  refusedText_.clear();
  const QString folder = resolveInstallFolder(folderText);
  if (folder.isEmpty()) {
    dialogs.message(QStringLiteral("请输入安装位置。"));
    return Outcome::Stay;
  }
  if (const auto refusal = installRefusal(folder)) {
    dialogs.message(*refusal);
    return Outcome::Stay;
  }
  const bool ownFolder = QFileInfo(program(folder)).isFile() ||
                         (installationPresent() && resolveInstallFolder(installedPath_) == folder);
  if (isRealFolder(folder) && !isEmptyFolder(folder) && !ownFolder &&
      dialogs.message(QStringLiteral("“") + folder +
                          QStringLiteral("”不是空文件夹，仍要安装到此处吗？"),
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
  QStringList subfolders;
  searchSubfolders(dataFolder(), subfolders);
  for (const QString& sub : subfolders) {
    // Nothing is made through a link the install folder holds.
    const QString target = folder + u'/' + data.relativeFilePath(sub);
    if (linkOnTheWay(folder, target, true).isEmpty()) makePath(target, changes.madeFolders);
  }
  for (const QString& file : workList_) {
    const QString relative = data.relativeFilePath(file);
    copies.append({file, folder + u'/' + relative, relative, true, false});
  }
  QStringList refusedHere;
  QStringList refusedHome;
  const QString home = QDir::homePath();
  const QString homeSource = dataFolder() + QStringLiteral("/C");
  QStringList homeFiles;
  searchFolder(homeSource, homeFiles);
  for (const QString& file : homeFiles) {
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

  QStringList failed;
  QStringList written;
  const int total = int(copies.size());
  for (int i = 0; i < total; ++i) {
    const Copy& copy = copies[i];
    const QString link = linkOnTheWay(copy.home ? home : folder, copy.to, false);
    const bool there = occupied(copy.to);
    if (!link.isEmpty()) {
      // Writing here would land wherever the link points.
      (copy.home ? refusedHome : refusedHere) << refusedLine(copy.shown, link);
    } else if (!there || copy.replace) {
      QString reason = makePath(QFileInfo(copy.to).path(), changes.madeFolders);
      const QString old = there ? changes.placeForOld() : QString();
      if (reason.isEmpty()) reason = copyFile(copy.from, copy.to, old);
      if (!reason.isEmpty()) {
        failed << copy.shown + QStringLiteral("：") + reason;
      } else {
        written << copy.to;
        if (there) {
          changes.replaced.append({copy.to, old});
        } else {
          changes.madeFiles << copy.to;
        }
      }
    }
    if (progress && !progress(i + 1, total)) {
      const QStringList problems = changes.undo();
      dialogs.message(QStringLiteral("安装已取消：") + undoneText(changes, problems));
      return Outcome::Stopped;
    }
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
  InstallLog log{folder, written, changes.madeFolders};
  if (installationPresent()) {
    if (const auto before = readInstallLog(logPath())) log.merge(*before);
  }
  for (const QString& file : obsolete) log.files.removeAll(file);

  if (const QString reason = record(log); !reason.isEmpty()) {
    const QStringList problems = changes.undo();
    dialogs.message(QStringLiteral("安装信息无法保存（") + reason + QStringLiteral("）：") +
                    settings_.filePath() + QStringLiteral("\n安装没有完成。") +
                    undoneText(changes, problems));
    return Outcome::Stay;
  }
  changes.keep();
  refusedText_ = refusedSection(refusedHere, refusedHome);
  installedVersion_ = app_.version;
  installedPath_ = folder;

  for (const QString& file : obsolete) removeFile(file);
  for (const QString& item : manifest(QStringLiteral("S.txt"))) startItem(item, folder, true, folder);
  for (const QString& item : manifest(QStringLiteral("A.txt"))) {
    startItem(item, installationFolder_, false, folder);
  }
  return Outcome::Installed;
}

void Installer::finish(const QString& folderText, bool run, bool desktopShortcut,
                       bool menuShortcut) {
  const QString folder = resolveInstallFolder(folderText);
  if (folder.isEmpty()) return;
  if (run) starter_(program(folder), {}, folder);

  // The shortcuts join the list of what setup made.
  InstallLog log = readInstallLog(logPath()).value_or(InstallLog{folder, {}, {}});
  bool made = false;
  const auto shortcut = [&](const QString& place) {
    makePath(place, log.folders);
    if (!createShortcut(place, app_.name, program(folder))) return;
    const QString file = place + u'/' + app_.name + QStringLiteral(".desktop");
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
  const QStringList listed = manifest(QStringLiteral("D.txt"));
  QString folder = resolveInstallFolder(folderText);
  if (folder.isEmpty()) {
    // With no folder known, nothing is removed: an item that names a full
    // path would lead outside any installation.
    QStringList refused;
    for (const QString& item : listed) {
      if (QDir::isAbsolutePath(item)) refused << item;
    }
    dialogs.message(QStringLiteral("未找到配制文件！") + refusedSection(refused, {}));
    return Outcome::End;
  }

  std::optional<InstallLog> log = readInstallLog(logPath());
  if (log && !log->folder.isEmpty()) {
    folder = log->folder;
  } else {
    // An installation without a list: only what this data folder would
    // have placed there is taken for setup's, and only in a folder that
    // holds the product.
    if (const auto refusal = uninstallRefusal(folder)) {
      dialogs.message(*refusal);
      return Outcome::Stay;
    }
    log = expectedLog(folder);
  }

  if (const QString reason = settings_.saveInstallation(QStringLiteral("0"), QString());
      !reason.isEmpty()) {
    dialogs.message(QStringLiteral("安装信息无法保存（") + reason + QStringLiteral("）：") +
                    settings_.filePath() + QStringLiteral("\n卸载没有完成，没有删除任何文件。"));
    return Outcome::Stay;
  }
  installedVersion_ = 0;
  installedPath_.clear();

  QStringList refused;
  for (const QString& file : filesToDelete(folder, listed, refused)) removeFile(file);
  removeShortcut(desktopFolder(), app_.name, program(folder));
  removeShortcut(menuFolder(), app_.name, program(folder));

  // Inside the install folder nothing is removed through a link the user
  // put in place of a folder setup made.
  const QString inside = folder + u'/';
  const auto throughLink = [&](const QString& path, bool lastToo) {
    return path.startsWith(inside) ? linkOnTheWay(folder, path, lastToo) : QString();
  };
  QStringList failed;
  for (const QString& file : log->files) {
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
  for (const QString& made : deepestFirst(log->folders)) {
    if (isRealFolder(made) && throughLink(made, false).isEmpty()) QDir().rmdir(made);
  }
  QFile::remove(logPath());

  // What is left in the install folder and in the folders setup made
  // inside it: the user's own files, named once each.
  QStringList kept;
  QStringList places{folder};
  for (const QString& made : log->folders) {
    if (made.startsWith(inside) && throughLink(made, true).isEmpty()) places << made;
  }
  for (const QString& place : places) {
    if (!isRealFolder(place)) continue;
    const QFileInfoList entries = QDir(place).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
      const QString path = entry.filePath();
      const bool folderOfOurs = entry.isDir() && !entry.isSymLink() && log->folders.contains(path);
      if (folderOfOurs || log->files.contains(path)) continue;
      QString name = path.startsWith(inside) ? path.mid(inside.size()) : path;
      if (entry.isDir() && !entry.isSymLink()) name += u'/';
      kept << name;
    }
  }
  kept.sort();

  QString text = failed.isEmpty()
                     ? QStringLiteral("完成")
                     : QStringLiteral("卸载没有完成，有%1项未能删除：\n").arg(failed.size()) +
                           listForMessage(failed, 5);
  text += refusedSection(refused, {});
  if (!kept.isEmpty()) {
    text += QStringLiteral("\n\n以下文件不是安装程序创建的，已保留：\n") +
            listForMessage(kept, 20) + QStringLiteral("\n（位于") + folder + QStringLiteral("）");
  }
  dialogs.message(text);
  return Outcome::End;
}

}  // namespace kelvora::setup
