#include "installsupport.h"

#include "folders.h"
#include "manifest.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace kelvora::setup {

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

QByteArray readAll(const QString& path) {
  return readRegularFile(path, 64 << 20).value_or(QByteArray());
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

}  // namespace kelvora::setup
