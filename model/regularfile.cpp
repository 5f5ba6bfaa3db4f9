/*
 * Reads and writes files by path while refusing folders, pipes, devices and sockets, and words
 * each failure for the user. Reading goes through openRegularFile, which checks the path and then
 * the opened handle. Writing goes through replaceFile: it resolves links, asks
 * replaceTargetProblem, writes a temporary file beside the target and renames it over the target.
 * An existing file in a folder that can't be written may instead be overwritten in place, if the
 * caller allows it. Results depend on errno, which has to be read before another system call can
 * change it.
 */
#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvora {

namespace {

// Ends the walk when links point at each other.
constexpr int kMaxLinkHops = 40;
// temporaryName writes this mark and isTemporaryFileOf looks for it. Leftovers with a different
// mark or number of letters are not recognised and stay on disk.
const QString kTemporaryMark = QStringLiteral(".kelvora-");
constexpr int kTemporaryLetters = 6;

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

FileKind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Folder;
  if (S_ISFIFO(mode)) return FileKind::Pipe;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  return FileKind::Other;
}

// Why a system call failed, in words.
QString reasonOf(int error) {
  switch (error) {
    case ENOSPC:
      return QStringLiteral("磁盘空间已满");
    case EDQUOT:
      return QStringLiteral("超出磁盘配额");
    case EACCES:
    case EPERM:
      return QStringLiteral("没有权限");
    case EROFS:
      return QStringLiteral("磁盘是只读的");
    case EIO:
      return QStringLiteral("磁盘读写出错");
    case ENAMETOOLONG:
      return QStringLiteral("文件名过长");
    case ELOOP:
      return QStringLiteral("符号链接过多");
    case EFBIG:
      return QStringLiteral("文件超过了系统允许的大小");
    default:
      return QString::fromLocal8Bit(std::strerror(error));
  }
}

// Where `path` leads once every symbolic link on its last part is followed;
// empty when the links go round. The file at the end need not exist.
QString followLinks(const QString& path) {
  QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    // lstat looks at the link itself. A path that doesn't exist ends the walk as well, so a new
    // file's name comes back as the target.
    if (::lstat(encoded(current).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(encoded(current).constData(), target.data(), target.size());
    if (length < 0) return current;
    // readlink adds no terminating zero, so the length it returns sets the end.
    target.truncate(length);
    const QString next = QFile::decodeName(target);
    // A relative link counts from the folder it stands in: "/data/now" pointing to "../store/x"
    // leads to "/store/x".
    current = QDir::cleanPath(QDir::isAbsolutePath(next) ? next : QFileInfo(current).path() + u'/' + next);
  }
  return {};
}

QString cannotWrite(const QString& path, const QString& reason) {
  return QStringLiteral("未能写入“%1”：%2。").arg(QDir::toNativeSeparators(path), reason);
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped; a signal that
// interrupts it is no failure. On false, errno still holds the reason.
bool writeAll(int fd, const QByteArray& bytes) {
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, std::size_t(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= written;
  }
  return true;
}

// Clears temporary files an interrupted replaceFile left for this target. It must run before the
// new temporary file is made, whose name would match too. A file that can't be removed is passed
// over.
void removeLeftovers(const QString& folder, const QString& name) {
  const QDir dir(folder);
  const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
  for (const QString& entry : entries) {
    if (!isTemporaryFileOf(entry, name)) continue;
    struct stat st {};
    const QByteArray path = encoded(dir.filePath(entry));
    if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.constData());
  }
}

// The "- 1" leaves out the string's closing zero, so the index runs from 0 to 35.
QString temporaryName(const QString& name) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  QString out = name + kTemporaryMark;
  for (int i = 0; i < kTemporaryLetters; ++i)
    out += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
  return out;
}

