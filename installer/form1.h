#pragma once

#include <QString>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace kelvora::setup {

class Artwork;
class FolderList;
class Installer;
class SetupDialogs;
struct InstallProgress;

// The installer's one window: the folder chooser and the three choices on
// the artwork, the buttons below. It shows the installer's three states —
// fresh ("安装"), upgrade ("升级", with "卸载") and installed ("完成") — and
// hands every step to the Installer. The Installer must have been opened.
class Form1 : public QWidget {
  Q_OBJECT
 public:
  Form1(Installer& installer, SetupDialogs& dialogs, QWidget* parent = nullptr);

  // True once the installer has ended (finish, uninstall, cancel).
  bool ended() const { return ended_; }

  // Controls, under the names the rest of the installer knows them by.
  Artwork* Picture1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QComboBox* Drive1;
  FolderList* Dir1;
  QLineEdit* Text1;
  std::array<QCheckBox*, 3> Check1{};
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* Command3;
  QListWidget* List1;
  QProgressBar* ProgressBar1;  // the copy so far (bytes, files counted too), "files/all" on it

  void Drive1_Change(int index);
  void Dir1_Change(const QString& path);
  void Text1_Change();
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  // SIGTERM, SIGHUP or SIGINT came: as 取消 during an install, then the end.
  void onTerminationSignal();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildControls();
  void Form_Load();
  // Opens the folder list at the folder holding `folder`, when the list's
  // drive holds it; the folder box is left as it is.
  void showInFolderList(const QString& folder);
  void showProgress(const InstallProgress& now);
  void end();

  Installer& installer_;
  SetupDialogs& dialogs_;
  bool installing_ = false;
  bool busy_ = false;         // uninstalling
  bool terminating_ = false;  // a signal asked setup to end
  bool stopRequested_ = false;
  bool ended_ = false;
  bool normalizing_ = false;
};

}  // namespace kelvora::setup
