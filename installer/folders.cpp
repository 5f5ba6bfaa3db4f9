#include "folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace kelvora::setup {

namespace {

constexpr QDir::Filters kEverything =
    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

// Real subfolders only: a link to a folder is not descended into.
QFileInfoList subfolders(const QString& folder) {
  QFileInfoList result;
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  for (const QFileInfo& entry : entries) {
    if (!entry.isSymLink()) result << entry;
  }
  return result;
}

void makeSubfolders(const QString& source, const QString& target) {
  for (const QFileInfo& sub : subfolders(source)) {
    const QString made = target + u'/' + sub.fileName();
    QDir().mkdir(made);
    makeSubfolders(sub.filePath(), made);
  }
}

}  // namespace

void searchFolder(const QString& folder, QStringList& list) {
  const QFileInfoList files =
      QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& file : files) list << file.filePath();
  for (const QFileInfo& sub : subfolders(folder)) searchFolder(sub.filePath(), list);
}

void mkFolder(const QString& sourceRoot, const QString& target) {
  makeSubfolders(sourceRoot, QDir::cleanPath(target));
}

QStringList delFolder(const QString& folder) {
  QStringList left;
  const QFileInfoList entries = QDir(folder).entryInfoList(kEverything, QDir::Name);
  for (const QFileInfo& entry : entries) {
    const QString path = entry.filePath();
    if (entry.isDir() && !entry.isSymLink()) {
      left << delFolder(path);
      if (!QDir().rmdir(path)) left << path;
    } else if (!QFile::remove(path)) {
      left << path;
    }
  }
  return left;
}

bool copyReplacing(const QString& from, const QString& to) {
  QFile source(from);
  if (!QFileInfo(from).isFile() || !source.open(QIODevice::ReadOnly)) return false;
  const QFileInfo target(to);
  QTemporaryFile copy(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
  if (!copy.open()) return false;
  while (!source.atEnd()) {
    const QByteArray chunk = source.read(1 << 16);
    if (chunk.isEmpty() && source.error() != QFileDevice::NoError) return false;
    if (copy.write(chunk) != chunk.size()) return false;
  }
  if (!copy.flush() || !copy.setPermissions(source.permissions())) return false;
  std::error_code error;
  std::filesystem::rename(QFile::encodeName(copy.fileName()).toStdString(),
                          QFile::encodeName(target.absoluteFilePath()).toStdString(), error);
  if (error) return false;
  copy.setAutoRemove(false);
  return true;
}

int deleteFiles(const QString& pattern) {
  const QFileInfo named(pattern);
  const QString last = named.fileName();
  if (last.isEmpty()) return 0;
  const bool wildcard = last.contains(u'*') || last.contains(u'?') || last.contains(u'[');
  if (!wildcard) {
    // A link, even one to a folder, is a file of its own; a real folder is
    // never deleted here.
    if (named.isSymLink() || named.isFile()) return QFile::remove(pattern) ? 1 : 0;
    return 0;
  }
  int deleted = 0;
  const QFileInfoList matches = QDir(named.path()).entryInfoList(
      {last}, QDir::Files | QDir::System | QDir::CaseSensitive, QDir::Name);
  for (const QFileInfo& match : matches) {
    if (QFile::remove(match.filePath())) ++deleted;
  }
  return deleted;
}

}  // namespace kelvora::setup
