/*
 * Does the installer's disk work with POSIX calls where file kind, mode bits or error numbers
 * matter, and with Qt for listing folders and taking paths apart. Failures travel as errno until
 * systemReason or sourceReason turns them into text for the user, so errno has to survive any
 * close or unlink made before that. File contents are read only after the kind was checked twice,
 * by path and again on the open descriptor, since the path may name something else by then. No
 * state is kept between calls.
 */
#include "folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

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
    // QDir::Dirs also lists links that lead to folders. Letting them through would take the
    // recursive searches out of the tree, or round in circles when a link points to a folder above
    // it.
    if (!entry.isSymLink()) result << entry;
  }
  return result;
}

// write may accept only part of the data, so the loop moves on by what was taken: of 65536 bytes
// with 40000 written, the next call gets the remaining 25536. On false, errno still holds the
// cause.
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

QString kindName(mode_t mode) {
  if (S_ISDIR(mode)) return QStringLiteral("文件夹");
  if (S_ISFIFO(mode)) return QStringLiteral("管道");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("设备");
  if (S_ISSOCK(mode)) return QStringLiteral("套接字");
  return QStringLiteral("特殊文件");
}

// A source that is there but is not a regular file.
QString sourceKindReason(mode_t mode) {
  return QStringLiteral("安装文件夹中的此项是") + kindName(mode) + QStringLiteral("，不是普通文件");
}

// Opens a regular file for reading without waiting on anything else; -1
// (errno EINVAL for what is not a regular file) otherwise.
int openRegular(const QString& path) {
  // O_NONBLOCK keeps the open from waiting when the path is a pipe without a writer. It is taken
  // off again once fstat has shown a regular file.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat info{};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    // Set after the close, which could change errno. readRegularFile tells this value apart to
    // name the kind of file.
    errno = EINVAL;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Reads up to `size` bytes, fewer only at the end; -1 on an error.
ssize_t readFull(int fd, char* data, size_t size) {
  // Joins short reads, so a result below `size` means the end of the file and sameContent can
  // compare whole blocks.
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, data + done, size - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += size_t(got);
  }
  return ssize_t(done);
}

QString sourceReason(int error) {
  return error == ENOENT ? QStringLiteral("安装文件夹中缺少此文件")
                         : QStringLiteral("无法读取安装文件：") + systemReason(error);
}

}  // namespace

void searchFolder(const QString& folder, QStringList& list) {
  // QDir::System adds what Files alone leaves out on Unix, such as pipes, sockets and links to
  // nothing.
  const QFileInfoList files =
      QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& file : files) list << file.filePath();
  for (const QFileInfo& sub : subfolders(folder)) searchFolder(sub.filePath(), list);
}

// Since a folder stands before its own subfolders, walking the list backwards meets the deepest
// ones first.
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
    case EFBIG: return QStringLiteral("文件超过了系统允许的大小");
    default: return QString::fromLocal8Bit(std::strerror(error));
  }
}

