#pragma once

#include "appinfo.h"
#include "settingsstore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kelvora::setup {

class SetupDialogs;

// Installs, upgrades and uninstalls a product from an installation folder:
// the folder holding `setup`, whose "data" folder carries the product's files
// and the manifests that say what else to do. It knows no file of the product
// by name; everything comes from "appname.txt" and the manifests. The window
// asks it for each step and shows the state it reports.
class Installer {
 public:
  // Starts a program without waiting for it; true when it started.
  using Starter = std::function<bool(const QString& program, const QStringList& arguments,
                                     const QString& workingFolder)>;
  // Called after each copied file; returning false stops the install.
  using Progress = std::function<bool()>;

  enum class Outcome {
    Installed,  // the product is in place and recorded
    Stay,       // nothing more happens: the window stays as it was
    Stopped,    // the install was stopped part way through
    End,        // the installer ends
  };

  explicit Installer(const QString& installationFolder);

  // Start-up: reads "appname.txt", gathers every file under "data" and reads
  // the recorded installation. False when "appname.txt" is missing or
  // unusable; the installer then has nothing to install.
  bool open();

  const AppInfo& app() const { return app_; }
  QString installationFolder() const { return installationFolder_; }
  QString dataFolder() const { return installationFolder_ + QStringLiteral("/data"); }
  // Every file under "data", as gathered at start-up.
  const QStringList& workList() const { return workList_; }
  // ~/.local/opt/<name>: the per-user place for programs.
  QString defaultFolder() const;

  // The recorded installation as read at start-up ("ver" -1 when absent).
  int installedVersion() const { return installedVersion_; }
  QString installedPath() const { return installedPath_; }
  bool installationPresent() const { return installedVersion_ >= 1; }
  SettingsStore& settings() { return settings_; }

  // Installs into the folder the folder box names and records it. Copy
  // failures stop it before any program runs and before it is recorded.
  Outcome install(const QString& folderText, SetupDialogs& dialogs,
                  const Progress& progress = {});

  // Runs the installed program and makes the shortcuts the user asked for.
  void finish(const QString& folderText, bool run, bool desktopShortcut, bool menuShortcut);

  // Asks, then empties the folder the folder box names and forgets the
  // installation; refuses folders whose emptying would destroy other files.
  Outcome uninstall(const QString& folderText, SetupDialogs& dialogs);

  // Why a folder may not be installed into or emptied; nothing when it may.
  std::optional<QString> installRefusal(const QString& folder) const;
  std::optional<QString> uninstallRefusal(const QString& folder) const;

  void setStarter(Starter starter) { starter_ = std::move(starter); }

 private:
  QString program(const QString& folder) const { return folder + u'/' + app_.name; }
  QStringList manifest(const QString& name) const;
  // Starts a manifest's command line; a relative program is taken from `base`.
  void startItem(const QString& item, const QString& base, bool pathLookup,
                 const QString& workingFolder);

  QString installationFolder_;
  AppInfo app_;
  SettingsStore settings_;
  QStringList workList_;
  int installedVersion_ = -1;
  QString installedPath_;
  Starter starter_;
};

}  // namespace kelvora::setup
