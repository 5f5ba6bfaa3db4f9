#pragma once

#include "appinfo.h"
#include "installlog.h"
#include "settingsstore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kelvora::setup {

class SetupDialogs;
class SetupLock;

// How far an install has come: files done of all, and bytes copied of all
// (a file being copied counts with what is copied of it so far).
struct InstallProgress {
  int filesDone = 0;
  int files = 0;
  qint64 bytesDone = 0;
  qint64 bytes = 0;
};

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
  // Called after each file, and after every kCopyTickBytes of a large file;
  // returning false stops the install (within that much copying) and takes
  // back what it did.
  using Progress = std::function<bool(const InstallProgress& progress)>;

  enum class Outcome {
    Installed,  // the product is in place and recorded
    Stay,       // nothing more happens: the window stays as it was
    Stopped,    // the install was stopped part way through and taken back
    End,        // the installer ends
  };

  explicit Installer(const QString& installationFolder);
  ~Installer();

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
  // The folder the box's text names, as install and uninstall use it: "~"
  // and relative paths taken from the home folder, and every symbolic link
  // on the way replaced by where it leads, so that the real folder is shown,
  // asked about and recorded. Empty for an empty text.
  QString realInstallFolder(const QString& folderText) const;

  // One setup at a time: takes the lock beside the settings (after open()).
  // False when another setup of this product holds it; that setup is then
  // the one to use, and this one ends.
  bool takeSetupLock();
  QString lockPath() const;

  // The recorded installation as read at start-up ("ver" -1 when absent).
  int installedVersion() const { return installedVersion_; }
  QString installedPath() const { return installedPath_; }
  bool installationPresent() const { return installedVersion_ >= 1; }
  SettingsStore& settings() { return settings_; }
  // The list of what setup made, kept beside the settings.
  QString logPath() const { return installLogPath(settings_.filePath()); }

  // Installs into the folder the folder box names (its real path, see
  // realInstallFolder) and records it, with the list of every file and folder
  // it made. A folder that is not empty and is not the recorded installation
  // is used only when the user agrees; files of the user's that an install
  // would replace are named first (替换 / 保留原文件 / 取消), and a replaced
  // one is kept as NAME.kelvora-orig, which uninstall puts back. Installing
  // elsewhere while an installation is recorded asks to uninstall that one
  // first. A failed copy, a stop (取消, or SIGTERM, SIGHUP, SIGINT) or a
  // record that cannot be saved takes back everything this install did (an
  // upgrade's replaced files come back) before any program runs, and says so
  // (not after a signal: setup then just ends).
  Outcome install(const QString& folderText, SetupDialogs& dialogs,
                  const Progress& progress = {});

  // What the last install left alone because it led outside the install
  // folder or the home folder, for the end message; empty when nothing.
  QString refusedText() const { return refusedText_; }

  // Runs the installed program and makes the shortcuts the user asked for.
  void finish(const QString& folderText, bool run, bool desktopShortcut, bool menuShortcut);

  // Asks, then forgets the installation and removes what setup made: the
  // files in its list, the files "D.txt" names, then the folders it made
  // that are left empty, and puts back the user's files an install had
  // replaced. The list is trusted only inside the install folder, for the
  // two shortcuts and their folders and for the product's files in the home
  // folder; other entries are refused and named. Everything else stays, and
  // the end message names it, outside the install folder too. Without a
  // readable list it says so and asks before it takes the files the data
  // folder would have placed for it.
  Outcome uninstall(const QString& folderText, SetupDialogs& dialogs);

  // Why a folder may not be installed into or emptied; nothing when it may.
  std::optional<QString> installRefusal(const QString& folder) const;
  // Without a list (`listed` false), a folder that is there must also hold
  // the product.
  std::optional<QString> uninstallRefusal(const QString& folder, bool listed = false) const;

  void setStarter(Starter starter) { starter_ = std::move(starter); }

 private:
  // The end of an uninstall: whether it was carried out, and what to say.
  struct Removal {
    bool done = false;
    QString text;
  };

  QString program(const QString& folder) const { return folder + u'/' + app_.name; }
  Removal removeInstallation(const QString& folder, SetupDialogs& dialogs);
  // Whether the recorded installation still has files of setup's in place.
  bool recordedInstallationRemains() const;
  // The files under "data/C" as they are placed in the home folder.
  QStringList homeFiles() const;
  // A program A.txt names, with its arguments; nothing when it does not lie
  // inside the installation folder.
  std::optional<std::pair<QString, QStringList>> installationProgram(const QString& item) const;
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
  std::unique_ptr<SetupLock> lock_;
};

}  // namespace kelvora::setup