QString makePath(const QString& path, QStringList& made) {
  const QString clean = QDir::cleanPath(QDir(path).absolutePath());
  QStringList missing;
  // Climbs to the nearest existing folder and prepends each missing level, so outer folders are
  // made first. With /home/u present and /home/u/a/b asked for, `missing` becomes /home/u/a,
  // /home/u/a/b.
  for (QString level = clean; !QFileInfo(level).isDir(); level = QFileInfo(level).path()) {
    // Something other than a folder is in the way. isSymLink catches a link to nothing, for which
    // exists() is false.
    if (QFileInfo(level).exists() || QFileInfo(level).isSymLink()) {
      return systemReason(level == clean ? EEXIST : ENOTDIR);
    }
    missing.prepend(level);
    // The parent of "/" is "/" again, so the climb would not end without this.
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

QString copyFile(const QString& from, const QString& to, const QString& keepOld,
                 const CopyTick& tick, bool* stopped) {
  if (stopped) *stopped = false;
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  struct stat there{};
  // lstat looks at a link, not through it: a link at the target, even one to a folder, counts as
  // occupied and gets replaced.
  const bool occupied = ::lstat(target.constData(), &there) == 0;
  if (occupied && S_ISDIR(there.st_mode)) return systemReason(EISDIR);

  // Only a regular file is opened, and without waiting: a pipe put in its
  // place in between is noticed on the open file.
  struct stat info{};
  if (::stat(source.constData(), &info) != 0) return sourceReason(errno);
  if (!S_ISREG(info.st_mode)) return sourceKindReason(info.st_mode);
  const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (in < 0) return sourceReason(errno);
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    const mode_t mode = info.st_mode;
    closeKeepingError(in);
    return sourceKindReason(mode);
  }
  ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);

  const QFileInfo targetInfo(to);
  // The copy must lie in the target's own folder because rename cannot cross file systems. mkstemp
  // writes a unique ending over the X's in this buffer, so for /a/b the name starts with /a/.b.
  QByteArray temporary = QFile::encodeName(targetInfo.absolutePath() + QStringLiteral("/.") +
                                           targetInfo.fileName() + QStringLiteral(".XXXXXX"));
  const int out = ::mkstemp(temporary.data());
  if (out < 0) {
    closeKeepingError(in);
    return systemReason(errno);
  }
  // For failures after `out` is closed. The error number arrives by value, before close and unlink
  // can change errno.
  const auto fail = [&](int error) {
    ::close(in);
    ::unlink(temporary.constData());
    return systemReason(error);
  };

  std::vector<char> buffer(1 << 16);
  qint64 copied = 0;
  qint64 nextTick = kCopyTickBytes;
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(out);
      ::close(in);
      ::unlink(temporary.constData());
      return sourceReason(error);
    }
    if (got == 0) break;
    if (!writeAll(out, buffer.data(), got)) {
      closeKeepingError(out);
      return fail(errno);
    }
    copied += got;
    // With full blocks of 65536 bytes the first call comes after 16 of them, at 1048576 bytes; a
    // smaller file never calls `tick`.
    if (tick && copied >= nextTick) {
      nextTick = copied + kCopyTickBytes;
      if (!tick(copied)) {
        ::close(out);
        ::close(in);
        ::unlink(temporary.constData());
        if (stopped) *stopped = true;
        return QStringLiteral("已取消");
      }
    }
  }
  // mkstemp creates the file for its owner alone, so the source's permission bits are put on
  // before the file appears under its final name.
  if (::fchmod(out, info.st_mode & 07777) != 0) {
    closeKeepingError(out);
    return fail(errno);
  }
  // Some file systems report a full disk only when the file is closed.
  if (::close(out) != 0) return fail(errno);

  const bool keep = occupied && !keepOld.isEmpty();
  const QByteArray kept = QFile::encodeName(keepOld);
  // The old file is moved only now that the copy is complete, so no earlier failure touches it.
  if (keep && ::rename(target.constData(), kept.constData()) != 0) return fail(errno);
  if (::rename(temporary.constData(), target.constData()) != 0) {
    const int error = errno;
    // Puts the old file back. The error was saved first because this rename can change errno.
    if (keep) ::rename(kept.constData(), target.constData());
    return fail(error);
  }
  ::close(in);
  return {};
}

qint64 regularFileSize(const QString& path) {
  struct stat info{};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return qint64(info.st_size);
}

