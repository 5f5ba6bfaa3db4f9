#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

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

// The copy of an unsaved school that outlives a crash: one document in the
// user folder, replaced atomically on every write.
class RecoveryDocument {
 public:
  explicit RecoveryDocument(QString folder);
  ~RecoveryDocument();

  // Claims the recovery document for this process; false while another
  // running Kelvora holds it (a lock left by a process that died is taken
  // over).
  bool claim();
  QString path() const;
  bool exists() const;
  // Returns an error message, empty on success.
  QString write(const SchoolDocument& document) const;
  void remove() const;
  // Moves a document that cannot be read out of the way, beside it under a
  // name with the time; returns the new path, empty when it could not move.
  QString setAside() const;

 private:
  QString folder_;
  std::unique_ptr<QLockFile> lock_;
};

}  // namespace kelvora
