#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kelvora::setup {

// What setup made on the user's machine: every file it wrote and every
// folder it created, with full paths, and the install folder they belong
// to. Uninstall removes exactly these and nothing else.
struct InstallLog {
  // A file of the user's that the install replaced, and where it is kept
  // (NAME.kelvora-orig beside it) until uninstall puts it back.
  struct Original {
    QString file;
    QString kept;
    bool operator==(const Original&) const = default;
  };

  QString folder;
  QStringList files;
  QStringList folders;
  QList<Original> originals;

  // Adds the entries of `other` that this log lacks.
  void merge(const InstallLog& other);
  // The same log with `folder` written as `realFolder`, in every entry that
  // lies below it too: a list made when the folder was named through a link.
  InstallLog rebased(const QString& realFolder) const;
};

// The log kept beside the settings store's file `settingsFile`.
QString installLogPath(const QString& settingsFile);

// Reads a log; nothing when there is none or it cannot be understood, with
// why in `problem` ("不存在", "已损坏", ...). Only a regular file is read.
std::optional<InstallLog> readInstallLog(const QString& path, QString* problem = nullptr);

// Writes a log in one piece: the old one stays whole until the new one is
// complete. Empty on success, else the reason.
QString writeInstallLog(const QString& path, const InstallLog& log);

}  // namespace kelvora::setup
