#pragma once

#include "appinfo.h"
#include "installlog.h"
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
  // Called after each file with the files done and the files in all;
  // returning false stops the install and takes back what it did.
  using Progress = std::function<bool(int done, int total)>;

  enum class Outcome {
    Installed,  // the product is in place and recorded
    Stay,       // nothing more happens: the window stays as it was
    Stopped,    // the install was stopped part way through and taken back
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
  // The list of what setup made, kept beside the settings.
  QString logPath() const { return installLogPath(settings_.filePath()); }

  // Installs into the folder the folder box names and records it, with the
  // list of every file and folder it made. A folder that is not empty and
  // does not hold the product is used only when the user agrees. A failed
  // copy, a stop or a record that cannot be saved takes back everything this
  // install did (an upgrade's replaced files come back) before any program
  // runs, and says so.
  Outcome install(const QString& folderText, SetupDialogs& dialogs,
                  const Progress& progress = {});

  // What the last install left alone because it led outside the install
  // folder or the home folder, for the end message; empty when nothing.
  QString refusedText() const { return refusedText_; }

  // Runs the installed program and makes the shortcuts the user asked for.
  void finish(const QString& folderText, bool run, bool desktopShortcut, bool menuShortcut);

  // Asks, then forgets the installation and removes what setup made: the
  // files in its list, the files "D.txt" names, then the folders it made
  // that are left empty. Everything else stays, and the end message names
  // it. Without a list, the files the data folder would have placed are
  // taken for it.
  Outcome uninstall(const QString& folderText, SetupDialogs& dialogs);

  // Why a folder may not be installed into or emptied; nothing when it may.
  std::optional<QString> installRefusal(const QString& folder) const;
  std::optional<QString> uninstallRefusal(const QString& folder) const;

  void setStarter(Starter starter) { starter_ = std::move(starter); }

 private:
  QString program(const QString& folder) const { return folder + u'/' + app_.name; }
  QStringList manifest(const QString& name) const;
  // What an installation from this data folder places in `folder`, for an
  // installation that has no list of its own.
  InstallLog expectedLog(const QString& folder) const;
  // Writes the list and the settings; on failure the old list is put back.
  QString record(const InstallLog& log);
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
  QString refusedText_;
};

}  // namespace kelvora::setup
