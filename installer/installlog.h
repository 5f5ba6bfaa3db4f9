#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kelvora::setup {

// What setup made on the user's machine: every file it wrote and every
// folder it created, with full paths, and the install folder they belong
// to. Uninstall removes exactly these and nothing else.
struct InstallLog {
  QString folder;
  QStringList files;
  QStringList folders;

  // Adds the entries of `other` that this log lacks.
  void merge(const InstallLog& other);
};

// The log kept beside the settings store's file `settingsFile`.
QString installLogPath(const QString& settingsFile);

// Reads a log; nothing when there is none or it cannot be understood.
std::optional<InstallLog> readInstallLog(const QString& path);

// Writes a log in one piece: the old one stays whole until the new one is
// complete. Empty on success, else the reason.
QString writeInstallLog(const QString& path, const InstallLog& log);

}  // namespace kelvora::setup
