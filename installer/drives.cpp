/*
 * Offers the home folder and then the mounted volumes, leaving out those that are not ready, lie
 * under an excluded folder or repeat a root.
 */
#include "drives.h"

#include <QDir>
#include <QStringList>
#include <QStorageInfo>

namespace kelvora::setup {

namespace {

bool kernelOwned(const QString& root) {
  for (const char* prefix : {"/proc", "/sys", "/dev", "/run", "/snap"}) {
    const QString p = QString::fromLatin1(prefix);
    // With the slash added, /dev/shm matches /dev but /devices does not.
    if (root == p || root.startsWith(p + u'/')) return true;
  }
  return false;
}

}  // namespace

QList<Drive> listDrives() {
  QList<Drive> drives;
  const QString home = QDir::homePath();
  drives.append({home, home});
  // Home counts as seen from the start, so a volume mounted there is not listed twice.
  QStringList seen{home};
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const QString root = volume.rootPath();
    if (!volume.isValid() || !volume.isReady() || kernelOwned(root) || seen.contains(root)) continue;
    seen << root;
    const QString name = volume.name().isEmpty() ? QString::fromLocal8Bit(volume.device())
                                                 : volume.name();
    drives.append({root, name.isEmpty() ? root : root + QStringLiteral(" [") + name + u']'});
  }
  return drives;
}

}  // namespace kelvora::setup
