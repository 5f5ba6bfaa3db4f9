#include "schoolsaving.h"

#include "schooldocument.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>

namespace kelvora {

namespace {
const QString kSettingsFile = QStringLiteral("kelvora.ini");
const QString kRecentKey = QStringLiteral("recentSchools");
const QString kRecoveryName = QStringLiteral("recovery.kelvora");
}  // namespace

QString userFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation); }

QStringList RecentSchools::entries() const {
  const QSettings settings(QDir(folder_).filePath(kSettingsFile), QSettings::IniFormat);
  QStringList list = settings.value(kRecentKey).toStringList();
  list.removeAll(QString());
  list.removeDuplicates();
  if (list.size() > kMaxEntries) list = list.mid(0, kMaxEntries);
  return list;
}

void RecentSchools::add(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  QStringList list = entries();
  list.removeAll(full);
  list.prepend(full);
  store(list.mid(0, kMaxEntries));
}

void RecentSchools::remove(const QString& path) {
  QStringList list = entries();
  list.removeAll(path);
  store(list);
}

void RecentSchools::store(const QStringList& entries) const {
  QDir().mkpath(folder_);
  QSettings settings(QDir(folder_).filePath(kSettingsFile), QSettings::IniFormat);
  settings.setValue(kRecentKey, entries);
}

RecoveryDocument::RecoveryDocument(QString folder) : folder_(std::move(folder)) {}
RecoveryDocument::~RecoveryDocument() = default;

bool RecoveryDocument::claim() {
  if (lock_) return true;
  QDir().mkpath(folder_);
  auto lock = std::make_unique<QLockFile>(QDir(folder_).filePath(QStringLiteral("recovery.lock")));
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) return false;
  lock_ = std::move(lock);
  return true;
}

QString RecoveryDocument::path() const { return QDir(folder_).filePath(kRecoveryName); }

bool RecoveryDocument::exists() const { return QFile::exists(path()); }

QString RecoveryDocument::write(const SchoolDocument& document) const {
  QDir().mkpath(folder_);
  return saveSchoolDocument(document, path());
}

void RecoveryDocument::remove() const { QFile::remove(path()); }

QString RecoveryDocument::setAside() const {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString target = QDir(folder_).filePath(QStringLiteral("recovery-damaged-%1.kelvora").arg(stamp));
  for (int n = 2; QFile::exists(target); ++n)
    target = QDir(folder_).filePath(QStringLiteral("recovery-damaged-%1-%2.kelvora").arg(stamp).arg(n));
  return QFile::rename(path(), target) ? target : QString();
}

}  // namespace kelvora
