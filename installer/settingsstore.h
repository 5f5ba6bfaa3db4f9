#pragma once

#include <QString>

namespace kelvora::setup {

// The per-user record of an installation: section "set" with the installed
// version ("ver") and folder ("path"), kept in the INI file
// "TAVISEL_" + application name + ".ini" of the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config). The folder is looked up on every use,
// so the store follows the environment of the moment.
class SettingsStore {
 public:
  explicit SettingsStore(const QString& appName);

  QString filePath() const;

  // "ver" as a whole number; -1 when absent or not a number.
  int version() const;
  // "path"; empty when absent.
  QString path() const;

  // Writes one value of section "set"; false when it did not reach the disk.
  bool save(const QString& key, const QString& value);
  // Writes "ver" and "path" together, in one write of the file. Empty on
  // success, else the reason.
  QString saveInstallation(const QString& version, const QString& path);

 private:
  QString read(const QString& key, const QString& fallback) const;

  QString appName_;
};

}  // namespace kelvora::setup
