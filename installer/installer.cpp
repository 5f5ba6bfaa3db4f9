#include "installer.h"

#include "desktopentry.h"
#include "folders.h"
#include "foldertext.h"
#include "manifest.h"
#include "setupdialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>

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

// The first few paths of a list, one a line, for a message.
QString listForMessage(const QStringList& paths) {
  constexpr int kShown = 5;
  QStringList shown = paths.mid(0, kShown);
  if (paths.size() > kShown) shown << QStringLiteral("……");
  return shown.join(u'\n');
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

Installer::Outcome Installer::install(const QString& folderText, SetupDialogs& dialogs,
                                      const Progress& progress) {
  const QString folder = resolveInstallFolder(folderText);
  if (folder.isEmpty()) {
    dialogs.message(QStringLiteral("请输入安装位置。"));
    return Outcome::Stay;
  }
  if (const auto refusal = installRefusal(folder)) {
    dialogs.message(*refusal);
    return Outcome::Stay;
  }
  QDir().mkpath(folder);
  if (!QFileInfo(folder).isDir()) {
    dialogs.message(QStringLiteral("无法创建安装位置：") + folder);
    return Outcome::Stay;
  }

  const QDir data(dataFolder());
  QStringList failed;
  mkFolder(dataFolder(), folder);
  for (const QString& file : workList_) {
    const QString relative = data.relativeFilePath(file);
    if (!copyReplacing(file, folder + u'/' + relative)) failed << relative;
    if (progress && !progress()) return Outcome::Stopped;
  }

  // Files for the user's own folders: placed where missing, never replaced.
  const QString systemSource = dataFolder() + QStringLiteral("/C");
  QStringList systemFiles;
  searchFolder(systemSource, systemFiles);
  for (const QString& file : systemFiles) {
    const QString relative = QDir(systemSource).relativeFilePath(file);
    const QString target = QDir::homePath() + u'/' + relative;
    const QFileInfo there(target);
    if (there.exists() || there.isSymLink()) continue;
    QDir().mkpath(there.absolutePath());
    if (!copyReplacing(file, target)) failed << target;
  }

  for (const QString& item : manifest(QStringLiteral("K.txt"))) deleteFiles(inFolder(folder, item));

  // The school's own files: placed only when missing, so an upgrade keeps them.
  for (const QString& item : manifest(QStringLiteral("C.txt"))) {
    const QString target = QDir::cleanPath(folder + u'/' + item);
    const QFileInfo there(target);
    if (there.exists()) continue;
    QDir().mkpath(there.absolutePath());
    if (!copyReplacing(dataFolder() + QStringLiteral("/ct/") + item, target)) failed << item;
  }

  if (!failed.isEmpty()) {
    dialogs.message(QStringLiteral("有%1个文件未能复制，安装没有完成：\n").arg(failed.size()) +
                    listForMessage(failed));
    return Outcome::Stay;
  }

  for (const QString& item : manifest(QStringLiteral("S.txt"))) startItem(item, folder, true, folder);
  for (const QString& item : manifest(QStringLiteral("A.txt"))) {
    startItem(item, installationFolder_, false, folder);
  }

  settings_.save(QStringLiteral("ver"), QString::number(app_.version));
  settings_.save(QStringLiteral("path"), folder);
  return Outcome::Installed;
}

void Installer::finish(const QString& folderText, bool run, bool desktopShortcut,
                       bool menuShortcut) {
  const QString folder = resolveInstallFolder(folderText);
  if (folder.isEmpty()) return;
  if (run) starter_(program(folder), {}, folder);
  if (desktopShortcut) createShortcut(desktopFolder(), app_.name, program(folder));
  if (menuShortcut) createShortcut(menuFolder(), app_.name, program(folder));
}

Installer::Outcome Installer::uninstall(const QString& folderText, SetupDialogs& dialogs) {
  if (dialogs.message(QStringLiteral("确定要删除吗？"), Buttons::YesNo, Icon::Critical) !=
      Answer::Yes) {
    return Outcome::Stay;
  }
  const QStringList listed = manifest(QStringLiteral("D.txt"));
  const QString folder = resolveInstallFolder(folderText);
  if (folder.isEmpty()) {
    // With no folder known, only the items that name a full path mean anything.
    for (const QString& item : listed) {
      if (QDir::isAbsolutePath(item)) deleteFiles(item);
    }
    dialogs.message(QStringLiteral("未找到配制文件！"));
    return Outcome::End;
  }
  if (const auto refusal = uninstallRefusal(folder)) {
    dialogs.message(*refusal);
    return Outcome::Stay;
  }
  for (const QString& item : listed) deleteFiles(inFolder(folder, item));

  settings_.save(QStringLiteral("ver"), QStringLiteral("0"));
  settings_.save(QStringLiteral("path"), QString());
  removeShortcut(desktopFolder(), app_.name, program(folder));
  removeShortcut(menuFolder(), app_.name, program(folder));

  QStringList left;
  if (QFileInfo(folder).isDir()) left = delFolder(realPath(folder));
  if (left.isEmpty()) {
    dialogs.message(QStringLiteral("完成"));
  } else {
    dialogs.message(QStringLiteral("卸载没有完成，有%1项未能删除：\n").arg(left.size()) +
                    listForMessage(left));
  }
  return Outcome::End;
}

}  // namespace kelvora::setup
