/*
 * Reads and writes the `set` section of a per-user INI file through short-lived QSettings objects;
 * the store itself holds only the application name. Each access first asks notRegularText() about
 * the file, and a non-empty answer makes a read return its fallback and a write fail before
 * QSettings opens anything.
 */
#include "settingsstore.h"

#include "folders.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>

namespace kelvora::setup {

SettingsStore::SettingsStore(const QString& appName) : appName_(appName) {}

QString SettingsStore::filePath() const {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/TAVISEL_") + appName_ + QStringLiteral(".ini");
}

QString SettingsStore::read(const QString& key, const QString& fallback) const {
  // A pipe or a device under the settings' name is never read: it would
  // stop setup for good.
  if (!notRegularText(filePath()).isEmpty()) return fallback;
  QSettings settings(filePath(), QSettings::IniFormat);
  return settings.value(QStringLiteral("set/") + key, fallback).toString();
}

int SettingsStore::version() const {
  bool ok = false;
  // "-1" is the fallback for an absent key; " 12 " gives 12, while "1.2" fails to convert and also
  // gives -1.
  const int version = read(QStringLiteral("ver"), QStringLiteral("-1")).trimmed().toInt(&ok);
  return ok ? version : -1;
}

QString SettingsStore::path() const { return read(QStringLiteral("path"), QString()); }

bool SettingsStore::save(const QString& key, const QString& value) {
  if (!notRegularText(filePath()).isEmpty()) return false;
  QSettings settings(filePath(), QSettings::IniFormat);
  settings.setValue(QStringLiteral("set/") + key, value);
  // setValue() changes only memory; sync() does the write, so status() can tell its outcome only
  // afterwards.
  settings.sync();
  return settings.status() == QSettings::NoError;
}

}  // namespace kelvora::setup

namespace kelvora::setup {

QString SettingsStore::saveInstallation(const QString& version, const QString& path) {
  QStringList made;
  if (QString reason = makePath(QFileInfo(filePath()).path(), made); !reason.isEmpty()) {
    return reason;
  }
  if (const QString kind = notRegularText(filePath()); !kind.isEmpty()) return kind;
  QSettings settings(filePath(), QSettings::IniFormat);
  settings.setValue(QStringLiteral("set/ver"), version);
  settings.setValue(QStringLiteral("set/path"), path);
  // Cleared right before the write so that an older error is not given as the reason.
  errno = 0;
  settings.sync();
  if (settings.status() == QSettings::NoError) return {};
  return errno != 0 ? systemReason(errno) : QStringLiteral("写入失败");
}

}  // namespace kelvora::setup
