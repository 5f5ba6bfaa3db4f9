#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLockFile;

namespace kelvora {

struct SchoolDocument;

// The folder of the user's own Kelvora files (the settings with the recent
// schools, the recovery document).
QString userFolder();

// The last school documents opened or saved, newest first, kept in the
// settings file of the user folder.
class RecentSchools {
 public:
  static constexpr int kMaxEntries = 8;

  explicit RecentSchools(QString folder) : folder_(std::move(folder)) {}
  QStringList entries() const;
  // Puts `path` first (once), dropping the oldest past the limit.
  void add(const QString& path);
  void remove(const QString& path);

 private:
  void store(const QStringList& entries) const;
  QString folder_;
};

// The copy of an unsaved school that outlives a crash. Each running Kelvora
// keeps its own in the user folder, in the first free slot: recovery.kelvora
// (locked by recovery.lock), then recovery-2.kelvora, recovery-3.kelvora, ...
// The document is replaced atomically on every write; beside it
// (recovery.kelvora.path) is the school document it came from.
class RecoveryDocument {
 public:
  explicit RecoveryDocument(QString folder);
  ~RecoveryDocument();

  // Claims the first slot no running Kelvora holds (a lock left by a process
  // that died is taken over); false when the folder cannot be made or
  // written.
  bool claim();
  // The documents of slots other than this one that a Kelvora left when it
  // did not end, lowest slot first, each claimed while the returned object
  // lives; those of running copies are left alone.
  std::vector<std::unique_ptr<RecoveryDocument>> claimLeftBehind() const;
  QString path() const;
  bool exists() const;
  // Writes `document` and, beside it, `schoolPath`: the absolute path of the
  // school document it came from, empty for none. Returns an error message,
  // empty on success.
  QString write(const SchoolDocument& document, const QString& schoolPath) const;
  // The school document the last write came from, empty for none.
  QString schoolPath() const;
  void remove() const;
  // Moves a document that cannot be read out of the way, beside it under a
  // name with the time; returns the new path, empty when it could not move.
  QString setAside() const;

 private:
  QString pathFile() const;

  QString folder_;
  int slot_ = 1;
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace kelvora
