/*
 * Stores two things in the user's folder: the list of recent schools and the recovery documents.
 * The list is not held in memory; each change reads the settings file and writes it back. Recovery
 * documents live in numbered slots, each with a lock file, a document and a small file naming the
 * school's own path. claim() takes the first free slot and has to succeed before write(), and the
 * lock lasts as long as the object. claimLeftBehind() finds documents whose lock nobody holds any
 * more.
 */
#include "schoolsaving.h"

#include "regularfile.h"
#include "schooldocument.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace kelvora {

namespace {
const QString kSettingsFile = QStringLiteral("kelvora.ini");
const QString kRecentKey = QStringLiteral("recentSchools");
// Past this many running copies a new one keeps no recovery document.
constexpr int kMaxRecoverySlots = 100;

// "recovery" for the first slot, "recovery-2" for the second, ...
QString slotName(int slot) {
  return slot == 1 ? QStringLiteral("recovery") : QStringLiteral("recovery-%1").arg(slot);
}

// Takes the lock of `slot`; nullptr when a running Kelvora holds it or when it
// cannot be made, and `error` tells which.
std::unique_ptr<QLockFile> lockSlot(const QString& folder, int slot, QLockFile::LockError& error) {
  auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(slotName(slot) + QStringLiteral(".lock")));
  // Stale only when its process has died, however old it is.
  lock->setStaleLockTime(0);
  // A timeout of 0 means no waiting, so trying many slots in a row stays quick.
  if (lock->tryLock(0)) return lock;
  error = lock->error();
  return nullptr;
}
}  // namespace

QString userFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation); }

QStringList RecentSchools::entries() const {
  const QSettings settings(QDir(folder_).filePath(kSettingsFile), QSettings::IniFormat);
  QStringList list = settings.value(kRecentKey).toStringList();
  // The settings file can be edited outside the program, so blanks, repeats and surplus entries
  // are dropped on reading.
  list.removeAll(QString());
  list.removeDuplicates();
  if (list.size() > kMaxEntries) list = list.mid(0, kMaxEntries);
  return list;
}

// A path already listed moves to the front: adding B to A, B, C gives B, A, C. Making it absolute
// first is what lets the two spellings match.
void RecentSchools::add(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  QStringList list = entries();
  list.removeAll(full);
  list.prepend(full);
  store(list.mid(0, kMaxEntries));
}

// Compares the text as stored, without making it absolute; callers pass an entry as they got it
// from entries().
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

// Tries slots 1 to 100 in order, so a second running copy gets "recovery-2". Calling it again
// while a slot is held changes nothing.
bool RecoveryDocument::claim() {
  if (lock_) return true;
  if (!QDir().mkpath(folder_)) return false;
  for (int slot = 1; slot <= kMaxRecoverySlots; ++slot) {
    QLockFile::LockError error = QLockFile::NoError;
    std::unique_ptr<QLockFile> lock = lockSlot(folder_, slot, error);
    // Set even when the lock failed, so that path() names the slot concerned when the caller
    // reports the failure.
    slot_ = slot;
    if (lock) {
      lock_ = std::move(lock);
      return true;
    }
    // Held by another running copy: on to the next slot. Anything else
    // (no permission, no room) would fail the same way for every slot.
    if (error != QLockFile::LockFailedError) return false;
  }
  slot_ = 1;
  return false;
}

std::vector<std::unique_ptr<RecoveryDocument>> RecoveryDocument::claimLeftBehind() const {
  // Accepts "recovery.kelvora" and numbers 2 to 999999 without leading zeros, so toInt() cannot
  // overflow. "recovery-1" and the "recovery-damaged-" files of setAside() do not match.
  static const QRegularExpression documentName(QStringLiteral("^recovery(?:-([2-9]|[1-9][0-9]{1,5}))?\\.kelvora$"));
  std::vector<int> found;
  for (const QString& name : QDir(folder_).entryList({QStringLiteral("recovery*.kelvora")}, QDir::Files)) {
    const QRegularExpressionMatch match = documentName.match(name);
    if (!match.hasMatch()) continue;
    const int slot = match.hasCaptured(1) ? match.captured(1).toInt() : 1;
    if (!lock_ || slot != slot_) found.push_back(slot);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::unique_ptr<RecoveryDocument>> left;
  for (const int slot : found) {
    QLockFile::LockError error = QLockFile::NoError;
    std::unique_ptr<QLockFile> lock = lockSlot(folder_, slot, error);
    // Either a running copy still uses the slot or the lock cannot be made; the document is left
    // alone.
    if (!lock) continue;
    auto document = std::make_unique<RecoveryDocument>(folder_);
    document->slot_ = slot;
    document->lock_ = std::move(lock);
    // Looked up again under the lock, as the owner may have ended and removed it since the folder
    // was listed.
    if (document->exists()) left.push_back(std::move(document));
  }
  return left;
}

QString RecoveryDocument::path() const { return QDir(folder_).filePath(slotName(slot_) + kSchoolDocumentExtension); }

QString RecoveryDocument::pathFile() const { return path() + QStringLiteral(".path"); }

bool RecoveryDocument::exists() const { return QFile::exists(path()); }

// The school is written first; when that fails, the path file is not touched. Returns an empty
// string on success.
QString RecoveryDocument::write(const SchoolDocument& document, const QString& schoolPath) const {
  QDir().mkpath(folder_);
  const QString error = saveSchoolDocument(document, path());
  if (!error.isEmpty()) return error;
  if (!schoolPath.isEmpty()) return replaceFile(pathFile(), schoolPath.toUtf8() + '\n');
  // For a school without a file, a path left from an earlier write would tie it to the wrong
  // document on recovery.
  if (QFile::exists(pathFile()) && !QFile::remove(pathFile()))
    return QStringLiteral("无法删除文件：%1").arg(pathFile());
  return {};
}

QString RecoveryDocument::schoolPath() const {
  QFile file;
  if (openRegularFile(file, pathFile()).outcome != ReadOpen::Opened) return {};
  // One line; a name may hold a line break itself, so only the last one ends it.
  constexpr qint64 kMaxBytes = 64 * 1024;
  // Reads one byte past the limit, so a file that is too long is recognised and refused rather
  // than cut to a wrong path.
  QByteArray bytes = file.read(kMaxBytes + 1);
  if (bytes.size() > kMaxBytes) return {};
  if (bytes.endsWith('\n')) bytes.chop(1);
  const QString path = QString::fromUtf8(bytes);
  // A relative path would depend on the folder the program was started in, so it counts as none.
  return QDir::isAbsolutePath(path) ? path : QString();
}

void RecoveryDocument::remove() const {
  QFile::remove(path());
  QFile::remove(pathFile());
}

QString RecoveryDocument::setAside() const {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString target = QDir(folder_).filePath(QStringLiteral("recovery-damaged-%1.kelvora").arg(stamp));
  // Two files set aside within the same second would share a name; the later ones get -2, -3 and
  // so on.
  for (int n = 2; QFile::exists(target); ++n)
    target = QDir(folder_).filePath(QStringLiteral("recovery-damaged-%1-%2.kelvora").arg(stamp).arg(n));
  // When this fails the path file stays put too, so document and path remain together.
  if (!QFile::rename(path(), target)) return {};
  QFile::rename(pathFile(), target + QStringLiteral(".path"));
  return target;
}

}  // namespace kelvora
