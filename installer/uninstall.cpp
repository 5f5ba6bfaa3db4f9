#include "installer.h"

#include "desktopentry.h"
#include "filetype.h"
#include "folders.h"
#include "installsupport.h"
#include "manifest.h"
#include "setupdialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kelvora::setup {

// Uninstall: what setup listed, then the folders it made, the shortcuts and
// the files an install had replaced.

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
  const bool menuEntryRemoved = removeShortcut(menuFolder(), app_.name, program(folder));
  const bool fileTypeRemoved = removeFileType();

  // The list is trusted inside the install folder, for the two shortcuts
  // and for the product's files in the home folder; folders also on the way
  // to these and to the file type's package. Anything else it names is left
  // alone and named.
  const QStringList productHomeFiles = homeFiles();
  const QStringList shortcuts{shortcutPath(desktopFolder(), app_.name), shortcutPath(menuFolder(), app_.name)};
  QStringList anchors{folder, mimePackagePath()};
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
  // The desktop forgets the program's entry and the file type; the tools
  // read the folders, so they run before the empty ones go.
  if (menuEntryRemoved) refreshDesktopDatabase(menuFolder());
  if (fileTypeRemoved) refreshMimeDatabase();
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