// Writes an existing file where it stands, for a folder that may not be
// written.
QString writeInPlace(const QString& target, const QByteArray& bytes) {
  // Opened without O_TRUNC, so nothing is cut before the handle is known to be a regular file.
  // O_NONBLOCK keeps the open from waiting on a pipe.
  const int fd = ::open(encoded(target).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return cannotWrite(target, reasonOf(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return cannotWrite(target, QStringLiteral("不是普通文件"));
  }
  // The old content goes with ftruncate, so a later failure does not leave it intact as the rename
  // in replaceFile does. The chain stops at the first failing step, whose errno is saved before
  // close.
  const bool ok = ::ftruncate(fd, 0) == 0 && writeAll(fd, bytes) && ::fdatasync(fd) == 0;
  const int error = errno;
  ::close(fd);
  return ok ? QString() : cannotWrite(target, reasonOf(error));
}

}  // namespace

// stat follows links, so a link has the kind of its target and a link to nothing is Missing.
// Failures other than a path that doesn't exist give Other.
FileKind fileKind(const QString& path) {
  struct stat st {};
  if (path.isEmpty() || ::stat(encoded(path).constData(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR || path.isEmpty() ? FileKind::Missing : FileKind::Other;
  return kindOf(st.st_mode);
}

QString fileKindName(FileKind kind) {
  switch (kind) {
    case FileKind::Folder:
      return QStringLiteral("文件夹");
    case FileKind::Pipe:
      return QStringLiteral("管道");
    case FileKind::Device:
      return QStringLiteral("设备");
    case FileKind::Socket:
      return QStringLiteral("套接字");
    case FileKind::Regular:
      return QStringLiteral("普通文件");
    case FileKind::Missing:
      return QStringLiteral("不存在的文件");
    case FileKind::Other:
      break;
  }
  return QStringLiteral("特殊文件");
}

QString notRegularFileText(const QString& path, FileKind kind) {
  return QStringLiteral("“%1”是%2，不是普通文件，无法读取。请选择一个普通文件。")
      .arg(QDir::toNativeSeparators(path), fileKindName(kind));
}

ReadOpenResult openRegularFile(QFile& file, const QString& path) {
  ReadOpenResult result;
  const QString shown = QDir::toNativeSeparators(path);
  // The message for NotRegular names result.kind, so that field must be set before refuse is
  // called.
  const auto refuse = [&](ReadOpen outcome, const QString& reason) {
    result.outcome = outcome;
    result.reason = reason;
    result.message = outcome == ReadOpen::NotRegular ? notRegularFileText(path, result.kind)
                     : outcome == ReadOpen::Missing  ? QStringLiteral("文件不存在：%1").arg(shown)
                                                     : QStringLiteral("无法读取“%1”：%2。").arg(shown, reason);
    return result;
  };
  const auto notRegular = [&] {
    return refuse(ReadOpen::NotRegular, QStringLiteral("是%1，不是普通文件").arg(fileKindName(result.kind)));
  };
  struct stat st {};
  if (path.isEmpty() || ::stat(encoded(path).constData(), &st) != 0) {
    if (path.isEmpty() || errno == ENOENT || errno == ENOTDIR)
      return refuse(ReadOpen::Missing, QStringLiteral("文件不存在"));
    return refuse(ReadOpen::Unreadable, reasonOf(errno));
  }
  result.kind = kindOf(st.st_mode);
  // Refused before opening, because opening a pipe or device can block or have effects of its own.
  if (result.kind != FileKind::Regular) return notRegular();

  // Non-blocking, in case something else stands there by now.
  const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return refuse(ReadOpen::Missing, QStringLiteral("文件不存在"));
    return refuse(ReadOpen::Unreadable, reasonOf(errno));
  }
  // The path may lead elsewhere since the first stat; this check is on the handle that will be
  // read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result.kind = kindOf(st.st_mode);
    return notRegular();
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Opening by descriptor gives the QFile no name, so it is set here.
  file.setFileName(path);
  // Once this succeeds the QFile owns the descriptor and closes it; on failure it still has to be
  // closed here.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return refuse(ReadOpen::Unreadable, file.errorString());
  }
  result.outcome = ReadOpen::Opened;
  return result;
}

bool isRegularHandle(int fd) {
  struct stat st {};
  return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Compares device and inode, so links and hard links to one file count as the same. If either path
// can't be examined the answer is false.
bool sameFile(const QString& a, const QString& b) {
  struct stat first {};
  struct stat second {};
  return !a.isEmpty() && !b.isEmpty() && ::stat(encoded(a).constData(), &first) == 0 &&
         ::stat(encoded(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool isDanglingLink(const QString& path) {
  struct stat st {};
  if (path.isEmpty() || ::lstat(encoded(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  // Only a missing target counts; one that can't be reached for lack of permission does not.
  return ::stat(encoded(path).constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

QString danglingLinkText(const QString& path) {
  const QString target = followLinks(path);
  // When the links go round there is no target to name, so the path itself is shown.
  return QStringLiteral("“%1”是符号链接，它指向的“%2”不存在。请换一个文件名，或先删除这个链接。")
      .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(target.isEmpty() ? path : target));
}

QString replaceTargetProblem(const QString& path) {
  if (path.trimmed().isEmpty() || QFileInfo(path).fileName().isEmpty())
    return QStringLiteral("没有给出文件名，请指定要写入的文件。");
  const QString target = followLinks(path);
  // Links that go round leave no target for the checks below.
  if (target.isEmpty()) return cannotWrite(path, reasonOf(ELOOP));
  // Writing through a link to nothing would make a file wherever the link
  // points, outside the folder the user named.
  if (isDanglingLink(path)) return danglingLinkText(path);
  const FileKind kind = fileKind(target);
  if (kind != FileKind::Regular && kind != FileKind::Missing)
    return QStringLiteral("“%1”是%2，不是普通文件，不能写入。请换一个文件名。")
        .arg(QDir::toNativeSeparators(path), fileKindName(kind));
  // The folder of the resolved target, not of the link, since the temporary file and the rename
  // happen there.
  const QString folder = QFileInfo(target).path();
  if (fileKind(folder) != FileKind::Folder)
    return QStringLiteral("文件夹不存在：%1。请先建立文件夹或换一个位置。").arg(QDir::toNativeSeparators(folder));
  // Creating and renaming entries takes both write and search permission on the folder.
  if (::access(encoded(folder).constData(), W_OK | X_OK) != 0)
    return QStringLiteral("没有权限写入文件夹：%1。请换一个位置。").arg(QDir::toNativeSeparators(folder));
  return {};
}

// Returns an empty string on success, else a message for the user. Until the rename the target is
// untouched, so a failure on that way leaves the old file as it was.
QString replaceFile(const QString& path, const QByteArray& bytes, bool writeInPlaceFallback) {
  const QString target = followLinks(path);
  QString problem = replaceTargetProblem(path);
  if (!problem.isEmpty()) {
    // A file that is there and may be written, in a folder that may not.
    const bool inPlace = writeInPlaceFallback && !target.isEmpty() && fileKind(target) == FileKind::Regular &&
                         fileKind(QFileInfo(target).path()) == FileKind::Folder &&
                         ::access(encoded(target).constData(), W_OK) == 0;
    return inPlace ? writeInPlace(target, bytes) : problem;
  }

  const QString folder = QFileInfo(target).path();
  const QString name = QFileInfo(target).fileName();
  removeLeftovers(folder, name);

  struct stat old {};
  const bool replacing = ::stat(encoded(target).constData(), &old) == 0;
  QString temporary;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    temporary = QDir(folder).filePath(temporaryName(name));
    // O_EXCL makes the open fail if the name is taken, and only then is another name tried, up to
    // 100 times. The file lies in the target's folder because rename can't cross file systems.
    fd = ::open(encoded(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno != EEXIST) return cannotWrite(path, reasonOf(errno));
  }
  if (fd < 0) return cannotWrite(path, reasonOf(EEXIST));

  bool ok = writeAll(fd, bytes);
  // The mask 07777 keeps the permission bits and drops the file type. A file that is new keeps the
  // rights given at creation.
  if (ok && replacing) {
    // The new file stands in for the old one: same rights, same owner where
    // we may give it.
    ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    if (ok && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
      const bool given = ::fchown(fd, old.st_uid, old.st_gid) == 0;
      Q_UNUSED(given)  // otherwise the file becomes ours, as any new file would
    }
  }
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  ok = ok && ::fdatasync(fd) == 0;
  int error = errno;
  // close can still report a failed write; "&& ok" keeps an earlier error from being overwritten.
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  // The rename swaps the files in one step: a reader finds the old content or the new, not a part.
  if (ok && ::rename(encoded(temporary).constData(), encoded(target).constData()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(encoded(temporary).constData());
    return cannotWrite(path, reasonOf(error));
  }
  return {};
}

// By default this signal ends the process. Ignored, the write fails with EFBIG instead, which
// reasonOf puts into words.
void keepRunningPastFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

// The exact length matters: for "a.dat" it is 5 + 9 + 6 = 20 characters, so the leftovers of
// "a.dat.bak" don't match. The letters accepted below must agree with those temporaryName draws
// from.
bool isTemporaryFileOf(const QString& fileName, const QString& targetName) {
  const qsizetype stem = targetName.size() + kTemporaryMark.size();
  if (fileName.size() != stem + kTemporaryLetters || !fileName.startsWith(targetName + kTemporaryMark)) return false;
  for (qsizetype i = stem; i < fileName.size(); ++i) {
    const QChar c = fileName[i];
    if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) return false;
  }
  return true;
}

}  // namespace kelvora
