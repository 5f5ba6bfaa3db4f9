#include "schoolsaving.h"

#include "schooldocument.h"

#include <QCryptographicHash>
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

QByteArray unsavedFingerprint(const SchoolDocument& document) {
  // Asked every second for the title's "*": the fields themselves go into the
  // hash, with no document text built on the way.
  const SchoolModel& m = document.model;
  QCryptographicHash hash(QCryptographicHash::Sha1);
  const auto number = [&hash](qint64 value) {
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&value), sizeof value));
  };
  const auto text = [&hash, &number](const QString& value) {
    number(value.size());
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(value.utf16()), value.size() * qsizetype(sizeof(char16_t))));
  };
  const auto bytes = [&hash](const auto& table) {
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&table), sizeof table));
  };
  number(document.hasTimetable);
  number(m.classCount);
  for (const int count : m.classCounts) number(count);
  for (const ClassRecord& c : m.classInfo) {
    number(c.code);
    number(c.ruleScheme);
    number(c.curriculumScheme);
    number(c.headTeacher);
  }
  number(m.teacherCount);
  for (const Teacher& t : m.teachers) {
    text(t.name);
    number(t.subject);
    number(qint64(t.unavailable));
  }
  bytes(m.assignment);
  bytes(m.slotTeacher);
  // Without a run's timetable the subjects are the presets' table in prec.dat.
  if (document.hasTimetable) bytes(m.slotSubject);
  number(qint64(m.activities.size()));
  for (const Activity& a : m.activities) {
    text(a.name);
    number(a.subject);
    number(qint64(a.weekSlots));
  }
  number(qint64(m.venueLimits.size()));
  for (const VenueLimit& v : m.venueLimits) {
    number(v.subject);
    number(v.maxClasses);
  }
  return hash.result();
}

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
