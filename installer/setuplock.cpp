#include "setuplock.h"

#include "folders.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvora::setup {

SetupLock::SetupLock(const QString& lockFile) : path_(lockFile) {
  QStringList made;
  if (!makePath(QFileInfo(path_).path(), made).isEmpty()) return;
  const QByteArray name = QFile::encodeName(path_);
  // The file may be removed by the setup that held it just before; the lock
  // counts only on the file that is at the name.
  for (int tries = 0; tries < 5; ++tries) {
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return;
    struct stat opened{};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      ::close(fd);
      return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      heldByAnother_ = errno == EWOULDBLOCK;
      ::close(fd);
      return;
    }
    struct stat there{};
    if (::stat(name.constData(), &there) == 0 && there.st_dev == opened.st_dev && there.st_ino == opened.st_ino) {
      fd_ = fd;
      acquired_ = true;
      return;
    }
    ::close(fd);
  }
}

SetupLock::~SetupLock() {
  if (fd_ < 0) return;
  ::unlink(QFile::encodeName(path_).constData());
  ::close(fd_);
}

}  // namespace kelvora::setup
