#include "settingsstore.h"

#include <QSettings>
#include <QStandardPaths>

namespace kelvora::setup {

SettingsStore::SettingsStore(const QString& appName) : appName_(appName) {}

QString SettingsStore::filePath() const {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/TAVISEL_") + appName_ + QStringLiteral(".ini");
}

QString SettingsStore::read(const QString& key, const QString& fallback) const {
  QSettings settings(filePath(), QSettings::IniFormat);
  return settings.value(QStringLiteral("set/") + key, fallback).toString();
}

int SettingsStore::version() const {
  bool ok = false;
  const int version = read(QStringLiteral("ver"), QStringLiteral("-1")).trimmed().toInt(&ok);
  return ok ? version : -1;
}

QString SettingsStore::path() const { return read(QStringLiteral("path"), QString()); }

bool SettingsStore::save(const QString& key, const QString& value) {
  QSettings settings(filePath(), QSettings::IniFormat);
  settings.setValue(QStringLiteral("set/") + key, value);
  settings.sync();
  return settings.status() == QSettings::NoError;
}

}  // namespace kelvora::setup
