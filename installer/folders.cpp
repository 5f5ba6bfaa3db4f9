#include "folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvora::setup {

namespace {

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

bool writeAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size_t(size));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

// Closes a descriptor and keeps the error number of what failed before it.
void closeKeepingError(int fd) {
  const int error = errno;
  ::close(fd);
  errno = error;
}

QString sourceReason(int error) {
  return error == ENOENT ? QStringLiteral("安装文件夹中缺少此文件")
                         : QStringLiteral("无法读取安装文件：") + systemReason(error);
}

}  // namespace

void searchFolder(const QString& folder, QStringList& list) {
  const QFileInfoList files =
      QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& file : files) list << file.filePath();
  for (const QFileInfo& sub : subfolders(folder)) searchFolder(sub.filePath(), list);
}

void searchSubfolders(const QString& folder, QStringList& list) {
  for (const QFileInfo& sub : subfolders(folder)) {
    list << sub.filePath();
    searchSubfolders(sub.filePath(), list);
  }
}

QString systemReason(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("没有权限");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("磁盘空间已满");
    case EROFS: return QStringLiteral("磁盘是只读的");
    case ENOENT: return QStringLiteral("文件或文件夹不存在");
    case ENOTDIR: return QStringLiteral("路径中有一项不是文件夹");
    case EISDIR: return QStringLiteral("已有同名的文件夹");
    case EEXIST: return QStringLiteral("已有同名的文件");
    case ENAMETOOLONG: return QStringLiteral("文件名太长");
    case ETXTBSY:
    case EBUSY: return QStringLiteral("文件正在使用中");
    case EIO: return QStringLiteral("读写磁盘出错");
    default: return QString::fromLocal8Bit(std::strerror(error));
  }
}

QString makePath(const QString& path, QStringList& made) {
  const QString clean = QDir::cleanPath(QDir(path).absolutePath());
  QStringList missing;
  for (QString level = clean; !QFileInfo(level).isDir(); level = QFileInfo(level).path()) {
    if (QFileInfo(level).exists() || QFileInfo(level).isSymLink()) {
      return systemReason(level == clean ? EEXIST : ENOTDIR);
    }
    missing.prepend(level);
    if (level == u"/") break;
  }
  for (const QString& level : missing) {
    if (::mkdir(QFile::encodeName(level).constData(), 0777) != 0 && errno != EEXIST) {
      return systemReason(errno);
    }
    made << level;
  }
  return {};
}

QString copyFile(const QString& from, const QString& to, const QString& keepOld) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  struct stat there{};
  const bool occupied = ::lstat(target.constData(), &there) == 0;
  if (occupied && S_ISDIR(there.st_mode)) return systemReason(EISDIR);

  const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return sourceReason(errno);
  struct stat info{};
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    closeKeepingError(in);
    return sourceReason(S_ISDIR(info.st_mode) ? EISDIR : errno);
  }

  const QFileInfo targetInfo(to);
  QByteArray temporary = QFile::encodeName(targetInfo.absolutePath() + QStringLiteral("/.") +
                                           targetInfo.fileName() + QStringLiteral(".XXXXXX"));
  const int out = ::mkstemp(temporary.data());
  if (out < 0) {
    closeKeepingError(in);
    return systemReason(errno);
  }
  const auto fail = [&](int error) {
    ::close(in);
    ::unlink(temporary.constData());
    return systemReason(error);
  };

  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(out);
      ::close(in);
      ::unlink(temporary.constData());
      return sourceReason(error);
    }
    if (got == 0) break;
    if (!writeAll(out, buffer, got)) {
      closeKeepingError(out);
      return fail(errno);
    }
  }
  if (::fchmod(out, info.st_mode & 07777) != 0) {
    closeKeepingError(out);
    return fail(errno);
  }
  // Some file systems report a full disk only when the file is closed.
  if (::close(out) != 0) return fail(errno);

  const bool keep = occupied && !keepOld.isEmpty();
  const QByteArray kept = QFile::encodeName(keepOld);
  if (keep && ::rename(target.constData(), kept.constData()) != 0) return fail(errno);
  if (::rename(temporary.constData(), target.constData()) != 0) {
    const int error = errno;
    if (keep) ::rename(kept.constData(), target.constData());
    return fail(error);
  }
  ::close(in);
  return {};
}

QString moveFile(const QString& from, const QString& to) {
  if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
    return systemReason(errno);
  }
  return {};
}

QStringList matchFiles(const QString& pattern) {
  const QFileInfo named(pattern);
  const QString last = named.fileName();
  if (last.isEmpty()) return {};
  const bool wildcard = last.contains(u'*') || last.contains(u'?') || last.contains(u'[');
  if (!wildcard) {
    // A link, even one to a folder, is a file of its own; a real folder is
    // never named here.
    if (named.isSymLink() || named.isFile()) return {pattern};
    return {};
  }
  QStringList matches;
  const QFileInfoList entries = QDir(named.path()).entryInfoList(
      {last}, QDir::Files | QDir::System | QDir::CaseSensitive, QDir::Name);
  for (const QFileInfo& entry : entries) matches << entry.filePath();
  return matches;
}

std::optional<QString> pathBelow(const QString& folder, const QString& item) {
  if (item.isEmpty() || QDir::isAbsolutePath(item)) return std::nullopt;
  const QString base = QDir::cleanPath(folder);
  const QString path = QDir::cleanPath(base + u'/' + item);
  const QString prefix = base.endsWith(u'/') ? base : base + u'/';
  if (!path.startsWith(prefix) || path.size() == prefix.size()) return std::nullopt;
  return path;
}

QString linkOnTheWay(const QString& folder, const QString& path, bool lastToo) {
  const QString base = QDir::cleanPath(folder);
  const QString prefix = base.endsWith(u'/') ? base : base + u'/';
  const QString clean = QDir::cleanPath(path);
  if (!clean.startsWith(prefix)) return {};
  const QStringList parts = clean.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts);
  const qsizetype looked = lastToo ? parts.size() : parts.size() - 1;
  QString level = base;
  for (qsizetype i = 0; i < looked; ++i) {
    level += u'/' + parts[i];
    struct stat info{};
    if (::lstat(QFile::encodeName(level).constData(), &info) != 0) return {};
    if (S_ISLNK(info.st_mode)) return parts.mid(0, i + 1).join(u'/');
  }
  return {};
}

QString removeFile(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat info{};
  if (::lstat(name.constData(), &info) != 0) return errno == ENOENT ? QString() : systemReason(errno);
  if (S_ISDIR(info.st_mode)) return systemReason(EISDIR);
  if (::unlink(name.constData()) != 0 && errno != ENOENT) return systemReason(errno);
  return {};
}

}  // namespace kelvora::setup