bool sameContent(const QString& a, const QString& b) {
  const qint64 size = regularFileSize(a);
  // The test for -1 comes first, since two paths that are not regular files would otherwise count
  // as equal in size.
  if (size < 0 || size != regularFileSize(b)) return false;
  const int first = openRegular(a);
  if (first < 0) return false;
  const int second = openRegular(b);
  if (second < 0) {
    ::close(first);
    return false;
  }
  std::vector<char> one(1 << 16), two(1 << 16);
  bool same = true;
  for (;;) {
    const ssize_t got = readFull(first, one.data(), one.size());
    // The second file is asked for just as many bytes as the first gave, so one that has become
    // shorter shows up as a different count. A negative `got` must be ruled out first, as it would
    // turn into a huge size.
    if (got < 0 || readFull(second, two.data(), size_t(got)) != got || std::memcmp(one.data(), two.data(), size_t(got)) != 0) {
      same = false;
      break;
    }
    if (got == 0) break;
  }
  ::close(first);
  ::close(second);
  return same;
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit, QString* problem) {
  const auto refuse = [problem](const QString& why) -> std::optional<QByteArray> {
    if (problem) *problem = why;
    return std::nullopt;
  };
  struct stat info{};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0)
    return refuse(errno == ENOENT || errno == ENOTDIR ? QStringLiteral("不存在") : systemReason(errno));
  if (!S_ISREG(info.st_mode)) return refuse(notRegularText(path));
  const int fd = openRegular(path);
  if (fd < 0) return refuse(errno == EINVAL ? notRegularText(path) : systemReason(errno));
  QByteArray bytes;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = readFull(fd, buffer.data(), buffer.size());
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      return refuse(systemReason(error));
    }
    if (got == 0) break;
    // Checked before appending, so `bytes` stays within the limit even if the file grows
    // meanwhile. With a limit of 10, 10 bytes pass and 11 are refused.
    if (bytes.size() + got > limit) {
      ::close(fd);
      return refuse(QStringLiteral("文件过大"));
    }
    bytes.append(buffer.data(), got);
  }
  ::close(fd);
  if (problem) problem->clear();
  return bytes;
}

QString notRegularText(const QString& path) {
  struct stat info{};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode)) return {};
  return QStringLiteral("是") + kindName(info.st_mode) + QStringLiteral("，不是普通文件");
}

QString resolveLinks(const QString& path) {
  const QString clean = QDir::cleanPath(path);
  if (!QDir::isAbsolutePath(clean)) return clean;
  // `pending` holds the parts still to walk, `resolved` the way so far. For /a/link/x with link
  // leading to ../b, `pending` becomes "..", "b", "x" and `resolved` goes from /a to /, /b and
  // /b/x.
  QStringList pending = clean.split(u'/', Qt::SkipEmptyParts);
  QString resolved = QStringLiteral("/");
  int hops = 0;
  while (!pending.isEmpty()) {
    const QString part = pending.takeFirst();
    if (part == u".") continue;
    if (part == u"..") {
      resolved = QFileInfo(resolved).path();
      continue;
    }
    const QString candidate = resolved == u"/" ? u'/' + part : resolved + u'/' + part;
    struct stat info{};
    // After 40 links further ones are kept as plain names, which ends a circle of links leading to
    // each other.
    if (hops < 40 && ::lstat(QFile::encodeName(candidate).constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
      ++hops;
      QByteArray target(PATH_MAX, '\0');
      const ssize_t length = ::readlink(QFile::encodeName(candidate).constData(), target.data(), size_t(target.size()));
      if (length > 0) {
        target.truncate(length);
        const QString next = QFile::decodeName(target);
        // A relative target continues from `resolved`, which is still the folder holding the link.
        if (QDir::isAbsolutePath(next)) resolved = QStringLiteral("/");
        pending = next.split(u'/', Qt::SkipEmptyParts) + pending;
        continue;
      }
    }
    resolved = candidate;
  }
  return resolved;
}

// rename works only within one file system and replaces a file already at `to`.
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
  // Only the last part is a pattern; wildcards in earlier parts are taken literally. Hidden files
  // are left out here, though they are found when named outright.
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
  // The prefix ends in "/" so that a sibling fails: folder /opt/k with item ../kx/f gives
  // /opt/kx/f, which starts with /opt/k but not with /opt/k/. The size test matters for the folder
  // "/", where item "." gives the prefix itself.
  if (!path.startsWith(prefix) || path.size() == prefix.size()) return std::nullopt;
  return path;
}

QString linkOnTheWay(const QString& folder, const QString& path, bool lastToo) {
  const QString base = QDir::cleanPath(folder);
  const QString prefix = base.endsWith(u'/') ? base : base + u'/';
  const QString clean = QDir::cleanPath(path);
  if (!clean.startsWith(prefix)) return {};
  const QStringList parts = clean.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts);
  // For a/b/c below the folder this looks at a and a/b, and at a/b/c only with `lastToo`. If b is
  // a link, the answer is "a/b".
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
  // ENOENT here means the file vanished after lstat, which counts as removed.
  if (::unlink(name.constData()) != 0 && errno != ENOENT) return systemReason(errno);
  return {};
}

}  // namespace kelvora::setup
